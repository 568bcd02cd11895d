// SPDX-License-Identifier: GPL-3.0-or-later
// SAC binary: a 158-word header (70 floats, 40 integers, 24 eight-character strings) and the
// samples as float32, all in the byte order of the machine that wrote it; NVHDR = 6 tells it.
#include "comuni.h"
#include "lettoriregistrazioni.h"
#include "lettorihv.h"

#include <QDate>
#include <QtEndian>

#include <bit>
#include <cmath>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// 632 bytes are the 158 header words of four bytes each: 110 numeric words (440 bytes) followed by
// 24 eight-byte strings (192 bytes). The samples start right after.
constexpr qsizetype intestazione = 632;
// SAC's marker for an unset field; any header value equal to it is treated as absent.
constexpr int nonDefinito = -12345;

// Word indices of the fields read.
enum : int {
    // Word indices, which become byte offsets when multiplied by 4 in parola (NPTS = 79 sits at
    // byte 316). The unnumbered names after NZYEAR count on from 70, so NZMSEC is 75 and NVHDR is
    // 76.
    DELTA = 0, B = 5, CMPAZ = 57, CMPINC = 58,
    NZYEAR = 70, NZJDAY, NZHOUR, NZMIN, NZSEC, NZMSEC, NVHDR, NPTS = 79,
    IFTYPE = 85, LEVEN = 105,
};
constexpr qsizetype KCMPNM = 600; // byte offset of the component name

// A view over the header bytes plus the byte order chosen in leggi; every field read goes through
// parola, so the order has to be settled before anything else is read.
struct Intestazione
{
    QByteArrayView dati;
    bool big = false;

    quint32 parola(int indice) const
    {
        // memcpy: the buffer may sit at any address.
        unsigned char b[4];
        std::memcpy(b, dati.data() + qsizetype(indice) * 4, 4);
        return big ? qFromBigEndian<quint32>(b) : qFromLittleEndian<quint32>(b);
    }
    float reale(int indice) const { return std::bit_cast<float>(parola(indice)); }
    qint32 intero(int indice) const { return static_cast<qint32>(parola(indice)); }
    // Both infinities, NaN and the undefined marker count as not set, so a caller can test one
    // value for all three.
    bool definito(float v) const { return std::isfinite(v) && v != -12345.0f; }
    QString testo(qsizetype byte) const
    {
        const QByteArrayView campo = dati.sliced(byte, 8);
        // The field is cut at its first NUL within the 8 bytes, then trimmed. A field that reads
        // "-12345" after trimming is the string form of the undefined marker and gives an empty
        // name.
        const QString t = citazioneSicura(campo.first(qstrnlen(campo.data(), 8)), 8).trimmed();
        return t == u"-12345"_s ? QString() : t;
    }
};

// The component the orientation angles give, within a degree.
std::optional<Componente> daAngoli(float azimut, float inclinazione)
{
    // A one-degree tolerance on both angles. An inclination of 0.6 gives Z. An inclination of 90
    // with azimuth 359.4 gives N, because it is within a degree of 360. Azimuth 45, or an
    // inclination of 45, gives no component.
    const auto vicino = [](float a, float b) { return std::fabs(a - b) <= 1.0f; };
    if (vicino(inclinazione, 0.0f))
        return Componente::Z;
    if (!vicino(inclinazione, 90.0f))
        return std::nullopt;
    if (vicino(azimut, 0.0f) || vicino(azimut, 360.0f))
        return Componente::N;
    if (vicino(azimut, 90.0f))
        return Componente::E;
    return std::nullopt;
}

} // namespace

QString LettoreSac::nome() const
{
    return u"SAC"_s;
}

