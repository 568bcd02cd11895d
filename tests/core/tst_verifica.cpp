// SPDX-License-Identifier: GPL-3.0-or-later
#include "calcoli.h"
#include "errorecalcolo.h"
#include "ingressiprova.h"
#include "numeri.h"
#include "verifica.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QTest>

#include <bit>
#include <initializer_list>
#include <cmath>

using namespace Qt::StringLiterals;

// Lets Verdetto serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(Verdetto)

// The first version's procedures, kept here as the oracle the value layer must match bit for
// bit: double-precision steps, each result rounded to single, failures in the order its report
// asked for the values.
namespace primaVersione {

// Exception used only inside primaVersione, to stop ricalcola at the first failing step with its
// message.
struct Fallimento
{
    QString messaggio;
};

// Rounds a double step to single through numeri::aSingola. When that yields no value the step
// fails as "<grandezza> fuori scala"; a T1 of 1.5e49, for example, gives "Periodo T1 fuori scala".
float singola(double v, const QString &grandezza)
{
    const auto r = numeri::aSingola(v);
    if (!r)
        throw Fallimento{grandezza + u" fuori scala"_s};
    return *r;
}

// Result of the primaVersione rules. An empty errore means every field for the reached variant is
// filled, and Ft and differenza stay 0 outside the normal variant.
struct Esito
{
    QString errore;
    Variante variante = Variante::Normale;
    float T1 = 0, F1 = 0, Vs30 = 0, A = 0, Ft = 0;
    QString categoria;
    int differenza = 0;
};

// Depths and velocities of 0 or below are refused before any of the ground's values; the first
// version computed them, and the program now withholds the verdict.
const QString hNonValida = u"Profondità del piano di separazione non valida: deve essere maggiore di 0"_s;
const QString vs1NonValida = u"Vs del I strato non valida: deve essere maggiore di 0"_s;
const QString vs2NonValida = u"Vs del II strato non valida: deve essere maggiore di 0"_s;

// Order of steps and failures: read Vs2 then Vs1, choose the variant, refuse a negative height,
// compute T1 and F1, read and check the depth, check both velocities, then compute Vs,30, the
// category, A and, for the normal variant only, Ft and the difference. A building failure
// therefore wins over a ground failure in the same input.
Esito ricalcola(float H, float C1, const QString &tProf, const QString &tVs1, const QString &tVs2)
{
    Esito e;
    try {
        const auto vs2 = numeri::leggi(tVs2);
        if (!vs2)
            throw Fallimento{u"Vs del II strato non valida"_s};
        const auto vs1 = numeri::leggi(tVs1);
        if (!vs1)
            throw Fallimento{u"Vs del I strato non valida"_s};
        // The two read singles are compared exactly, so 300 and 300,0 read equal and give
        // Omogeneo.
        e.variante = *vs2 > *vs1 ? Variante::Normale : *vs2 == *vs1 ? Variante::Omogeneo : Variante::Inversione;
        if (H < 0)
            throw Fallimento{u"Altezza negativa: periodo T1 non calcolabile"_s};
        // T1 = C1·H^0.75 in double, rounded to single once. C1 0.05 with H 8 gives 0.05·4.7568 =
        // 0.2378414, so F1 is 4.204482.
        e.T1 = singola(static_cast<double>(C1) * std::pow(static_cast<double>(H), 0.75), u"Periodo T1"_s);
        // A height or C1 of 0 reaches this check as a T1 of 0, and so does a positive T1 that
        // rounds to 0 in single.
        if (e.T1 == 0.0f)
            throw Fallimento{u"Periodo T1 nullo (altezza o C1 pari a 0): F1 non calcolabile"_s};
        e.F1 = singola(1.0 / static_cast<double>(e.T1), u"Frequenza F1"_s);
        const auto h = numeri::leggi(tProf);
        if (!h)
            throw Fallimento{u"Profondità del piano di separazione non valida"_s};
        // The negated form also refuses NaN.
        if (!(*h > 0))
            throw Fallimento{hNonValida};
        if (!(*vs1 > 0))
            throw Fallimento{vs1NonValida};
        if (!(*vs2 > 0))
            throw Fallimento{vs2NonValida};
        const double d1 = *vs1, d2 = *vs2, dh = *h;
        // Harmonic mean over 30 m: for h 15 with Vs1 300 and Vs2 800 it is 30/(15/300 + 15/800) =
        // 436.3636. From 30 m down, only the first layer counts.
        e.Vs30 = dh >= 30.0 ? *vs1 : singola(30.0 / (dh / d1 + (30.0 - dh) / d2), u"Vs,30"_s);
        using namespace categoria;
        const float V = e.Vs30;
        // The first matching band wins. An inversion is therefore S2Inversione whatever the mean,
        // and E is tested before D and C: 80 m/s over 900 at 10 m averages 203.77 and is E.
        if (*vs1 > *vs2)
            e.categoria = S2Inversione;
        else if (V < 100.0f)
            e.categoria = S1;
        else if (V <= 360.0f && *vs2 > 800.0f && *h <= 20.0f)
            e.categoria = E;
        else if (V < 180.0f)
            e.categoria = D;
        else if (V <= 360.0f)
            e.categoria = C;
        else if (V <= 800.0f)
            e.categoria = B;
        else if (*vs1 < 800.0f && *h > 3.0f)
            e.categoria = S2Alterazione;
        else
            e.categoria = A;
        // Peak amplitude 10·log10(Vs2/Vs1), written with natural logarithms; for 100 and 300 it is
        // 4.771213.
        e.A = singola(10.0 * std::log(d2 / d1) / std::log(10.0), u"Ampiezza del picco"_s);
        if (e.variante == Variante::Normale) {
            e.Ft = singola(d1 / (4.0 * dh), u"Frequenza Ft"_s);
            const double ft = e.Ft, f1 = e.F1;
            // The difference is taken over the smaller frequency, so it is never negative. Ft 2.5
            // against F1 4.204482 gives (4.204482 − 2.5)/2.5·100 = 68.18.
            const double d = ft >= f1 ? (ft - f1) / f1 * 100.0 : (f1 - ft) / ft * 100.0;
            // nearbyint rounds in the current rounding mode, which by default is to nearest with
            // ties to even. A result outside −32768..32767 then fails instead of wrapping.
            const double r = std::nearbyint(d);
            if (!std::isfinite(r) || r < -32768.0 || r > 32767.0)
                throw Fallimento{u"Differenza percentuale fuori scala"_s};
            e.differenza = static_cast<int>(r);
        }
    } catch (const Fallimento &f) {
        e.errore = f.messaggio;
    }
    return e;
}

} // namespace primaVersione

