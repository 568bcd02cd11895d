#include "verificamultipla.h"

#include "batchlog.h"
#include "catalogo.h"
#include "cp1252.h"
#include "numericsv.h"
#include "verifica.h"

#include <QFile>
#include <QSaveFile>

#include <array>
#include <bit>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace Qt::StringLiterals;

namespace batch {

namespace {

// Bytes read at a time; also the longest line accepted, so memory stays constant whatever the
// input (an unclosed quote cannot swallow the rest of a large file).
constexpr qsizetype capacitaLettura = qsizetype(1) << 20;
constexpr std::size_t capacitaScrittura = std::size_t(1) << 20;

using Orologio = std::chrono::steady_clock;

// The first separator or line feed from `p`, eight bytes at a time: a byte equal to the one
// sought turns to zero under XOR, and the lowest zero byte of a word is found exactly.
const char *finoA(const char *p, const char *fine, char separatore)
{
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
    while (p < fine && *p != separatore && *p != '\n')
        ++p;
    return p;
}

// A field of a record: its content without the enclosing quotes.
struct Campo
{
    const char *inizio = nullptr;
    const char *fine = nullptr;
    bool doppie = false; // holds "" for a quote

    std::string_view vista() const { return {inizio, static_cast<std::size_t>(fine - inizio)}; }
};

// A record's fields; the storage stays from one record to the next.
class Campi
{
public:
    void clear() { m_numero = 0; }
    void push_back(const Campo &c) { aggiungi(c.inizio, c.fine, c.doppie); }
    // Member by member: a whole Campo built on the stack and copied stalls on the store.
    void aggiungi(const char *inizio, const char *fine, bool doppie = false)
    {
        if (m_numero == m_campi.size())
            m_campi.resize(m_campi.size() * 2 + 16);
        Campo &c = m_campi[m_numero++];
        c.inizio = inizio;
        c.fine = fine;
        c.doppie = doppie;
    }
    std::size_t size() const { return m_numero; }
    const Campo &operator[](std::size_t i) const { return m_campi[i]; }
    const Campo &front() const { return m_campi.front(); }
    const Campo *begin() const { return m_campi.data(); }
    const Campo *end() const { return m_campi.data() + m_numero; }

private:
    std::vector<Campo> m_campi;
    std::size_t m_numero = 0;
};

// The records of a CSV file, read in chunks into one buffer. A record's fields point into it
// and stay valid until the next call.
class Lettore
{
public:
    enum class Esito { Record, Malformato, Fine, Errore };

    explicit Lettore(QIODevice &dispositivo) : m_dispositivo(dispositivo), m_buffer(new char[capacitaLettura]) {}

    // Fills the buffer for the dialect's sample: from a pipe, reads on until some lines came.
    bool inizia()
    {
        constexpr qsizetype campione = 64 * 1024;
        constexpr qsizetype righeCampione = 20;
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
    QByteArrayView disponibile() const { return {m_buffer.get() + m_pos, m_fine - m_pos}; }
    bool finito() const { return m_eof; }
    void salta(qsizetype n) { m_pos += n; }
    qint64 byteLetti() const { return m_letti; }

    Esito prossimo(char separatore)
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
            switch (analizza(inizio, fine, separatore, seguente, righe)) {
            case Analisi::Completo:
                riga = m_riga;
                m_riga += righe;
                m_pos = seguente - m_buffer.get();
                return Esito::Record;
            case Analisi::Incompleto:
                if (!m_eof && (m_pos > 0 || m_fine < capacitaLettura)) {
                    if (!riempi())
                        return Esito::Errore;
                    continue;
                }
                motivo = m_eof ? u"virgolette non chiuse"_s
                               : u"riga più lunga di %1 byte o virgolette non chiuse"_s.arg(capacitaLettura);
                scartaRiga();
                return Esito::Malformato;
            case Analisi::Malformato:
                scartaRiga();
                return Esito::Malformato;
            }
        }
    }

    Campi campi;
    const char *inizioRecord = nullptr;
    const char *fineRecord = nullptr; // without the line end
    qint64 riga = 0;                  // of the record's first line, from 1
    QString motivo;
    QString erroreLettura;

private:
    enum class Analisi { Completo, Incompleto, Malformato };

    // Moves what is left to the front and reads after it.
    bool riempi()
    {
        if (m_pos > 0) {
            std::memmove(m_buffer.get(), m_buffer.get() + m_pos, static_cast<std::size_t>(m_fine - m_pos));
            m_fine -= m_pos;
            m_pos = 0;
        }
        while (m_fine < capacitaLettura && !m_eof) {
            const qint64 n = m_dispositivo.read(m_buffer.get() + m_fine, capacitaLettura - m_fine);
            if (n < 0) {
                erroreLettura = m_dispositivo.errorString();
                return false;
            }
            if (n == 0) {
                m_eof = true;
                break;
            }
            m_fine += n;
            m_letti += n;
            if (m_dispositivo.isSequential())
                break; // a pipe: work on what came
        }
        return true;
    }