bool LettoreSac::leggi(QByteArrayView contenuto, std::vector<CanaleLetto> &out)
{
    if (contenuto.size() < intestazione)
        return errore(u"il file è più corto di un'intestazione SAC (632 byte)"_s);
    // Little endian is tried first; if NVHDR does not read 6, the same word is read big endian. A
    // big-endian 6 read little endian is 0x06000000, so only one of the two orders can match.
    Intestazione h{contenuto, false};
    if (h.intero(NVHDR) != 6) {
        h.big = true;
        if (h.intero(NVHDR) != 6)
            return errore(u"versione dell'intestazione SAC non riconosciuta (NVHDR diverso da 6)"_s);
    }
    const qint32 tipo = h.intero(IFTYPE);
    // An unset IFTYPE or LEVEN is taken as a time series with even spacing; only an explicit other
    // value is refused.
    if (tipo != nonDefinito && tipo != 1)
        return errore(u"il file SAC non è una serie temporale (IFTYPE %1)"_s.arg(tipo));
    const qint32 uniforme = h.intero(LEVEN);
    if (uniforme != nonDefinito && uniforme != 1)
        return errore(u"il file SAC non ha un passo di campionamento costante (LEVEN)"_s);

    const float delta = h.reale(DELTA);
    if (!h.definito(delta) || delta <= 0.0f)
        return errore(u"il passo di campionamento (DELTA) manca o non è positivo"_s);
    // DELTA is a float: 0.01 reads as 1/100.0000022. Snap to the millihertz when within float
    // precision, or two components written alike could differ in the last digits.
    double frequenza = 1.0 / static_cast<double>(delta);
    // Worked example: DELTA 0.01f gives 99.99999776 Hz, which rounds to 100.000. The gap of about
    // 2.2e-6 is within 1e-6 × 100 = 1e-4, so the rate becomes exactly 100.
    const double tonda = std::round(frequenza * 1000.0) / 1000.0;
    if (std::fabs(frequenza - tonda) <= 1e-6 * frequenza)
        frequenza = tonda;
    if (frequenza > frequenzaMassima)
        return errore(u"la frequenza di campionamento supera %1 Hz"_s.arg(frequenzaMassima));

    const qint32 npts = h.intero(NPTS);
    if (npts <= 0)
        return errore(u"il numero di campioni (NPTS) manca o non è positivo"_s);
    if (npts > campioniMassimi)
        return errore(u"il file supera %1 campioni (48 ore a 1000 campioni al secondo)"_s.arg(campioniMassimi));
    // The file must be exactly header plus samples. For example, NPTS 1000 needs 632 + 4000 = 4632
    // bytes; both fewer and more are refused.
    const qint64 attesi = intestazione + qint64(npts) * 4;
    if (contenuto.size() < attesi)
        return errore(u"il file è troncato: NPTS dichiara %1 campioni, ce ne sono %2"_s.arg(npts).arg((contenuto.size() - intestazione) / 4));
    if (contenuto.size() > attesi)
        return errore(u"il file ha %1 byte oltre i %2 campioni dichiarati da NPTS"_s.arg(contenuto.size() - attesi).arg(npts));

    CanaleLetto c;
    c.canale.codice = h.testo(KCMPNM);
    c.canale.frequenza = frequenza;
    c.canale.campioni = npts;
    c.componente = daAngoli(h.reale(CMPAZ), h.reale(CMPINC));

    // The reference time and B, when all of them are there.
    const qint32 anno = h.intero(NZYEAR), giorno = h.intero(NZJDAY), ora = h.intero(NZHOUR);
    const qint32 minuto = h.intero(NZMIN), secondo = h.intero(NZSEC), milli = h.intero(NZMSEC);
    // The start time is set only when all six reference fields are defined; otherwise inizioUs and
    // inizio keep the defaults of CanaleLetto.
    const bool riferimento = anno != nonDefinito && giorno != nonDefinito && ora != nonDefinito
                          && minuto != nonDefinito && secondo != nonDefinito && milli != nonDefinito;
    if (riferimento) {
        // Seconds up to 60 let a leap second through. The day bound comes from the year's own
        // length, so day 366 passes only in leap years.
        if (anno < 1900 || anno > 2200 || giorno < 1 || giorno > QDate(anno, 1, 1).daysInYear() || ora < 0 || ora > 23
            || minuto < 0 || minuto > 59 || secondo < 0 || secondo > 60 || milli < 0 || milli > 999)
            return errore(u"l'ora di riferimento (NZYEAR … NZMSEC) non è valida"_s);
        const float b = h.reale(B);
        double bUs = 0.0;
        if (h.definito(b)) {
            // The bound of 1e8 s keeps B × 1e6 near 1e14 microseconds, far inside qint64. An unset
            // B counts as zero offset.
            if (std::fabs(b) > 1e8f)
                return errore(u"l'inizio (B) non è valido"_s);
            bUs = std::round(static_cast<double>(b) * 1e6);
        }
        // NZJDAY is 1-based, hence the −1: 2024 day 32 is 19723 + 31 days after the epoch, which
        // is 1 February.
        const qint64 giorni = QDate(1970, 1, 1).daysTo(QDate(anno, 1, 1)) + giorno - 1;
        const qint64 secondi = giorni * 86400 + qint64(ora) * 3600 + qint64(minuto) * 60 + secondo;
        // Start = reference time + B. For example, B = −1.5 moves the start 1,500,000 µs before
        // the reference.
        c.inizioUs = secondi * 1'000'000 + qint64(milli) * 1000 + static_cast<qint64>(bUs);
        c.canale.inizio = registrazioni::daMicrosecondi(c.inizioUs);
    }

    // When only headers are wanted, the sample vector stays empty while canale.campioni still
    // carries NPTS.
    if (!m_soloIntestazioni) {
        c.campioni.resize(static_cast<size_t>(npts));
        const char *p = contenuto.data() + intestazione;
        for (qint32 i = 0; i < npts; ++i) {
            unsigned char b[4];
            std::memcpy(b, p + qint64(i) * 4, 4);
            const float v = std::bit_cast<float>(h.big ? qFromBigEndian<quint32>(b) : qFromLittleEndian<quint32>(b));
            // Any NaN or infinite sample refuses the whole file; the reported index is 1-based.
            if (!std::isfinite(v))
                return errore(u"il campione %1 non è un numero"_s.arg(i + 1));
            c.campioni[static_cast<size_t>(i)] = v;
        }
    }
    out.push_back(std::move(c));
    return true;
}
