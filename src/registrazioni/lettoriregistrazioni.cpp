// SPDX-License-Identifier: GPL-3.0-or-later
#include "lettoriregistrazioni.h"

#include "comuni.h"
#include "errorefile.h"
#include "lettorihv.h"
#include "registrazionilog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <libmseed.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

using namespace Qt::StringLiterals;

// Messages below info level are off in this category unless logging is configured otherwise.
Q_LOGGING_CATEGORY(lcRegistrazioni, "dr.registrazioni", QtInfoMsg)

QString registrazioni::nomeCanale(const QString &codice, const QString &file)
{
    // A channel with a code is named by its code. Without one, it is named by its file name with
    // no directory, in «» after "del file".
    if (!codice.isEmpty())
        return citazioneSicura(codice.toUtf8(), 20);
    return u"del file «%1»"_s.arg(citazioneSicura(QFileInfo(file).fileName().toUtf8(), 60));
}

// ---------------------------------------------------------------------------------------------

bool LettoreRegistrazione::parse(QByteArrayView contenuto, std::vector<CanaleLetto> &out)
{
    // Clears what a previous call left, so errorLine, errorRecord and errorString describe only
    // this call.
    m_errore.clear();
    m_riga = 0;
    m_record = 0;
    // The size is checked before any format code runs. The +1 makes the megabytes a whole number
    // when the limit is one byte under a multiple of 1 MB.
    if (contenuto.size() > dimensioneMassima) {
        errore(u"il file supera %1 MB"_s.arg((dimensioneMassima + 1) / (1024 * 1024)));
    } else {
        std::vector<CanaleLetto> canali;
        // Channels go into a local vector and reach out only on success, so out stays untouched
        // when the file is refused. Each channel is stamped with the reader's file path.
        if (leggi(contenuto, canali)) {
            for (CanaleLetto &c : canali)
                c.canale.file = m_file;
            out = std::move(canali);
            return true;
        }
    }
    // Every refusal, the size one included, is logged with the line and record where reading
    // stopped; each is 0 when not set.
    qCWarning(lcRegistrazioni).noquote() << nome() << "refused, line" << m_riga << "record" << m_record << ':'
                                         << m_errore;
    return false;
}

bool LettoreRegistrazione::errore(const QString &motivo, int riga)
{
    // errore and erroreRecord both return false, so a reader can write "return errore(...)". Each
    // sets only its own position; the other stays at the 0 that parse set.
    m_errore = motivo;
    m_riga = riga;
    return false;
}

bool LettoreRegistrazione::erroreRecord(const QString &motivo, qint64 record)
{
    m_errore = motivo;
    m_record = record;
    return false;
}

// ---------------------------------------------------------------------------------------------

std::optional<Componente> componenteDaCodice(const QString &codice)
{
    // Matching ignores case and surrounding spaces. Whole names are tried before the last
    // character. For example, "VERTICALE" ends in E and would otherwise be taken as east. After
    // the whole names, codes such as "HHZ", "HH1" and "HH2" give Z, N and E.
    const QString c = codice.trimmed().toUpper();
    if (c.isEmpty())
        return std::nullopt;
    static const QStringList verticale{u"UD"_s, u"VERT"_s, u"VERTICAL"_s, u"VERTICALE"_s, u"UP"_s};
    static const QStringList nord{u"NS"_s, u"NORTH"_s, u"NORD"_s};
    static const QStringList est{u"EW"_s, u"WE"_s, u"EAST"_s, u"EST"_s};
    if (verticale.contains(c))
        return Componente::Z;
    if (nord.contains(c))
        return Componente::N;
    if (est.contains(c))
        return Componente::E;
    switch (c.back().unicode()) {
    case 'Z':
    case 'V': return Componente::Z;
    case 'N':
    case '1': return Componente::N;
    case 'E':
    case '2': return Componente::E;
    default: return std::nullopt;
    }
}