    // Drops the bad record's first line: the next line is read afresh.
    void scartaRiga()
    {
        riga = m_riga;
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

    Analisi analizza(const char *p, const char *fine, char sep, const char *&seguente, int &righe)
    {
        campi.clear();
        inizioRecord = p;
        righe = 1;
        if (rapido(p, fine, sep, seguente))
            return Analisi::Completo;
        campi.clear();
        for (;;) {
            Campo c;
            if (p < fine && *p == '"') {
                const char *q = p + 1;
                for (;;) {
                    q = static_cast<const char *>(std::memchr(q, '"', static_cast<std::size_t>(fine - q)));
                    if (!q)
                        return Analisi::Incompleto;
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
                for (const char *n = c.inizio; (n = static_cast<const char *>(std::memchr(n, '\n', static_cast<std::size_t>(q - n)))); ++n)
                    ++righe;
                campi.push_back(c);
                p = q + 1;
                if (p == fine) {
                    if (!m_eof)
                        return Analisi::Incompleto;
                    fineRecord = seguente = p;
                    return Analisi::Completo;
                }
                if (*p == sep) {
                    ++p;
                    continue;
                }
                if (*p == '\n') {
                    fineRecord = p;
                    seguente = p + 1;
                    return Analisi::Completo;
                }
                if (*p == '\r') {
                    if (p + 1 == fine && !m_eof)
                        return Analisi::Incompleto;
                    if (p + 1 < fine && p[1] == '\n') {
                        fineRecord = p;
                        seguente = p + 2;
                        return Analisi::Completo;
                    }
                }
                motivo = u"testo dopo le virgolette di chiusura di un campo"_s;
                return Analisi::Malformato;
            }
            const char *q = finoA(p, fine, sep);
            c.inizio = p;
            c.fine = q;
            if (q == fine) {
                if (!m_eof)
                    return Analisi::Incompleto;
                if (c.fine > c.inizio && c.fine[-1] == '\r')
                    --c.fine;
                campi.push_back(c);
                fineRecord = c.fine;
                seguente = q;
                return Analisi::Completo;
            }
            if (*q == sep) {
                campi.push_back(c);
                p = q + 1;
                continue;
            }
            if (c.fine > c.inizio && c.fine[-1] == '\r')
                --c.fine;
            campi.push_back(c);
            fineRecord = c.fine;
            seguente = q + 1;
            return Analisi::Completo;
        }
    }

    // A record without quotes, whole in the buffer: its separators and line end found sixteen
    // bytes at a time. False sends the record to the general reader above.
    bool rapido(const char *p, const char *fine, char sep, const char *&seguente)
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
            if (static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(blocco, virgolette))) & nostri)
                return false;
            for (auto s = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(blocco, separatore))) & nostri; s;
                 s &= s - 1) {
                const char *q = p + std::countr_zero(s);
                campi.aggiungi(campo, q);
                campo = q + 1;
            }
            if (righe) {
                const char *q = p + std::countr_zero(righe);
                const char *fineCampo = q > campo && q[-1] == '\r' ? q - 1 : q;
                campi.aggiungi(campo, fineCampo);
                fineRecord = fineCampo;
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

    QIODevice &m_dispositivo;
    std::unique_ptr<char[]> m_buffer;
    qsizetype m_pos = 0;
    qsizetype m_fine = 0;
    bool m_eof = false;
    qint64 m_riga = 1;
    qint64 m_letti = 0;
};

// Bytes on their way to a device, written in large blocks.
class Scrittore
{
public:
    explicit Scrittore(QIODevice *dispositivo) : m_dispositivo(dispositivo)
    {
        if (m_dispositivo)
            m_buffer.reset(new char[capacitaScrittura]);
    }

    bool attivo() const { return m_dispositivo != nullptr; }

    // Room for `n` bytes at the returned pointer; commit them with avanza().
    char *spazio(std::size_t n)
    {
        if (m_usati + n > capacitaScrittura)
            svuota();
        if (n > capacitaScrittura) {
            m_grande.resize(n);
            return m_grande.data();
        }
        return m_buffer.get() + m_usati;
    }
    void avanza(char *fine)
    {
        if (!m_grande.empty()) {
            scriviDiretto(m_grande.data(), static_cast<std::size_t>(fine - m_grande.data()));
            m_grande.clear();
            return;
        }
        m_usati = static_cast<std::size_t>(fine - m_buffer.get());
    }
    void scrivi(std::string_view byte)
    {
        char *p = spazio(byte.size());
        std::memcpy(p, byte.data(), byte.size());
        avanza(p + byte.size());
    }
    void svuota()
    {
        if (m_usati > 0)
            scriviDiretto(m_buffer.get(), m_usati);
        m_usati = 0;
    }
    const QString &errore() const { return m_errore; }

private:
    void scriviDiretto(const char *dati, std::size_t n)
    {
        if (!m_errore.isEmpty())
            return;
        if (m_dispositivo->write(dati, static_cast<qint64>(n)) != static_cast<qint64>(n))
            m_errore = m_dispositivo->errorString();
    }

    QIODevice *m_dispositivo;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_usati = 0;
    std::vector<char> m_grande;
    QString m_errore;
};

// The columns the verification reads, by their position in the header (-1: absent).
struct Colonne
{
    int altezza = -1;
    int struttura = -1;
    int c1 = -1;
    int profondita = -1;
    int vs1 = -1;
    int vs2 = -1;
    int f0 = -1;
    int sigmaF0 = -1;
    int f1Misurata = -1;
    int x = -1;
    int y = -1;
};

struct NomeColonna
{
    int Colonne::*membro;
    QStringList nomi; // lower case; the Italian name first
};

const std::array<NomeColonna, 11> &nomiColonne()
{
    static const std::array<NomeColonna, 11> nomi{{
        {&Colonne::altezza, {u"altezza"_s, u"height"_s}},
        {&Colonne::struttura, {u"struttura"_s, u"tipologia"_s, u"structure"_s, u"frame"_s}},
        {&Colonne::c1, {u"c1"_s}},
        {&Colonne::profondita, {u"profondita"_s, u"profondità"_s, u"depth"_s}},
        {&Colonne::vs1, {u"vs1"_s}},
        {&Colonne::vs2, {u"vs2"_s}},
        {&Colonne::f0, {u"f0"_s}},
        {&Colonne::sigmaF0, {u"sigma_f0"_s, u"f0_sigma"_s}},
        {&Colonne::f1Misurata, {u"f1_misurata"_s, u"f1_measured"_s}},
        {&Colonne::x, {u"x"_s, u"lon"_s, u"longitudine"_s, u"longitude"_s, u"est"_s, u"easting"_s}},
        {&Colonne::y, {u"y"_s, u"lat"_s, u"latitudine"_s, u"latitude"_s, u"nord"_s, u"northing"_s}},
    }};
    return nomi;
}

QString testoCampo(const Campo &c, const Dialetto &d)
{
    QString t = d.inTesto(QByteArrayView(c.inizio, c.fine - c.inizio));
    if (c.doppie)
        t.replace(u"\"\""_s, u"\""_s);
    return t;
}

// The content of a field with "" in it, each turned into one quote.
std::string_view senzaDoppie(const Campo &c, std::string &appoggio)
{
    appoggio.clear();
    for (const char *p = c.inizio; p < c.fine; ++p) {
        appoggio += *p;
        if (*p == '"' && p + 1 < c.fine && p[1] == '"')
            ++p;
    }
    return appoggio;
}

