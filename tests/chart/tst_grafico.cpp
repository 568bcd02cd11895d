// SPDX-License-Identifier: GPL-3.0-or-later
#include "ambiente.h"
#include "dialoghiprogrammati.h"
#include "disegnografico.h"
#include "finestre.h"
#include "frmgrafico.h"
#include "ingressiprova.h"
#include "limitefile.h"
#include "posizioneprova.h"
#include "twips.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The drawing area at 96 DPI: 6375 x 5055 twips.
const QSize superficie(425, 337);

enum class Colore { Rosso, Blu, Nero, Altro };

// Alpha is masked off and exact RGB values are matched. Any antialiased or blended shade falls
// into Altro: 0xFFFF0000 is Rosso, while 0xFFFE0000 is Altro.
Colore classe(QRgb pixel)
{
    switch (pixel & 0xFFFFFF) {
    case 0xFF0000: return Colore::Rosso;
    case 0x0000FF: return Colore::Blu;
    case 0x000000: return Colore::Nero;
    default: return Colore::Altro;
    }
}

// Scans row by row and stops at the first match. An empty image, or one with no pixel of that
// class, gives false.
bool contiene(const QImage &immagine, Colore cercato)
{
    for (int y = 0; y < immagine.height(); ++y) {
        for (int x = 0; x < immagine.width(); ++x) {
            if (classe(immagine.pixel(x, y)) == cercato)
                return true;
        }
    }
    return false;
}

// Dark pixels across the top of the plot, where the bars of these cases never reach.
int scuriInAlto(const QImage &immagine)
{
    // In chart coordinates the zone runs from (0.2, 14.8) at the top left to (14.8, 11.2) at the
    // bottom right. Both corners are mapped to pixels, and every pixel inside is counted when its
    // grey level is below 128.
    const QRect zona(puntoSuperficie(0.2f, 14.8f, superficie), puntoSuperficie(14.8f, 11.2f, superficie));
    int scuri = 0;
    for (int y = zona.top(); y <= zona.bottom(); ++y) {
        for (int x = zona.left(); x <= zona.right(); ++x)
            scuri += qGray(immagine.pixel(x, y)) < 128 ? 1 : 0;
    }
    return scuri;
}

// The main window's inputs with a profile the check takes its ground from.
struct IngressiConProfilo : IngressiProva
{
    // An empty optional stands for "no profile chosen", so the check falls back on the two layers
    // of the inputs.
    std::optional<ProfiloVerifica> profiloScelto;
    std::optional<ProfiloVerifica> profilo() const override { return profiloScelto; }
};

// A profile as its window hands it to the check: only the peaks matter to the chart.
ProfiloVerifica profiloConPicchi(QList<PiccoProfilo> picchi)
{
    // A 5 m layer at 120 m/s over a half-space at 800 m/s, with category B and a path frequency of
    // 6 Hz. These stay the same in every row, so only the peaks change what the chart shows.
    ProfiloVerifica p;
    StratoProfiloVerifica strato;
    strato.spessore = 5.0f;
    strato.vs = 120.0f;
    StratoProfiloVerifica semispazio;
    semispazio.vs = 800.0f;
    p.strati = {strato, semispazio};
    p.categoria.vsEquivalente = 400.0f;
    p.categoria.chiave = u"B"_s;
    p.frequenzaPercorso = 6.0f;
    p.picchi = std::move(picchi);
    return p;
}

IngressiProva ingressi(float altezza, float c1, const QString &prof, const QString &vs, const QString &vs1)
{
    IngressiProva i;
    i.altezzaH = altezza;
    i.c1 = c1;
    i.prof = prof;
    i.vs = vs;
    i.vs1 = vs1;
    return i;
}

// The pixel of a logical point in a grab of the drawing area, whatever the screen's density.
QRgb pixelTela(const QImage &presa, QPoint logico)
{
    // A logical point is scaled by the grab's ratio and floored. At ratio 2, the logical point
    // (10, 5) reads pixel (20, 10). At 1.5, (3, 3) reads (4, 4).
    const qreal rapporto = presa.devicePixelRatio();
    return presa.pixel(qFloor(logico.x() * rapporto), qFloor(logico.y() * rapporto));
}

QImage presaTela(FrmGrafico &finestra)
{
    auto *tela = finestra.findChild<QWidget *>(u"picCanvas"_s);
    // Gives a null image if the window has no child named picCanvas, so callers get a failed
    // comparison rather than a crash.
    return tela ? tela->grab().toImage() : QImage();
}

QImage comeRgb(const QImage &immagine)
{
    // Alpha is dropped so that comparisons between a grab and a rendered image weigh only the
    // colours.
    return immagine.convertToFormat(QImage::Format_RGB32);
}

// What every window of the program is handed, with dialogs answered by the test.
struct Banco
{
    StatoCondiviso stato;
    DialoghiProgrammati dialoghi;
    FinestreCaricate finestre;
    Ambiente ambiente{stato, dialoghi, finestre};
    IngressiProva ingressi;
};


} // namespace

