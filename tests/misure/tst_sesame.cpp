// SPDX-License-Identifier: GPL-3.0-or-later
#include "sesame.h"

#include <QLocale>
#include <QTest>

#include <cmath>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// A point to change or add on the base curve: frequency, A, σA.
struct Punto
{
    // Each point is written into the base map by its f, so an f equal to a base frequency replaces
    // that point and any other f adds a new one in frequency order.
    double f, a, s;
};

// The base curve: one clear peak A0 = 4 at f0 = 2 Hz, σA = 1.2 everywhere. Between f0/4 and f0
// only the point at 0.5 Hz falls below A0/2, between f0 and 4·f0 only the one at 8 Hz. With
// lw = 30 s, nw = 20 and σf = 0.05 Hz it passes all nine criteria:
//   f0 = 2 > 10/30; nc = 30·20·2 = 1200 > 200; σA = 1.2 < 2 over [1, 4];
//   A(0.5) = A(8) = 1 < 2; A0 = 4 > 2; A·σA and A/σA peak at f0; σf = 0.05 < ε = 0.1;
//   σA(f0) = 1.2 < θ = 1.58.
// `scala` multiplies every frequency (so f0 = 2·scala), `scalaA` every amplitude.
CurvaHV curva(const QList<Punto> &modifiche = {}, double scala = 1.0, double scalaA = 1.0, bool sigma = true)
{
    // std::map keeps frequencies unique and ascending, so the curve built below always has
    // increasing frequencies whatever the order of modifiche.
    std::map<double, std::pair<double, double>> punti{
        {0.4, {1.0, 1.2}}, {0.5, {1.0, 1.2}}, {1.0, {2.5, 1.2}}, {1.5, {3.0, 1.2}}, {1.8, {3.5, 1.2}},
        {2.0, {4.0, 1.2}}, {2.2, {3.5, 1.2}}, {3.0, {3.0, 1.2}}, {4.0, {2.5, 1.2}}, {6.0, {2.2, 1.2}},
        {8.0, {1.0, 1.2}}, {10.0, {1.0, 1.2}}};
    // operator[] overwrites or inserts: {4.0, 2.5, 2.0} keeps A(4) = 2.5 but raises σA there from
    // 1.2 to 2.0.
    for (const Punto &p : modifiche)
        punti[p.f] = {p.a, p.s};
    CurvaHV c;
    for (const auto &[f, as] : punti) {
        // Only frequencies are scaled: scala = 0.9 moves the peak to 1.8 Hz and the point at 8 Hz
        // to 7.2 Hz.
        c.frequenze.append(f * scala);
        // scalaA scales A but never σA, so curva({}, 1.0, 0.5) gives A0 = 2 while σA stays 1.2.
        c.media.append(as.first * scalaA);
        // With sigma false the sigma list stays empty while frequenze and media keep their 12
        // entries; datiMancanti uses this to stand for a file with no σA column.
        if (sigma)
            c.sigma.append(as.second);
    }
    return c;
}

// Chooses which list of a VerificaSesame a row's 0-based criterion index is read from.
enum class Gruppo { Affidabilita, Chiarezza };

} // namespace

class TstSesame : public QObject
{
    Q_OBJECT

private slots:
    // Fixes the default locale before any row runs, so results do not depend on the machine's own
    // locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    void picco_data();
    void picco();
    void soglie_data();
    void soglie();
    void criterioAlBordo_data();
    void criterioAlBordo();
    void datiMancanti();
    void sintesi_data();
    void sintesi();
};