// The content of a field: as it stands in the buffer, unless it holds doubled quotes.
inline std::string_view contenuto(const Campo &c, std::string &appoggio)
{
    return c.doppie ? senzaDoppie(c, appoggio) : c.vista();
}

// A frame type's name, letter case aside (the names are plain ASCII, in lower case).
bool ugualiMinuscole(std::string_view byte, std::string_view nome)
{
    if (byte.size() != nome.size())
        return false;
    if (byte == nome)
        return true; // as written, the usual case
    for (std::size_t i = 0; i < byte.size(); ++i) {
        char c = byte[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != nome[i])
            return false;
    }
    return true;
}

bool daVirgolettare(std::string_view campo, char separatore)
{
    for (const char c : campo) {
        if (c == separatore || c == '"' || c == '\n' || c == '\r')
            return true;
    }
    return false;
}

// A field written into the CSV, quoted when it must be.
char *scriviCampo(char *p, std::string_view campo, char separatore)
{
    if (!daVirgolettare(campo, separatore)) {
        std::memcpy(p, campo.data(), campo.size());
        return p + campo.size();
    }
    *p++ = '"';
    for (const char c : campo) {
        if (c == '"')
            *p++ = '"';
        *p++ = c;
    }
    *p++ = '"';
    return p;
}

// A string for JSON from bytes in the file's encoding.
void scriviJson(std::string &uscita, std::string_view byte, Codifica codifica)
{
    uscita += '"';
    for (const char c : byte) {
        const auto u = static_cast<unsigned char>(c);
        if (u == '"' || u == '\\') {
            uscita += '\\';
            uscita += c;
        } else if (u < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", u);
            uscita += esc;
        } else if (u >= 0x80 && codifica == Codifica::Windows1252) {
            const char16_t w = cp1252::aUnicode(u);
            if (w < 0x800) {
                uscita += static_cast<char>(0xC0 | (w >> 6));
                uscita += static_cast<char>(0x80 | (w & 0x3F));
            } else {
                uscita += static_cast<char>(0xE0 | (w >> 12));
                uscita += static_cast<char>(0x80 | ((w >> 6) & 0x3F));
                uscita += static_cast<char>(0x80 | (w & 0x3F));
            }
        } else {
            uscita += c;
        }
    }
    uscita += '"';
}

// With measurements, the comparison behind the verdict the status bar shows (the most severe
// measured one): its ground frequency and difference go with that verdict.
const Confronto *confrontoMostrato(const RisultatoVerifica &r)
{
    if (!r.haConfrontiMisurati())
        return nullptr;
    const Verdetto mostrato = r.verdettoMostrato();
    const Confronto *primo = nullptr;
    for (const Confronto &c : r.confronti) {
        if (!c.misurato())
            continue;
        if (c.errore.isEmpty() && c.verdetto == mostrato)
            return &c;
        if (!primo)
            primo = &c;
    }
    return primo;
}

// A town's buildings share heights and frame types: each building's T1 and F1, with their
// texts, kept by the bits of its height and C1 (the power in T1 is the costliest step of a row).
class MemoriaEdifici
{
public:
    struct Voce
    {
        verifica::Edificio edificio;
        std::uint8_t lunghezzaT1 = 0;
        std::uint8_t lunghezzaF1 = 0;
        char testoT1[numericsv::spazioNecessario];
        char testoF1[numericsv::spazioNecessario];
    };

    const Voce &trova(float altezza, float c1, char decimale)
    {
        const std::uint64_t chiave = std::uint64_t(std::bit_cast<std::uint32_t>(altezza)) << 32
                                     | std::bit_cast<std::uint32_t>(c1);
        const std::size_t i = ((chiave * 0x9E3779B97F4A7C15ull) >> 52) & (dimensione - 1);
        Voce &v = m_voci[i];
        if (m_chiavi[i] != chiave) {
            m_chiavi[i] = chiave;
            v.edificio = verifica::edificio(altezza, c1);
            v.lunghezzaT1 = static_cast<std::uint8_t>(numericsv::scrivi(v.testoT1, v.edificio.T1, decimale) - v.testoT1);
            v.lunghezzaF1 = static_cast<std::uint8_t>(numericsv::scrivi(v.testoF1, v.edificio.F1, decimale) - v.testoF1);
        }
        return v;
    }

private:
    static constexpr std::size_t dimensione = 4096;
    // The keys apart from the texts, so that a lookup reads one small table. A free slot holds
    // the bits of a NaN height, which no number read from a file has.
    std::vector<std::uint64_t> m_chiavi = std::vector<std::uint64_t>(dimensione, ~std::uint64_t(0));
    std::vector<Voce> m_voci = std::vector<Voce>(dimensione);
};

// The values the output adds to a row, as bytes in the file's encoding.
struct Risultato
{
    static constexpr int massimo = 10;
    std::array<std::string_view, massimo> campi{};
    std::array<bool, massimo> numerico{};
    int numero = 0;
    // A slot of lunghezzaMassima bytes for each value: the texts do not wait for one another's
    // length, and a text that spills its slot is written over by the next one.
    char spazio[massimo * numericsv::lunghezzaMassima + numericsv::spazioNecessario];
    std::string errore;
    Verdetto verdetto = Verdetto::NonDisponibile;

    void inizia()
    {
        numero = 0;
        errore.clear();
        verdetto = Verdetto::NonDisponibile;
    }
    char *posto() { return spazio + numero * numericsv::lunghezzaMassima; }
    void valore(float v, char decimale)
    {
        char *inizio = posto();
        char *fine = numericsv::scrivi(inizio, v, decimale);
        aggiungi({inizio, static_cast<std::size_t>(fine - inizio)}, true);
    }
    // A number's text kept elsewhere.
    void testo(const char *t, std::size_t n)
    {
        char *inizio = posto();
        std::memcpy(inizio, t, numericsv::lunghezzaMassima);
        aggiungi({inizio, n}, true);
    }
    void intero(int v)
    {
        char *inizio = posto();
        char *fine = numericsv::scriviIntero(inizio, v);
        aggiungi({inizio, static_cast<std::size_t>(fine - inizio)}, true);
    }
    void aggiungi(std::string_view testo, bool eNumero = false)
    {
        campi[static_cast<std::size_t>(numero)] = testo;
        numerico[static_cast<std::size_t>(numero)] = eNumero;
        ++numero;
    }
};