// QTest's addColumn and QFETCH need these types registered with the meta-type system.
Q_DECLARE_METATYPE(Colore)
Q_DECLARE_METATYPE(DatiGrafico)
Q_DECLARE_METATYPE(std::optional<ProfiloVerifica>)
Q_DECLARE_METATYPE(std::optional<float>)

class TestGrafico : public QObject
{
    Q_OBJECT

private slots:
    void mappa_data();
    void mappa();
    void barre_data();
    void barre();
    void presenze_data();
    void presenze();
    void etichettaOltreIlBordo();
    void terrenoDellaVerifica_data();
    void terrenoDellaVerifica();

    void aspetto();
    void info();
    void telaMostraIlDisegno();
    void restaDisegnatoFinoAllaChiusura();
    void esporta_data();
    void esporta();
    void esportaAnnullato();
    void esportaNonRiuscito_data();
    void esportaNonRiuscito();
};

// The chart's coordinates: x -1..17 Hz left to right, y 16..-2 dB top to bottom.
void TestGrafico::mappa_data()
{
    // The expected points follow from mapping -1..17 over 425 px and 16..-2 over 337 px, with
    // rounding. For x 0, (0 + 1)/18·425 = 23.6 → 24; for y 0, 16/18·337 = 299.6 → 300.
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    QTest::addColumn<QPoint>("atteso");

    QTest::newRow("top-left corner") << -1.0f << 16.0f << QPoint(0, 0);
    // The far corner maps to (425, 337), one pixel past the last pixel of the surface, which is
    // why the row calls it just off.
    QTest::newRow("bottom-right corner, just off") << 17.0f << -2.0f << QPoint(425, 337);
    QTest::newRow("origin of the plot") << 0.0f << 0.0f << QPoint(24, 300);
    QTest::newRow("top-right of the plot") << 15.0f << 15.0f << QPoint(378, 19);
    // Huge or NaN inputs are expected to land one pixel outside the surface: (425, 337) past the
    // bottom right, or (-1, -1) before the top left. NaN takes the second.
    QTest::newRow("far right and below") << 1e30f << -1e30f << QPoint(425, 337);
    QTest::newRow("far left and above") << -1e30f << 1e30f << QPoint(-1, -1);
    QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN() << std::numeric_limits<float>::quiet_NaN() << QPoint(-1, -1);
}

void TestGrafico::mappa()
{
    QFETCH(float, x);
    QFETCH(float, y);
    QFETCH(QPoint, atteso);
    QCOMPARE(puntoSuperficie(x, y, superficie), atteso);
}

