// SPDX-License-Identifier: GPL-3.0-or-later
#include "norma.h"
#include "numeri.h"
#include "rapporto.h"
#include "verifica.h"

#include <QLocale>
#include <QTest>

using namespace Qt::StringLiterals;

// Runs each classification case under both NTC 2008 and NTC 2018 rules and checks the norm keys.
// Every slot relies on init having set an Italian default locale, because expected numbers such as
// "436,3636" carry a decimal comma.
class TestNorma : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each data row, so numeri::mostra formats with a decimal comma whatever the
    // previous test left as default.
    void init() { QLocale::setDefault(QLocale(u"it_IT"_s)); }
    // Puts the C locale back after each row, so later tests start from a known default.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void classifica_data();
    void classifica();
    void chiavi_data();
    void chiavi();
};

// Both rule sets on the same ground, at every band edge of NTC 2018: the category, the
// equivalent velocity and the substrate's depth H.
void TestNorma::classifica_data()
{
    QTest::addColumn<float>("h");
    QTest::addColumn<float>("vs1");
    QTest::addColumn<float>("vs2");
    QTest::addColumn<QString>("cat2018");
    QTest::addColumn<QString>("V2018");
    QTest::addColumn<QString>("H2018");
    QTest::addColumn<QString>("cat2008");
    QTest::addColumn<QString>("V2008");
    QTest::addColumn<bool>("entro30"); // NTC 2018: the substrate lies within 30 m

    // The published case: 15 m at 300 m/s over 800 m/s. Under NTC 2008 the fast layer is
    // averaged in; under NTC 2018 it is the substrate and only the layer above it counts.
    QTest::newRow("15 m at 300 over 800: B, then E") << 15.0f << 300.0f << 800.0f << u"E"_s << u"300"_s << u"15"_s << u"B"_s << u"436,3636"_s << true;
    // The 30 m mean here is 30/(10/100 + 20/300) = 30/0.1667, which is 180 once rounded to single,
    // so the category lands on the C side of the 180 edge rather than D. H is 30 because no layer
    // reaches 800 m/s.
    QTest::newRow("start-up: Vs,eq rounds to 180, C") << 10.0f << 100.0f << 300.0f << u"C"_s << u"180"_s << u"30"_s << u"C"_s << u"180"_s << false;
    // V exactly at the edges (h 30 or more: V is Vs1).
    QTest::newRow("V 100 is D") << 30.0f << 100.0f << 100.0f << u"D"_s << u"100"_s << u"30"_s << u"D"_s << u"100"_s << false;
    // With h at 30 m the mean equals Vs1, so each of these rows puts one velocity exactly on a
    // band edge or one step past it.
    QTest::newRow("V 99: RSL, was S1") << 30.0f << 99.0f << 99.0f << u"RSL"_s << u"99"_s << u"30"_s << u"S1"_s << u"99"_s << false;
    QTest::newRow("V 180 is C") << 30.0f << 180.0f << 180.0f << u"C"_s << u"180"_s << u"30"_s << u"C"_s << u"180"_s << false;
    QTest::newRow("V 179 is D") << 30.0f << 179.0f << 179.0f << u"D"_s << u"179"_s << u"30"_s << u"D"_s << u"179"_s << false;
    QTest::newRow("V 360 is C") << 30.0f << 360.0f << 360.0f << u"C"_s << u"360"_s << u"30"_s << u"C"_s << u"360"_s << false;
    QTest::newRow("V 361 is B") << 30.0f << 361.0f << 361.0f << u"B"_s << u"361"_s << u"30"_s << u"B"_s << u"361"_s << false;
    // Depth of the substrate.
    QTest::newRow("h 3 over 800: A, was B") << 3.0f << 300.0f << 800.0f << u"A"_s << u"300"_s << u"3"_s << u"B"_s << u"685,7143"_s << true;
    // One hundredth of a metre past 3 m turns NTC 2018 from A to E. The NTC 2008 mean is
    // 30/(3.01/300 + 26.99/800) = 685.3879.
    QTest::newRow("h 3.01 over 800: E, was B") << 3.01f << 300.0f << 800.0f << u"E"_s << u"300"_s << u"3,01"_s << u"B"_s << u"685,3879"_s << true;
    QTest::newRow("h 30 over 800: E, was C") << 30.0f << 300.0f << 800.0f << u"E"_s << u"300"_s << u"30"_s << u"C"_s << u"300"_s << true;
    // Past 30 m the substrate no longer counts: H is reported as 30, V is Vs1 and entro30 is
    // false, so both rule sets agree.
    QTest::newRow("h 30.5 over 800: C") << 30.5f << 300.0f << 800.0f << u"C"_s << u"300"_s << u"30"_s << u"C"_s << u"300"_s << false;
    QTest::newRow("h 30.5 over 800, Vs1 400: B") << 30.5f << 400.0f << 800.0f << u"B"_s << u"400"_s << u"30"_s << u"B"_s << u"400"_s << false;
    // The substrate's velocity.
    QTest::newRow("Vs2 799.99: no substrate, B") << 15.0f << 300.0f << 799.99f << u"B"_s << u"436,3622"_s << u"30"_s << u"B"_s << u"436,3622"_s << false;
    QTest::newRow("Vs2 800 is the substrate: E") << 15.0f << 300.0f << 800.0f << u"E"_s << u"300"_s << u"15"_s << u"B"_s << u"436,3636"_s << true;
    // Equal velocities of 800 are rock from the surface. NTC 2008 still says B, because its mean
    // of 800 falls in the B band, which includes 800.
    QTest::newRow("Vs1 800 over 800: A") << 10.0f << 800.0f << 800.0f << u"A"_s << u"800"_s << u"10"_s << u"B"_s << u"800"_s << true;
    QTest::newRow("Vs1 800 over 1000: A") << 10.0f << 800.0f << 1000.0f << u"A"_s << u"800"_s << u"10"_s << u"A"_s << u"923,0769"_s << true;
    // NTC 2008 gives S2 here because the mean, 922.6328, is above 800 while Vs1 is below 800 and h
    // exceeds 3 m. NTC 2018 rates the 799 m/s layer alone and gives B.
    QTest::newRow("Vs1 799 over 1000, h 10: B") << 10.0f << 799.0f << 1000.0f << u"B"_s << u"799"_s << u"10"_s << u"S2"_s << u"922,6328"_s << true;
    // Not classifiable.
    QTest::newRow("inversion: RSL, was S2") << 10.0f << 300.0f << 100.0f << u"RSL"_s << u"128,5714"_s << u"30"_s << u"S2"_s << u"128,5714"_s << false;
    QTest::newRow("rock over softer: RSL") << 10.0f << 900.0f << 500.0f << u"RSL"_s << u"586,9565"_s << u"30"_s << u"S2"_s << u"586,9565"_s << false;
    // The top layer's 80 m/s is below the 100 m/s floor under NTC 2018, so the substrate at 10 m
    // does not help. NTC 2008 averages 30/(10/80 + 20/900) = 203.7736 and gives E.
    QTest::newRow("Vs,eq 80 over rock: RSL, was E") << 10.0f << 80.0f << 900.0f << u"RSL"_s << u"80"_s << u"10"_s << u"E"_s << u"203,7736"_s << true;
    // At 2 m the substrate lies within 3 m, so NTC 2018 gives A despite the 80 m/s layer. NTC 2008
    // averages to 534.6534 and gives B.
    QTest::newRow("2 m of 80 over rock: A") << 2.0f << 80.0f << 900.0f << u"A"_s << u"80"_s << u"2"_s << u"B"_s << u"534,6534"_s << true;
}