namespace {

// One input set: texts for the ground, written in the locale under test, and plain numbers for the
// building.
struct Caso
{
    float H;
    float C1;
    QString prof, vs1, vs2;
};

// Fixed notation with the given decimals and no group separator, so 1954.33 comes out as "1954,33"
// in it_IT and "1954.33" in en_US, never "1.954,33".
QString testo(double valore, int decimali, const QLocale &locale)
{
    QLocale senzaGruppi = locale;
    senzaGruppi.setNumberOptions(QLocale::OmitGroupSeparator);
    return senzaGruppi.toString(valore, 'f', decimali);
}

// Every band edge of the category table, the Vs,30 = 180 float trap, the 50/51 % rounding edge,
// failures, then a few thousand drawn at random with a fixed seed.
QList<Caso> casi(const QLocale &locale)
{
    QList<Caso> elenco;
    auto t = [&locale](double v, int decimali = 0) { return testo(v, decimali, locale); };
    elenco << Caso{8, 0.05f, t(10), t(100), t(300)}; // Vs,30 rounds to 180: C, not D
    // H 1 and C1 0.005 put F1 near 200 Hz. Ft of 1204/4 = 301 and 1212/4 = 303 then put the
    // difference near 50.5 % and 51.5 %, where rounding decides between SI and NO.
    elenco << Caso{1, 0.005f, t(1), t(1204), t(100000)} << Caso{1, 0.005f, t(1), t(1212), t(100000)};
    // At h 30, Vs,30 is Vs1 itself, so each v sits exactly on a band edge. h 35 with Vs2 one
    // higher keeps the normal variant.
    for (const double v : {99.0, 100.0, 179.0, 180.0, 360.0, 361.0, 800.0, 801.0})
        elenco << Caso{8, 0.05f, t(30), t(v), t(v)} << Caso{8, 0.05f, t(35), t(v), t(v + 1)};
    // Depths around the 3, 20 and 30 m limits are crossed with second-layer speeds around 800,
    // under a first layer of 300 m/s and of 850 m/s.
    for (const double h : {3.0, 3.01, 4.0, 20.0, 20.5, 21.0, 29.99, 30.0, 30.5})
        for (const double vs2 : {799.99, 800.0, 800.01, 900.0, 1500.0})
            elenco << Caso{8, 0.05f, t(h, 2), t(300), t(vs2, 2)} << Caso{8, 0.05f, t(h, 2), t(850), t(vs2, 2)};
    // Failures: texts that do not read, zero and negative values, sizes beyond range.
    elenco << Caso{8, 0.05f, u"dieci"_s, t(100), t(300)} << Caso{8, 0.05f, t(10), QString(), t(300)}
           << Caso{8, 0.05f, t(10), t(100), u"-"_s} << Caso{8, 0.05f, t(0), t(100), t(300)}
           << Caso{8, 0.05f, t(-5), t(100), t(300)} << Caso{8, 0.05f, t(10), t(0), t(300)}
           << Caso{8, 0.05f, t(10), t(-100), t(-300)} << Caso{8, 0.05f, t(10), t(100), t(0)}
           << Caso{0, 0.05f, t(10), t(100), t(300)} << Caso{-1, 0.05f, u"x"_s, t(100), t(300)}
           << Caso{8, 0.0f, t(10), t(100), t(300)} << Caso{8, 0.05f, t(1954.33, 2), t(100), t(300)}
           << Caso{1, 0.05f, t(100), t(1), t(300)} << Caso{8, 1e-45f, t(10), t(100), t(300)};

    // The fixed seed draws the same cases on every run. Ranges: H 0.01 to 79.99, h −1.00 to 59.99,
    // Vs1 about −50 to 2000 and Vs2 about −50 to 2500, so some draws fail on purpose.
    QRandomGenerator caso(20260317);
    for (int i = 0; i < 3000; ++i) {
        const double H = caso.bounded(1, 8000) / 100.0;
        // C1 is one of four fixed values, picked by index.
        const float C1 = std::array{0.05f, 0.075f, 0.085f, 0.06f}[caso.bounded(4)];
        const double h = caso.bounded(-100, 6000) / 100.0;
        const double vs1 = caso.bounded(-50, 2000) + caso.bounded(100) / 100.0;
        const double vs2 = caso.bounded(-50, 2500) + caso.bounded(100) / 100.0;
        elenco << Caso{static_cast<float>(H), C1, t(h, 2), t(vs1, 2), t(vs2, 2)};
    }
    return elenco;
}

// Compares bit patterns, which is stricter than ==: 0 and −0 differ and identical NaNs match, so a
// difference in the last bit of rounding fails.
bool stessiBit(float a, float b)
{
    return std::bit_cast<quint32>(a) == std::bit_cast<quint32>(b);
}

} // namespace