namespace {

// Indexed by the Componente value, which the checks below treat as 0, 1 and 2 for Z, N and E.
const char *const nomiComponenti[3] = {"Z", "N", "E"};

QString elencoCanali(const std::vector<CanaleLetto> &canali)
{
    QStringList nomi;
    for (const CanaleLetto &c : canali)
        nomi << registrazioni::nomeCanale(c.canale.codice, c.canale.file);
    return nomi.join(u", "_s);
}

// The tolerance is 1e-4 of the larger rate. For example, 100 Hz and 100.005 Hz match (0.005 ≤
// 0.01), while 100 Hz and 100.02 Hz do not.
bool stessaFrequenza(double a, double b)
{
    return std::fabs(a - b) <= 1e-4 * std::max(a, b);
}

bool suffissoMiniSeed(const QString &s)
{
    return s.compare("mseed"_L1, Qt::CaseInsensitive) == 0 || s.compare("miniseed"_L1, Qt::CaseInsensitive) == 0
        || s.compare("ms"_L1, Qt::CaseInsensitive) == 0;
}

} // namespace

std::unique_ptr<LettoreRegistrazione> lettoreRegistrazionePer(QByteArrayView inizio, const QString &suffisso)
{
    // A miniSEED record header: sequence number, quality, then a valid fixed header.
    if (inizio.size() >= 48 && MS_ISVALIDHEADER(inizio.data()))
        return std::make_unique<LettoreMiniSeed>();
    // The SAC test: the 4-byte integer at offset 304 must be 6, in either byte order, within the
    // first 632 bytes. Content is tried before the suffix: miniSEED, then SAC, then SAF. After
    // that the suffix decides, and plain text is the fallback, so every file gets a reader.
    if (inizio.size() >= 632) {
        unsigned char v[4];
        std::memcpy(v, inizio.data() + 304, 4);
        const bool little = v[0] == 6 && v[1] == 0 && v[2] == 0 && v[3] == 0;
        const bool big = v[0] == 0 && v[1] == 0 && v[2] == 0 && v[3] == 6;
        if (little || big)
            return std::make_unique<LettoreSac>();
    }
    {
        QByteArrayView prima = inizio;
        // A UTF-8 byte order mark is skipped, then only the first 40 bytes are compared with the
        // SAF title.
        if (prima.startsWith("\xEF\xBB\xBF"))
            prima = prima.sliced(3);
        const QLatin1StringView testa(prima.first(std::min<qsizetype>(prima.size(), 40)));
        if (testa.trimmed().startsWith("SESAME ASCII data format"_L1, Qt::CaseInsensitive))
            return std::make_unique<LettoreSaf>();
    }
    if (suffissoMiniSeed(suffisso))
        return std::make_unique<LettoreMiniSeed>();
    if (suffisso.compare("sac"_L1, Qt::CaseInsensitive) == 0)
        return std::make_unique<LettoreSac>();
    if (suffisso.compare("saf"_L1, Qt::CaseInsensitive) == 0)
        return std::make_unique<LettoreSaf>();
    return std::make_unique<LettoreTestoRegistrazione>();
}

// ---------------------------------------------------------------------------------------------

