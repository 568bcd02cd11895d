// SPDX-License-Identifier: GPL-3.0-or-later
#include "lettorecsv.h"

#include "errorefile.h"

#include <QFile>
#include <QIODevice>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace Qt::StringLiterals;

namespace batch {

namespace {

// The first separator or line feed from `p`, eight bytes at a time: a byte equal to the one
// sought turns to zero under XOR, and the lowest zero byte of a word is found exactly.
const char *finoA(const char *p, const char *fine, char separatore)
{
    // Each byte of `sep` and `lf` repeats the sought byte. XOR turns a matching byte to zero, and
    // `(x - uni) & ~x & alti` sets the high bit of each zero byte. A borrow can only mark bytes
    // above a real zero, so the lowest mark is exact. On a little-endian machine, where p[0] is
    // the word's lowest byte, "ab,c..." with ',' gives bit 23 as the lowest set bit, and 23 >> 3 =
    // 2 returns p + 2.
    constexpr std::uint64_t uni = 0x0101010101010101ull;
    constexpr std::uint64_t alti = 0x8080808080808080ull;
    const std::uint64_t sep = uni * static_cast<unsigned char>(separatore);
    const std::uint64_t lf = uni * static_cast<unsigned char>('\n');
    while (fine - p >= 8) {
        std::uint64_t parola = 0;
        std::memcpy(&parola, p, 8);
        const std::uint64_t a = parola ^ sep;
        const std::uint64_t b = parola ^ lf;
        const std::uint64_t zeri = ((a - uni) & ~a & alti) | ((b - uni) & ~b & alti);
        if (zeri)
            return p + (std::countr_zero(zeri) >> 3);
        p += 8;
    }
    // The last bytes, fewer than eight, are scanned one at a time; `fine` is returned when neither
    // byte is found.
    while (p < fine && *p != separatore && *p != '\n')
        ++p;
    return p;
}

} // namespace

QString CampoCsv::testo(const Dialetto &dialetto) const
{
    // The raw bytes are decoded first, with quotes still doubled, and only then is each "" in the
    // text collapsed.
    QString t = dialetto.inTesto(QByteArrayView(inizio, fine - inizio));
    if (doppie)
        t.replace(u"\"\""_s, u"\""_s);
    return t;
}

std::string_view CampoCsv::senzaDoppie(std::string &appoggio) const
{
    // Every byte is copied, and the second quote of each "" pair is skipped, so a""b becomes a"b.
    // The view points into `appoggio` and stays valid only while that string is unchanged.
    appoggio.clear();
    for (const char *p = inizio; p < fine; ++p) {
        appoggio += *p;
        if (*p == '"' && p + 1 < fine && p[1] == '"')
            ++p;
    }
    return appoggio;
}

LettoreCsv::LettoreCsv(QIODevice &dispositivo) : m_dispositivo(dispositivo), m_buffer(new char[capacita]) {}

LettoreCsv::~LettoreCsv() = default;

Dialetto LettoreCsv::rileva(const SceltaDialetto &scelta)
{
    // Detection sees only the sample that inizia() buffered; finito() tells it whether that sample
    // is the whole input. A byte order mark is the three bytes skipped.
    const Dialetto dialetto = rilevaDialetto(disponibile(), scelta, finito());
    if (dialetto.bom)
        salta(3);
    return dialetto;
}



bool LettoreCsv::inizia()
{
    constexpr qsizetype campione = 64 * 1024;
    constexpr qsizetype righeCampione = 20;
    // A seekable device fills the whole buffer in one riempi(), so one pass ends the loop. A pipe
    // gives one read per pass, and the line feeds are counted again from the start of the buffer
    // each time.
    for (;;) {
        if (!riempi())
            return false;
        if (m_eof || m_fine >= campione)
            return true;
        qsizetype righe = 0;
        for (const char *p = m_buffer.get(); (p = static_cast<const char *>(std::memchr(p, '\n', static_cast<std::size_t>(m_buffer.get() + m_fine - p)))); ++p)
            ++righe;
        if (righe >= righeCampione)
            return true;
    }
}

LettoreCsv::Esito LettoreCsv::prossimo(char separatore)
{
    for (;;) {
        if (m_pos == m_fine) {
            if (m_eof)
                return Esito::Fine;
            if (!riempi())
                return Esito::Errore;
            continue;
        }
        const char *inizio = m_buffer.get() + m_pos;
        const char *fine = m_buffer.get() + m_fine;
        const char *seguente = nullptr;
        int righe = 0;
        // `righe` comes back as 1 plus each line feed inside quoted fields, so m_riga keeps
        // counting physical lines.
        switch (analizza(inizio, fine, separatore, seguente, righe)) {
        case Analisi::Completo:
            m_rigaRecord = m_riga;
            m_riga += righe;
            m_pos = seguente - m_buffer.get();
            return Esito::Record;
        case Analisi::Incompleto:
            // More bytes can help only if input remains and room can be made, either by shifting
            // consumed bytes out (m_pos > 0) or because the buffer is not yet full. Otherwise the
            // record fills all `capacita` bytes, or a quote never closes before the end.
            if (!m_eof && (m_pos > 0 || m_fine < capacita)) {
                if (!riempi())
                    return Esito::Errore;
                continue;
            }
            m_motivo = m_eof ? u"virgolette non chiuse"_s
                           : u"riga più lunga di %1 byte o virgolette non chiuse"_s.arg(capacita);
            scartaRiga();
            return Esito::Malformato;
        case Analisi::Malformato:
            scartaRiga();
            return Esito::Malformato;
        }
    }
}

bool LettoreCsv::riempi()
{
    // Unconsumed bytes are moved to the front. This invalidates every CampoCsv pointer, which is
    // why fields last only until the next prossimo().
    if (m_pos > 0) {
        std::memmove(m_buffer.get(), m_buffer.get() + m_pos, static_cast<std::size_t>(m_fine - m_pos));
        m_fine -= m_pos;
        m_pos = 0;
    }
    while (m_fine < capacita && !m_eof) {
        // errno is cleared so that a failing read reports its own cause rather than an older one.
        errno = 0;
        const qint64 n = m_dispositivo.read(m_buffer.get() + m_fine, capacita - m_fine);
        if (n < 0) {
            m_erroreLettura = erroreFile::motivo(m_dispositivo, errno, erroreFile::Accesso::Lettura);
            return false;
        }
        if (n == 0) {
            m_eof = true;
            break;
        }
        m_fine += n;
        m_letti += n;
        // On a sequential device the loop returns after one read, so records can be handed out
        // without waiting for a full buffer.
        if (m_dispositivo.isSequential())
            break; // a pipe: work on what came
    }
    return true;
}

void LettoreCsv::scartaRiga()
{
    // riga() then reports the line being dropped. Bytes through the next line feed are consumed,
    // refilling as needed; with no line feed before the end, the rest of the input goes.
    m_rigaRecord = m_riga;
    for (;;) {
        const char *inizio = m_buffer.get() + m_pos;
        const auto *a = static_cast<const char *>(std::memchr(inizio, '\n', static_cast<std::size_t>(m_fine - m_pos)));
        if (a) {
            m_pos = a + 1 - m_buffer.get();
            ++m_riga;
            return;
        }
        m_pos = m_fine;
        if (m_eof || !riempi())
            return;
    }
}

inline LettoreCsv::Analisi LettoreCsv::analizza(const char *p, const char *fine, char sep, const char *&seguente, int &righe)
{
    m_campi.clear();
    m_inizioRecord = p;
    righe = 1;
    // rapido() may add some fields before it gives up, so the list is cleared again and the whole
    // record is reparsed byte by byte.
    if (rapido(p, fine, sep, seguente))
        return Analisi::Completo;
    m_campi.clear();
    for (;;) {
        CampoCsv c;
        if (p < fine && *p == '"') {
            const char *q = p + 1;
            for (;;) {
                q = static_cast<const char *>(std::memchr(q, '"', static_cast<std::size_t>(fine - q)));
                if (!q)
                    return Analisi::Incompleto;
                // A pair "" is an escaped quote inside the field: both bytes are skipped and the
                // search goes on.
                if (q + 1 < fine && q[1] == '"') {
                    c.doppie = true;
                    q += 2;
                    continue;
                }
                if (q + 1 == fine && !m_eof)
                    return Analisi::Incompleto; // the next byte may be a second quote
                break;
            }
            c.inizio = p + 1;
            c.fine = q;
            // Line feeds inside the quoted content are counted so that the line numbers after this
            // record stay right.
            for (const char *n = c.inizio; (n = static_cast<const char *>(std::memchr(n, '\n', static_cast<std::size_t>(q - n)))); ++n)
                ++righe;
            m_campi.aggiungi(c.inizio, c.fine, c.doppie);
            p = q + 1;
            if (p == fine) {
                if (!m_eof)
                    return Analisi::Incompleto;
                m_fineRecord = seguente = p;
                return Analisi::Completo;
            }
            if (*p == sep) {
                ++p;
                continue;
            }
            if (*p == '\n') {
                m_fineRecord = p;
                seguente = p + 1;
                return Analisi::Completo;
            }
            // After a closing quote only CRLF is accepted as a line end. "a"\rb, or a lone CR at
            // the end of the input, falls through to Malformato.
            if (*p == '\r') {
                if (p + 1 == fine && !m_eof)
                    return Analisi::Incompleto;
                if (p + 1 < fine && p[1] == '\n') {
                    m_fineRecord = p;
                    seguente = p + 2;
                    return Analisi::Completo;
                }
            }
            m_motivo = u"testo dopo le virgolette di chiusura di un campo"_s;
            return Analisi::Malformato;
        }
        // An unquoted field runs up to the separator or line feed, and any quote inside it is kept
        // as a plain byte. An empty line gives one empty field.
        const char *q = finoA(p, fine, sep);
        c.inizio = p;
        c.fine = q;
        // With no separator or line feed left in the buffer, the field may continue in bytes not
        // yet read. At the end of the input it is the last record, which has no line end.
        if (q == fine) {
            if (!m_eof)
                return Analisi::Incompleto;
            if (c.fine > c.inizio && c.fine[-1] == '\r')
                --c.fine;
            m_campi.aggiungi(c.inizio, c.fine, c.doppie);
            m_fineRecord = c.fine;
            seguente = q;
            return Analisi::Completo;
        }
        if (*q == sep) {
            m_campi.aggiungi(c.inizio, c.fine, c.doppie);
            p = q + 1;
            continue;
        }
        // A line feed ends the record. A CR just before it is dropped, so CRLF and LF both end a
        // line.
        if (c.fine > c.inizio && c.fine[-1] == '\r')
            --c.fine;
        m_campi.aggiungi(c.inizio, c.fine, c.doppie);
        m_fineRecord = c.fine;
        seguente = q + 1;
        return Analisi::Completo;
    }
}

inline bool LettoreCsv::rapido(const char *p, const char *fine, char sep, const char *&seguente)
{
#if defined(__SSE2__)
    const __m128i separatore = _mm_set1_epi8(sep);
    const __m128i virgolette = _mm_set1_epi8('"');
    const __m128i accapo = _mm_set1_epi8('\n');
    const char *campo = p;
    for (; fine - p >= 16; p += 16) {
        const __m128i blocco = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const auto righe = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(blocco, accapo)));
        // The bytes of this record in the block: up to its line end, or all of them.
        const unsigned nostri = righe ? (righe & (0u - righe)) - 1 : 0xFFFFu;
        // Any quote in this record sends it to the slow path. A record whose line end lies in the
        // last partial block also does, because the loop ends without returning true.
        if (static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(blocco, virgolette))) & nostri)
            return false;
        for (auto s = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(blocco, separatore))) & nostri; s;
             s &= s - 1) {
            const char *q = p + std::countr_zero(s);
            m_campi.aggiungi(campo, q);
            campo = q + 1;
        }
        if (righe) {
            const char *q = p + std::countr_zero(righe);
            // The CR is trimmed only if it lies inside the current field, which is never the case
            // for an empty field.
            const char *fineCampo = q > campo && q[-1] == '\r' ? q - 1 : q;
            m_campi.aggiungi(campo, fineCampo);
            m_fineRecord = fineCampo;
            seguente = q + 1;
            return true;
        }
    }