// Samples inside and just outside the edges of the bars.
void TestGrafico::barre_data()
{
    QTest::addColumn<float>("altezza");
    QTest::addColumn<float>("c1");
    QTest::addColumn<QString>("vs");
    QTest::addColumn<QString>("vs1");
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    QTest::addColumn<QPoint>("scarto");
    QTest::addColumn<Colore>("atteso");

    // Pixel offsets applied after mapping. They probe one pixel past an edge, which sets each
    // bar's exact extent.
    const QPoint qui(0, 0), sinistra(-1, 0), destra(1, 0), sopra(0, -1);
    // Returns the row by reference so each call site can stream x, y, offset and the expected
    // colour after the four shared inputs.
    const auto avvio = [](const char *nome) -> QTestData & {
        return (QTest::newRow(nome) << 8.0f << 0.05f << u"100"_s << u"300"_s);
    };
    // Start-up: Ft 2.5, A 4.7712; F1 4.2045, B 4.5593. Samples at y 2 lie on a grid line,
    // which the bars cover.
    avvio("Ft: left edge") << 2.3f << 2.0f << qui << Colore::Rosso;
    // At start-up, depth 10 m and Vs 100 give Ft = 100/(4·10) = 2.5 Hz, and A = 10·log10(300/100)
    // = 4.7712 dB. The red bar spans 2.5 ± 0.2 Hz.
    avvio("Ft: left of it") << 2.3f << 2.0f << sinistra << Colore::Altro;
    avvio("Ft: right edge") << 2.7f << 2.0f << qui << Colore::Rosso;
    avvio("Ft: right of it") << 2.7f << 2.0f << destra << Colore::Altro;
    avvio("Ft: top at A") << 2.5f << 4.7712f << qui << Colore::Rosso;
    avvio("Ft: above A") << 2.5f << 4.7712f << sopra << Colore::Altro;
    avvio("Ft: foot, above the axis") << 2.5f << 0.0f << sopra << Colore::Rosso;
    // The axis is drawn after the bars, so the bar's pixels on y 0 are black, not red.
    avvio("Ft: the axis is drawn over it") << 2.5f << 0.0f << qui << Colore::Nero;
    // With H 8 and C1 0.05, F1 = 1/(0.05·8^0.75) = 4.2045 Hz. The blue bar spans ± 0.15 Hz, from
    // 4.0545 to 4.3545.
    avvio("F1: left edge") << 4.0545f << 2.0f << qui << Colore::Blu;
    avvio("F1: left of it") << 4.0545f << 2.0f << sinistra << Colore::Altro;
    avvio("F1: right edge") << 4.3545f << 2.0f << qui << Colore::Blu;
    avvio("F1: right of it") << 4.3545f << 2.0f << destra << Colore::Altro;
    avvio("F1: top at B") << 4.2045f << 4.5593f << qui << Colore::Blu;
    avvio("F1: above B") << 4.2045f << 4.5593f << sopra << Colore::Altro;

    // H 1 m with C1 0.085: F1 11.7647 Hz, B -4.472 dB, beyond the bottom edge.
    const auto basso = [](const char *nome) -> QTestData & {
        return (QTest::newRow(nome) << 1.0f << 0.085f << u"100"_s << u"300"_s);
    };
    basso("B below 0: under the axis") << 11.7647f << -1.0f << qui << Colore::Blu;
    // A negative bar reaches down to the bottom edge: the pixel just above y −2 is still blue.
    basso("B below 0: down to the bottom edge") << 11.7647f << -2.0f << sopra << Colore::Blu;
    basso("B below 0: nothing above the axis") << 11.7647f << 0.0f << sopra << Colore::Altro;

    // H 16 m: F1 = Ft = 2.5 Hz; the blue bar, drawn last, leaves 0.05 Hz of red each side.
    const auto uguali = [](const char *nome) -> QTestData & {
        return (QTest::newRow(nome) << 16.0f << 0.05f << u"100"_s << u"300"_s);
    };
    // At H 16, F1 = 1/(0.05·16^0.75) = 2.5 Hz. The blue bar, ± 0.15 Hz wide, lies on top of the
    // red one, ± 0.2 Hz wide, leaving red from 2.3 to 2.35 and from 2.65 to 2.7.
    uguali("F1 = Ft: red left of blue") << 2.35f << 2.0f << sinistra << Colore::Rosso;
    uguali("F1 = Ft: blue left edge") << 2.35f << 2.0f << qui << Colore::Blu;
    uguali("F1 = Ft: blue centre") << 2.5f << 2.0f << qui << Colore::Blu;
    uguali("F1 = Ft: blue right edge") << 2.65f << 2.0f << qui << Colore::Blu;
    uguali("F1 = Ft: red right of blue") << 2.65f << 2.0f << destra << Colore::Rosso;
    uguali("F1 = Ft: nothing left of red") << 2.3f << 2.0f << sinistra << Colore::Altro;
    uguali("F1 = Ft: nothing right of red") << 2.7f << 2.0f << destra << Colore::Altro;
    // At x 2.3 and y 6, above A but outside the narrower blue bar, nothing is drawn.
    uguali("F1 = Ft: above A only blue") << 2.3f << 6.0f << qui << Colore::Altro;
    uguali("F1 = Ft: blue up to B") << 2.5f << 7.0f << qui << Colore::Blu;

    // Vs ratio 50: A 16.99 dB, above the top edge.
    const auto alto = [](const char *nome) -> QTestData & {
        return (QTest::newRow(nome) << 8.0f << 0.05f << u"100"_s << u"5000"_s);
    };
    // Vs1 5000 gives A = 10·log10(5000/100) = 16.99 dB. The bar is expected clipped at the 16 dB
    // top edge, still red there.
    alto("A above 16: over the plot") << 2.5f << 15.5f << qui << Colore::Rosso;
    alto("A above 16: up to the top edge") << 2.5f << 16.0f << qui << Colore::Rosso;
}

void TestGrafico::barre()
{
    QFETCH(float, altezza);
    QFETCH(float, c1);
    QFETCH(QString, vs);
    QFETCH(QString, vs1);
    QFETCH(float, x);
    QFETCH(float, y);
    QFETCH(QPoint, scarto);
    QFETCH(Colore, atteso);

    // Depth is fixed at 10 m, so Ft changes only with the velocities given in each row.
    const DatiGrafico dati = leggiDatiGrafico(ingressi(altezza, c1, u"10"_s, vs, vs1));
    // A non-empty impedimento means the inputs could not be read into a chart. Its text is printed
    // if that happens.
    QVERIFY2(dati.impedimento.isEmpty(), qPrintable(dati.impedimento));
    const QImage immagine = immagineGrafico(superficie, dati);
    QCOMPARE(immagine.size(), superficie);
    const QPoint punto = puntoSuperficie(x, y, superficie) + scarto;
    // Guards the pixel read: an offset past the surface would otherwise read outside the image.
    QVERIFY(immagine.rect().contains(punto));
    QCOMPARE(classe(immagine.pixel(punto)), atteso);
}