void TstSesame::picco_data()
{
    QTest::addColumn<CurvaHV>("curva");
    QTest::addColumn<double>("fMin");
    QTest::addColumn<double>("fMax");
    QTest::addColumn<double>("f0"); // NaN: no peak

    // Rows 78 and 80 put a peak exactly on fMin or fMax and expect it to be found, so both ends of
    // [fMin, fMax] are inclusive.
    QTest::newRow("the highest point") << curva() << 0.5 << 20.0 << 2.0;
    QTest::newRow("a higher point below the range is ignored")
        << curva({{0.4, 9.0, 1.2}}) << 0.5 << 20.0 << 2.0;
    QTest::newRow("a point on the range's lower edge counts")
        << curva({{0.5, 9.0, 1.2}}) << 0.5 << 20.0 << 0.5;
    QTest::newRow("a point on the range's upper edge counts")
        << curva({{10.0, 9.0, 1.2}}) << 0.5 << 10.0 << 10.0;
    // Within [5, 20] the points are 6 Hz (A 2.2), 8 Hz (1.0) and 10 Hz (1.0), so 6 Hz is the
    // highest.
    QTest::newRow("a narrower range finds the peak within it") << curva() << 5.0 << 20.0 << 6.0;
    // Raising A(3) to 4 ties it with A(2); expecting 2 Hz means a tie goes to the lower frequency.
    QTest::newRow("equal heights: the lowest frequency") << curva({{3.0, 4.0, 1.2}}) << 0.5 << 20.0 << 2.0;
    // The highest point is 10 Hz, so [11, 20] holds none and no peak may be reported.
    QTest::newRow("no point in the range") << curva() << 11.0 << 20.0 << std::nan("");
}

void TstSesame::picco()
{
    QFETCH(CurvaHV, curva);
    QFETCH(double, fMin);
    QFETCH(double, fMax);
    QFETCH(double, f0);

    const std::optional<PiccoHV> picco = ::cercaPicco(curva, fMin, fMax);
    // A NaN in the f0 column marks "no peak", so a peak must be present exactly when f0 is a
    // number.
    QCOMPARE(picco.has_value(), !std::isnan(f0));
    if (picco) {
        QCOMPARE(picco->f0, f0);
        // The index must select the same point in frequenze and media as f0 and A0 do.
        QCOMPARE(curva.frequenze.at(picco->indice), f0);
        QCOMPARE(picco->A0, curva.media.at(picco->indice));
    }
}

void TstSesame::soglie_data()
{
    QTest::addColumn<double>("f0");
    QTest::addColumn<double>("fattoreEpsilon");
    QTest::addColumn<double>("theta");

    // Each band is tried at its lower edge and one ulp below it via nextafter: ε/f0 and θ are 0.25
    // and 3 below 0.2 Hz, 0.20 and 2.5 up to 0.5, 0.15 and 2.0 up to 1, 0.10 and 1.78 up to 2,
    // then 0.05 and 1.58.
    QTest::newRow("well below 0.2 Hz") << 0.1 << 0.25 << 3.0;
    QTest::newRow("just below 0.2 Hz") << std::nextafter(0.2, 0.0) << 0.25 << 3.0;
    QTest::newRow("at 0.2 Hz the upper band") << 0.2 << 0.20 << 2.5;
    QTest::newRow("just below 0.5 Hz") << std::nextafter(0.5, 0.0) << 0.20 << 2.5;
    QTest::newRow("at 0.5 Hz") << 0.5 << 0.15 << 2.0;
    QTest::newRow("just below 1 Hz") << std::nextafter(1.0, 0.0) << 0.15 << 2.0;
    QTest::newRow("at 1 Hz") << 1.0 << 0.10 << 1.78;
    QTest::newRow("just below 2 Hz") << std::nextafter(2.0, 0.0) << 0.10 << 1.78;
    QTest::newRow("at 2 Hz") << 2.0 << 0.05 << 1.58;
    QTest::newRow("far above 2 Hz") << 25.0 << 0.05 << 1.58;
}

void TstSesame::soglie()
{
    QFETCH(double, f0);
    QFETCH(double, fattoreEpsilon);
    QFETCH(double, theta);

    const SoglieSesame s = soglieSesame(f0);
    // ε is checked as a fraction of f0; at f0 = 1 Hz it must be 0.10 Hz.
    QCOMPARE(s.epsilon, fattoreEpsilon * f0);
    QCOMPARE(s.theta, theta);
}