LetturaRegistrazione componiRegistrazione(std::vector<CanaleLetto> canali, const OpzioniLettura &o)
{
    LetturaRegistrazione esito;
    // Logs the reason, sets the user's message, drops any recording and returns the result, so
    // every refusal below is a single "return rifiuta(...)".
    const auto rifiuta = [&](const QString &motivo) {
        qCWarning(lcRegistrazioni).noquote() << "recording refused:" << motivo;
        esito.errore = u"La registrazione non è utilizzabile: %1."_s.arg(motivo);
        esito.registrazione.reset();
        return esito;
    };

    // For each component (Z, N, E), the index in canali of the chosen channel, or -1 while none is
    // chosen.
    std::array<int, 3> scelto{-1, -1, -1};
    // An explicit assignment overrides the codes. Every index must exist, no component may be
    // given twice, and all three must be given. Indices are shown to the user counting from 1.
    if (!o.assegnazione.empty()) {
        for (const auto &[indice, componente] : o.assegnazione) {
            if (indice < 0 || indice >= static_cast<int>(canali.size()))
                return rifiuta(u"l'assegnazione indica il canale %1, ma i canali sono %2"_s.arg(indice + 1).arg(canali.size()));
            const int c = static_cast<int>(componente);
            if (c < 0 || c > 2 || scelto[static_cast<size_t>(c)] >= 0)
                return rifiuta(u"l'assegnazione dà due canali alla componente %1"_s.arg(QLatin1StringView(nomiComponenti[std::clamp(c, 0, 2)])));
            scelto[static_cast<size_t>(c)] = indice;
        }
        for (int c = 0; c < 3; ++c) {
            if (scelto[static_cast<size_t>(c)] < 0)
                return rifiuta(u"l'assegnazione non indica il canale della componente %1"_s.arg(QLatin1StringView(nomiComponenti[c])));
        }
    } else {
        // Automatic assignment needs at least three channels. A channel's component comes from its
        // code, else from what the reader found. Channels with neither are skipped. Two channels
        // on one component are refused rather than one being picked.
        if (canali.size() < 3) {
            return rifiuta(u"servono tre componenti (Z, N, E), ma i canali sono %1 (%2)"_s.arg(canali.size()).arg(elencoCanali(canali)));
        }
        for (int i = 0; i < static_cast<int>(canali.size()); ++i) {
            const CanaleLetto &canale = canali[static_cast<size_t>(i)];
            std::optional<Componente> c = componenteDaCodice(canale.canale.codice);
            if (!c)
                c = canale.componente;
            if (!c)
                continue;
            int &posto = scelto[static_cast<size_t>(*c)];
            if (posto >= 0) {
                return rifiuta(u"i canali %1 e %2 sono entrambi della componente %3; indicare quale usare"_s.arg(
                    registrazioni::nomeCanale(canali[static_cast<size_t>(posto)].canale.codice, canali[static_cast<size_t>(posto)].canale.file),
                    registrazioni::nomeCanale(canale.canale.codice, canale.canale.file),
                    QLatin1StringView(nomiComponenti[static_cast<int>(*c)])));
            }
            posto = i;
        }
        for (int c = 0; c < 3; ++c) {
            if (scelto[static_cast<size_t>(c)] < 0) {
                return rifiuta(u"nessun canale è della componente %1 (canali: %2); indicare quale usare"_s.arg(
                    QLatin1StringView(nomiComponenti[c]), elencoCanali(canali)));
            }
        }
    }

    // Channels left out of the recording are each reported as a warning.
    for (int i = 0; i < static_cast<int>(canali.size()); ++i) {
        if (std::find(scelto.begin(), scelto.end(), i) == scelto.end()) {
            esito.avvisi << u"Il canale %1 non è usato."_s.arg(
                registrazioni::nomeCanale(canali[static_cast<size_t>(i)].canale.codice, canali[static_cast<size_t>(i)].canale.file));
        }
    }

    // These pointers into canali stay valid because canali is not resized after this point.
    std::array<CanaleLetto *, 3> zne{};
    for (int c = 0; c < 3; ++c)
        zne[static_cast<size_t>(c)] = &canali[static_cast<size_t>(scelto[static_cast<size_t>(c)])];
    // The Z channel's rate becomes the recording's rate, and the other channels must match it
    // within stessaFrequenza.
    const double frequenza = zne[0]->canale.frequenza;
    for (CanaleLetto *c : zne) {
        // Written as !(f > 0), the test also refuses a NaN rate.
        if (!(c->canale.frequenza > 0.0) || c->campioni.empty())
            return rifiuta(u"il canale %1 non ha campioni"_s.arg(registrazioni::nomeCanale(c->canale.codice, c->canale.file)));
    }
    for (CanaleLetto *c : zne) {
        if (!stessaFrequenza(c->canale.frequenza, frequenza)) {
            const QLocale italiano(QLocale::Italian, QLocale::Italy);
            QStringList f;
            for (CanaleLetto *d : zne)
                f << u"%1 %2 Hz"_s.arg(registrazioni::nomeCanale(d->canale.codice, d->canale.file), italiano.toString(d->canale.frequenza, 'g', 6));
            return rifiuta(u"le componenti hanno frequenze di campionamento diverse (%1)"_s.arg(f.join(u", "_s)));
        }
    }

    // The common span: cut by the start times when all three are known, else from the first sample.
    const bool tempiNoti = std::all_of(zne.begin(), zne.end(), [](const CanaleLetto *c) { return c->canale.inizio.isValid(); });
    // scarto[c] counts the samples of channel c that come before the latest start. For example, at
    // 100 Hz a channel starting 250000 µs earlier drops 250000 × 100 / 1e6 = 25 samples. Because
    // inizioUs is the maximum start, scarto is never negative.
    std::array<qint64, 3> scarto{0, 0, 0};
    qint64 n = std::numeric_limits<qint64>::max();
    qint64 inizioUs = 0;
    if (tempiNoti) {
        inizioUs = zne[0]->inizioUs;
        for (const CanaleLetto *c : zne)
            inizioUs = std::max(inizioUs, c->inizioUs);
        for (size_t c = 0; c < 3; ++c) {
            const double dopo = static_cast<double>(inizioUs - zne[c]->inizioUs) * frequenza / 1e6;
            scarto[c] = static_cast<qint64>(std::llround(dopo));
        }
    }
    // n is the common length: the shortest count once the leading samples are dropped. Without
    // known times every scarto is 0, so the channels are simply cut to the shortest.
    for (size_t c = 0; c < 3; ++c)
        n = std::min(n, static_cast<qint64>(zne[c]->campioni.size()) - scarto[c]);
    // At least two common samples are required.
    if (n < 2) {
        return rifiuta(tempiNoti ? u"i tre canali non hanno un intervallo di tempo in comune"_s
                                 : u"i canali hanno meno di due campioni"_s);
    }

    Registrazione r;
    r.frequenza = frequenza;
    r.inizio = tempiNoti ? registrazioni::daMicrosecondi(inizioUs) : QDateTime();
    for (size_t c = 0; c < 3; ++c) {
        CanaleLetto &canale = *zne[c];
        // dopo counts the samples past the common span at the end.
        const qint64 dopo = static_cast<qint64>(canale.campioni.size()) - scarto[c] - n;
        if (scarto[c] > 0 || dopo > 0) {
            esito.avvisi << u"Dal canale %1 sono tolti %2 s all'inizio e %3 s alla fine, fuori dall'intervallo comune."_s.arg(
                registrazioni::nomeCanale(canale.canale.codice, canale.canale.file),
                registrazioni::secondi(static_cast<double>(scarto[c]) / frequenza),
                registrazioni::secondi(static_cast<double>(dopo) / frequenza));
        }
        // A channel that needs no cut is moved whole. Otherwise the span is copied and the source
        // buffer is freed at once; swapping with an empty vector releases the capacity, which
        // clear would keep.
        if (scarto[c] == 0 && dopo == 0) {
            r.zne[c] = std::move(canale.campioni);
        } else {
            r.zne[c].assign(canale.campioni.begin() + scarto[c], canale.campioni.begin() + scarto[c] + n);
            std::vector<float>().swap(canale.campioni);
        }
        r.canali[c] = canale.canale;
    }
    esito.registrazione = std::move(r);
    return esito;
}

