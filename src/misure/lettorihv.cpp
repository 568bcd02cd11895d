// SPDX-License-Identifier: GPL-3.0-or-later
#include "lettorihv.h"

#include "errorefile.h"
#include "misurelog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <cerrno>
#include <cctype>
#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcMisure, "dr.misure", QtInfoMsg)

namespace {

constexpr int colonneMassime = 8;

bool blank(char c)
{
    return c == ' ' || c == '\t';
}

bool iniziaCon(QByteArrayView testo, QByteArrayView prefisso)
{
    return testo.size() >= prefisso.size()
        && QLatin1StringView(testo.first(prefisso.size())).compare(QLatin1StringView(prefisso), Qt::CaseInsensitive) == 0;
}

bool contiene(QByteArrayView testo, QByteArrayView parte)
{
    return QLatin1StringView(testo).contains(QLatin1StringView(parte), Qt::CaseInsensitive);
}

// A number written with '.' (or, when `virgola`, with ',') as its decimal separator, the whole
// field and nothing else; "nan" and "inf" read as non-finite values.
bool leggiNumero(QByteArrayView campo, double &valore, bool virgola = false)
{
    campo = ripulita(campo);
    if (campo.size() >= 2 && campo.front() == '"' && campo.back() == '"')
        campo = ripulita(campo.sliced(1, campo.size() - 2));
    if (campo.isEmpty() || campo.size() > 64)
        return false;
    std::array<char, 64> copia{};
    qsizetype n = 0;
    for (char c : campo) {
        if (c == ',') {
            if (!virgola)
                return false;
            c = '.';
        }
        copia[static_cast<size_t>(n++)] = c;
    }
    const char *inizio = copia.data();
    const char *fine = copia.data() + n;
    if (*inizio == '+') {
        ++inizio;
        if (inizio == fine || *inizio == '-' || *inizio == '+')
            return false;
    }
    const auto [resto, errore] = std::from_chars(inizio, fine, valore, std::chars_format::general);
    if (errore == std::errc::result_out_of_range) {
        // Beyond double precision: no amplitude or frequency is ever that large or that small.
        return false;
    }
    return errore == std::errc() && resto == fine;
}

// Splits on runs of blanks and tabs.
int dividiSpazi(QByteArrayView riga, std::array<QByteArrayView, colonneMassime + 1> &campi)
{
    int n = 0;
    qsizetype i = 0;
    while (i < riga.size()) {
        while (i < riga.size() && blank(riga.at(i)))
            ++i;
        if (i == riga.size())
            break;
        const qsizetype inizio = i;
        while (i < riga.size() && !blank(riga.at(i)))
            ++i;
        if (n == colonneMassime + 1)
            return n; // too many: the caller refuses the row
        campi[static_cast<size_t>(n++)] = riga.sliced(inizio, i - inizio);
    }
    return n;
}

// Splits on one separator character; a separator at the very end (as spreadsheets write) adds
// no empty field.
int dividi(QByteArrayView riga, char separatore, std::array<QByteArrayView, colonneMassime + 1> &campi)
{
    riga = ripulita(riga);
    if (!riga.isEmpty() && riga.back() == separatore)
        riga.chop(1);
    int n = 0;
    qsizetype inizio = 0;
    for (;;) {
        const qsizetype fine = riga.indexOf(separatore, inizio);
        if (n == colonneMassime + 1)
            return n;
        campi[static_cast<size_t>(n++)] = riga.sliced(inizio, (fine < 0 ? riga.size() : fine) - inizio);
        if (fine < 0)
            break;
        inizio = fine + 1;
    }
    return n;
}

// The standard deviation of f0 from the window statistics of a Geopsy file: half the distance of
// min and max when they sit symmetrically around the mean, else the first-order width of a
// lognormal distribution, f0 · ln(max/min) / 2.
double sigmaDaMinMax(double media, double minimo, double massimo)
{
    const double sotto = media - minimo;
    const double sopra = massimo - media;
    if (std::fabs(sopra - sotto) <= 0.01 * (massimo - minimo))
        return (massimo - minimo) / 2.0;
    return media * std::log(massimo / minimo) / 2.0;
}

} // namespace