void TstSesame::criterioAlBordo_data()
{
    QTest::addColumn<CurvaHV>("curva");
    QTest::addColumn<DatiSesame>("dati");
    QTest::addColumn<Gruppo>("gruppo");
    QTest::addColumn<int>("criterio"); // 0-based within its group
    QTest::addColumn<bool>("soddisfatto");
    QTest::addColumn<double>("valore");
    QTest::addColumn<double>("soglia");

    // In order: lw = 30 s, nw = 20, σf = 0.05 Hz, then the peak search range 0.5–20 Hz that
    // criterioAlBordo passes to cercaPicco.
    const DatiSesame base{30.0, 20, 0.05, 0.5, 20.0};
    // Varies only lw, nw and σf, keeping the search range of base.
    const auto con = [&](double lw, std::optional<int> nw, std::optional<double> sigmaF) {
        return DatiSesame{lw, nw, sigmaF, 0.5, 20.0};
    };
    const auto A = Gruppo::Affidabilita;
    const auto C = Gruppo::Chiarezza;

    // Reliability i: f0 > 10/lw.
    QTest::newRow("r-i f0 = 10/lw fails") << curva() << con(5.0, 20, 0.05) << A << 0 << false << 2.0 << 2.0;
    QTest::newRow("r-i f0 just above 10/lw passes") << curva() << con(5.0 * 1.001, 20, 0.05) << A << 0 << true << 2.0 << 10.0 / 5.005;
    // Reliability ii: nc = lw·nw·f0 > 200.
    QTest::newRow("r-ii nc = 200 fails") << curva() << con(10.0, 10, 0.05) << A << 1 << false << 200.0 << 200.0;
    QTest::newRow("r-ii nc = 220 passes") << curva() << con(10.0, 11, 0.05) << A << 1 << true << 220.0 << 200.0;
    // Reliability iii: σA < 2 over [f0/2, 2·f0] (f0 >= 0.5 Hz), < 3 below 0.5 Hz.
    QTest::newRow("r-iii σA = 2 at 2·f0 fails") << curva({{4.0, 2.5, 2.0}}) << base << A << 2 << false << 2.0 << 2.0;
    QTest::newRow("r-iii σA = 1.99 at 2·f0 passes") << curva({{4.0, 2.5, 1.99}}) << base << A << 2 << true << 1.99 << 2.0;
    QTest::newRow("r-iii σA = 2 at f0/2 fails") << curva({{1.0, 2.5, 2.0}}) << base << A << 2 << false << 2.0 << 2.0;
    // 4.1 Hz lies outside [1, 4], so valore stays the base 1.2 and σA = 5 is ignored.
    QTest::newRow("r-iii σA = 5 just beyond 2·f0 does not count")
        << curva({{4.1, 2.5, 5.0}}) << base << A << 2 << true << 1.2 << 2.0;
    // scala 0.2 puts f0 at 0.4 Hz and the changed point at 0.8 Hz = 2·f0; fMin 0.05 keeps the
    // scaled points in range, and below 0.5 Hz the limit is 3.
    QTest::newRow("r-iii f0 = 0.4 Hz: σA = 2.5 passes under 3")
        << curva({{4.0, 2.5, 2.5}}, 0.2) << DatiSesame{30.0, 20, 0.01, 0.05, 20.0} << A << 2 << true << 2.5 << 3.0;
    QTest::newRow("r-iii f0 = 0.4 Hz: σA = 3 fails")
        << curva({{4.0, 2.5, 3.0}}, 0.2) << DatiSesame{30.0, 20, 0.01, 0.05, 20.0} << A << 2 << false << 3.0 << 3.0;
    // scala 0.25 puts f0 at exactly 0.5 Hz, where the limit is already 2, so 2.5 fails.
    QTest::newRow("r-iii f0 = 0.5 Hz: σA = 2.5 fails under 2")
        << curva({{4.0, 2.5, 2.5}}, 0.25) << DatiSesame{30.0, 20, 0.01, 0.05, 20.0} << A << 2 << false << 2.5 << 2.0;
    // Clarity i: some A(f) < A0/2 in [f0/4, f0].
    QTest::newRow("c-i A = A0/2 at f0/4 fails") << curva({{0.5, 2.0, 1.2}}) << base << C << 0 << false << 2.0 << 2.0;
    QTest::newRow("c-i A just below A0/2 at f0/4 passes") << curva({{0.5, 1.99, 1.2}}) << base << C << 0 << true << 1.99 << 2.0;
    // 0.45 Hz falls below f0/4, so its A = 1 is ignored and the lowest A inside is 2.5.
    QTest::newRow("c-i a dip just below f0/4 does not count")
        << curva({{0.5, 2.5, 1.2}, {0.45, 1.0, 1.2}}) << base << C << 0 << false << 2.5 << 2.0;
    // Clarity ii: some A(f) < A0/2 in [f0, 4·f0].
    QTest::newRow("c-ii A = A0/2 at 4·f0 fails") << curva({{8.0, 2.0, 1.2}}) << base << C << 1 << false << 2.0 << 2.0;
    QTest::newRow("c-ii A just below A0/2 at 4·f0 passes") << curva({{8.0, 1.99, 1.2}}) << base << C << 1 << true << 1.99 << 2.0;
    // A(10) = 1 lies beyond 4·f0 = 8 Hz and is ignored, so the lowest A inside is 2.1.
    QTest::newRow("c-ii a dip just above 4·f0 does not count")
        << curva({{8.0, 2.1, 1.2}}) << base << C << 1 << false << 2.1 << 2.0;
    // Clarity iii: A0 > 2.
    QTest::newRow("c-iii A0 = 2 fails") << curva({}, 1.0, 0.5) << base << C << 2 << false << 2.0 << 2.0;
    QTest::newRow("c-iii A0 = 2.002 passes") << curva({}, 1.0, 0.5005) << base << C << 2 << true << 2.002 << 2.0;
    // Clarity iv: peaks of A·σA and A/σA within f0 ± 5 %.
    QTest::newRow("c-iv A·σA peaks 4.5 % above f0: passes")
        << curva({{2.09, 3.8, 1.3}}) << base << C << 3 << true << 0.045 << 0.05;
    QTest::newRow("c-iv A·σA peaks 5.5 % above f0: fails")
        << curva({{2.11, 3.8, 1.3}}) << base << C << 3 << false << 0.055 << 0.05;
    // At 1.91 Hz A/σA = 3.7 beats 4/1.2 ≈ 3.33 while A·σA = 3.7 stays below 4.8, so only the A/σA
    // peak moves, by 4.5 % down.
    QTest::newRow("c-iv A/σA peaks 4.5 % below f0: passes")
        << curva({{1.91, 3.7, 1.0}}) << base << C << 3 << true << 0.045 << 0.05;
    QTest::newRow("c-iv A/σA peaks 5.5 % below f0: fails")
        << curva({{1.89, 3.7, 1.0}}) << base << C << 3 << false << 0.055 << 0.05;
    // Clarity v: σf < ε(f0); at f0 = 2 Hz ε = 0.1 Hz.
    QTest::newRow("c-v σf = ε fails") << curva() << con(30.0, 20, 0.1) << C << 4 << false << 0.1 << 0.1;
    QTest::newRow("c-v σf just below ε passes") << curva() << con(30.0, 20, 0.099) << C << 4 << true << 0.099 << 0.1;
    // scala 0.9 puts f0 at 1.8 Hz, in the [1, 2) band, so ε = 0.10·1.8 = 0.18 Hz.
    QTest::newRow("c-v f0 = 1.8 Hz: ε = 0.18, σf = 0.17 passes")
        << curva({}, 0.9) << con(30.0, 20, 0.17) << C << 4 << true << 0.17 << 0.18;
    // Clarity vi: σA(f0) < θ(f0); at f0 = 2 Hz θ = 1.58.
    QTest::newRow("c-vi σA(f0) = θ fails") << curva({{2.0, 4.0, 1.58}}) << base << C << 5 << false << 1.58 << 1.58;
    QTest::newRow("c-vi σA(f0) just below θ passes") << curva({{2.0, 4.0, 1.57}}) << base << C << 5 << true << 1.57 << 1.58;
    // The changed point at 2 Hz becomes the 1.8 Hz peak, where θ rises to 1.78.
    QTest::newRow("c-vi f0 = 1.8 Hz: θ = 1.78, σA = 1.7 passes")
        << curva({{2.0, 4.0, 1.7}}, 0.9) << base << C << 5 << true << 1.7 << 1.78;
}

