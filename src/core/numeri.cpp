// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeri.h"

#include <QDateTime>
#include <QLocale>

#include <cfloat>
#include <cmath>

namespace numeri {

// FLT_MAX is the largest float, whose spacing to the next representable magnitude is 2^104. Adding
// 2^103, half that spacing, gives the rounding boundary. The check ties the hexadecimal literal in
// the header to that derivation. The boundary itself goes to infinity, which is why aSingola
// rejects values equal to it.
static_assert(limiteSingola == static_cast<double>(FLT_MAX) + 0x1p103);

namespace {

// Takes the locale by value and switches off digit grouping on that copy, leaving the caller's
// locale unchanged. An Italian 1234567 is then written 1234567, not 1.234.567.
QLocale localeSenzaGruppi(QLocale locale)
{
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale;
}

} // namespace

std::optional<float> leggi(const QString &testo, const QLocale &locale)
{
    bool ok = false;
    const double valore = locale.toDouble(testo.trimmed(), &ok);
    if (!ok)
        return std::nullopt;
    return aSingola(valore);
}

QString mostra(float valore, const QLocale &locale)
{
    // Widening a float to double is exact, so the float and double overloads format identically.
    return mostra(static_cast<double>(valore), locale);
}

QString mostra(double valore, const QLocale &locale)
{
    // 'g' with precision 7 is QLocale's general format: seven significant digits, trailing zeros
    // dropped, and exponent form for very large or very small values.
    return localeSenzaGruppi(locale).toString(valore, 'g', 7);
}

QString mostraIntero(int valore, const QLocale &locale)
{
    return localeSenzaGruppi(locale).toString(valore);
}

QString mostraBreve(double valore, const QLocale &locale)
{
    if (valore == 0.0)
        return mostra(0.0, locale);
    // The scale keeps exactly four significant digits. For 1234.567, log10 is about 3.09 and ceil
    // gives 4, so scale = 10^0 and the value rounds to 1235. For 0.0123456, ceil(log10) is -1, so
    // scale = 10^5 and 1234.56 rounds to 1235, giving 0.01235. Zero is returned earlier because
    // log10(0) is minus infinity.
    const double scala = std::pow(10.0, 4.0 - std::ceil(std::log10(std::fabs(valore))));
    return mostra(std::round(valore * scala) / scala, locale);
}

namespace {

// The locale's short date format with the year in four digits.
QString formatoData(const QLocale &locale)
{
    QString formato = locale.dateFormat(QLocale::ShortFormat);
    // Only a format with a two-digit year is widened. "dd/MM/yy" becomes "dd/MM/yyyy", while a
    // format with no "yy" at all is returned unchanged.
    if (!formato.contains(QLatin1StringView("yyyy")))
        formato.replace(QLatin1StringView("yy"), QLatin1StringView("yyyy"));
    return formato;
}

} // namespace

QString data(const QDate &giorno, const QLocale &locale)
{
    return locale.toString(giorno, formatoData(locale));
}

QString dataOra(const QDateTime &istante, const QLocale &locale)
{
    const QString data = formatoData(locale);

    QString ora = locale.timeFormat(QLocale::ShortFormat);
    // Any 's' in the short time format is taken to mean seconds are already shown.
    if (!ora.contains(QLatin1Char('s'))) {
        // Seconds go after the minutes, with the separator the format already uses.
        const qsizetype minuti = ora.indexOf(QLatin1StringView("mm"));
        // The character before "mm" is used as the separator. In "HH:mm", mm sits at index 3, so
        // ":ss" is inserted at index 5, giving "HH:mm:ss". If "mm" is missing (index -1) or starts
        // the format (index 0), there is no separator to copy, and the fixed format "HH:mm:ss" is
        // used instead.
        if (minuti > 0) {
            const QChar separatore = ora.at(minuti - 1);
            ora.insert(minuti + 2, QString(separatore) + QLatin1StringView("ss"));
        } else {
            ora = QStringLiteral("HH:mm:ss");
        }
    }
    return locale.toString(istante, data + QLatin1Char(' ') + ora);
}

} // namespace numeri