#else
    Q_UNUSED(p);
    Q_UNUSED(fine);
    Q_UNUSED(sep);
    Q_UNUSED(seguente);
#endif
    return false;
}

QString motivoNumeroCampi(qint64 campi, qint64 attesi)
{
    return u"%1 campi invece di %2"_s.arg(campi).arg(attesi);
}

qsizetype TabellaCsv::colonna(const QStringList &nomi) const
{
    // The outer loop runs over the header, so the lowest column index wins whatever the order of
    // `nomi`. For the header "Lat,lon" and nomi {"lon","lat"}, the result is 0.
    for (qsizetype i = 0; i < intestazione.size(); ++i) {
        const QString nome = intestazione.at(i).trimmed();
        for (const QString &cercato : nomi) {
            if (nome.compare(cercato, Qt::CaseInsensitive) == 0)
                return i;
        }
    }
    return -1;
}

TabellaCsv leggiTabellaCsv(QIODevice &ingresso, const SceltaDialetto &scelta)
{
    TabellaCsv tabella;
    LettoreCsv lettore(ingresso);
    if (!lettore.inizia()) {
        tabella.errore = u"Lettura non riuscita: "_s + lettore.erroreLettura();
        return tabella;
    }
    tabella.dialetto = lettore.rileva(scelta);
    const char separatore = tabella.dialetto.separatore;
    // The fields point into the reader's buffer, so they must be turned into text before the next
    // prossimo().
    auto testi = [&] {
        QStringList campi;
        campi.reserve(static_cast<qsizetype>(lettore.campi().size()));
        for (const CampoCsv &c : lettore.campi())
            campi << c.testo(tabella.dialetto);
        return campi;
    };
    bool intestazione = true;
    for (;;) {
        const LettoreCsv::Esito esito = lettore.prossimo(separatore);
        if (esito == LettoreCsv::Esito::Fine)
            break;
        if (esito == LettoreCsv::Esito::Errore) {
            tabella.errore = u"Lettura non riuscita: "_s + lettore.erroreLettura();
            return tabella;
        }
        if (esito == LettoreCsv::Esito::Malformato) {
            if (intestazione) {
                tabella.errore = u"Riga di intestazione non leggibile: "_s + lettore.motivo();
                return tabella;
            }
            tabella.scartate.append({lettore.riga(), lettore.motivo()});
            continue;
        }
        // The first record read becomes the header, even a blank line; only later records are
        // checked for being empty.
        if (intestazione) {
            tabella.intestazione = testi();
            tabella.rigaIntestazione = lettore.riga();
            intestazione = false;
            continue;
        }
        // A record of empty fields only, such as ",,," or an empty line, is skipped without being
        // listed in `scartate`.
        bool vuota = true;
        for (const CampoCsv &c : lettore.campi())
            vuota = vuota && c.vuoto();
        if (vuota)
            continue;
        const auto numero = static_cast<qsizetype>(lettore.campi().size());
        // A row with the wrong number of fields is recorded with its line and reason, and reading
        // goes on.
        if (numero != tabella.intestazione.size()) {
            tabella.scartate.append({lettore.riga(), motivoNumeroCampi(numero, tabella.intestazione.size())});
            continue;
        }
        tabella.righe.append(testi());
        tabella.numeriRighe.append(lettore.riga());
    }
    // With no record at all, `intestazione` is still true.
    if (intestazione)
        tabella.errore = u"Il file è vuoto: manca la riga di intestazione"_s;
    return tabella;
}

TabellaCsv leggiFileCsv(const QString &percorso, const SceltaDialetto &scelta)
{
    QFile file(percorso);
    if (!file.open(QIODevice::ReadOnly)) {
        // errno is captured at once, before any other call can change it.
        const int numero = errno;
        TabellaCsv tabella;
        tabella.errore = u"Impossibile aprire %1: %2"_s.arg(
            percorso, erroreFile::motivo(file.error(), numero, percorso, erroreFile::Accesso::Lettura));
        return tabella;
    }
    TabellaCsv tabella = leggiTabellaCsv(file, scelta);
    if (!tabella.ok())
        tabella.errore = percorso + u": "_s + tabella.errore;
    return tabella;
}

} // namespace batch