QByteArrayView ripulita(QByteArrayView testo)
{
    qsizetype inizio = 0;
    qsizetype fine = testo.size();
    while (inizio < fine && blank(testo.at(inizio)))
        ++inizio;
    while (fine > inizio && blank(testo.at(fine - 1)))
        --fine;
    return testo.sliced(inizio, fine - inizio);
}

QString percorsoMostrato(const QString &percorso)
{
    return citazioneSicura(QDir::toNativeSeparators(percorso).toUtf8(), 200);
}

// ---------------------------------------------------------------------------------------------
// The common part of the readers.

bool LettoreHV::parse(QIODevice *file, CurvaHV &out)
{
    m_errore.clear();
    m_riga = 0;
    if (!file || !file->isReadable())
        return errore(u"il file non è aperto in lettura"_s);
    // One byte past the limit is enough for the check below to refuse the file.
    const QByteArray contenuto = file->read(dimensioneMassima + 1);
    return parse(QByteArrayView(contenuto), out);
}

bool LettoreHV::parse(QByteArrayView contenuto, CurvaHV &out)
{
    m_errore.clear();
    m_riga = 0;
    m_saltate = 0;
    m_primaSaltata = 0;
    const auto rifiuta = [this] {
        // The reason already quotes the file safely: fit for a log too.
        qCWarning(lcMisure).noquote() << nome() << "refused, line" << m_riga << ':' << m_errore;
        return false;
    };
    if (contenuto.size() > dimensioneMassima) {
        errore(u"il file supera %1 MB"_s.arg(dimensioneMassima / (1024 * 1024)));
        return rifiuta();
    }
    if (contenuto.startsWith("\xFF\xFE") || contenuto.startsWith("\xFE\xFF")) {
        errore(u"il file è in codifica UTF-16; serve un file di testo semplice (UTF-8 o ANSI)"_s);
        return rifiuta();
    }
    if (contenuto.contains('\0')) {
        errore(u"il file è binario, non di testo"_s);
        return rifiuta();
    }
    if (contenuto.startsWith("\xEF\xBB\xBF"))
        contenuto = contenuto.sliced(3);

    CurvaHV curva;
    curva.formato = nome();
    const qsizetype stima = std::min(contenuto.count('\n') + 1, righeMassime);
    curva.frequenze.reserve(stima);
    curva.media.reserve(stima);
    if (!leggiRighe(contenuto, curva))
        return rifiuta();
    if (m_saltate > 0) {
        qCInfo(lcMisure).noquote() << nome() << "skipped" << m_saltate
                                   << "rows with non-finite values, the first at line" << m_primaSaltata;
    }
    out = std::move(curva);
    return true;
}

bool LettoreHV::errore(const QString &motivo, int riga)
{
    m_errore = motivo;
    m_riga = riga;
    return false;
}

bool LettoreHV::erroreRiga(const QString &motivo, const Riga &riga)
{
    return errore(u"%1 («%2»)"_s.arg(motivo, citazioneSicura(riga.testo)), riga.numero);
}

template<typename F>
bool LettoreHV::perOgniRiga(QByteArrayView contenuto, F &&f)
{
    int numero = 0;
    qsizetype i = 0;
    const qsizetype n = contenuto.size();
    while (i < n) {
        ++numero;
        const qsizetype inizio = i;
        while (i < n && contenuto.at(i) != '\n' && contenuto.at(i) != '\r')
            ++i;
        Riga riga{contenuto.sliced(inizio, i - inizio), numero};
        if (i < n) {
            i += (contenuto.at(i) == '\r' && i + 1 < n && contenuto.at(i + 1) == '\n') ? 2 : 1;
        }
        if (riga.testo.size() > lunghezzaMassimaRiga) {
            riga.testo = riga.testo.first(lunghezzaMassimaRiga);
            return erroreRiga(u"riga troppo lunga"_s, riga);
        }
        for (char c : riga.testo) {
            const auto u = static_cast<unsigned char>(c);
            if ((u < 0x20 && c != '\t') || u == 0x7F)
                return erroreRiga(u"carattere di controllo: il file non è di testo"_s, riga);
        }
        if (!f(riga))
            return false;
    }
    return true;
}