void TstSesame::criterioAlBordo()
{
    QFETCH(CurvaHV, curva);
    QFETCH(DatiSesame, dati);
    QFETCH(Gruppo, gruppo);
    QFETCH(int, criterio);
    QFETCH(bool, soddisfatto);
    QFETCH(double, valore);
    QFETCH(double, soglia);

    const std::optional<PiccoHV> picco = cercaPicco(curva, dati.fMin, dati.fMax);
    // Stops the row at once if no peak lies in the range, before *picco is used.
    QVERIFY(picco);
    const VerificaSesame v = verificaSesame(curva, *picco, dati);
    const CriterioSesame &c = gruppo == Gruppo::Affidabilita ? v.affidabilita.at(criterio) : v.chiarezza.at(criterio);
    // A 1e-9 tolerance absorbs the floating-point error of values such as 10/5.005 or 0.09/2; the
    // message gives the actual value to 17 digits.
    QVERIFY2(std::fabs(c.valore - valore) < 1e-9, qPrintable(QString::number(c.valore, 'g', 17)));
    QVERIFY2(std::fabs(c.soglia - soglia) < 1e-9, qPrintable(QString::number(c.soglia, 'g', 17)));
    QCOMPARE(c.esito, soddisfatto ? EsitoCriterio::Soddisfatto : EsitoCriterio::NonSoddisfatto);
}

