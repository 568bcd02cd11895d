// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>
#include <QString>

#include <cmath>
#include <optional>

class QDate;
class QDateTime;

// The one place where texts become numbers and numbers become texts, under the locale given
// (the user's, QLocale(), when none is).
namespace numeri {

// A text reads as a number when the whole of it, blanks around it allowed, is a number in the
// user's locale (its decimal separator; grouping, a sign and an exponent accepted) whose
// magnitude fits in single precision.
std::optional<float> leggi(const QString &testo, const QLocale &locale = QLocale());

// Half an ulp above FLT_MAX: anything at or beyond it rounds to infinity in single precision.
inline constexpr double limiteSingola = 0x1.ffffffp127;

// Rounds a double-precision result to single precision; nullopt when it does not fit. Inline: the
// batch verification rounds millions of results.
inline std::optional<float> aSingola(double valore)
{
    if (!(std::fabs(valore) < limiteSingola)) // NaN too
        return std::nullopt;
    return static_cast<float>(valore);
}

// General format of a single-precision value: at most seven significant digits, no trailing
// zeros, the locale's decimal separator, no grouping (0,2378414  2,5  20 in Italian).
// Beyond seven integer digits or below 1e-4 the exponent form is used (1,234568E+07, 1E-05).
QString mostra(float valore, const QLocale &locale = QLocale());
// The same format for a double (the decimal-separator probes render 1.23 and 1.25).
QString mostra(double valore, const QLocale &locale = QLocale());

// Four significant digits, in the general format above: all a field survey's figures carry.
// `valore` must be finite.
QString mostraBreve(double valore, const QLocale &locale = QLocale());

// An integer written plainly, without grouping.
QString mostraIntero(int valore, const QLocale &locale = QLocale());

// The locale's short date with a four-digit year (16/12/2026 in Italian).
QString data(const QDate &giorno, const QLocale &locale = QLocale());
// The same date, a blank, the time with seconds (16/12/2026 21:30:05 in Italian).
QString dataOra(const QDateTime &istante, const QLocale &locale = QLocale());

} // namespace numeri