// Checks verifica against the primaVersione rules, its failure reasons, single frequency
// comparisons and how measured values take precedence over estimated ones.
class TestVerifica : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void comeLaPrimaVersione_data();
    void comeLaPrimaVersione();
    void motiviDelFallimento_data();
    void motiviDelFallimento();
    void confronto_data();
    void confronto();
    void precedenzaDelleMisure_data();
    void precedenzaDelleMisure();
};

void TestVerifica::comeLaPrimaVersione_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("it_IT") << u"it_IT"_s;
    QTest::newRow("en_US") << u"en_US"_s;
}

// The text procedures, the value function and the first version's rules agree on every value,
// every category and every failure message, bit for bit.
void TestVerifica::comeLaPrimaVersione()
{
    QFETCH(QString, locale);
    QLocale::setDefault(QLocale(locale));

    int completati = 0;
    // Cases are formatted in the same locale that numeri::leggi reads them with, so the texts
    // parse as intended.
    for (const Caso &c : casi(QLocale(locale))) {
        IngressiProva ingressi;
        ingressi.altezzaH = c.H;
        ingressi.c1 = c.C1;
        ingressi.prof = c.prof;
        // IngressiProva keeps layer 1 in vs and layer 2 in vs1, hence the shift against Caso's
        // names.
        ingressi.vs = c.vs1;
        ingressi.vs1 = c.vs2;
        const QString nome = u"H %1 C1 %2 h %3 Vs %4/%5"_s.arg(c.H).arg(c.C1).arg(c.prof, c.vs1, c.vs2);

        const primaVersione::Esito atteso = primaVersione::ricalcola(c.H, c.C1, c.prof, c.vs1, c.vs2);
        RisultatoVerifica r;
        QString errore;
        // Calcoli::Verifica reports a failure by throwing ErroreCalcolo. An empty errore on both
        // sides means both succeeded.
        try {
            r = Calcoli(ingressi).Verifica();
        } catch (const ErroreCalcolo &e) {
            errore = e.messaggio();
        }
        QVERIFY2(errore == atteso.errore, qPrintable(nome + u": "_s + errore + u" / "_s + atteso.errore));
        if (!errore.isEmpty())
            continue;
        ++completati;
        // The value function on the numbers read from the texts gives the same result.
        const RisultatoVerifica v = verifica::calcola(Calcoli(ingressi).Dati());
        for (const RisultatoVerifica *x : std::initializer_list<const RisultatoVerifica *>{&r, &v}) {
            QVERIFY2(x->variante == atteso.variante, qPrintable(nome));
            QVERIFY2(stessiBit(x->T1.valore, atteso.T1), qPrintable(nome));
            QVERIFY2(stessiBit(x->F1.valore, atteso.F1), qPrintable(nome));
            QVERIFY2(stessiBit(x->categoria.vsEquivalente, atteso.Vs30), qPrintable(nome));
            QVERIFY2(x->categoria.testo == atteso.categoria, qPrintable(nome));
            QVERIFY2(stessiBit(x->A.valore, atteso.A), qPrintable(nome));
            // Ft, the difference and a yes/no verdict exist only in the normal variant, and SI
            // means a difference of 50 % or less. Otherwise differenza is empty and the verdict is
            // NonDisponibile.
            if (atteso.variante == Variante::Normale) {
                QVERIFY2(stessiBit(x->Ft.valore, atteso.Ft), qPrintable(nome));
                QVERIFY2(x->differenza && *x->differenza == atteso.differenza, qPrintable(nome));
                QVERIFY2(x->verdetto == (atteso.differenza <= 50 ? Verdetto::Si : Verdetto::No), qPrintable(nome));
            } else {
                QVERIFY2(!x->differenza && x->verdetto == Verdetto::NonDisponibile, qPrintable(nome));
            }
        }
        // And the single procedures, as the chart asks them.
        const Calcoli calcoli(ingressi);
        QVERIFY2(stessiBit(calcoli.FrequenzaF1(), atteso.F1), qPrintable(nome));
        QVERIFY2(stessiBit(calcoli.Vs30(), atteso.Vs30), qPrintable(nome));
        QVERIFY2(calcoli.CategoriaSottosuolo() == atteso.categoria, qPrintable(nome));
    }
    // Most of the drawn cases complete; a generator that only made failures would prove nothing.
    QVERIFY2(completati > 1500, qPrintable(QString::number(completati)));
}

