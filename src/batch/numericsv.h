// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>

#include <cstdint>
#include <string_view>

// Numbers of a CSV file, read and written without QString or QLocale on the way: the batch
// reads and writes millions of them. The results are those of numeri::leggi and numeri::mostra
// in a locale with the file's decimal mark.
namespace numericsv {

enum class Lettura { Numero, Vuoto, NonValido };

namespace dettaglio {
// The powers of ten a double holds exactly.
inline constexpr double potenze[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// A plain decimal (a sign, at most 15 digits, one mark, nothing else) exactly as from_chars reads
// it: an integer mantissa divided by an exact power of ten is one correctly rounded operation.
// Inline: it is what a table of numbers is made of.
inline bool decimaleSemplice(std::string_view testo, char decimale, double &valore)
{
    std::size_t i = 0;
    const bool negativo = !testo.empty() && testo[0] == '-';
    if (negativo || (!testo.empty() && testo[0] == '+'))
        ++i;
    std::uint64_t mantissa = 0;
    int cifre = 0;
    int decimali = -1;
    for (; i < testo.size(); ++i) {
        const char c = testo[i];
        if (c >= '0' && c <= '9') {
            mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
            ++cifre;
            if (decimali >= 0)
                ++decimali;
        } else if (c == decimale && decimali < 0) {
            decimali = 0;
        } else {
            return false;
        }
    }
    if (cifre == 0 || cifre > 15)
        return false;
    double letto = static_cast<double>(mantissa);
    if (decimali > 0)
        letto /= potenze[decimali];
    valore = negativo ? -letto : letto;
    return true;
}

Lettura leggiCompleto(std::string_view testo, char decimale, float &valore);
Lettura leggiCompleto(std::string_view testo, char decimale, double &valore);
} // namespace dettaglio

// The whole field (blanks around it allowed) as a number with `decimale` as decimal mark: a sign,
// digits, the mark, an exponent; no grouping. Read in double precision, then rounded to single;
// a value beyond single precision is not valid.
inline Lettura leggi(std::string_view testo, char decimale, float &valore)
{
    double letto = 0.0;
    if (dettaglio::decimaleSemplice(testo, decimale, letto)) {
        valore = static_cast<float>(letto); // below 10^15: within single precision
        return Lettura::Numero;
    }
    return dettaglio::leggiCompleto(testo, decimale, valore);
}
// The same in double precision (coordinates).
inline Lettura leggi(std::string_view testo, char decimale, double &valore)
{
    if (dettaglio::decimaleSemplice(testo, decimale, valore))
        return Lettura::Numero;
    return dettaglio::leggiCompleto(testo, decimale, valore);
}

// Longest text scrivi() writes: "-1,234568E-45", "-0,0001234567".
inline constexpr int lunghezzaMassima = 16;
// Room scrivi() needs at `uscita`: it may write past the text's end, within this.
inline constexpr int spazioNecessario = 24;

// Writes `valore` as numeri::mostra writes it in localePer(decimale) and returns the end.
// `uscita` must have room for spazioNecessario characters.
char *scrivi(char *uscita, float valore, char decimale);
// An integer as numeri::mostraIntero writes it.
char *scriviIntero(char *uscita, int valore);

// The locale whose numbers scrivi() reproduces: Italian for a decimal comma, English (United
// States) for a point. Both write the exponent with "E".
QLocale localePer(char decimale);

} // namespace numericsv