void TstSesame::datiMancanti()
{
    // A two-column file has no σA; nw and σf can be unknown too: those criteria are not
    // evaluated, and not counted as passed.
    const CurvaHV c = curva({}, 1.0, 1.0, false);
    const VerificaSesame v = verificaSesame(c, *cercaPicco(c), DatiSesame{30.0, std::nullopt, std::nullopt, 0.5, 20.0});
    // f0 > 10/lw needs only lw and f0 (2 > 0.33), so it is still judged; nc needs nw, σA-based
    // criteria need the missing column, and c-v needs σf.
    QCOMPARE(v.affidabilita[0].esito, EsitoCriterio::Soddisfatto);
    QCOMPARE(v.affidabilita[1].esito, EsitoCriterio::NonValutabile);
    QCOMPARE(v.affidabilita[2].esito, EsitoCriterio::NonValutabile);
    QCOMPARE(v.chiarezza[3].esito, EsitoCriterio::NonValutabile);
    QCOMPARE(v.chiarezza[4].esito, EsitoCriterio::NonValutabile);
    QCOMPARE(v.chiarezza[5].esito, EsitoCriterio::NonValutabile);
    // A criterion that cannot be judged reports NaN as its value.
    QVERIFY(std::isnan(v.chiarezza[5].valore));
    // The summaries count only satisfied criteria: r-i alone, and c-i, c-ii and c-iii, which need
    // only A.
    QCOMPARE(v.sintesiAffidabilita(), u"curva affidabile: 1 su 3"_s);
    QCOMPARE(v.sintesiChiarezza(), u"picco chiaro: 3 su 6, ne servono 5"_s);

    // Without the window length neither f0 > 10/lw nor nc can be judged; the rest stands.
    const CurvaHV piena = curva();
    const VerificaSesame senzaLw = verificaSesame(piena, *cercaPicco(piena), DatiSesame{std::nullopt, 20, 0.05, 0.5, 20.0});
    QCOMPARE(senzaLw.affidabilita[0].esito, EsitoCriterio::NonValutabile);
    QCOMPARE(senzaLw.affidabilita[1].esito, EsitoCriterio::NonValutabile);
    // Without lw neither the value nor, for r-i, the threshold 10/lw can be formed, so both are
    // NaN.
    QVERIFY(std::isnan(senzaLw.affidabilita[0].valore) && std::isnan(senzaLw.affidabilita[0].soglia));
    QVERIFY(std::isnan(senzaLw.affidabilita[1].valore));
    QCOMPARE(senzaLw.affidabilita[2].esito, EsitoCriterio::Soddisfatto);
    QCOMPARE(senzaLw.sintesiAffidabilita(), u"curva affidabile: 1 su 3"_s);
    // Clarity does not use lw, so it keeps all six.
    QCOMPARE(senzaLw.sintesiChiarezza(), u"picco chiaro: 6 su 6, ne servono 5"_s);
}

