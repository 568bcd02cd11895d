// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeri.h"

#include <QDateTime>
#include <QLocale>
#include <QTest>

#include <cfloat>

using namespace Qt::StringLiterals;

// Exercises reading, display and date-time formatting under explicit locales. Each slot sets its
// own default locale, and cleanup restores the C locale after every row.
class TestNumeri : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void leggi_data();
    void leggi();
    void mostra_data();
    void mostra();
    void dataOra_data();
    void dataOra();
};

void TestNumeri::leggi_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<bool>("legge");
    QTest::addColumn<float>("valore");

    // In it_IT the comma is the decimal separator and the point groups thousands. So "1.000" reads
    // as a thousand, while "2.5" has a one-digit group and fails.
    QTest::newRow("it: decimal comma") << u"it_IT"_s << u"2,5"_s << true << 2.5f;
    QTest::newRow("it: blanks around") << u"it_IT"_s << u"  2,5 "_s << true << 2.5f;
    QTest::newRow("it: trailing CR is white space") << u"it_IT"_s << u"100\r"_s << true << 100.0f;
    QTest::newRow("it: grouping") << u"it_IT"_s << u"1.000"_s << true << 1000.0f;
    QTest::newRow("it: malformed grouping") << u"it_IT"_s << u"2.5"_s << false << 0.0f;
    QTest::newRow("it: sign minus") << u"it_IT"_s << u"-3"_s << true << -3.0f;
    QTest::newRow("it: sign plus") << u"it_IT"_s << u"+3"_s << true << 3.0f;
    // Exponents are accepted in either locale, and the en row shows that either case of E is
    // accepted.
    QTest::newRow("it: exponent") << u"it_IT"_s << u"1,5e3"_s << true << 1500.0f;
    // 3.4e38 is just below the single-precision maximum of about 3.40282e38 and reads. 1e39 lies
    // beyond it and is refused rather than turned into infinity.
    QTest::newRow("it: near single max") << u"it_IT"_s << u"3,4e38"_s << true << 3.4e38f;
    QTest::newRow("it: beyond single range") << u"it_IT"_s << u"1e39"_s << false << 0.0f;
    // Half an ulp above the largest single: it would round to infinity, so it is refused.
    QTest::newRow("it: half an ulp above single max")
        << u"it_IT"_s << u"340282356779733661637539395458142568448"_s << false << 0.0f;
    // Empty, blank-only, sign-only and separator-only texts all fail, so a caller gets no value
    // instead of a zero.
    QTest::newRow("it: empty") << u"it_IT"_s << QString() << false << 0.0f;
    QTest::newRow("it: blanks only") << u"it_IT"_s << u"   "_s << false << 0.0f;
    QTest::newRow("it: lone sign") << u"it_IT"_s << u"-"_s << false << 0.0f;
    QTest::newRow("it: lone separator") << u"it_IT"_s << u","_s << false << 0.0f;
    QTest::newRow("it: letters") << u"it_IT"_s << u"abc"_s << false << 0.0f;
    QTest::newRow("it: digits then letters") << u"it_IT"_s << u"12a"_s << false << 0.0f;
    // Words that a double parser might take as infinity or NaN are refused, so every accepted
    // value is finite.
    QTest::newRow("it: inf is no number") << u"it_IT"_s << u"inf"_s << false << 0.0f;
    QTest::newRow("it: nan is no number") << u"it_IT"_s << u"nan"_s << false << 0.0f;
    QTest::newRow("en: decimal point") << u"en_US"_s << u"2.5"_s << true << 2.5f;
    QTest::newRow("en: grouping") << u"en_US"_s << u"1,000"_s << true << 1000.0f;
    // The it_IT decimal comma is a group separator in en_US, and "2,5" is a malformed group there.
    QTest::newRow("en: comma as decimal is malformed") << u"en_US"_s << u"2,5"_s << false << 0.0f;
    QTest::newRow("en: exponent") << u"en_US"_s << u"-1.5E2"_s << true << -150.0f;
    QTest::newRow("en: beyond single range") << u"en_US"_s << u"-1e39"_s << false << 0.0f;
}

void TestNumeri::leggi()
{
    QFETCH(QString, locale);
    QFETCH(QString, testo);
    QFETCH(bool, legge);
    QFETCH(float, valore);

    QLocale::setDefault(QLocale(locale));
    // leggi reads with the default locale set just above. The value is compared only where reading
    // is expected to succeed.
    const auto letto = numeri::leggi(testo);
    QCOMPARE(letto.has_value(), legge);
    if (legge)
        QCOMPARE(*letto, valore);
}

void TestNumeri::mostra_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<float>("valore");
    QTest::addColumn<QString>("testo");

    // Seven significant digits: 0.2378414 keeps all seven, 2.5 drops trailing zeros, and 20 shows
    // no decimal part.
    QTest::newRow("it: seven significant digits") << u"it_IT"_s << 0.2378414f << u"0,2378414"_s;
    QTest::newRow("it: no trailing zeros") << u"it_IT"_s << 2.5f << u"2,5"_s;
    QTest::newRow("it: integer") << u"it_IT"_s << 20.0f << u"20"_s;
    QTest::newRow("it: negative") << u"it_IT"_s << -4.771213f << u"-4,771213"_s;
    // Up to seven integer digits print in full without grouping. Eight digits switch to exponent
    // form with seven significant digits, so 12345678 becomes 1,234568E+07.
    QTest::newRow("it: no grouping") << u"it_IT"_s << 1234567.0f << u"1234567"_s;
    QTest::newRow("it: beyond seven integer digits") << u"it_IT"_s << 12345678.0f << u"1,234568E+07"_s;
    // The lower limit works the same way: 0.0001 prints in fixed form, while 0.00001 switches to
    // exponent form as 1E-05.
    QTest::newRow("it: one ten-thousandth") << u"it_IT"_s << 0.0001f << u"0,0001"_s;
    QTest::newRow("it: below one ten-thousandth") << u"it_IT"_s << 0.00001f << u"1E-05"_s;
    QTest::newRow("it: zero") << u"it_IT"_s << 0.0f << u"0"_s;
    QTest::newRow("en: decimal point") << u"en_US"_s << 4.204482f << u"4.204482"_s;
    QTest::newRow("en: no grouping") << u"en_US"_s << 1161.29f << u"1161.29"_s;
}

void TestNumeri::mostra()
{
    QFETCH(QString, locale);
    QFETCH(float, valore);
    QFETCH(QString, testo);

    QLocale::setDefault(QLocale(locale));
    QCOMPARE(numeri::mostra(valore), testo);
}

void TestNumeri::dataOra_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("testo");

    // The short date and time format follows the locale: day first with a 24-hour clock in it_IT
    // and de_DE, and month first with a 12-hour clock in en_US.
    QTest::newRow("it") << u"it_IT"_s << u"16/12/2026 21:30:05"_s;
    QTest::newRow("en") << u"en_US"_s << u"12/16/2026 9:30:05 PM"_s;
    QTest::newRow("de") << u"de_DE"_s << u"16.12.2026 21:30:05"_s;
}

void TestNumeri::dataOra()
{
    QFETCH(QString, locale);
    QFETCH(QString, testo);

    QLocale::setDefault(QLocale(locale));
    // A fixed instant keeps the expected text independent of when the test runs.
    const QDateTime istante(QDate(2026, 12, 16), QTime(21, 30, 5));
    QCOMPARE(numeri::dataOra(istante), testo);
}

QTEST_GUILESS_MAIN(TestNumeri)
#include "tst_numeri.moc"