// Each reason the value function gives, in the report's order.
void TestVerifica::motiviDelFallimento_data()
{
    QTest::addColumn<float>("H");
    QTest::addColumn<float>("C1");
    QTest::addColumn<float>("h");
    QTest::addColumn<float>("vs1");
    QTest::addColumn<float>("vs2");
    QTest::addColumn<QString>("motivo");

    QTest::newRow("negative height") << -1.0f << 0.05f << 10.0f << 100.0f << 300.0f << u"Altezza negativa: periodo T1 non calcolabile"_s;
    QTest::newRow("height 0") << 0.0f << 0.05f << 10.0f << 100.0f << 300.0f << u"Periodo T1 nullo (altezza o C1 pari a 0): F1 non calcolabile"_s;
    // 1e20·(3e38)^0.75 is about 1.5e49, far past the single maximum near 3.4e38.
    QTest::newRow("T1 beyond single range") << 3e38f << 1e20f << 10.0f << 100.0f << 300.0f << u"Periodo T1 fuori scala"_s;
    // C1 1e-45 becomes the smallest subnormal, about 1.4e-45. Times 8^0.75 ≈ 4.76 it gives a T1
    // near 7e-45, whose reciprocal, near 1.4e44, overflows single.
    QTest::newRow("F1 beyond single range") << 8.0f << 1e-45f << 10.0f << 100.0f << 300.0f << u"Frequenza F1 fuori scala"_s;
    QTest::newRow("building first: height 0 and depth 0") << 0.0f << 0.05f << 0.0f << 100.0f << 300.0f << u"Periodo T1 nullo (altezza o C1 pari a 0): F1 non calcolabile"_s;
    QTest::newRow("depth 0") << 8.0f << 0.05f << 0.0f << 100.0f << 300.0f << u"Profondità del piano di separazione non valida: deve essere maggiore di 0"_s;
    QTest::newRow("depth first: depth and Vs negative") << 8.0f << 0.05f << -5.0f << -100.0f << 300.0f << u"Profondità del piano di separazione non valida: deve essere maggiore di 0"_s;
    QTest::newRow("Vs layer 1 negative") << 8.0f << 0.05f << 10.0f << -100.0f << 300.0f << u"Vs del I strato non valida: deve essere maggiore di 0"_s;
    QTest::newRow("Vs layer 2 zero") << 8.0f << 0.05f << 10.0f << 100.0f << 0.0f << u"Vs del II strato non valida: deve essere maggiore di 0"_s;
    // Vs,30 is a mean of the two velocities and cannot leave the range; Ft can.
    QTest::newRow("Ft beyond single range") << 8.0f << 0.05f << 1e-38f << 3e38f << 3.3e38f << u"Frequenza Ft fuori scala"_s;
    QTest::newRow("difference beyond 16 bits") << 8.0f << 0.05f << 1954.33f << 100.0f << 300.0f << u"Differenza percentuale fuori scala"_s;
    // Under inversion neither Ft nor a difference is computed, so nothing in that step can fail.
    QTest::newRow("inversion: no difference to fail") << 1.0f << 0.05f << 100.0f << 300.0f << 100.0f << QString();
}

