#pragma once

#include <QLocale>

#include <string_view>

// Numbers of a CSV file, read and written without QString or QLocale on the way: the batch
// reads and writes millions of them. The results are those of numeri::leggi and numeri::mostra
// in a locale with the file's decimal mark.
namespace numericsv {

enum class Lettura { Numero, Vuoto, NonValido };

// The whole field (blanks around it allowed) as a number with `decimale` as decimal mark: a sign,
// digits, the mark, an exponent; no grouping. Read in double precision, then rounded to single;
// a value beyond single precision is not valid.
Lettura leggi(std::string_view testo, char decimale, float &valore);
// The same in double precision (coordinates).
Lettura leggi(std::string_view testo, char decimale, double &valore);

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
