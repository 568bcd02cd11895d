// SPDX-License-Identifier: GPL-3.0-or-later
// miniSEED 2 through libmseed: libmseed parses and decodes each record; the joining of a
// channel's records and the checks on them are ours, so that a gap can be named.
#include "comuni.h"
#include "lettoriregistrazioni.h"
#include "lettorihv.h"
#include "registrazionilog.h"

#include <libmseed.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// libmseed prints its complaints: send them to our log instead of stderr.
void logMseed(char *messaggio)
{
    qCDebug(lcRegistrazioni).noquote() << "libmseed:" << QString::fromLatin1(messaggio).trimmed();
}

// Installs logMseed as libmseed's printer for both log and error messages. The function-local
// static runs its lambda only on the first call, so later reads do not install it again.
void inizializzaLog()
{
    static const bool fatto = [] {
        ms_loginit(logMseed, nullptr, logMseed, nullptr);
        return true;
    }();
    (void)fatto;
}

// Frees the record libmseed allocates, however the reading ends.
struct Record
{
    // Each Record is handed to libmseed by address and reused for every record of the file. One
    // free at scope exit therefore covers the whole loop, including every early error return.
    MSRecord *msr = nullptr;
    ~Record() { msr_free(&msr); }
};

// One record's share of a channel: when it starts and where its samples landed in the buffer.
// Records that arrive out of time order can then be sorted and put back together.
struct Segmento
{
    // libmseed's high-precision time, used as microseconds below (for the gap arithmetic and for
    // CanaleLetto::inizioUs).
    hptime_t inizio;
    qint64 campioni;
    qint64 posizione; // of its first sample in the channel's buffer
    qint64 record;    // 1-based, for messages
};

// All records with the same network, station, location and channel key gather here. dati holds the
// decoded samples in file order, not in time order.
struct Traccia
{
    QByteArray chiave; // network, station, location, channel
    QString codice;
    double frequenza = 0.0;
    // Samples declared so far; also the buffer offset the next segment starts at.
    qint64 campioni = 0;
    std::vector<Segmento> segmenti;
    std::vector<float> dati;
};

// The most samples `byte` bytes of data can hold in an encoding libmseed decodes; 0 for an
// encoding it does not. libmseed trusts the header's count, so a larger one is refused here.
qint64 campioniPossibili(int codifica, qint64 byte)
{
    // Each bound assumes the best packing. For example, Steim2 in a 4096-byte record with data at
    // byte 64 allows 4032 / 4 * 7 = 7056 samples.
    switch (codifica) {
    case DE_INT16:
    case DE_GEOSCOPE163:
    case DE_GEOSCOPE164:
    case DE_CDSN:
    case DE_SRO:
    case DE_DWWSSN:
        return byte / 2;
    case DE_GEOSCOPE24:
        return byte / 3;
    case DE_INT32:
    case DE_FLOAT32:
        return byte / 4;
    case DE_FLOAT64:
        return byte / 8;
    case DE_STEIM1:
        return byte; // four differences in four bytes
    case DE_STEIM2:
        return byte / 4 * 7; // seven differences in four bytes
    default:
        return 0;
    }
}

// Treated as padding after the last record. Only called with a non-empty rest.
bool tuttiZero(QByteArrayView resto)
{
    return std::all_of(resto.begin(), resto.end(), [](char c) { return c == '\0' || c == ' '; });
}

} // namespace

QString LettoreMiniSeed::nome() const
{
    return u"miniSEED"_s;
}

