// SPDX-License-Identifier: GPL-3.0-or-later
#include "numericsv.h"

#include "numeri.h"

#include <QByteArray>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace numericsv {

// Digits are gathered as the bytes of a word, first digit in the lowest byte.
static_assert(std::endian::native == std::endian::little);

namespace {

bool spazio(char c)
{
    return c == ' ' || c == '\t';
}

// The field made ready for std::from_chars: trimmed, the decimal mark turned into a point, a
// leading "+" dropped. from_chars also reads "inf" and "nan", which are not numbers here.
template<typename T>
Lettura leggiIn(std::string_view testo, char decimale, T &valore)
{
    std::size_t inizio = 0;
    std::size_t fine = testo.size();
    while (inizio < fine && spazio(testo[inizio]))
        ++inizio;
    while (fine > inizio && spazio(testo[fine - 1]))
        --fine;
    if (inizio == fine)
        return Lettura::Vuoto;
    {
        double letto = 0.0;
        if (dettaglio::decimaleSemplice(testo.substr(inizio, fine - inizio), decimale, letto)) {
            valore = static_cast<T>(letto); // below 10^15: within single precision
            return Lettura::Numero;
        }
    }
    char cifre[64];
    const std::size_t n = fine - inizio;
    if (n >= sizeof cifre)
        return Lettura::NonValido;
    std::size_t j = 0;
    std::size_t i = inizio;
    if (testo[i] == '+' || testo[i] == '-') {
        if (testo[i] == '-')
            cifre[j++] = '-';
        ++i;
    }
    if (i == fine)
        return Lettura::NonValido;
    const char primo = testo[i];
    if (!(primo >= '0' && primo <= '9') && primo != decimale)
        return Lettura::NonValido;
    for (; i < fine; ++i) {
        char c = testo[i];
        if (c == decimale)
            c = '.';
        else if (c == '.')
            return Lettura::NonValido; // a point where the mark is a comma would be grouping
        cifre[j++] = c;
    }
    double letto = 0.0;
    const auto [fineLetta, errore] = std::from_chars(cifre, cifre + j, letto);
    if (errore != std::errc() || fineLetta != cifre + j || !std::isfinite(letto))
        return Lettura::NonValido;
    if constexpr (std::is_same_v<T, float>) {
        const auto singola = numeri::aSingola(letto);
        if (!singola)
            return Lettura::NonValido;
        valore = *singola;
    } else {
        valore = letto;
    }
    return Lettura::Numero;
}

// Whether |v| lies exactly halfway between two neighbours of seven significant digits, the
// leading digit being at 10^esponente. Only then may two correct roundings differ: Qt rounds the
// half away from zero, std::to_chars to even.
bool aMeta(double assoluto, int esponente)
{
    int e2 = 0;
    const double frazione = std::frexp(assoluto, &e2);
    auto mantissa = static_cast<std::uint64_t>(std::ldexp(frazione, 53));
    int q = e2 - 53;
    const int zeri = std::countr_zero(mantissa);
    mantissa >>= zeri;
    q += zeri;
    // 2|v| / 10^(esponente - 6) = mantissa * 2^(q + 1) * 10^k, with k = 6 - esponente.
    const int k = 6 - esponente;
    if (q + 1 + k != 0)
        return false;
    if (k >= 0)
        return true;
    std::uint64_t cinque = 1;
    for (int i = 0; i < -k; ++i) {
        if (cinque > mantissa)
            return false;
        cinque *= 5;
    }
    return mantissa % cinque == 0;
}

char *lento(char *uscita, float valore, char decimale)
{
    const QByteArray testo = numeri::mostra(valore, localePer(decimale)).toLatin1();
    std::memcpy(uscita, testo.constData(), static_cast<std::size_t>(testo.size()));
    return uscita + testo.size();
}

constexpr char coppie[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                          "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                          "8081828384858687888990919293949596979899";

// Powers of ten from 10^-16 to 10^22, each the double nearest to it.
constexpr double potenzeDieci[39] = {1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11, 1e-10, 1e-9, 1e-8, 1e-7,
                                     1e-6,  1e-5,  1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,  1e2,  1e3,
                                     1e4,   1e5,   1e6,   1e7,   1e8,   1e9,   1e10,  1e11, 1e12, 1e13,
                                     1e14,  1e15,  1e16,  1e17,  1e18,  1e19,  1e20,  1e21, 1e22};

// Seven significant digits of |v| as an integer N (10^6 <= N < 10^7) and the exponent of the
// first: |v| ~ N 10^(esponente - 6). By one scaling in double precision, whose error (two
// roundings, below 3e-9 of a unit of N) cannot move the rounding unless the fraction lies within
// 1e-8 of a half; that case, subnormal numbers and scales beyond the table go to cifreEsatte.
bool cifreVeloci(float valore, std::uint32_t &n, int &esponente)
{
    const auto bit = std::bit_cast<std::uint32_t>(valore);
    const int binario = static_cast<int>((bit >> 23) & 0xFF) - 127; // |v| in [2^binario, 2^(binario+1))
    if (binario < -50 || binario > 72)
        return false;
    esponente = (binario * 78913) >> 18; // floor(binario log10 2): the first digit's place, or one below
    const double assoluto = std::fabs(static_cast<double>(valore));
    double y = assoluto * potenzeDieci[6 - esponente + 16];
    if (y >= 1e7) {
        ++esponente;
        y = assoluto * potenzeDieci[6 - esponente + 16];
    }
    // y rounded to an integer by adding 2^52 (its bits are then the integer's); what the rounding
    // took off tells how near a half y was.
    constexpr double dueAlla52 = 0x1p52;
    const double arrotondato = y + dueAlla52;
    const double scarto = y - (arrotondato - dueAlla52);
    if (std::fabs(scarto) > 0.5 - 1e-8)
        return false;
    n = static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(arrotondato));
    if (n >= 10000000u) {
        n /= 10;
        ++esponente;
    }
    return n >= 1000000u;
}

// The same by std::to_chars, exact for every value; false for an exact half, where Qt rounds
// away from zero and to_chars to even.
bool cifreEsatte(double assoluto, std::uint32_t &n, int &esponente)
{
    char s[32];
    const auto fine = std::to_chars(s, s + sizeof s, assoluto, std::chars_format::scientific, 6).ptr;
    n = static_cast<std::uint32_t>(s[0] - '0');
    for (int i = 2; i < 8; ++i)
        n = n * 10 + static_cast<std::uint32_t>(s[i] - '0');
    std::from_chars(s + 10, fine, esponente);
    if (s[9] == '-')
        esponente = -esponente;
    return !aMeta(assoluto, esponente);
}

} // namespace