void TestVerifica::motiviDelFallimento()
{
    QFETCH(float, H);
    QFETCH(float, C1);
    QFETCH(float, h);
    QFETCH(float, vs1);
    QFETCH(float, vs2);
    QFETCH(QString, motivo);

    DatiVerifica d;
    d.altezza = H;
    d.c1 = C1;
    d.profondita = h;
    d.vsStrato1 = vs1;
    d.vsStrato2 = vs2;
    // verifica::calcola receives numbers directly here, so none of the text-reading failures can
    // occur.
    const RisultatoVerifica r = verifica::calcola(d);
    QCOMPARE(r.errore, motivo);
    QCOMPARE(r.ok(), motivo.isEmpty());
    if (!r.ok())
        QCOMPARE(r.verdetto, Verdetto::NonDisponibile);
}

// One building frequency against the ground's: the difference, its range over f0 +- sigma and the
// verdict, "incerto" where the range takes in the 50 % threshold.
void TestVerifica::confronto_data()
{
    QTest::addColumn<float>("fabbricato");
    QTest::addColumn<float>("terreno");
    QTest::addColumn<float>("sigma");
    QTest::addColumn<int>("d");
    QTest::addColumn<int>("dMin");
    QTest::addColumn<int>("dMax");
    QTest::addColumn<Verdetto>("verdetto");
    QTest::addColumn<bool>("sotto");

    // Differences use the smaller frequency: 3 against 2 is 50 %, which is still SI.
    QTest::newRow("no sigma, 50: SI") << 3.0f << 2.0f << 0.0f << 50 << 50 << 50 << Verdetto::Si << false;
    QTest::newRow("no sigma, 68: NO") << 4.204482f << 2.5f << 0.0f << 68 << 68 << 68 << Verdetto::No << false;
    // With sigma the ground spans f0 ± sigma: 3 against 1.9 is 58 % and against 2.1 is 43 %. A
    // range containing 50 is incerto.
    QTest::newRow("range across 50: incerto") << 3.0f << 2.0f << 0.1f << 50 << 43 << 58 << Verdetto::Incerto << false;
    // Against 1.8 to 2.0 the range is 50 to 67 %; touching 50 is enough for incerto.
    QTest::newRow("range ending on 50: incerto") << 3.0f << 1.9f << 0.1f << 58 << 50 << 67 << Verdetto::Incerto << false;
    QTest::newRow("range above 50: NO") << 5.0f << 2.0f << 0.2f << 150 << 127 << 178 << Verdetto::No << false;
    QTest::newRow("range below 50: SI") << 2.5f << 2.0f << 0.1f << 25 << 19 << 32 << Verdetto::Si << false;
    // 2.05 lies inside 1.9 to 2.1, so the minimum is 0; the maximum, against 1.9, is 8 %.
    QTest::newRow("building inside the band: from 0") << 2.05f << 2.0f << 0.1f << 2 << 0 << 8 << Verdetto::Si << false;
    // A building frequency below the ground's sets sottoTerreno. 1.5 against 2 is (2 − 1.5)/1.5 =
    // 33 %.
    QTest::newRow("building below the ground: flagged") << 1.5f << 2.0f << 0.0f << 33 << 33 << 33 << Verdetto::Si << true;
    QTest::newRow("building far below the ground: NO") << 0.5f << 2.0f << 0.0f << 300 << 300 << 300 << Verdetto::No << true;
}