// The reasons a row's own values give; constants, as their length is worked out once.
namespace motivi {
constexpr QStringView altezzaNonValida = u"Altezza non valida";
constexpr QStringView c1NonValido = u"C1 non valido";
constexpr QStringView vs2NonValida = u"Vs del II strato non valida";
constexpr QStringView vs1NonValida = u"Vs del I strato non valida";
constexpr QStringView profonditaNonValida = u"Profondità del piano di separazione non valida";
constexpr QStringView strutturaNonRiconosciuta = u"Struttura non riconosciuta: acciaio, calcestruzzo armato o altra tipologia";
} // namespace motivi

class Verificatore
{
public:
    Verificatore(const Opzioni &opzioni, const Notifiche &notifiche, Riepilogo &riepilogo)
        : m_opzioni(opzioni), m_notifiche(notifiche), m_riepilogo(riepilogo)
    {
    }

    void esegui(QIODevice &ingresso, QIODevice &uscita, QIODevice *geojson);

private:
    bool leggiIntestazione(QIODevice *geojson);
    void scarta(const QString &motivo);
    void verificaRiga();
    bool numero(int colonna, QStringView seNonValido, float &valore);
    bool leggiC1(float &c1);
    void fallisce(QStringView motivo, int colonna);
    int colonnaDelMotivo(Motivo motivo, const DatiVerifica &d) const;
    void aggiungiMisure(DatiVerifica &d);
    struct Misurato
    {
        float terreno = 0.0f;
        QString errore;
        std::int16_t differenza = 0;
        Verdetto verdetto = Verdetto::NonDisponibile;
    };
    std::optional<Misurato> confrontoMisurato(const DatiVerifica &d) const;
    bool vuoto(int colonna) const;
    void scriviRiga();
    void scriviGeoJson();
    void conserva();
    void avvisa(bool fine);

    const Opzioni &m_opzioni;
    const Notifiche &m_notifiche;
    Riepilogo &m_riepilogo;
    std::unique_ptr<Lettore> m_lettore;
    Scrittore m_csv{nullptr};
    Scrittore m_json{nullptr};
    Dialetto m_dialetto;
    Colonne m_colonne;
    qsizetype m_campiAttesi = 0;
    QStringList m_nomi;                 // the header's names as read
    std::vector<std::string> m_chiaviJson; // "name": for each input column
    std::vector<std::string> m_chiaviRisultato;
    int m_colonnaStrutturaC1 = -1;
    bool m_conMisure = false; // the header has a column of measured frequencies
    DatiVerifica m_dati;
    std::string m_appoggio;
    std::string m_terminatore;
    Risultato m_risultato;
    MemoriaEdifici m_edifici;
    std::vector<std::string> m_chiaviCategoria; // by the row of the rule set's table
    std::array<std::string, 4> m_parole;        // each verdict's word, by its value
    std::array<std::pair<std::string, float>, 3> m_tipologie; // frame types and their C1
    bool m_primaFeature = true;
    std::string m_feature;
    Orologio::time_point m_inizio;
    Orologio::time_point m_ultimoAvviso;
};

QString motivoPerRiga(qint64 campi, qint64 attesi)
{
    return u"%1 campi invece di %2"_s.arg(campi).arg(attesi);
}

void Verificatore::esegui(QIODevice &ingresso, QIODevice &uscita, QIODevice *geojson)
{
    m_inizio = m_ultimoAvviso = Orologio::now();
    m_lettore = std::make_unique<Lettore>(ingresso);
    m_csv = Scrittore(&uscita);
    if (geojson)
        m_json = Scrittore(geojson);
    if (!m_lettore->inizia()) {
        m_riepilogo.errore = u"Lettura non riuscita: "_s + m_lettore->erroreLettura;
        return;
    }
    m_dialetto = rilevaDialetto(m_lettore->disponibile(), m_opzioni.dialetto, m_lettore->finito());
    m_riepilogo.dialetto = m_dialetto;
    if (m_dialetto.bom)
        m_lettore->salta(3);
    m_terminatore = m_dialetto.crlf ? "\r\n" : "\n";
    if (m_dialetto.bom)
        m_csv.scrivi("\xEF\xBB\xBF");
    if (!leggiIntestazione(geojson))
        return;

    const char sep = m_dialetto.separatore;
    const std::atomic<bool> *annulla = m_notifiche.annulla;
    for (qint64 conto = 1;; ++conto) {
        const Lettore::Esito esito = m_lettore->prossimo(sep);
        if (esito == Lettore::Esito::Fine)
            break;
        if (esito == Lettore::Esito::Errore) {
            m_riepilogo.errore = u"Lettura non riuscita: "_s + m_lettore->erroreLettura;
            return;
        }
        if (esito == Lettore::Esito::Malformato) {
            scarta(m_lettore->motivo);
            continue;
        }
        const auto &campi = m_lettore->campi;
        const bool contoGiusto = static_cast<qsizetype>(campi.size()) == m_campiAttesi;
        if (!contoGiusto || campi.front().inizio == campi.front().fine) {
            // A blank line (or one of empty fields, as spreadsheets leave them) is no row.
            bool vuota = true;
            for (const Campo &c : campi)
                vuota = vuota && c.inizio == c.fine;
            if (vuota)
                continue;
        }
        if (!contoGiusto) {
            scarta(motivoPerRiga(static_cast<qint64>(campi.size()), m_campiAttesi));
            continue;
        }
        verificaRiga();
        scriviRiga();
        if (m_json.attivo())
            scriviGeoJson();
        if (m_riepilogo.anteprima.size() < m_opzioni.righeAnteprima)
            conserva();
        if ((conto & 1023) == 0) {
            if (annulla && annulla->load(std::memory_order_relaxed)) {
                m_riepilogo.annullato = true;
                return;
            }
            avvisa(false);
        }
    }
    if (m_json.attivo())
        m_json.scrivi(m_primaFeature ? "]}\n" : "\n]}\n");
    m_csv.svuota();
    m_json.svuota();
    if (!m_csv.errore().isEmpty())
        m_riepilogo.errore = u"Scrittura non riuscita: "_s + m_csv.errore();
    else if (!m_json.errore().isEmpty())
        m_riepilogo.errore = u"Scrittura del GeoJSON non riuscita: "_s + m_json.errore();
    avvisa(true);
}