void TestNorma::classifica()
{
    QFETCH(float, h);
    QFETCH(float, vs1);
    QFETCH(float, vs2);
    QFETCH(QString, cat2018);
    QFETCH(QString, V2018);
    QFETCH(QString, H2018);
    QFETCH(QString, cat2008);
    QFETCH(QString, V2008);
    QFETCH(bool, entro30);

    // Velocities and depths are compared as strings from numeri::mostra, so they must agree to
    // seven significant digits and no further.
    const Classificazione n18 = categoria::classifica(Norma::NTC2018, vs1, vs2, h);
    QVERIFY(n18.ok());
    QCOMPARE(n18.chiave, cat2018);
    QVERIFY2(n18.testo.startsWith(u"["_s + cat2018 + u"] : "_s), qPrintable(n18.testo));
    QCOMPARE(numeri::mostra(n18.vsEquivalente), V2018);
    QCOMPARE(numeri::mostra(n18.profonditaH), H2018);
    QCOMPARE(n18.substratoEntro30, entro30);
    // The report's velocity line names where the substrate lies, by the depth as typed.
    DatiVerifica d;
    d.altezza = 8.0f;
    d.c1 = 0.05f;
    d.profondita = h;
    d.vsStrato1 = vs1;
    d.vsStrato2 = vs2;
    const RisultatoVerifica r = verifica::calcola(d, Norma::NTC2018);
    if (r.ok()) {
        TestiRapporto testi;
        testi.profondita = numeri::mostra(h);
        const QString testo = componiRapporto(r, testi).testo;
        // When both velocities are 800 or more the substrate starts at the surface, and the report
        // phrases that apart from a buried substrate. Otherwise entro30 chooses between the depth
        // as typed and the fixed 30 m.
        const bool affiorante = vs1 >= 800.0f && vs2 >= 800.0f; // rock from the surface down
        const QString substrato = affiorante ? u", substrato affiorante "_s
                                  : entro30  ? u", substrato (Vs\u2265800 m/s) a "_s + testi.profondita + u" m da piano fondale "_s
                                             : u", substrato oltre 30 m (H=30 m) "_s;
        QVERIFY2(testo.contains(substrato), qPrintable(testo));
    }

    // The NTC 2008 half checks only the key and the equivalent velocity.
    const Classificazione n08 = categoria::classifica(Norma::NTC2008, vs1, vs2, h);
    QVERIFY(n08.ok());
    QCOMPARE(n08.chiave, cat2008);
    QCOMPARE(numeri::mostra(n08.vsEquivalente), V2008);
}

void TestNorma::chiavi_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<int>("norma"); // -1: none

    QTest::newRow("2008") << u"NTC2008"_s << int(Norma::NTC2008);
    QTest::newRow("2018") << u"NTC2018"_s << int(Norma::NTC2018);
    // A leading blank, a blank between letters and digits, and lower case still read as NTC2018.
    QTest::newRow("lower case, blank") << u" ntc 2018"_s << int(Norma::NTC2018);
    // The year alone, an unknown year and the empty string are all refused.
    QTest::newRow("year alone") << u"2018"_s << -1;
    QTest::newRow("unknown") << u"NTC2028"_s << -1;
    QTest::newRow("empty") << QString() << -1;
}

void TestNorma::chiavi()
{
    QFETCH(QString, testo);
    QFETCH(int, norma);

    // daChiave returns an empty optional for text it does not recognise; the data marks that case
    // with -1.
    const auto letta = norma::daChiave(testo);
    QCOMPARE(letta.has_value(), norma >= 0);
    if (letta) {
        QCOMPARE(int(*letta), norma);
        // Round trip: the key that chiave writes for a norm must read back as that same norm.
        QCOMPARE(norma::daChiave(norma::chiave(*letta)), letta);
    }
}

QTEST_GUILESS_MAIN(TestNorma)
#include "tst_norma.moc"