void TestVerifica::confronto()
{
    QFETCH(float, fabbricato);
    QFETCH(float, terreno);
    QFETCH(float, sigma);
    QFETCH(int, d);
    QFETCH(int, dMin);
    QFETCH(int, dMax);
    QFETCH(Verdetto, verdetto);
    QFETCH(bool, sotto);

    // A sigma of 0 in the data means none is passed.
    const Confronto c = verifica::confronta(fabbricato, terreno, sigma > 0 ? std::optional<float>(sigma) : std::nullopt);
    QVERIFY(c.errore.isEmpty());
    QCOMPARE(int(c.differenza), d);
    QCOMPARE(int(c.differenzaMinima), dMin);
    QCOMPARE(int(c.differenzaMassima), dMax);
    QCOMPARE(c.verdetto, verdetto);
    QCOMPARE(c.sottoTerreno, sotto);
}

// A measured f0 replaces the estimated Ft; measured building frequencies are compared beside the
// estimated F1; the verdict shown is the most severe of the measured comparisons.
void TestVerifica::precedenzaDelleMisure_data()
{
    QTest::addColumn<float>("vs2");         // 300: normal variant; 50: inversion
    QTest::addColumn<float>("f0");          // 0: not measured
    QTest::addColumn<float>("f1L");         // 0: not measured
    QTest::addColumn<float>("sigma");       // σf; 0: not given
    QTest::addColumn<QList<float>>("terreni"); // the ground frequency of each comparison
    QTest::addColumn<Verdetto>("mostrato");

    QTest::newRow("none: the estimate") << 300.0f << 0.0f << 0.0f << 0.0f << QList<float>{} << Verdetto::No;
    // f0 4 against F1 4.204482 is about 5 %, SI; the next row's f0 12 is about 185 %, NO.
    QTest::newRow("measured f0 near F1: SI") << 300.0f << 4.0f << 0.0f << 0.0f << QList<float>{4.0f} << Verdetto::Si;
    QTest::newRow("measured f0 far from F1: NO") << 300.0f << 12.0f << 0.0f << 0.0f << QList<float>{12.0f} << Verdetto::No;
    // Two comparisons against Ft 2.5: the estimated F1 at 68 % and the measured 3 Hz at 20 %. The
    // row expects SI as the verdict shown.
    QTest::newRow("building measured, ground estimated") << 300.0f << 0.0f << 3.0f << 0.0f << QList<float>{2.5f, 2.5f} << Verdetto::Si;
    // Both comparisons are against the measured f0 of 9: F1 4.204482 gives about 114 % and the
    // measured 8 Hz about 13 %. The row expects SI as the verdict shown.
    QTest::newRow("both measured: the worse") << 300.0f << 9.0f << 8.0f << 0.0f << QList<float>{9.0f, 9.0f} << Verdetto::Si;
    QTest::newRow("inversion, f0 measured") << 50.0f << 4.0f << 0.0f << 0.0f << QList<float>{4.0f} << Verdetto::Si;
    // σf belongs to a measured f0: the estimated Ft has no band.
    QTest::newRow("sigma without f0: the estimate stays exact") << 300.0f << 0.0f << 2.6f << 1.5f << QList<float>{2.5f, 2.5f} << Verdetto::Si;
    QTest::newRow("inversion, no ground frequency") << 50.0f << 0.0f << 3.0f << 0.0f << QList<float>{} << Verdetto::NonDisponibile;
}