// Which bars appear, and the notice when the chart cannot be drawn. The grid and the frame
// are drawn in every case.
void TestGrafico::presenze_data()
{
    QTest::addColumn<DatiGrafico>("dati");
    QTest::addColumn<bool>("rosso");
    QTest::addColumn<bool>("blu");
    QTest::addColumn<bool>("avviso");

    const auto leggi = [](float altezza, float c1, const QString &prof, const QString &vs, const QString &vs1) {
        return leggiDatiGrafico(ingressi(altezza, c1, prof, vs, vs1));
    };
    QTest::newRow("start-up") << leggi(8, 0.05f, u"10"_s, u"100"_s, u"300"_s) << true << true << false;
    QTest::newRow("equal velocities: A 0") << leggi(8, 0.05f, u"10"_s, u"200"_s, u"200"_s) << false << true << false;
    QTest::newRow("inversion: A below 0") << leggi(8, 0.05f, u"10"_s, u"300"_s, u"100"_s) << false << true << false;
    // Ft 16 Hz lies right of the plot, where no axis hides a bar of height 0.
    QTest::newRow("homogeneous ground, Ft past 15 Hz: A 0, no red")
        << leggi(8, 0.05f, u"10"_s, u"640"_s, u"640"_s) << false << true << false;
    QTest::newRow("height 0") << leggi(0, 0.05f, u"10"_s, u"100"_s, u"300"_s) << false << false << true;
    QTest::newRow("negative height") << leggi(-5, 0.05f, u"10"_s, u"100"_s, u"300"_s) << false << false << true;
    QTest::newRow("C1 0") << leggi(8, 0.0f, u"10"_s, u"100"_s, u"300"_s) << false << false << true;
    QTest::newRow("depth 0") << leggi(8, 0.05f, u"0"_s, u"100"_s, u"300"_s) << false << false << true;
    QTest::newRow("layer-1 velocity 0") << leggi(8, 0.05f, u"10"_s, u"0"_s, u"300"_s) << false << false << true;
    QTest::newRow("negative velocity ratio") << leggi(8, 0.05f, u"10"_s, u"100"_s, u"-300"_s) << false << false << true;
    QTest::newRow("depth not a number") << leggi(8, 0.05f, u"dieci"_s, u"100"_s, u"300"_s) << false << false << true;
    QTest::newRow("velocity not a number") << leggi(8, 0.05f, u"10"_s, u"100"_s, QString()) << false << false << true;

    // Values handed to the renderer directly, past the reading of the inputs.
    DatiGrafico senzaAltezza;
    senzaAltezza.F1 = 4.0f;
    senzaAltezza.Ft = 2.5f;
    senzaAltezza.A = 4.0f;
    senzaAltezza.H = 0.0f;
    // With H 0, B is undefined. The row expects no bar at all, and the notice instead.
    QTest::newRow("direct: H 0 leaves B undefined") << senzaAltezza << false << false << true;
    DatiGrafico lontano = senzaAltezza;
    lontano.H = 8.0f;
    // Values near the float limit, ±3e38. The row expects neither bar and no notice, which means
    // the renderer must not draw or overflow at such positions.
    lontano.F1 = 3e38f;
    lontano.Ft = -3e38f;
    QTest::newRow("direct: frequencies far off the axis") << lontano << false << false << false;
}

void TestGrafico::presenze()
{
    QFETCH(DatiGrafico, dati);
    QFETCH(bool, rosso);
    QFETCH(bool, blu);
    QFETCH(bool, avviso);

    const QImage immagine = immagineGrafico(superficie, dati);
    QCOMPARE(contiene(immagine, Colore::Rosso), rosso);
    QCOMPARE(contiene(immagine, Colore::Blu), blu);
    // The notice is detected as dark pixels in the top band, which no bar of these rows reaches.
    QCOMPARE(scuriInAlto(immagine) > 0, avviso);

    const QColor griglia = coloreGriglia();
    QVERIFY2(griglia != QColor(Qt::white), "the menu colour must differ from the background to be seen");
    // Two points on grid lines, chosen away from the bars and the notice band. They must show
    // exactly the grid colour.
    QCOMPARE(QColor(immagine.pixel(puntoSuperficie(12.0f, 13.5f, superficie))), griglia);
    QCOMPARE(QColor(immagine.pixel(puntoSuperficie(7.5f, 12.0f, superficie))), griglia);
    // The midpoints of the frame's four sides must be black in every row, even when no bar is
    // drawn.
    for (const QPointF &bordo : {QPointF(0, 7.5), QPointF(15, 7.5), QPointF(7.5, 15), QPointF(7.5, 0)}) {
        const QPoint punto = puntoSuperficie(float(bordo.x()), float(bordo.y()), superficie);
        QCOMPARE(classe(immagine.pixel(punto)), Colore::Nero);
    }
}