// Walks the records one by one: it validates each header, groups records into tracks by key, and
// decodes samples unless only headers are wanted. Then, per track, it sorts the segments by time,
// refuses gaps and overlaps, and lays the samples out in time order.
bool LettoreMiniSeed::leggi(QByteArrayView contenuto, std::vector<CanaleLetto> &out)
{
    inizializzaLog();
    std::vector<Traccia> tracce;
    Record testa;
    Record dati;
    std::vector<char> copia; // each record decoded from a copy of its own: libmseed swaps in place
    qint64 numero = 0;
    qsizetype pos = 0;
    // libmseed's headers are read from the caller's buffer; it only copies out of it when the
    // data are not decoded.
    char *base = const_cast<char *>(contenuto.data());

    while (pos < contenuto.size()) {
        const QByteArrayView resto = contenuto.sliced(pos);
        // numero > 0 keeps a file of nothing but zeros or blanks from passing as an empty
        // recording; it is refused as not miniSEED instead.
        if (numero > 0 && tuttiZero(resto))
            break; // padding after the last record
        ++numero;
        // Capped at MAXRECLEN so the int cast stays in range for files up to dimensioneMassima.
        const int disponibili = static_cast<int>(std::min<qsizetype>(resto.size(), MAXRECLEN));
        // 48 bytes is the fixed part of a record header, the least MS_ISVALIDHEADER can look at.
        if (disponibili < 48 || !MS_ISVALIDHEADER(resto.data())) {
            if (numero == 1)
                return erroreRecord(u"non è un file miniSEED (manca l'intestazione del primo record)"_s, numero);
            return erroreRecord(u"dati non miniSEED al byte %1"_s.arg(pos), numero);
        }
        // Record length -1 lets libmseed find the length itself. A positive result means it could
        // not settle the record within the bytes given.
        int esito = msr_parse(base + pos, disponibili, &testa.msr, -1, 0, 0);
        if (esito > 0 && resto.size() <= MAXRECLEN) {
            // The last record without a blockette 1000: its length is what is left, if that
            // is a record length at all.
            const int n = static_cast<int>(resto.size());
            // Retried only for a power-of-two remainder: 512 passes (512 & 511 is 0), while 500
            // fails and is reported as truncated.
            if (n >= MINRECLEN && (n & (n - 1)) == 0)
                esito = msr_parse(base + pos, n, &testa.msr, n, 0, 0);
        }
        if (esito > 0)
            return erroreRecord(u"il file è troncato"_s, numero);
        if (esito < 0 || !testa.msr)
            return erroreRecord(u"record non valido (%1)"_s.arg(QString::fromLatin1(ms_errorstr(esito))), numero);
        MSRecord *msr = testa.msr;
        const int lunghezza = msr->reclen;
        // Checked again so that advancing pos can never step past the end of the buffer.
        if (lunghezza < MINRECLEN || lunghezza > MAXRECLEN || lunghezza > resto.size())
            return erroreRecord(u"lunghezza del record non valida (%1 byte)"_s.arg(lunghezza), numero);
        pos += lunghezza;

        // Still counted in numero, so later record numbers match their position in the file.
        if (msr->samplecnt <= 0)
            continue; // a record of blockettes only
        if (msr->encoding == DE_ASCII) {
            qCInfo(lcRegistrazioni) << "skipped a text record of channel" << msr->channel;
            continue;
        }
        const QString codice = citazioneSicura(QByteArrayView(msr->channel, qstrnlen(msr->channel, sizeof msr->channel)), 10);
        // Probing with MAXRECLEN only separates an unknown encoding (0) from a sample count too
        // large for this record.
        if (campioniPossibili(msr->encoding, MAXRECLEN) == 0)
            return erroreRecord(u"il canale %1 usa una codifica dei campioni sconosciuta (%2)"_s.arg(codice).arg(msr->encoding), numero);
        // An offset below 48 would point into the fixed header, and one at or past the length
        // leaves no data. Example: in a 512-byte INT32 record with data at 64, (512-64)/4 = 112
        // samples fit, so 113 are refused.
        const int inizioDati = msr->fsdh ? msr->fsdh->data_offset : 0;
        if (inizioDati < 48 || inizioDati >= lunghezza
            || msr->samplecnt > campioniPossibili(msr->encoding, lunghezza - inizioDati))
            return erroreRecord(u"il canale %1 dichiara %2 campioni in un record di %3 byte"_s.arg(codice).arg(msr->samplecnt).arg(lunghezza), numero);
        const double frequenza = msr->samprate;
        if (!std::isfinite(frequenza) || frequenza <= 0.0)
            return erroreRecord(u"il canale %1 ha frequenza di campionamento nulla"_s.arg(codice), numero);
        if (frequenza > frequenzaMassima)
            return erroreRecord(u"il canale %1 ha frequenza di campionamento oltre %2 Hz"_s.arg(codice).arg(frequenzaMassima), numero);

        QByteArray chiave;
        // Each field is followed by '_' so different splits cannot collide. IU, ANMO, 00, BHZ
        // gives "IU_ANMO_00_BHZ_".
        for (const char *campo : {msr->network, msr->station, msr->location, msr->channel})
            chiave.append(campo, qstrnlen(campo, 11)).append('_');
        auto traccia = std::find_if(tracce.begin(), tracce.end(), [&](const Traccia &t) { return t.chiave == chiave; });
        if (traccia == tracce.end()) {
            if (static_cast<int>(tracce.size()) >= canaliMassimi)
                return erroreRecord(u"il file contiene più di %1 canali"_s.arg(canaliMassimi), numero);
            tracce.push_back(Traccia{chiave, codice, frequenza, 0, {}, {}});
            traccia = tracce.end() - 1;
        } else if (std::fabs(traccia->frequenza - frequenza) > 1e-4 * traccia->frequenza) {
            return erroreRecord(u"il canale %1 cambia frequenza di campionamento da %2 a %3 Hz"_s.arg(codice).arg(traccia->frequenza).arg(frequenza), numero);
        }
        // Checked before adding, so a track's count never goes past campioniMassimi.
        if (traccia->campioni + msr->samplecnt > campioniMassimi) {
            return erroreRecord(u"il canale %1 supera %2 campioni (48 ore a 1000 campioni al secondo)"_s.arg(codice).arg(campioniMassimi), numero);
        }
        // Segments are kept in header-only mode too, so the continuity check and the start time
        // below still apply.
        traccia->segmenti.push_back(Segmento{msr->starttime, msr->samplecnt, traccia->campioni, numero});
        traccia->campioni += msr->samplecnt;

        if (m_soloIntestazioni)
            continue;
        // Only this record's bytes are copied; the caller's buffer is left untouched.
        copia.assign(resto.data(), resto.data() + lunghezza);
        if (msr_unpack(copia.data(), lunghezza, &dati.msr, 1, 0) != MS_NOERROR || !dati.msr)
            return erroreRecord(u"i campioni del canale %1 non si decodificano"_s.arg(codice), numero);
        const MSRecord *d = dati.msr;
        if (d->numsamples != msr->samplecnt || !d->datasamples)
            return erroreRecord(u"i campioni del canale %1 non si decodificano (%2 invece di %3)"_s.arg(codice).arg(d->numsamples).arg(msr->samplecnt), numero);
        const auto n = static_cast<size_t>(d->numsamples);
        const size_t prima = traccia->dati.size();
        traccia->dati.resize(prima + n);
        float *verso = traccia->dati.data() + prima;
        // memcpy reads each value without assuming alignment. Doubles beyond float range become
        // NaN, which the loop below then refuses.
        switch (d->sampletype) {
        case 'i':
            for (size_t i = 0; i < n; ++i) {
                qint32 v;
                std::memcpy(&v, static_cast<const char *>(d->datasamples) + i * sizeof v, sizeof v);
                verso[i] = static_cast<float>(v);
            }
            break;
        case 'f':
            std::memcpy(verso, d->datasamples, n * sizeof(float));
            break;
        case 'd':
            for (size_t i = 0; i < n; ++i) {
                double v;
                std::memcpy(&v, static_cast<const char *>(d->datasamples) + i * sizeof v, sizeof v);
                verso[i] = std::fabs(v) <= std::numeric_limits<float>::max() ? static_cast<float>(v)
                                                                             : std::numeric_limits<float>::quiet_NaN();
            }
            break;
        default:
            return erroreRecord(u"i campioni del canale %1 non sono numeri"_s.arg(codice), numero);
        }
        // A single NaN or infinity anywhere refuses the whole file.
        for (size_t i = 0; i < n; ++i) {
            if (!std::isfinite(verso[i]))
                return erroreRecord(u"il canale %1 ha un campione non numerico"_s.arg(codice), numero);
        }
    }
    // Record 0: no single record is to blame.
    if (tracce.empty())
        return erroreRecord(u"il file non contiene campioni"_s, 0);

    std::vector<CanaleLetto> canali;
    for (Traccia &t : tracce) {
        // A stable sort keeps file order among equal start times. Two records starting together
        // therefore show up as an overlap, reported against the one read later.
        std::stable_sort(t.segmenti.begin(), t.segmenti.end(),
                         [](const Segmento &a, const Segmento &b) { return a.inizio < b.inizio; });
        // Example: at 100 Hz half a sample is 5000 µs. A 1000-sample segment starting at 0 expects
        // the next at 10,000,000 µs: a start at 10,004,000 joins, while one at 10,006,000 is
        // reported as a 0.006 s gap.
        const double mezzoCampioneUs = 0.5e6 / t.frequenza;
        for (size_t i = 1; i < t.segmenti.size(); ++i) {
            const Segmento &prima = t.segmenti[i - 1];
            const Segmento &dopo = t.segmenti[i];
            const double atteso = static_cast<double>(prima.inizio) + static_cast<double>(prima.campioni) * 1e6 / t.frequenza;
            const double scarto = static_cast<double>(dopo.inizio) - atteso;
            if (std::fabs(scarto) <= mezzoCampioneUs)
                continue;
            // The time named is where the next record was expected, not where it actually starts.
            const QString quando = registrazioni::orario(static_cast<qint64>(std::llround(atteso)), t.segmenti.front().inizio);
            const QString quanto = registrazioni::secondi(std::fabs(scarto) / 1e6);
            if (scarto > 0)
                return erroreRecord(u"il canale %1 ha un'interruzione di %2 s alle %3"_s.arg(t.codice, quanto, quando), dopo.record);
            return erroreRecord(u"il canale %1 ha una sovrapposizione di %2 s alle %3"_s.arg(t.codice, quanto, quando), dopo.record);
        }
        CanaleLetto c;
        c.canale.codice = t.codice;
        c.canale.frequenza = t.frequenza;
        c.inizioUs = t.segmenti.front().inizio;
        c.canale.inizio = registrazioni::daMicrosecondi(c.inizioUs);
        c.canale.campioni = t.campioni;
        if (!m_soloIntestazioni) {
            // Positions rise in time order only if the records came in time order. In that case
            // the buffer is already laid out right and is moved without a copy.
            const bool inOrdine = std::is_sorted(t.segmenti.begin(), t.segmenti.end(),
                                                 [](const Segmento &a, const Segmento &b) { return a.posizione < b.posizione; });
            if (inOrdine) {
                c.campioni = std::move(t.dati);
            } else {
                c.campioni.reserve(t.dati.size());
                for (const Segmento &s : t.segmenti)
                    c.campioni.insert(c.campioni.end(), t.dati.begin() + s.posizione, t.dati.begin() + s.posizione + s.campioni);
                // The unordered buffer is released at once, so at most two copies of this
                // channel's samples exist while the tracks are assembled.
                std::vector<float>().swap(t.dati);
            }
        }
        canali.push_back(std::move(c));
    }
    // out is assigned only after every track has passed, so on any failure the caller's vector
    // stays as it was.
    out = std::move(canali);
    return true;
}