void TestVerifica::precedenzaDelleMisure()
{
    QFETCH(float, vs2);
    QFETCH(float, f0);
    QFETCH(float, f1L);
    QFETCH(float, sigma);
    QFETCH(QList<float>, terreni);
    QFETCH(Verdetto, mostrato);

    // The estimate here has F1 4.204482 Hz from H 8 and C1 0.05, and Ft = 100/(4·10) = 2.5 Hz: a
    // difference of 68 %, NO. A vs2 of 50 makes it an inversion with no Ft.
    DatiVerifica d;
    d.altezza = 8.0f;
    d.c1 = 0.05f;
    d.profondita = 10.0f;
    d.vsStrato1 = 100.0f;
    d.vsStrato2 = vs2;
    // Only positive data values are set, so each 0 in the data leaves that measurement unset.
    if (f0 > 0)
        d.misure.f0 = f0;
    if (f1L > 0)
        d.misure.f1Longitudinale = f1L;
    if (sigma > 0)
        d.misure.sigmaF0 = sigma;
    const RisultatoVerifica r = verifica::calcola(d);
    QVERIFY(r.ok());
    QList<float> usati;
    for (const Confronto &c : r.confronti) {
        usati << c.terreno;
        // A comparison with an estimated ground frequency has no band, so its range collapses to
        // the single difference and it cannot be incerto.
        if (!c.terrenoMisurato) {
            QCOMPARE(c.differenzaMinima, c.differenza);
            QCOMPARE(c.differenzaMassima, c.differenza);
            QVERIFY(c.verdetto != Verdetto::Incerto);
        }
    }
    if (f1L > 0 && f0 == 0 && !terreni.isEmpty()) {
        // The measured building against Ft as it stands: 2,6 Hz against 2,5 Hz is 4 %.
        const Confronto &misurato = r.confronti.last();
        QCOMPARE(misurato.fonte, Confronto::Fonte::Longitudinale);
        QCOMPARE(int(misurato.differenza), qRound(100.0f * (f1L - 2.5f) / 2.5f));
    }
    QCOMPARE(usati, terreni);
    QCOMPARE(r.verdettoMostrato(), mostrato);
    // The estimate's own verdict never changes.
    QCOMPARE(r.verdetto, vs2 > 100.0f ? Verdetto::No : Verdetto::NonDisponibile);
}

QTEST_GUILESS_MAIN(TestVerifica)
#include "tst_verifica.moc"