// The ground's bar stands where the check takes the ground's frequency: with "Usa il profilo" at
// the transfer function's peak (not at the two layers' Vs1/4h = 2.5 Hz), at a measured f0 when
// there is one. The inputs' two layers are those of start-up throughout.
void TestGrafico::terrenoDellaVerifica_data()
{
    QTest::addColumn<std::optional<ProfiloVerifica>>("profilo");
    QTest::addColumn<std::optional<float>>("f0");
    QTest::addColumn<float>("ftAtteso");   // 0: no red bar
    QTest::addColumn<float>("aAtteso");    // dB

    // The profile's peak amplitude is a ratio of amplitudes, hence 20·log10: 8 gives 18.06 dB. The
    // two-layer A is 10·log10 of a velocity ratio.
    const float a8 = 20.0f * std::log10(8.0f); // 18.06 dB
    const float a3 = 20.0f * std::log10(3.0f); // 9.54 dB
    QTest::newRow("no profile: Vs1/4h and 10 log10(Vs2/Vs1)")
        << std::optional<ProfiloVerifica>() << std::optional<float>() << 2.5f << 4.7712f;
    // Without a profile, a measured f0 leaves Ft at the two layers' 2.5 Hz.
    QTest::newRow("no profile, measured f0: the estimated Ft as before")
        << std::optional<ProfiloVerifica>() << std::optional<float>(7.0f) << 2.5f << 4.7712f;
    // Only the first peak counts: 6 Hz with amplitude 3, so A is 20·log10 3 = 9.54 dB. The 18 Hz
    // peak is ignored.
    QTest::newRow("profile: the transfer function's first peak, not Vs1/4h")
        << std::optional(profiloConPicchi({{6.0f, 3.0f}, {18.0f, 1.5f}})) << std::optional<float>() << 6.0f << a3;
    QTest::newRow("profile, peak over 16 dB: A from its amplitude")
        << std::optional(profiloConPicchi({{9.5f, 8.0f}})) << std::optional<float>() << 9.5f << a8;
    // A measured f0 of 11 Hz replaces the peak's frequency. A still comes from the peak's
    // amplitude, 9.54 dB.
    QTest::newRow("profile with measured f0: f0 wins, as in the check")
        << std::optional(profiloConPicchi({{6.0f, 3.0f}})) << std::optional<float>(11.0f) << 11.0f << a3;
    // A profile with no peaks gives Ft 0 and A 0. There is no fallback to the two layers.
    QTest::newRow("profile without a peak: no ground bar, not the two layers'")
        << std::optional(profiloConPicchi({})) << std::optional<float>() << 0.0f << 0.0f;
}

void TestGrafico::terrenoDellaVerifica()
{
    QFETCH(std::optional<ProfiloVerifica>, profilo);
    QFETCH(std::optional<float>, f0);
    QFETCH(float, ftAtteso);
    QFETCH(float, aAtteso);

    IngressiConProfilo banco;
    banco.profiloScelto = profilo;
    // misureScelte comes from IngressiProva. An empty f0 means no measurement.
    banco.misureScelte.f0 = f0;
    const DatiGrafico dati = leggiDatiGrafico(banco);
    QVERIFY2(dati.impedimento.isEmpty(), qPrintable(dati.impedimento));
    // The building's F1 must not depend on the profile or f0: it equals the value read from
    // default inputs.
    QCOMPARE(dati.F1, leggiDatiGrafico(IngressiProva()).F1);
    QCOMPARE(dati.Ft, ftAtteso);
    QVERIFY2(qAbs(dati.A - aAtteso) < 1e-3f, qPrintable(QString::number(dati.A)));

    // The drawing: red at the ground's frequency, none at the two layers' 2.5 Hz otherwise.
    const QImage immagine = immagineGrafico(superficie, dati);
    const Colore aDueStrati = classe(immagine.pixel(puntoSuperficie(2.5f, 2.0f, superficie)));
    // Red at the two layers' 2.5 Hz only in the rows whose expected Ft is 2.5, so a bar left
    // behind from the two layers would fail the other rows.
    QCOMPARE(aDueStrati == Colore::Rosso, ftAtteso == 2.5f);
    if (ftAtteso > 0.0f)
        QCOMPARE(classe(immagine.pixel(puntoSuperficie(ftAtteso, 2.0f, superficie))), Colore::Rosso);
    else
        QVERIFY(!contiene(immagine, Colore::Rosso));
}

// With A above 16 dB the bar is cut at the top edge and its label, above it, is not seen.
void TestGrafico::etichettaOltreIlBordo()
{
    const QImage immagine = immagineGrafico(superficie, leggiDatiGrafico(ingressi(8, 0.05f, u"10"_s, u"100"_s, u"5000"_s)));
    // The strip runs between the surface's top edge (16) and the plot's top at 15, minus one pixel
    // so it leaves out the frame line at 15.
    const QRect sopraIlGrafico(puntoSuperficie(2.0f, 16.0f, superficie), puntoSuperficie(3.0f, 15.0f, superficie) - QPoint(0, 1));
    int rossi = 0;
    for (int y = sopraIlGrafico.top(); y <= sopraIlGrafico.bottom(); ++y) {
        for (int x = sopraIlGrafico.left(); x <= sopraIlGrafico.right(); ++x) {
            const Colore c = classe(immagine.pixel(x, y));
            // No black in the strip means the bar's label, drawn above the bar, was clipped away.
            QVERIFY2(c != Colore::Nero, qPrintable(u"black at %1,%2"_s.arg(x).arg(y)));
            rossi += c == Colore::Rosso ? 1 : 0;
        }
    }
    QVERIFY(rossi > 0);
}