void TstSesame::sintesi_data()
{
    QTest::addColumn<CurvaHV>("curva");
    QTest::addColumn<DatiSesame>("dati");
    QTest::addColumn<QString>("affidabilita");
    QTest::addColumn<bool>("affidabile");
    QTest::addColumn<QString>("chiarezza");
    QTest::addColumn<bool>("chiaro");

    const DatiSesame base{30.0, 20, 0.05, 0.5, 20.0};
    // Each row checks the summary text and the boolean together, so text and decision cannot
    // disagree.
    QTest::newRow("all nine pass") << curva() << base << u"curva affidabile: 3 su 3"_s << true
                                   << u"picco chiaro: 6 su 6, ne servono 5"_s << true;
    // σf = 0.2 exceeds ε = 0.1 Hz, so only c-v fails and 5 of 6 still make a clear peak.
    QTest::newRow("five of six is still a clear peak")
        << curva() << DatiSesame{30.0, 20, 0.2, 0.5, 20.0} << u"curva affidabile: 3 su 3"_s << true
        << u"picco chiaro: 5 su 6, ne servono 5"_s << true;
    // A(0.5) = 2.5 removes the only dip below A0/2 in [0.5, 2], so c-i fails too and 4 of 6 are
    // too few.
    QTest::newRow("four of six is not")
        << curva({{0.5, 2.5, 1.2}}) << DatiSesame{30.0, 20, 0.2, 0.5, 20.0} << u"curva affidabile: 3 su 3"_s << true
        << u"picco chiaro: 4 su 6, ne servono 5"_s << false;
    // nw = 3 gives nc = 30·3·2 = 180 ≤ 200; failing one criterion is enough to lose reliability.
    QTest::newRow("two of three is not a reliable curve")
        << curva() << DatiSesame{30.0, 3, 0.05, 0.5, 20.0} << u"curva affidabile: 2 su 3"_s << false
        << u"picco chiaro: 6 su 6, ne servono 5"_s << true;
}

void TstSesame::sintesi()
{
    QFETCH(CurvaHV, curva);
    QFETCH(DatiSesame, dati);
    QFETCH(QString, affidabilita);
    QFETCH(bool, affidabile);
    QFETCH(QString, chiarezza);
    QFETCH(bool, chiaro);

    const VerificaSesame v = verificaSesame(curva, *cercaPicco(curva, dati.fMin, dati.fMax), dati);
    QCOMPARE(v.sintesiAffidabilita(), affidabilita);
    QCOMPARE(v.curvaAffidabile(), affidabile);
    QCOMPARE(v.sintesiChiarezza(), chiarezza);
    QCOMPARE(v.piccoChiaro(), chiaro);
}

QTEST_GUILESS_MAIN(TstSesame)
#include "tst_sesame.moc"
