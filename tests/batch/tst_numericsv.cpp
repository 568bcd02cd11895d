// SPDX-License-Identifier: GPL-3.0-or-later
#include "numericsv.h"
#include "numeri.h"

#include <QRandomGenerator>
#include <QTest>

#include <cfloat>
#include <cmath>
#include <string>

using namespace Qt::StringLiterals;

// The batch writes its numbers without QLocale; they must be those the window shows.
class TstNumericsv : public QObject
{
    Q_OBJECT

private:
    // Runs the batch writer into a stack buffer of numericsv::spazioNecessario bytes and builds
    // the string from the pointer scrivi returns as its end, so the length comes from that pointer
    // and no terminating zero is relied on.
    static QString veloce(float v, char decimale)
    {
        char testo[numericsv::spazioNecessario];
        char *fine = numericsv::scrivi(testo, v, decimale);
        return QString::fromLatin1(testo, fine - testo);
    }

private slots:
    // Sets the process default locale to Italian, whose decimal is the comma; the expected texts
    // are still built with the explicit locale from numericsv::localePer, so the writer must match
    // that locale whatever the default is.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    void scrivi_data()
    {
        // Rows sit on the edges of the window's format: seven integer digits still plain and eight
        // in exponent form, one ten-thousandth still decimal and smaller values in exponent form,
        // plus both zeros, the extremes and subnormals.
        QTest::addColumn<float>("valore");
        QTest::newRow("periodo") << 0.2378414f;
        QTest::newRow("mezzo") << 2.5f;
        QTest::newRow("intero") << 20.0f;
        QTest::newRow("zero") << 0.0f;
        QTest::newRow("zero negativo") << -0.0f;
        QTest::newRow("negativo") << -4.771213f;
        QTest::newRow("sette cifre intere") << 1234567.0f;
        QTest::newRow("otto cifre intere: esponente") << 12345678.0f;
        QTest::newRow("dieci milioni") << 1.0e7f;
        QTest::newRow("arrotondato a dieci milioni") << 9999999.5f;
        QTest::newRow("centomila") << 100000.0f;
        QTest::newRow("un decimillesimo: ancora decimale") << 1.0e-4f;
        QTest::newRow("sotto un decimillesimo: esponente") << 1.0e-5f;
        QTest::newRow("1,5E-05") << 1.5e-5f;
        QTest::newRow("cifre dopo quattro zeri") << 0.00012345f;
        // 1234568,5 is exactly representable, because floats between 2^20 and 2^21 are spaced
        // 0,125 apart, and its eighth significant digit is an exact 5; rounding to seven digits
        // therefore lands on a tie, which the even and odd rows resolve in opposite directions.
        QTest::newRow("metà esatta pari") << 1234568.5f;
        QTest::newRow("metà esatta dispari") << 1234567.5f;
        QTest::newRow("metà esatta negativa") << -1234568.5f;
        // 0,11328125 is 29/256, exact in binary; at seven significant digits it reads 0,1132812
        // followed by an exact 5, the same tie at a small magnitude.
        QTest::newRow("metà esatta piccola") << 0.11328125f;
        QTest::newRow("massimo") << FLT_MAX;
        QTest::newRow("minimo normale") << FLT_MIN;
        QTest::newRow("subnormale") << 1.0e-40f;
        QTest::newRow("minimo subnormale") << std::numeric_limits<float>::denorm_min();
        QTest::newRow("quasi uno") << 0.99999994f;
        QTest::newRow("uno e un ulp") << 1.0000001f;
        QTest::newRow("millesimo") << 0.001f;
    }
    void scrivi()
    {
        QFETCH(float, valore);
        // Each value is checked with both separators, so a row fails if either the ',' or the '.'
        // text differs from numeri::mostra.
        for (const char decimale : {',', '.'})
            QCOMPARE(veloce(valore, decimale), numeri::mostra(valore, numericsv::localePer(decimale)));
    }

    // Random floats of every magnitude, and the exact halves where two roundings differ.
    void scriviMoltiValori()
    {
        // A fixed seed makes every run draw the same 200000 values, so a printed failure can be
        // reproduced.
        QRandomGenerator caso(20261217);
        for (int i = 0; i < 200000; ++i) {
            float v = 0.0f;
            // i % 4 cycles through four generators, 50000 values each; because the separator
            // follows i % 2, cases 0 and 2 are always written with '.' and cases 1 and 3 always
            // with ','.
            switch (i % 4) {
            case 0: { // any bit pattern that is a finite number
                const quint32 bit = caso.generate();
                // Reinterprets 32 random bits as a float; NaN and infinity patterns leave through
                // continue, so such an iteration checks nothing.
                std::memcpy(&v, &bit, sizeof v);
                if (!std::isfinite(v))
                    continue;
                break;
            }
            case 1: // the magnitudes of the verification
                // generateDouble lies in [0, 1) and the exponent in [-20, 29], so values run from
                // 0 to just under 2^29.
                v = static_cast<float>(std::ldexp(caso.generateDouble(), caso.bounded(-20, 30)));
                break;
            case 2: // an integer and a half: a tie at seven digits from one million up
                // Below 2^23 = 8388608 neighbouring floats are at most 0,5 apart, so n + 0,5 is
                // exact; from 1000000 up that 5 is the eighth significant digit, a tie at seven.
                v = static_cast<float>(caso.bounded(1000000, 8388608)) + 0.5f;
                break;
            default: // few decimals, as typed
                // Thousandths from -100 to 99,999, the short decimals a user types.
                v = static_cast<float>(caso.bounded(-100000, 100000)) / 1000.0f;
                break;
            }
            const char decimale = i % 2 ? ',' : '.';
            const QString atteso = numeri::mostra(v, numericsv::localePer(decimale));
            // Stops at the first mismatch and prints the value with nine significant digits,
            // enough to tell any two floats apart.
            if (veloce(v, decimale) != atteso)
                QFAIL(qPrintable(u"%1: %2 invece di %3"_s.arg(static_cast<double>(v), 0, 'g', 9).arg(veloce(v, decimale), atteso)));
        }
    }