namespace dettaglio {

Lettura leggiCompleto(std::string_view testo, char decimale, float &valore)
{
    return leggiIn(testo, decimale, valore);
}

Lettura leggiCompleto(std::string_view testo, char decimale, double &valore)
{
    return leggiIn(testo, decimale, valore);
}

} // namespace dettaglio

char *scrivi(char *uscita, float valore, char decimale)
{
    if (valore == 0.0f) {
        *uscita = '0'; // -0 too, as Qt writes it
        return uscita + 1;
    }
    const double assoluto = std::fabs(static_cast<double>(valore));
    std::uint32_t n = 0;
    int esponente = 0;
    if (!cifreVeloci(valore, n, esponente) && !cifreEsatte(assoluto, n, esponente))
        return lento(uscita, valore, decimale);
    // The seven digits as the bytes of one word, first digit lowest, built in a register: digits
    // stored a byte or two at a time and read back as a word stall on the store.
    const std::uint32_t resto = n % 1000000;
    auto coppia = [](std::uint32_t i) {
        std::uint16_t c = 0;
        std::memcpy(&c, coppie + 2 * i, 2);
        return std::uint64_t(c);
    };
    const std::uint64_t cifre = std::uint64_t('0' + n / 1000000) | coppia(resto / 10000) << 8
                                | coppia(resto / 100 % 100) << 24 | coppia(resto % 100) << 40;
    // Trailing zeros: the top bytes of the seven that are '0' (the first digit is not).
    const int significative = 7 - std::countl_zero((cifre ^ 0x0030303030303030ull) << 8) / 8;
    auto scriviCifre = [](char *destinazione, std::uint64_t parola) { std::memcpy(destinazione, &parola, 8); };
    // Digits go out eight bytes at a time (the room scrivi asks for allows it), the pointer
    // moving on by the count that stands.
    char *p = uscita;
    if (valore < 0.0f)
        *p++ = '-';
    if (esponente < -4 || esponente >= 7) {
        *p++ = static_cast<char>(cifre);
        if (significative > 1) {
            *p++ = decimale;
            scriviCifre(p, cifre >> 8);
            p += significative - 1;
        }
        *p++ = 'E';
        *p++ = esponente < 0 ? '-' : '+';
        const int e = esponente < 0 ? -esponente : esponente;
        *p++ = static_cast<char>('0' + e / 10);
        *p++ = static_cast<char>('0' + e % 10);
        return p;
    }
    if (esponente >= 0) {
        const int intere = esponente + 1;
        scriviCifre(p, cifre);
        p += intere;
        if (significative > intere) {
            *p++ = decimale;
            scriviCifre(p, cifre >> (8 * intere));
            p += significative - intere;
        }
        return p;
    }
    *p++ = '0';
    *p++ = decimale;
    for (int i = -1; i > esponente; --i)
        *p++ = '0';
    scriviCifre(p, cifre);
    return p + significative;
}

char *scriviIntero(char *uscita, int valore)
{
    return std::to_chars(uscita, uscita + 12, valore).ptr;
}

QLocale localePer(char decimale)
{
    static const QLocale virgola = [] {
        QLocale l(QLocale::Italian, QLocale::Italy);
        l.setNumberOptions(l.numberOptions() | QLocale::OmitGroupSeparator);
        return l;
    }();
    static const QLocale punto = [] {
        QLocale l(QLocale::English, QLocale::UnitedStates);
        l.setNumberOptions(l.numberOptions() | QLocale::OmitGroupSeparator);
        return l;
    }();
    return decimale == ',' ? virgola : punto;
}

} // namespace numericsv