// A malformed line: counted, and told to whoever listens; logged only when nobody does, so that
// the command line's own capped list is not doubled by a line per skip.
void Verificatore::scarta(const QString &motivo)
{
    ++m_riepilogo.scartate;
    if (m_notifiche.scartata)
        m_notifiche.scartata(m_lettore->riga, motivo);
    else
        qCWarning(lcBatch) << "riga" << m_lettore->riga << "scartata:" << motivo;
}

bool Verificatore::leggiIntestazione(QIODevice *geojson)
{
    Lettore::Esito esito = m_lettore->prossimo(m_dialetto.separatore);
    if (esito == Lettore::Esito::Errore) {
        m_riepilogo.errore = u"Lettura non riuscita: "_s + m_lettore->erroreLettura;
        return false;
    }
    if (esito == Lettore::Esito::Fine) {
        m_riepilogo.errore = u"Il file è vuoto: manca la riga di intestazione"_s;
        return false;
    }
    if (esito == Lettore::Esito::Malformato) {
        m_riepilogo.errore = u"Riga di intestazione non leggibile: "_s + m_lettore->motivo;
        return false;
    }
    const auto &campi = m_lettore->campi;
    m_campiAttesi = static_cast<qsizetype>(campi.size());
    for (const Campo &c : campi)
        m_nomi << testoCampo(c, m_dialetto);
    for (qsizetype i = 0; i < m_nomi.size(); ++i) {
        const QString nome = m_nomi.at(i).trimmed().toLower();
        for (const NomeColonna &n : nomiColonne()) {
            if (n.nomi.contains(nome) && m_colonne.*n.membro < 0)
                m_colonne.*n.membro = static_cast<int>(i);
        }
    }
    QStringList mancanti;
    if (m_colonne.altezza < 0)
        mancanti << u"altezza"_s;
    if (m_colonne.struttura < 0 && m_colonne.c1 < 0)
        mancanti << u"struttura (o c1)"_s;
    for (const auto &[colonna, nome] : {std::pair{m_colonne.profondita, u"profondita"_s},
                                        std::pair{m_colonne.vs1, u"vs1"_s}, std::pair{m_colonne.vs2, u"vs2"_s}}) {
        if (colonna < 0)
            mancanti << nome;
    }
    if (!mancanti.isEmpty()) {
        m_riepilogo.errore = u"Colonne mancanti nell'intestazione: %1 (lette: %2; dialetto: %3)"_s.arg(
            mancanti.join(u", "_s), m_nomi.join(u", "_s), m_dialetto.descrizione());
        return false;
    }
    m_conMisure = m_colonne.f0 >= 0 || m_colonne.sigmaF0 >= 0 || m_colonne.f1Misurata >= 0;
    for (const Verdetto v : {Verdetto::Si, Verdetto::No, Verdetto::NonDisponibile, Verdetto::Incerto})
        m_parole[static_cast<std::size_t>(v)] = verifica::parola(v).toStdString();
    for (int riga = 0; riga < categoria::righe(m_opzioni.norma); ++riga)
        m_chiaviCategoria.push_back(categoria::chiave(m_opzioni.norma, riga).toStdString());
    m_tipologie = {{{tipologie::calcestruzzo.toStdString(), *tipologie::c1(tipologie::calcestruzzo)},
                    {tipologie::acciaio.toStdString(), *tipologie::c1(tipologie::acciaio)},
                    {tipologie::altraTipologia.toStdString(), *tipologie::c1(tipologie::altraTipologia)}}};
    if (geojson && (m_colonne.x < 0 || m_colonne.y < 0)) {
        m_riepilogo.errore = u"Per il GeoJSON servono le colonne x e y"_s;
        return false;
    }

    // The header goes out as it came, with the result's names after it.
    const QStringList aggiunte = colonneRisultato(m_opzioni.norma);
    std::string riga(m_lettore->inizioRecord, m_lettore->fineRecord);
    for (const QString &nome : aggiunte) {
        riga += m_dialetto.separatore;
        riga += nome.toStdString();
        m_chiaviRisultato.push_back('"' + nome.toStdString() + "\":");
    }
    riga += m_terminatore;
    m_csv.scrivi(riga);

    if (m_opzioni.righeAnteprima > 0)
        m_riepilogo.intestazione = m_nomi + aggiunte;
    if (m_json.attivo()) {
        for (const QString &nome : std::as_const(m_nomi)) {
            std::string chiave;
            const QByteArray utf8 = nome.toUtf8();
            scriviJson(chiave, std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), Codifica::Utf8);
            m_chiaviJson.push_back(chiave + ':');
        }
        std::string testa = "{\"type\":\"FeatureCollection\",";
        if (m_opzioni.epsg)
            testa += "\"crs\":{\"type\":\"name\",\"properties\":{\"name\":\"urn:ogc:def:crs:EPSG::"
                     + std::to_string(*m_opzioni.epsg) + "\"}},";
        testa += "\"features\":[";
        m_json.scrivi(testa);
    }
    return true;
}

void Verificatore::fallisce(QStringView motivo, int colonna)
{
    if (!m_risultato.errore.empty())
        return;
    QString testo = motivo.toString();
    if (colonna >= 0) {
        testo += u" (colonna "_s + m_nomi.at(colonna).trimmed() + u", valore «"_s;
        const QByteArray messaggio = m_dialetto.inByte(testo);
        m_risultato.errore.assign(messaggio.constData(), static_cast<std::size_t>(messaggio.size()));
        m_risultato.errore += contenuto(m_lettore->campi[static_cast<std::size_t>(colonna)], m_appoggio);
        m_risultato.errore += m_dialetto.inByte(u"»)"_s).toStdString();
        return;
    }
    const QByteArray messaggio = m_dialetto.inByte(testo);
    m_risultato.errore.assign(messaggio.constData(), static_cast<std::size_t>(messaggio.size()));
}