void TestGrafico::aspetto()
{
    Banco banco;
    // QPointer because the window deletes itself on close. It is deleted explicitly at the end via
    // data().
    QPointer<FrmGrafico> finestra = new FrmGrafico(banco.ambiente, banco.ingressi);
    QCOMPARE(finestra->objectName(), u"frmGrafico"_s);
    QCOMPARE(finestra->windowTitle(), u"Comparazione visiva "_s);
    QVERIFY(finestra->isWindow());
    QVERIFY(finestra->testAttribute(Qt::WA_DeleteOnClose));
    const Qt::WindowFlags flags = finestra->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));

    QStringList nomi, testi;
    for (const QAction *azione : finestra->menuBar()->actions()) {
        nomi << azione->objectName();
        testi << azione->text();
        QVERIFY(!azione->menu());
    }
    QCOMPARE(nomi, (QStringList{u"mnuEsporta"_s, u"mnuChiudi"_s, u"mnuInfo"_s}));
    QCOMPARE(testi, (QStringList{u"Esporta"_s, u"Chiudi"_s, u"?"_s}));

    auto *tela = finestra->findChild<QWidget *>(u"picCanvas"_s);
    QVERIFY(tela);
    // 6375 x 5055 twips, the same size as superficie at 96 DPI.
    QCOMPARE(tela->size(), twips::size(6375, 5055));
    auto *frame1 = finestra->findChild<QGroupBox *>(u"Frame1"_s);
    QVERIFY(frame1);
    QCOMPARE(frame1->title(), u"LEGENDA"_s);

    struct Voce
    {
        QString campione, etichetta, testo;
        QColor colore;
    };
    const QList<Voce> legenda{
        {u"Picture1"_s, u"Label1"_s, u"F1 -Frequenza risonanza fabbricato"_s, QColor(0, 0, 255)},
        {u"Picture2"_s, u"Label2"_s, u"Ft Frequenza risonanza terreno"_s, QColor(255, 0, 0)},
    };
    for (const Voce &voce : legenda) {
        auto *campione = frame1->findChild<QWidget *>(voce.campione);
        auto *etichetta = frame1->findChild<QLabel *>(voce.etichetta);
        QVERIFY(campione && etichetta);
        QCOMPARE(campione->size(), twips::size(255, 255));
        const QImage presa = campione->grab().toImage();
        QCOMPARE(QColor(presa.pixel(presa.width() / 2, presa.height() / 2)), voce.colore);
        QCOMPARE(etichetta->text(), voce.testo);
        // The whole text shows, inside the legend.
        QVERIFY(etichetta->width() >= etichetta->sizeHint().width());
        QVERIFY2(frame1->rect().contains(etichetta->geometry()), qPrintable(voce.etichetta));
    }

    // Nothing is cut off by the window's edges.
    QWidget *area = finestra->centralWidget();
    finestra->show();
    QVERIFY(QTest::qWaitForWindowExposed(finestra));
    QVERIFY(area->rect().contains(tela->geometry()));
    QVERIFY(area->rect().contains(frame1->geometry()));
    // The central area, mapped into window coordinates, must lie wholly inside the window.
    QVERIFY(finestra->rect().contains(QRect(area->mapTo(finestra, QPoint(0, 0)), area->size())));

    // Centred where it fits; where it does not (at 200 % the offscreen screen is 400 x 300), at
    // the available area's edge, so that the title bar stays in reach.
    const QString problema = fuoriPosto(finestra->frameGeometry(), finestra->screen()->availableGeometry());
    QVERIFY2(problema.isEmpty(), qPrintable(problema));
    delete finestra.data();
}