bool LettoreHV::aggiungiPunto(CurvaHV &out, const Riga &riga, const double *valori, int colonne)
{
    for (int c = 0; c < colonne; ++c) {
        if (!std::isfinite(valori[c])) {
            if (m_saltate++ == 0)
                m_primaSaltata = riga.numero;
            return true;
        }
    }
    const double f = valori[0];
    const double a = valori[1];
    if (f <= 0.0)
        return erroreRiga(u"frequenza non positiva"_s, riga);
    if (!out.frequenze.isEmpty() && f <= out.frequenze.constLast())
        return erroreRiga(u"frequenze non crescenti"_s, riga);
    if (a <= 0.0)
        return erroreRiga(u"ampiezza H/V non positiva"_s, riga);
    if (out.frequenze.size() >= righeMassime)
        return erroreRiga(u"troppe righe (più di %1)"_s.arg(righeMassime), riga);
    if (colonne >= 4) {
        const double minimo = valori[2];
        const double massimo = valori[3];
        // Bounds are written rounded: allow the last digits to cross the mean.
        const double tolleranza = 1e-6 * a;
        if (minimo <= 0.0 || minimo > a + tolleranza || massimo < a - tolleranza)
            return erroreRiga(u"limiti della curva non compatibili con la media"_s, riga);
        if (out.sigma.size() != out.frequenze.size())
            return erroreRiga(u"numero di colonne diverso dalle righe precedenti"_s, riga);
        out.sigma.append(std::max(1.0, massimo / a));
    } else if (!out.sigma.isEmpty()) {
        return erroreRiga(u"numero di colonne diverso dalle righe precedenti"_s, riga);
    }
    out.frequenze.append(f);
    out.media.append(a);
    return true;
}

bool LettoreHV::aggiungiCampi(CurvaHV &out, const Riga &riga, const QByteArrayView *campi, int colonne)
{
    double valori[colonneMassime];
    for (int c = 0; c < colonne; ++c) {
        if (!leggiNumero(campi[c], valori[c]))
            return erroreRiga(u"numero non leggibile"_s, riga);
    }
    return aggiungiPunto(out, riga, valori, colonne);
}

bool LettoreHV::concludi(CurvaHV &out, int ultimaRiga)
{
    if (out.frequenze.isEmpty()) {
        return errore(m_saltate > 0 ? u"nessuna riga di dati con valori numerici"_s
                                    : u"nessuna riga di dati"_s,
                      m_saltate > 0 ? 0 : ultimaRiga);
    }
    if (out.frequenze.size() < 3)
        return errore(u"troppo pochi punti per una curva (%1)"_s.arg(out.frequenze.size()), ultimaRiga);
    return true;
}

// ---------------------------------------------------------------------------------------------

QString LettoreGeopsy::nome() const
{
    return u"Geopsy .hv"_s;
}