bool Verificatore::numero(int colonna, QStringView seNonValido, float &valore)
{
    const std::string_view testo = contenuto(m_lettore->campi[static_cast<std::size_t>(colonna)], m_appoggio);
    if (numericsv::leggi(testo, m_dialetto.decimale, valore) == numericsv::Lettura::Numero)
        return true;
    fallisce(seNonValido, colonna);
    return false;
}

// The input a reason of the core is about, to name its column and value.
int Verificatore::colonnaDelMotivo(Motivo motivo, const DatiVerifica &d) const
{
    switch (motivo) {
    case Motivo::ProfonditaNonValida:
    case Motivo::FtFuoriScala:
        return m_colonne.profondita;
    case Motivo::Vs1NonValida:
        return m_colonne.vs1;
    case Motivo::Vs2NonValida:
    case Motivo::AmpiezzaFuoriScala:
        return m_colonne.vs2;
    case Motivo::T1Nullo:
        return d.altezza != 0.0f ? m_colonnaStrutturaC1 : m_colonne.altezza;
    case Motivo::AltezzaNegativa:
    case Motivo::T1FuoriScala:
    case Motivo::F1FuoriScala:
        return m_colonne.altezza;
    case Motivo::Nessuno:
    case Motivo::Vs30FuoriScala:
    case Motivo::FrequenzaNulla:
    case Motivo::DifferenzaFuoriScala:
        break;
    }
    return -1;
}

bool Verificatore::vuoto(int colonna) const
{
    if (colonna < 0)
        return true;
    const std::string_view t = m_lettore->campi[static_cast<std::size_t>(colonna)].vista();
    return t.find_first_not_of(" \t") == std::string_view::npos;
}

// C1 from its own column when it has a value, else from the frame type's name.
bool Verificatore::leggiC1(float &c1)
{
    if (!vuoto(m_colonne.c1) || m_colonne.struttura < 0) {
        m_colonnaStrutturaC1 = m_colonne.c1;
        return numero(m_colonne.c1, motivi::c1NonValido, c1);
    }
    m_colonnaStrutturaC1 = m_colonne.struttura;
    std::string_view nome = contenuto(m_lettore->campi[static_cast<std::size_t>(m_colonne.struttura)], m_appoggio);
    while (!nome.empty() && (nome.front() == ' ' || nome.front() == '\t'))
        nome.remove_prefix(1);
    while (!nome.empty() && (nome.back() == ' ' || nome.back() == '\t'))
        nome.remove_suffix(1);
    for (const auto &[tipo, valore] : m_tipologie) {
        if (ugualiMinuscole(nome, tipo)) {
            c1 = valore;
            return true;
        }
    }
    fallisce(motivi::strutturaNonRiconosciuta, m_colonne.struttura);
    return false;
}

void Verificatore::verificaRiga()
{
    Risultato &esito = m_risultato;
    esito.inizia();
    const char dec = m_dialetto.decimale;

    // Kept from row to row: building one afresh clears its measurements' storage every time.
    DatiVerifica &d = m_dati;
    if (m_conMisure)
        d.misure = {};
    bool ok = numero(m_colonne.altezza, motivi::altezzaNonValida, d.altezza) && leggiC1(d.c1);
    // The layers in the order the window reads them, so the same input is named first.
    ok = ok && numero(m_colonne.vs2, motivi::vs2NonValida, d.vsStrato2);
    ok = ok && numero(m_colonne.vs1, motivi::vs1NonValida, d.vsStrato1);
    if (!ok)
        return;
    const MemoriaEdifici::Voce &edificio = m_edifici.trova(d.altezza, d.c1, dec);
    const verifica::Edificio &e = edificio.edificio;
    {
        const std::string_view testo = contenuto(m_lettore->campi[static_cast<std::size_t>(m_colonne.profondita)], m_appoggio);
        if (numericsv::leggi(testo, dec, d.profondita) != numericsv::Lettura::Numero) {
            // The building's values come before the depth in the report.
            const Motivo motivo = e.motivoT1 != Motivo::Nessuno ? e.motivoT1 : e.motivoF1;
            if (motivo != Motivo::Nessuno)
                fallisce(testoMotivo(motivo), colonnaDelMotivo(motivo, d));
            else
                fallisce(motivi::profonditaNonValida, m_colonne.profondita);
            return;
        }
    }
    if (m_conMisure) {
        aggiungiMisure(d);
        if (!esito.errore.empty())
            return;
    }

    const verifica::Terreno t = verifica::terreno(d.vsStrato1, d.vsStrato2, d.profondita, m_opzioni.norma);
    const verifica::Stima s = verifica::stima(e, t);
    if (s.motivo != Motivo::Nessuno) {
        fallisce(testoMotivo(s.motivo), colonnaDelMotivo(s.motivo, d));
        return;
    }
    const std::optional<Misurato> misurato = d.misure.vuote() ? std::nullopt : confrontoMisurato(d);
    esito.testo(edificio.testoT1, edificio.lunghezzaT1);
    esito.testo(edificio.testoF1, edificio.lunghezzaF1);
    if (misurato) {
        esito.valore(misurato->terreno, dec);
    } else if (t.variante == Variante::Normale) {
        esito.valore(t.Ft, dec);
    } else {
        esito.aggiungi({}, true);
    }
    esito.valore(t.categoria.vsEquivalente, dec);
    if (m_opzioni.norma == Norma::NTC2018)
        esito.valore(t.categoria.profonditaH, dec);
    esito.aggiungi(m_chiaviCategoria[t.categoria.riga]);
    esito.valore(t.A, dec);
    if (misurato) {
        if (!misurato->errore.isEmpty()) {
            esito.aggiungi({}, true);
            fallisce(misurato->errore, -1);
        } else {
            esito.intero(misurato->differenza);
            esito.verdetto = misurato->verdetto;
        }
    } else if (s.conDifferenza) {
        esito.intero(s.differenza);
        esito.verdetto = s.verdetto;
    } else {
        esito.aggiungi({}, true);
    }
}