void TestGrafico::info()
{
    Banco banco;
    FrmGrafico finestra(banco.ambiente, banco.ingressi);
    finestra.setAttribute(Qt::WA_DeleteOnClose, false);
    finestra.findChild<QAction *>(u"mnuInfo"_s)->trigger();
    QCOMPARE(banco.dialoghi.messaggi.size(), 1);
    const Messaggio &m = banco.dialoghi.messaggi.first();
    QCOMPARE(m.titolo, u"Scala verticale arbitraria"_s);
    QCOMPARE(m.icona, QMessageBox::Information);
    QCOMPARE(m.pulsanti, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(m.testo,
             u"I dati significativi nei grafici sono quelli rappresentati sull'asse delle ascisse (frequenze di "
             u"risonanza). Le grandezze rappresentate sull'asse delle ordinate sono invece puramente orientative "
             u"(mancando misure sperimentali); in particolare si riporta 1) per il terreno il rapporto in dB tra le "
             u"velocità dei due strati e 2) per il fabbricato viene plottato il valore 10\u00B7log(H)."_s);
    // inattesi lists dialogs that the test did not prepare an answer for. There must be none.
    QVERIFY(banco.dialoghi.inattesi.isEmpty());
}

// On screen the area shows the chart itself, drawn at the screen's density rather than
// stretched from the small image.
void TestGrafico::telaMostraIlDisegno()
{
    Banco banco;
    FrmGrafico finestra(banco.ambiente, banco.ingressi);
    finestra.setAttribute(Qt::WA_DeleteOnClose, false);
    finestra.show();
    QVERIFY(QTest::qWaitForWindowExposed(&finestra));
    const QImage presa = presaTela(finestra);
    const qreal rapporto = finestra.devicePixelRatioF();
    // The grab is at the screen's ratio: at 2.0 it is 850 x 674 pixels, not 425 x 337 scaled up.
    QCOMPARE(presa.size(), superficie * rapporto);
    // Pixel for pixel, the screen must equal the chart drawn directly at that ratio.
    QCOMPARE(comeRgb(presa), comeRgb(immagineGrafico(superficie, leggiDatiGrafico(banco.ingressi), rapporto)));
    // The window's image stays at logical size, whatever the screen's density.
    QCOMPARE(finestra.immagine().size(), superficie);
}

// Drawn once at load: later input changes do not reach an open chart, only a new one.
void TestGrafico::restaDisegnatoFinoAllaChiusura()
{
    Banco banco;
    QPointer<FrmGrafico> finestra;
    int create = 0;
    // Counts constructions, to tell a reused window from a new one.
    const auto crea = [&] {
        ++create;
        return new FrmGrafico(banco.ambiente, banco.ingressi);
    };
    // Inside the red bar at start-up: Ft 2.5 Hz and 2 dB.
    const QPoint barraTerreno = puntoSuperficie(2.5f, 2.0f, superficie);

    mostraFinestra(finestra, banco.finestre, crea);
    QVERIFY(QTest::qWaitForWindowExposed(finestra));
    QCOMPARE(classe(pixelTela(presaTela(*finestra), barraTerreno)), Colore::Rosso);

    // Equal velocities would leave no ground bar in a freshly read chart.
    banco.ingressi.vs1 = banco.ingressi.vs; // equal velocities: no ground bar
    mostraFinestra(finestra, banco.finestre, crea);
    // The second call brings back the open window instead of building another.
    QCOMPARE(create, 1);
    // A forced repaint still shows red, so painting uses the image made at load time, not the
    // current inputs.
    finestra->update();
    QCOMPARE(classe(pixelTela(presaTela(*finestra), barraTerreno)), Colore::Rosso);
    QCOMPARE(classe(finestra->immagine().pixel(barraTerreno)), Colore::Rosso);

    finestra->findChild<QAction *>(u"mnuChiudi"_s)->trigger();
    // Closing schedules deletion through WA_DeleteOnClose. Flushing deferred deletes makes the
    // QPointer null and lets the window list drop it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(finestra.isNull());
    QCOMPARE(banco.finestre.conta(), 0);

    mostraFinestra(finestra, banco.finestre, crea);
    QCOMPARE(create, 2);
    QVERIFY(QTest::qWaitForWindowExposed(finestra));
    // The new window reads the changed inputs, so there is no red at 2.5 Hz.
    QCOMPARE(classe(pixelTela(presaTela(*finestra), barraTerreno)), Colore::Altro);
    delete finestra.data();
}

// The format follows the chosen name's extension; the file holds the drawing at its logical size.
void TestGrafico::esporta_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("filtro");
    QTest::addColumn<QByteArray>("firma");
    QTest::addColumn<QByteArray>("formato");

    const QString bmp = u"esporta grafico (*.bmp)"_s;
    const QString png = u"PNG (*.png)"_s;
    const QByteArray firmaBmp("BM");
    const QByteArray firmaPng("\x89PNG\r\n\x1a\n");
    QTest::newRow("proposed name") << u"grafico_risonanza1.bmp"_s << bmp << firmaBmp << QByteArray("bmp");
    QTest::newRow(".png") << u"grafico.png"_s << png << firmaPng << QByteArray("png");
    QTest::newRow(".PNG in capitals") << u"GRAFICO.PNG"_s << png << firmaPng << QByteArray("png");
    // The extension decides the format, not the chosen filter: with no extension the file is a BMP
    // even though the filter was PNG.
    QTest::newRow("no extension, PNG filter: BMP") << u"grafico"_s << png << firmaBmp << QByteArray("bmp");
    QTest::newRow("other extension: BMP") << u"grafico.jpg"_s << bmp << firmaBmp << QByteArray("bmp");
}