bool LettoreGeopsy::leggiRighe(QByteArrayView contenuto, CurvaHV &out)
{
    std::optional<double> f0Media;
    std::optional<std::array<double, 3>> f0Finestre;
    int ultima = 0;
    std::array<QByteArrayView, colonneMassime + 1> campi;

    // The values after a header key: blanks, tabs and an optional '=' or ':' stand between.
    const auto valoriDopo = [&](const Riga &riga, QByteArrayView resto, double *valori, int quanti) {
        resto = ripulita(resto);
        if (!resto.isEmpty() && (resto.front() == '=' || resto.front() == ':'))
            resto = resto.sliced(1);
        const int n = dividiSpazi(resto, campi);
        if (n < quanti)
            return erroreRiga(u"valori mancanti nell'intestazione"_s, riga);
        for (int c = 0; c < quanti; ++c) {
            if (!leggiNumero(campi[static_cast<size_t>(c)], valori[c]))
                return erroreRiga(u"numero non leggibile nell'intestazione"_s, riga);
        }
        return true;
    };

    const bool letto = perOgniRiga(contenuto, [&](const Riga &riga) {
        ultima = riga.numero;
        const QByteArrayView testo = ripulita(riga.testo);
        if (testo.isEmpty())
            return true;
        if (testo.front() == '#') {
            const QByteArrayView chiave = ripulita(testo.sliced(1));
            double v[3] = {};
            if (iniziaCon(chiave, "Number of windows for f0")) {
                return true;
            } else if (iniziaCon(chiave, "Number of windows")) {
                if (!valoriDopo(riga, chiave.sliced(17), v, 1))
                    return false;
                if (!std::isfinite(v[0]) || v[0] < 0 || v[0] > 1e9 || v[0] != std::floor(v[0]))
                    return erroreRiga(u"numero di finestre non valido"_s, riga);
                out.finestre = static_cast<int>(v[0]);
            } else if (iniziaCon(chiave, "f0 from average")) {
                if (!valoriDopo(riga, chiave.sliced(15), v, 1))
                    return false;
                if (std::isfinite(v[0]) && v[0] > 0)
                    f0Media = v[0];
            } else if (iniziaCon(chiave, "f0 from windows")) {
                if (!valoriDopo(riga, chiave.sliced(15), v, 3))
                    return false;
                if (std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2])) {
                    if (!(v[1] > 0 && v[1] <= v[0] && v[0] <= v[2]))
                        return erroreRiga(u"f0 e i suoi limiti non sono in ordine"_s, riga);
                    f0Finestre = std::array<double, 3>{v[0], v[1], v[2]};
                }
            } else if (iniziaCon(chiave, "Peak amplitude")) {
                if (!valoriDopo(riga, chiave.sliced(14), v, 1))
                    return false;
                if (std::isfinite(v[0]) && v[0] > 0)
                    out.A0 = v[0];
            }
            // Version, position, category, column names and anything else: nothing to keep.
            return true;
        }
        const int n = dividiSpazi(testo, campi);
        if (n != 4)
            return erroreRiga(u"servono 4 colonne (frequenza, media, minimo, massimo), ce ne sono %1"_s.arg(n), riga);
        return aggiungiCampi(out, riga, campi.data(), 4);
    });
    if (!letto || !concludi(out, ultima))
        return false;

    if (f0Finestre) {
        const auto [media, minimo, massimo] = *f0Finestre;
        out.f0 = media;
        out.sigmaF0 = sigmaDaMinMax(media, minimo, massimo);
    } else if (f0Media) {
        out.f0 = f0Media;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------

QString LettoreHvsrpyCsv::nome() const
{
    return u"hvsrpy CSV"_s;
}

namespace {

// "Median f0 (Hz) [LMf0]" -> "median f0": units and tags dropped, blanks collapsed, lower case.
QString chiaveCsv(QByteArrayView testo)
{
    QString chiave;
    int profondita = 0;
    for (char c : testo) {
        if (c == '(' || c == '[')
            ++profondita;
        else if ((c == ')' || c == ']') && profondita > 0)
            --profondita;
        else if (profondita == 0)
            chiave.append(QLatin1Char(c));
    }
    return chiave.simplified().toLower();
}

} // namespace

bool LettoreHvsrpyCsv::leggiRighe(QByteArrayView contenuto, CurvaHV &out)
{
    std::optional<double> f0Mediana, sigmaLn, f0Media, sigmaMedia;
    int ultima = 0;
    std::array<QByteArrayView, colonneMassime + 1> campi;

    const bool letto = perOgniRiga(contenuto, [&](const Riga &riga) {
        ultima = riga.numero;
        QByteArrayView testo = ripulita(riga.testo);
        if (testo.isEmpty())
            return true;
        const bool commento = testo.front() == '#';
        if (commento)
            testo = ripulita(testo.sliced(1));
        const qsizetype virgola = testo.indexOf(',');
        const bool parole = commento || !(std::isdigit(static_cast<unsigned char>(testo.front())) || testo.front() == '.'
                                          || testo.front() == '-' || testo.front() == '+');
        const QString chiave = parole ? chiaveCsv(virgola < 0 ? testo : testo.first(virgola)) : QString();
        if (chiave == u"frequency"_s)
            return true; // the column names
        if (commento) {
            if (virgola < 0)
                return true;
            double valore = 0;
            const QByteArrayView resto = testo.sliced(virgola + 1);
            const auto numero = [&]() -> std::optional<double> {
                if (!leggiNumero(resto, valore))
                    return std::nullopt;
                return valore;
            };
            std::optional<double> *dove = nullptr;
            if (chiave == u"window length"_s) {
                const auto v = numero();
                if (!v)
                    return erroreRiga(u"numero non leggibile nell'intestazione"_s, riga);
                if (std::isfinite(*v) && *v > 0)
                    out.lunghezzaFinestra = *v;
                return true;
            }
            if (chiave == u"number of accepted windows"_s || chiave == u"number of windows"_s) {
                const auto v = numero();
                if (!v || !std::isfinite(*v) || *v < 0 || *v > 1e9 || *v != std::floor(*v))
                    return erroreRiga(u"numero di finestre non valido"_s, riga);
                out.finestre = static_cast<int>(*v);
                return true;
            }
            if (chiave == u"median f0"_s)
                dove = &f0Mediana;
            else if (chiave == u"lognormal standard deviation f0"_s)
                dove = &sigmaLn;
            else if (chiave == u"mean f0"_s)
                dove = &f0Media;
            else if (chiave == u"standard deviation f0"_s)
                dove = &sigmaMedia;
            if (dove) {
                const auto v = numero();
                if (!v)
                    return erroreRiga(u"numero non leggibile nell'intestazione"_s, riga);
                if (std::isfinite(*v) && *v >= 0)
                    *dove = *v;
            }
            return true;
        }
        const int n = dividi(testo, ',', campi);
        if (n != 4)
            return erroreRiga(u"servono 4 colonne separate da virgole, ce ne sono %1"_s.arg(n), riga);
        return aggiungiCampi(out, riga, campi.data(), 4);
    });
    if (!letto || !concludi(out, ultima))
        return false;

    if (f0Mediana && *f0Mediana > 0) {
        out.f0 = f0Mediana;
        if (sigmaLn)
            out.sigmaF0 = *f0Mediana * *sigmaLn;
    } else if (f0Media && *f0Media > 0) {
        out.f0 = f0Media;
        out.sigmaF0 = sigmaMedia;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------

QString LettoreTesto::nome() const
{
    return u"testo a colonne"_s;
}

bool LettoreTesto::leggiRighe(QByteArrayView contenuto, CurvaHV &out)
{
    enum class Separatore { Spazi, PuntoEVirgola, Tab, Virgola };
    std::optional<Separatore> separatore;
    int colonne = 0;
    bool intestazione = false;
    bool righeDati = false;
    int ultima = 0;
    std::array<QByteArrayView, colonneMassime + 1> campi;

    const auto scegli = [](QByteArrayView riga) {
        if (riga.contains(';'))
            return Separatore::PuntoEVirgola;
        if (riga.contains('\t'))
            return Separatore::Tab;
        if (riga.contains(',')) {
            // "1,5 2,3" is blank separated with decimal commas; "1.5,2.3" is comma separated.
            std::array<QByteArrayView, colonneMassime + 1> prova;
            return dividiSpazi(riga, prova) >= 2 ? Separatore::Spazi : Separatore::Virgola;
        }
        return Separatore::Spazi;
    };
    const auto dividiCon = [&](Separatore s, QByteArrayView riga) {
        switch (s) {
        case Separatore::PuntoEVirgola: return dividi(riga, ';', campi);
        case Separatore::Tab: return dividi(riga, '\t', campi);
        case Separatore::Virgola: return dividi(riga, ',', campi);
        case Separatore::Spazi: break;
        }
        return dividiSpazi(riga, campi);
    };

    const bool letto = perOgniRiga(contenuto, [&](const Riga &riga) {
        ultima = riga.numero;
        const QByteArrayView testo = ripulita(riga.testo);
        if (testo.isEmpty() || testo.front() == '#')
            return true;
        const Separatore s = separatore ? *separatore : scegli(testo);
        const bool virgolaDecimale = s != Separatore::Virgola;
        const int n = dividiCon(s, testo);
        double valori[colonneMassime + 1];
        bool numerica = n >= 1;
        for (int c = 0; c < n && numerica; ++c)
            numerica = leggiNumero(campi[static_cast<size_t>(c)], valori[c], virgolaDecimale);
        if (!numerica) {
            if (!righeDati && !intestazione) {
                intestazione = true; // the column names
                return true;
            }
            return erroreRiga(u"numero non leggibile"_s, riga);
        }
        if (!separatore) {
            if (n != 2 && n != 4)
                return erroreRiga(u"servono 2 colonne (frequenza, H/V) o 4 (frequenza, H/V, minimo, massimo), ce ne sono %1"_s.arg(n), riga);
            separatore = s;
            colonne = n;
        } else if (n != colonne) {
            return erroreRiga(u"%1 colonne invece di %2 come nelle righe precedenti"_s.arg(n).arg(colonne), riga);
        }
        righeDati = true;
        return aggiungiPunto(out, riga, valori, colonne);
    });
    return letto && concludi(out, ultima);
}

// ---------------------------------------------------------------------------------------------
// The table of formats: how sure each is of a file's first lines (0 no, 1 possibly, 2 surely).
// The two survey formats claim a file only on their own header keys; everything else is text.

namespace {

struct Formato
{
    QLatin1StringView suffisso;
    int (*riconosce)(QByteArrayView inizio);
    std::unique_ptr<LettoreHV> (*crea)();
};

// The "#" lines at the start of the file.
template<typename F>
void righeCommento(QByteArrayView inizio, F &&f)
{
    qsizetype i = 0;
    while (i < inizio.size()) {
        qsizetype fine = i;
        while (fine < inizio.size() && inizio.at(fine) != '\n' && inizio.at(fine) != '\r')
            ++fine;
        const QByteArrayView riga = ripulita(inizio.sliced(i, fine - i));
        i = fine + 1;
        if (riga.isEmpty())
            continue;
        if (riga.front() != '#' || !f(riga.sliced(1)))
            return;
    }
}

int riconosceGeopsy(QByteArrayView inizio)
{
    int sicuro = 0;
    righeCommento(inizio, [&](QByteArrayView riga) {
        riga = ripulita(riga);
        if (riga.contains(','))
            return true;
        if (contiene(riga, "GEOPSY output") || contiene(riga, "hvsrpy output") || iniziaCon(riga, "f0 from ")
            || iniziaCon(riga, "Number of windows") || iniziaCon(riga, "Frequency\t")) {
            sicuro = 2;
            return false;
        }
        return true;
    });
    return sicuro;
}

int riconosceCsv(QByteArrayView inizio)
{
    int sicuro = 0;
    righeCommento(inizio, [&](QByteArrayView riga) {
        // Only hvsrpy's own keys decide: a "# Frequency (Hz),H/V" line alone may head any
        // spreadsheet's columns.
        const qsizetype virgola = riga.indexOf(',');
        if (virgola <= 0)
            return true;
        const QString chiave = chiaveCsv(riga.first(virgola));
        static const QStringList chiavi{u"window length"_s, u"number of accepted windows"_s, u"median f0"_s,
                                        u"mean f0"_s, u"lognormal standard deviation f0"_s, u"standard deviation f0"_s};
        if (chiavi.contains(chiave) || (chiave == u"frequency"_s && contiene(riga, "Curve"))) {
            sicuro = 2;
            return false;
        }
        return true;
    });
    return sicuro;
}

int riconosceTesto(QByteArrayView)
{
    return 1;
}

const std::array<Formato, 3> formati{{
    // Plain text first: it takes a tie that no suffix breaks.
    {"txt"_L1, riconosceTesto, [] { return std::unique_ptr<LettoreHV>(std::make_unique<LettoreTesto>()); }},
    {"hv"_L1, riconosceGeopsy, [] { return std::unique_ptr<LettoreHV>(std::make_unique<LettoreGeopsy>()); }},
    {"csv"_L1, riconosceCsv, [] { return std::unique_ptr<LettoreHV>(std::make_unique<LettoreHvsrpyCsv>()); }},
}};

} // namespace

std::unique_ptr<LettoreHV> lettorePer(QByteArrayView inizio, const QString &suffisso)
{
    if (inizio.startsWith("\xFF\xFE") || inizio.startsWith("\xFE\xFF") || inizio.contains('\0'))
        return nullptr;
    if (inizio.startsWith("\xEF\xBB\xBF"))
        inizio = inizio.sliced(3);
    const Formato *scelto = nullptr;
    int punti = -1;
    for (const Formato &formato : formati) {
        // The content decides; the suffix only breaks a tie.
        const int p = formato.riconosce(inizio) * 2
                    + (suffisso.compare(formato.suffisso, Qt::CaseInsensitive) == 0 ? 1 : 0);
        if (formato.riconosce(inizio) > 0 && p > punti) {
            punti = p;
            scelto = &formato;
        }
    }
    return scelto ? scelto->crea() : nullptr;
}

LetturaCurvaHV leggiCurvaHV(const QString &percorso)
{
    const QString nome = percorsoMostrato(percorso);
    QFile file(percorso);
    if (!file.open(QIODevice::ReadOnly)) {
        const int numeroErrno = errno;
        return {std::nullopt, u"Impossibile aprire il file «%1»: %2."_s.arg(
                                  nome, erroreFile::motivo(file, numeroErrno, erroreFile::Accesso::Lettura))};
    }
    if (file.size() > LettoreHV::dimensioneMassima) {
        qCWarning(lcMisure) << "refused a file of" << file.size() << "bytes";
        return {std::nullopt, u"Il file «%1» non è una curva H/V: supera %2 MB."_s.arg(
                                  nome, QString::number(LettoreHV::dimensioneMassima / (1024 * 1024)))};
    }
    const QByteArray contenuto = file.read(LettoreHV::dimensioneMassima + 1);
    if (file.error() != QFileDevice::NoError) {
        const int numeroErrno = errno;
        return {std::nullopt, u"Impossibile leggere il file «%1»: %2."_s.arg(
                                  nome, erroreFile::motivo(file, numeroErrno, erroreFile::Accesso::Lettura))};
    }
    if (contenuto.isEmpty())
        return {std::nullopt, u"Il file «%1» è vuoto."_s.arg(nome)};

    const QByteArrayView inizio = QByteArrayView(contenuto).first(std::min<qsizetype>(contenuto.size(), 8192));
    std::unique_ptr<LettoreHV> lettore = lettorePer(inizio, QFileInfo(percorso).suffix());
    const bool riconosciuto = lettore != nullptr;
    if (!riconosciuto)
        lettore = std::make_unique<LettoreTesto>(); // it refuses binary and UTF-16, giving the reason

    CurvaHV curva;
    if (!lettore->parse(QByteArrayView(contenuto), curva)) {
        const QString formato = riconosciuto ? u" (%1)"_s.arg(lettore->nome()) : QString();
        const QString dove = lettore->errorLine() > 0 ? u"riga %1: "_s.arg(lettore->errorLine()) : QString();
        return {std::nullopt, u"Il file «%1» non è una curva H/V leggibile%2: %3%4."_s.arg(
                                  nome, formato, dove, lettore->errorString())};
    }
    return {std::move(curva), QString()};
}

QString citazioneSicura(QByteArrayView testo, qsizetype massimo)
{
    const QString decodificato = QString::fromUtf8(testo);
    QString risultato;
    qsizetype caratteri = 0;
    for (qsizetype i = 0; i < decodificato.size(); ++i) {
        QString pezzo;
        const QChar c = decodificato.at(i);
        if (c == u'\t') {
            pezzo = u" "_s;
        } else if (c.isHighSurrogate() && i + 1 < decodificato.size() && decodificato.at(i + 1).isLowSurrogate()) {
            const char32_t punto = QChar::surrogateToUcs4(c, decodificato.at(i + 1));
            const auto categoria = QChar::category(punto);
            pezzo = categoria == QChar::Other_Format ? u"\\u{%1}"_s.arg(punto, 0, 16)
                                                     : decodificato.mid(i, 2);
            ++i;
        } else {
            switch (c.category()) {
            case QChar::Other_Control:
            case QChar::Other_Format:
            case QChar::Other_Surrogate:
            case QChar::Separator_Line:
            case QChar::Separator_Paragraph:
                pezzo = (c.unicode() < 0x100 ? u"\\x"_s : u"\\u"_s)
                      + QString::number(c.unicode(), 16).toUpper().rightJustified(c.unicode() < 0x100 ? 2 : 4, u'0');
                break;
            default:
                pezzo = c;
            }
        }
        if (caratteri + pezzo.size() > massimo) {
            risultato += u'\u2026';
            return risultato;
        }
        risultato += pezzo;
        caratteri += pezzo.size();
    }
    return risultato;
}