// With measurements, the comparison the status bar shows, from the whole check (which rests on
// the same values as the rest of the row).
std::optional<Verificatore::Misurato> Verificatore::confrontoMisurato(const DatiVerifica &d) const
{
    const RisultatoVerifica r = verifica::calcola(d, m_opzioni.norma);
    const Confronto *mostrato = confrontoMostrato(r);
    if (!mostrato)
        return std::nullopt;
    return Misurato{mostrato->terreno, mostrato->errore, mostrato->differenza, r.verdettoMostrato()};
}

// The optional measured frequencies: each must be a number, f0 and the building's above 0.
void Verificatore::aggiungiMisure(DatiVerifica &d)
{
    auto misura = [&](int colonna, QStringView nome, bool zeroAmmesso, std::optional<float> &valore) {
        if (!m_risultato.errore.empty() || vuoto(colonna))
            return;
        float v = 0.0f;
        if (!numero(colonna, QString(nome + u" non valida"_s), v))
            return;
        if (zeroAmmesso ? v < 0.0f : !(v > 0.0f)) {
            fallisce(QString(nome + (zeroAmmesso ? u" non valida: non può essere negativa"_s
                                                 : u" non valida: deve essere maggiore di 0"_s)),
                     colonna);
            return;
        }
        valore = v;
    };
    misura(m_colonne.f0, u"f0", false, d.misure.f0);
    misura(m_colonne.sigmaF0, u"sigma_f0", true, d.misure.sigmaF0);
    misura(m_colonne.f1Misurata, u"f1_misurata", false, d.misure.f1Longitudinale);
}

void Verificatore::scriviRiga()
{
    Risultato &esito = m_risultato;
    const int attese = static_cast<int>(m_chiaviRisultato.size()) - 2; // before esito and errore
    while (esito.numero < attese)
        esito.aggiungi({}, true); // a row that did not compute shows no figure
    esito.aggiungi(m_parole[static_cast<std::size_t>(esito.verdetto)]);
    esito.aggiungi(esito.errore);

    ++m_riepilogo.righe;
    switch (esito.verdetto) {
    case Verdetto::Si:
        ++m_riepilogo.si;
        break;
    case Verdetto::No:
        ++m_riepilogo.no;
        break;
    case Verdetto::Incerto:
        ++m_riepilogo.incerto;
        break;
    case Verdetto::NonDisponibile:
        ++m_riepilogo.nonDisponibili;
        break;
    }
    if (!esito.errore.empty())
        ++m_riepilogo.conErrore;

    const char sep = m_dialetto.separatore;
    const std::size_t grezzo = static_cast<std::size_t>(m_lettore->fineRecord - m_lettore->inizioRecord);
    char *p = m_csv.spazio(grezzo + 2 * esito.errore.size() + 512);
    std::memcpy(p, m_lettore->inizioRecord, grezzo);
    p += grezzo;
    // A number holds digits, its mark, a sign and "E": it needs quotes only where the mark is the
    // separator. Numbers go out sixteen bytes at a time (the room taken above allows it).
    const bool numeriNudi = m_dialetto.decimale != sep;
    for (int i = 0; i < esito.numero; ++i) {
        *p++ = sep;
        const std::string_view campo = esito.campi[static_cast<std::size_t>(i)];
        if (numeriNudi && esito.numerico[static_cast<std::size_t>(i)]) {
            if (!campo.empty()) // in Risultato::spazio, which has room after its last number
                std::memcpy(p, campo.data(), 16);
            p += campo.size();
        } else {
            p = scriviCampo(p, campo, sep);
        }
    }
    std::memcpy(p, m_terminatore.data(), m_terminatore.size());
    p += m_terminatore.size();
    m_csv.avanza(p);
}

void Verificatore::scriviGeoJson()
{
    std::string &f = m_feature;
    f.clear();
    f += m_primaFeature ? "\n" : ",\n";
    m_primaFeature = false;
    f += "{\"type\":\"Feature\",\"geometry\":";
    const auto &campi = m_lettore->campi;
    double x = 0.0;
    double y = 0.0;
    const bool punto
        = numericsv::leggi(contenuto(campi[static_cast<std::size_t>(m_colonne.x)], m_appoggio), m_dialetto.decimale, x)
              == numericsv::Lettura::Numero
          && numericsv::leggi(contenuto(campi[static_cast<std::size_t>(m_colonne.y)], m_appoggio), m_dialetto.decimale, y)
                 == numericsv::Lettura::Numero;
    if (punto) {
        char numero[32];
        f += "{\"type\":\"Point\",\"coordinates\":[";
        f.append(numero, std::to_chars(numero, numero + sizeof numero, x).ptr);
        f += ',';
        f.append(numero, std::to_chars(numero, numero + sizeof numero, y).ptr);
        f += "]}";
    } else {
        f += "null";
    }
    f += ",\"properties\":{";
    for (std::size_t i = 0; i < campi.size(); ++i) {
        if (i > 0)
            f += ',';
        f += m_chiaviJson[i];
        scriviJson(f, contenuto(campi[i], m_appoggio), m_dialetto.codifica);
    }
    const Risultato &esito = m_risultato;
    for (int i = 0; i < esito.numero; ++i) {
        f += ',';
        f += m_chiaviRisultato[static_cast<std::size_t>(i)];
        const std::string_view v = esito.campi[static_cast<std::size_t>(i)];
        if (esito.numerico[static_cast<std::size_t>(i)]) {
            if (v.empty()) {
                f += "null";
            } else {
                for (const char c : v)
                    f += c == ',' ? '.' : c;
            }
        } else {
            scriviJson(f, v, m_dialetto.codifica);
        }
    }
    f += "}}";
    m_json.scrivi(f);
}

void Verificatore::conserva()
{
    QStringList riga;
    for (const Campo &c : m_lettore->campi)
        riga << testoCampo(c, m_dialetto);
    const Risultato &esito = m_risultato;
    for (int i = 0; i < esito.numero; ++i) {
        const std::string_view v = esito.campi[static_cast<std::size_t>(i)];
        riga << m_dialetto.inTesto(QByteArrayView(v.data(), static_cast<qsizetype>(v.size())));
    }
    m_riepilogo.anteprima.append(riga);
}