void TestGrafico::esporta()
{
    QFETCH(QString, nome);
    QFETCH(QString, filtro);
    QFETCH(QByteArray, firma);
    QFETCH(QByteArray, formato);

    QTemporaryDir cartella;
    QVERIFY(cartella.isValid());
    Banco banco;
    FrmGrafico finestra(banco.ambiente, banco.ingressi);
    finestra.setAttribute(Qt::WA_DeleteOnClose, false);
    // The save request must open in the recent folder as it was before the export.
    const QString recente = banco.dialoghi.cartellaRecente();
    const QString percorso = cartella.filePath(nome);
    // Queues the dialog's answer, both path and filter, before the action asks for it.
    banco.dialoghi.prossimoFile(percorso, filtro);

    finestra.findChild<QAction *>(u"mnuEsporta"_s)->trigger();

    QCOMPARE(banco.dialoghi.richiesteSalva.size(), 1);
    const RichiestaFile &richiesta = banco.dialoghi.richiesteSalva.first();
    QCOMPARE(richiesta.cartella, recente);
    QCOMPARE(richiesta.nomeProposto, u"grafico_risonanza1.bmp"_s);
    QCOMPARE(richiesta.filtri, (QStringList{u"esporta grafico (*.bmp)"_s, u"PNG (*.png)"_s, u"SVG (*.svg)"_s}));
    // The save dialog is asked to confirm overwriting, so no extra confirmation message appears.
    QVERIFY(richiesta.chiediSovrascrittura);
    QVERIFY(banco.dialoghi.messaggi.isEmpty());
    QVERIFY(banco.dialoghi.inattesi.isEmpty());

    QFile file(percorso);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The first bytes must match the format, which tells a real PNG from a BMP written under a
    // .png name.
    QVERIFY(file.read(firma.size()) == firma);
    file.close();
    const QImage scritta(percorso, formato.constData());
    // A PNG is drawn at twice the size at least, for documents; a BMP as shown.
    const qreal rapporto = formato == "png" ? std::max(finestra.devicePixelRatioF(), 2.0) : 1.0;
    QCOMPARE(scritta.size(), (QSizeF(superficie) * rapporto).toSize());
    QImage attesa = immagineGrafico(superficie, leggiDatiGrafico(banco.ingressi), rapporto);
    // The ratio is reset because a file read back reports ratio 1. Only the pixels are compared.
    attesa.setDevicePixelRatio(1.0);
    QCOMPARE(comeRgb(scritta), comeRgb(attesa));
}

void TestGrafico::esportaAnnullato()
{
    QTemporaryDir cartella;
    QVERIFY(cartella.isValid());
    Banco banco;
    FrmGrafico finestra(banco.ambiente, banco.ingressi);
    finestra.setAttribute(Qt::WA_DeleteOnClose, false);
    // An empty path is how the test answers the save dialog as cancelled.
    banco.dialoghi.prossimoFile(QString());

    finestra.findChild<QAction *>(u"mnuEsporta"_s)->trigger();

    QCOMPARE(banco.dialoghi.richiesteSalva.size(), 1);
    QVERIFY(banco.dialoghi.messaggi.isEmpty());
    // A cancelled export writes nothing to the folder.
    QVERIFY(QDir(cartella.path()).isEmpty());
}

// A write that fails says so, naming the file, and leaves what was there.
void TestGrafico::esportaNonRiuscito_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<bool>("esistente");
    QTest::addColumn<bool>("discoPieno");

    QTest::newRow("folder missing") << u"manca/grafico.bmp"_s << false << false;
    QTest::newRow("BMP write fails over an existing file") << u"grafico.bmp"_s << true << true;
    QTest::newRow("PNG write fails over an existing file") << u"grafico.png"_s << true << true;
}

void TestGrafico::esportaNonRiuscito()
{
    QFETCH(QString, nome);
    QFETCH(bool, esistente);
    QFETCH(bool, discoPieno);

    QTemporaryDir cartella;
    QVERIFY(cartella.isValid());
    const QString percorso = cartella.filePath(nome);
    // Content written before the export. The failing export must leave it as it was.
    const QByteArray vecchio("contenuto precedente");
    if (esistente) {
        QFile file(percorso);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(vecchio), vecchio.size());
    }
    Banco banco;
    FrmGrafico finestra(banco.ambiente, banco.ingressi);
    finestra.setAttribute(Qt::WA_DeleteOnClose, false);
    banco.dialoghi.prossimoFile(percorso);

    {
        // The limit is made only in the disk-full rows, and ends with the block before the checks
        // read the file.
        std::optional<LimiteFile> limite;
        if (discoPieno)
            limite.emplace(64);
        finestra.findChild<QAction *>(u"mnuEsporta"_s)->trigger();
    }

    QCOMPARE(banco.dialoghi.messaggi.size(), 1);
    const Messaggio &m = banco.dialoghi.messaggi.first();
    QCOMPARE(m.icona, QMessageBox::Critical);
    QCOMPARE(m.pulsanti, QMessageBox::StandardButtons(QMessageBox::Ok));
    const QString nominato = QDir::toNativeSeparators(percorso);
    QVERIFY2(m.testo.contains(nominato), qPrintable(m.testo));
    // Something must follow the path once quotes, colons and spaces are stripped, so the message
    // gives a reason, not just the name.
    QVERIFY2(!m.testo.section(nominato, 1).remove(u'"').remove(u':').trimmed().isEmpty(), qPrintable(m.testo));

    if (esistente) {
        QFile file(percorso);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), vecchio);
        // Only the original file is in the folder, so the failed write left no other file beside
        // it.
        QCOMPARE(QDir(cartella.path()).entryList(QDir::Files), QStringList{nome});
    } else {
        // With no folder to write into, no file appears at that path.
        QVERIFY(!QFile::exists(percorso));
    }
}

QTEST_MAIN(TestGrafico)
#include "tst_grafico.moc"