// ---------------------------------------------------------------------------------------------

namespace {

// The channels of every file, or the sentence that refuses one.
QString leggiFile(const QStringList &file, const OpzioniLettura &o, bool soloIntestazioni,
                  std::vector<CanaleLetto> &canali)
{
    // A recording takes between one and three files.
    if (file.isEmpty())
        return u"Nessun file di registrazione indicato."_s;
    if (file.size() > 3)
        return u"Una registrazione è un file con tre canali o tre file con un canale ciascuno, non %1 file."_s.arg(file.size());
    for (const QString &percorso : file) {
        const QString nome = percorsoMostrato(percorso);
        QFile f(percorso);
        if (!f.open(QIODevice::ReadOnly)) {
            const int numeroErrno = errno;
            return u"Impossibile aprire il file «%1»: %2."_s.arg(
                nome, erroreFile::motivo(f, numeroErrno, erroreFile::Accesso::Lettura));
        }
        // The size is checked before the file is mapped or read, so an oversized file never enters
        // memory.
        if (f.size() > LettoreRegistrazione::dimensioneMassima) {
            qCWarning(lcRegistrazioni) << "refused a file of" << f.size() << "bytes";
            return u"Il file «%1» non è una registrazione leggibile: supera %2 MB."_s.arg(
                nome, QString::number((LettoreRegistrazione::dimensioneMassima + 1) / (1024 * 1024)));
        }
        if (f.size() == 0)
            return u"Il file «%1» è vuoto."_s.arg(nome);
        // A private mapping: libmseed may write to its record buffer, never to the file.
        QByteArray letto;
        QByteArrayView contenuto;
        // Mapping avoids copying the file into memory. If mapping fails, the file is read into
        // letto instead.
        uchar *mappa = f.map(0, f.size(), QFileDevice::MapPrivateOption);
        if (mappa) {
            contenuto = QByteArrayView(reinterpret_cast<const char *>(mappa), f.size());
        } else {
            letto = f.read(LettoreRegistrazione::dimensioneMassima + 1);
            // errno is saved right after the failure, before another call can change it.
            if (f.error() != QFileDevice::NoError) {
                const int numeroErrno = errno;
                return u"Impossibile leggere il file «%1»: %2."_s.arg(
                    nome, erroreFile::motivo(f, numeroErrno, erroreFile::Accesso::Lettura));
            }
            contenuto = letto;
        }
        // The reader is chosen from at most the first 4096 bytes and from the file's suffix.
        std::unique_ptr<LettoreRegistrazione> lettore = lettoreRegistrazionePer(
            contenuto.first(std::min<qsizetype>(contenuto.size(), 4096)), QFileInfo(percorso).suffix());
        // Only the text reader takes the sampling rate from the options.
        if (auto *testo = dynamic_cast<LettoreTestoRegistrazione *>(lettore.get()))
            testo->setFrequenza(o.frequenza);
        lettore->setFile(percorso);
        lettore->setSoloIntestazioni(soloIntestazioni);
        std::vector<CanaleLetto> delFile;
        // The position shows the line if there is one, else the record, and nothing when both are
        // 0.
        if (!lettore->parse(contenuto, delFile)) {
            QString dove;
            if (lettore->errorLine() > 0)
                dove = u"riga %1: "_s.arg(lettore->errorLine());
            else if (lettore->errorRecord() > 0)
                dove = u"record %1: "_s.arg(lettore->errorRecord());
            return u"Il file «%1» non è una registrazione leggibile (%2): %3%4."_s.arg(
                nome, lettore->nome(), dove, lettore->errorString());
        }
        // Channels from all files build up in file order, and the total is capped at
        // canaliMassimi.
        for (CanaleLetto &c : delFile) {
            if (static_cast<int>(canali.size()) >= LettoreRegistrazione::canaliMassimi) {
                return u"I file contengono più di %1 canali: indicare solo quelli della registrazione."_s.arg(
                    LettoreRegistrazione::canaliMassimi);
            }
            canali.push_back(std::move(c));
        }
    }
    // An empty string means every file was read; callers test isEmpty.
    return QString();
}

} // namespace

LetturaRegistrazione leggiRegistrazione(const QStringList &file, const OpzioniLettura &o)
{
    std::vector<CanaleLetto> canali;
    // A full read, samples included, and then the channels are composed into Z, N, E.
    const QString errore = leggiFile(file, o, false, canali);
    if (!errore.isEmpty())
        return {std::nullopt, errore, {}};
    return componiRegistrazione(std::move(canali), o);
}

IspezioneRegistrazione ispezionaRegistrazione(const QStringList &file, const OpzioniLettura &o)
{
    std::vector<CanaleLetto> canali;
    IspezioneRegistrazione esito;
    // Headers only. Channel descriptions are listed without composing them, and none are listed
    // when any file fails.
    esito.errore = leggiFile(file, o, true, canali);
    if (esito.errore.isEmpty()) {
        for (const CanaleLetto &c : canali)
            esito.canali.append(c.canale);
    }
    return esito;
}