void Verificatore::avvisa(bool fine)
{
    const auto adesso = Orologio::now();
    m_riepilogo.secondi = std::chrono::duration<double>(adesso - m_inizio).count();
    m_riepilogo.byte = m_lettore->byteLetti();
    if (!m_notifiche.avanzamento)
        return;
    if (!fine && adesso - m_ultimoAvviso < std::chrono::milliseconds(100))
        return;
    m_ultimoAvviso = adesso;
    Avanzamento a;
    a.byteLetti = m_lettore->byteLetti();
    a.righe = m_riepilogo.righe;
    a.secondi = m_riepilogo.secondi;
    m_notifiche.avanzamento(a);
}

} // namespace

int Riepilogo::stato() const
{
    if (!errore.isEmpty() || annullato)
        return 2;
    return conErrore > 0 || scartate > 0 ? 1 : 0;
}

QString Riepilogo::testo() const
{
    const double alSecondo = secondi > 0.0 ? static_cast<double>(righe) / secondi : 0.0;
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return u"Righe: %1  SI: %2  NO: %3  incerto: %4  n.d.: %5 (con errore: %6)  scartate: %7\n"
           u"Tempo: %8 s  (%9 righe/s)"_s
        .arg(righe)
        .arg(si)
        .arg(no)
        .arg(incerto)
        .arg(nonDisponibili)
        .arg(conErrore)
        .arg(scartate)
        .arg(locale.toString(secondi, 'f', 2))
        .arg(static_cast<qint64>(alSecondo));
}

QStringList colonneRisultato(Norma norma)
{
    if (norma == Norma::NTC2018)
        return {u"T1_s"_s, u"F1_Hz"_s, u"Ft_Hz"_s, u"Vseq"_s, u"H_substrato"_s, u"categoria"_s,
                u"A_dB"_s, u"diff_perc"_s, u"esito"_s, u"errore"_s};
    return {u"T1_s"_s, u"F1_Hz"_s, u"Ft_Hz"_s, u"Vs30"_s, u"categoria"_s, u"A_dB"_s, u"diff_perc"_s,
            u"esito"_s, u"errore"_s};
}

Riepilogo verifica(QIODevice &ingresso, QIODevice &uscita, QIODevice *geojson, const Opzioni &opzioni,
                   const Notifiche &notifiche)
{
    Riepilogo riepilogo;
    Verificatore(opzioni, notifiche, riepilogo).esegui(ingresso, uscita, geojson);
    return riepilogo;
}

Riepilogo verificaFile(const Percorsi &percorsi, const Opzioni &opzioni, const Notifiche &notifiche,
                       QIODevice *ingressoStandard, QIODevice *uscitaStandard)
{
    Riepilogo fallito;
    const bool daStdin = percorsi.ingresso == u"-"_s;
    const bool csvSuStdout = percorsi.uscita == u"-"_s;
    const bool jsonSuStdout = percorsi.geojson == u"-"_s;
    if (csvSuStdout && jsonSuStdout) {
        fallito.errore = u"Il CSV e il GeoJSON non possono andare entrambi sullo standard output"_s;
        return fallito;
    }

    QFile fileIngresso;
    QIODevice *ingresso = ingressoStandard;
    if (daStdin) {
        if (!ingresso) {
            if (!fileIngresso.open(stdin, QIODevice::ReadOnly | QIODevice::Unbuffered)) {
                fallito.errore = u"Standard input non leggibile: "_s + fileIngresso.errorString();
                return fallito;
            }
            ingresso = &fileIngresso;
        }
    } else {
        fileIngresso.setFileName(percorsi.ingresso);
        if (!fileIngresso.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            fallito.errore = u"Impossibile aprire %1: %2"_s.arg(percorsi.ingresso, fileIngresso.errorString());
            return fallito;
        }
        ingresso = &fileIngresso;
    }

    QFile fileStdout;
    auto standard = [&]() -> QIODevice * {
        if (uscitaStandard)
            return uscitaStandard;
        if (!fileStdout.isOpen() && !fileStdout.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered))
            return nullptr;
        return &fileStdout;
    };
    QSaveFile csv(csvSuStdout ? QString() : percorsi.uscita);
    QSaveFile json(percorsi.geojson.isEmpty() || jsonSuStdout ? QString() : percorsi.geojson);
    QIODevice *uscita = csvSuStdout ? standard() : &csv;
    QIODevice *geojson = nullptr;
    if (!percorsi.geojson.isEmpty())
        geojson = jsonSuStdout ? standard() : &json;
    if (!uscita || (!percorsi.geojson.isEmpty() && !geojson)) {
        fallito.errore = u"Standard output non scrivibile"_s;
        return fallito;
    }
    if (!csvSuStdout && !csv.open(QIODevice::WriteOnly)) {
        fallito.errore = u"Impossibile scrivere %1: %2"_s.arg(percorsi.uscita, csv.errorString());
        return fallito;
    }
    if (geojson == &json && !json.open(QIODevice::WriteOnly)) {
        fallito.errore = u"Impossibile scrivere %1: %2"_s.arg(percorsi.geojson, json.errorString());
        csv.cancelWriting();
        return fallito;
    }

    Notifiche conTotale = notifiche;
    const qint64 totale = daStdin ? -1 : fileIngresso.size();
    if (notifiche.avanzamento) {
        conTotale.avanzamento = [&notifiche, totale](const Avanzamento &a) {
            Avanzamento conIlTotale = a;
            conIlTotale.byteTotali = totale;
            notifiche.avanzamento(conIlTotale);
        };
    }
    Riepilogo r = verifica(*ingresso, *uscita, geojson, opzioni, conTotale);

    if (!r.errore.isEmpty() || r.annullato) {
        csv.cancelWriting();
        json.cancelWriting();
        return r;
    }
    for (QSaveFile *file : {&csv, &json}) {
        if (file->isOpen() && !file->commit()) {
            r.errore = u"Impossibile scrivere %1: %2"_s.arg(file->fileName(), file->errorString());
            csv.cancelWriting();
            json.cancelWriting();
            return r;
        }
    }
    return r;
}

} // namespace batch
