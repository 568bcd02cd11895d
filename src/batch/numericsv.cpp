#include "numericsv.h"

#include "numeri.h"

#include <QByteArray>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace numericsv {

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

} // namespace

Lettura leggi(std::string_view testo, char decimale, float &valore)
{
    return leggiIn(testo, decimale, valore);
}

Lettura leggi(std::string_view testo, char decimale, double &valore)
{
    return leggiIn(testo, decimale, valore);
}

char *scrivi(char *uscita, float valore, char decimale)
{
    if (valore == 0.0f) {
        *uscita = '0'; // -0 too, as Qt writes it
        return uscita + 1;
    }
    const double assoluto = std::fabs(static_cast<double>(valore));
    // Seven significant digits, correctly rounded: "d.dddddde+XX".
    char s[32];
    const auto fine = std::to_chars(s, s + sizeof s, assoluto, std::chars_format::scientific, 6).ptr;
    char cifre[7];
    cifre[0] = s[0];
    std::memcpy(cifre + 1, s + 2, 6);
    int esponente = 0;
    std::from_chars(s + 10, fine, esponente);
    if (s[9] == '-')
        esponente = -esponente;
    if (aMeta(assoluto, esponente))
        return lento(uscita, valore, decimale);

    int significative = 7;
    while (significative > 1 && cifre[significative - 1] == '0')
        --significative;
    char *p = uscita;
    if (valore < 0.0f)
        *p++ = '-';
    if (esponente < -4 || esponente >= 7) {
        *p++ = cifre[0];
        if (significative > 1) {
            *p++ = decimale;
            std::memcpy(p, cifre + 1, static_cast<std::size_t>(significative - 1));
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
        std::memcpy(p, cifre, static_cast<std::size_t>(intere));
        p += intere;
        if (significative > intere) {
            *p++ = decimale;
            std::memcpy(p, cifre + intere, static_cast<std::size_t>(significative - intere));
            p += significative - intere;
        }
        return p;
    }
    *p++ = '0';
    *p++ = decimale;
    for (int i = -1; i > esponente; --i)
        *p++ = '0';
    std::memcpy(p, cifre, static_cast<std::size_t>(significative));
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