    void scriviIntero_data()
    {
        QTest::addColumn<int>("valore");
        QTest::newRow("zero") << 0;
        QTest::newRow("positivo") << 68;
        QTest::newRow("negativo") << -12;
        QTest::newRow("estremo") << -32768;
        QTest::newRow("migliaia senza separatore") << 32767;
    }
    void scriviIntero()
    {
        QFETCH(int, valore);
        // 16 bytes hold every value in the rows; the longest, -32768, takes six characters.
        char testo[16];
        char *fine = numericsv::scriviIntero(testo, valore);
        // The integer writer takes no separator and is compared with mostraIntero, which takes no
        // locale; the last row checks that neither groups thousands.
        QCOMPARE(QString::fromLatin1(testo, fine - testo), numeri::mostraIntero(valore));
    }

    void leggi_data()
    {
        QTest::addColumn<QByteArray>("testo");
        QTest::addColumn<char>("decimale");
        QTest::addColumn<bool>("valido");
        QTest::newRow("virgola") << QByteArray("12,5") << ',' << true;
        QTest::newRow("punto") << QByteArray("12.5") << '.' << true;
        QTest::newRow("spazi attorno") << QByteArray("  7 \t") << ',' << true;
        QTest::newRow("segno meno") << QByteArray("-3,25") << ',' << true;
        QTest::newRow("segno più") << QByteArray("+4") << '.' << true;
        QTest::newRow("esponente") << QByteArray("1,5E3") << ',' << true;
        QTest::newRow("esponente minuscolo negativo") << QByteArray("2.5e-3") << '.' << true;
        QTest::newRow("senza parte intera") << QByteArray(",5") << ',' << true;
        // Far more digits than a float holds, so both readers must round this decimal to the same
        // single-precision value.
        QTest::newRow("arrotondamento a singola") << QByteArray("0,1000000014901161193847656") << ',' << true;
        QTest::newRow("punto dove il decimale è la virgola") << QByteArray("12.5") << ',' << false;
        QTest::newRow("virgola dove il decimale è il punto") << QByteArray("12,5") << '.' << false;
        QTest::newRow("lettere") << QByteArray("abc") << ',' << false;
        QTest::newRow("numero e lettere") << QByteArray("12m") << ',' << false;
        QTest::newRow("infinito") << QByteArray("inf") << '.' << false;
        QTest::newRow("non un numero") << QByteArray("nan") << '.' << false;
        // 1e39 is above FLT_MAX, about 3,4e38, so both readers must reject it.
        QTest::newRow("oltre la singola precisione") << QByteArray("1e39") << '.' << false;
        QTest::newRow("esadecimale") << QByteArray("0x10") << '.' << false;
        QTest::newRow("due segni") << QByteArray("--5") << '.' << false;
        QTest::newRow("segno solo") << QByteArray("-") << '.' << false;
        QTest::newRow("esponente vuoto") << QByteArray("5e") << '.' << false;
    }
    void leggi()
    {
        QFETCH(QByteArray, testo);
        QFETCH(char, decimale);
        QFETCH(bool, valido);
        float valore = 0.0f;
        const auto esito = numericsv::leggi(std::string_view(testo.constData(), testo.size()), decimale, valore);
        // Acceptance itself must agree with the window's reader for the same separator, not only
        // the value read.
        QCOMPARE(esito == numericsv::Lettura::Numero, valido);
        // Where both read a number, it is the window's to the last bit.
        const auto finestra = numeri::leggi(QString::fromLatin1(testo), numericsv::localePer(decimale));
        QCOMPARE(finestra.has_value(), valido);
        if (valido)
            QCOMPARE(valore, *finestra);
    }

    // Decimals as spreadsheets write them, read to the same bit as the window reads them.
    void leggiMoltiValori()
    {
        QRandomGenerator caso(42);
        for (int i = 0; i < 100000; ++i) {
            const char decimale = i % 2 ? ',' : '.';
            // One text in four is negative.
            QByteArray testo = caso.bounded(4) == 0 ? "-" : "";
            // Integer parts up to 99999999 go beyond a float's 24-bit precision, so reading must
            // round.
            testo += QByteArray::number(caso.bounded(0, 100000000));
            if (caso.bounded(3) > 0)
                testo += decimale + QByteArray::number(caso.bounded(0, 10000000)).rightJustified(caso.bounded(1, 9), '0');
            float valore = 0.0f;
            QCOMPARE(numericsv::leggi(std::string_view(testo.constData(), testo.size()), decimale, valore),
                     numericsv::Lettura::Numero);
            const auto finestra = numeri::leggi(QString::fromLatin1(testo), numericsv::localePer(decimale));
            // QCOMPARE compares floats fuzzily, while == here demands the identical value; the
            // text is printed on failure.
            QVERIFY2(finestra && valore == *finestra, testo.constData());
        }
    }

    void leggiVuoto()
    {
        float valore = 0.0f;
        // Blanks only and an empty view both give Vuoto, a result kept apart from a rejected
        // number.
        QCOMPARE(numericsv::leggi(std::string_view(" \t "), ',', valore), numericsv::Lettura::Vuoto);
        QCOMPARE(numericsv::leggi(std::string_view(), ',', valore), numericsv::Lettura::Vuoto);
    }
};

QTEST_GUILESS_MAIN(TstNumericsv)
#include "tst_numericsv.moc"
