// SPDX-License-Identifier: GPL-3.0-or-later
#include "disegnohv.h"

#include <QBuffer>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QColor bianco(255, 255, 255);

// A curve with one peak A0 = 4 at 2 Hz, σA = 1.25, from 0.5 to 20 Hz.
CurvaHV curvaProva(int punti = 200)
{
    CurvaHV c;
    for (int i = 0; i < punti; ++i) {
        const double f = 0.5 * std::pow(40.0, double(i) / (punti - 1));
        c.frequenze.append(f);
        c.media.append(1.0 + 3.0 * std::exp(-std::pow(std::log(f / 2.0) / 0.25, 2)));
        c.sigma.append(1.25);
    }
    return c;
}

DatiHV datiProva()
{
    DatiHV d;
    d.curva = curvaProva();
    d.f0 = 2.0;
    d.sigmaF = 0.2;
    d.edificio = {{u"F1"_s, 6.0}};
    return d;
}

StileGrafico stileProva()
{
    StileGrafico s;
    s.sfondo = bianco;
    s.testo = QColor(0, 0, 0);
    s.griglia = bianco; // an invisible grid keeps the probes clean
    s.carattere = QFont(u"Liberation Sans"_s);
    s.carattere.setPointSizeF(8.0);
    return s;
}

QImage disegna(const DatiHV &dati, const QSize &dimensione = QSize(600, 400), qreal rapporto = 1.0,
               const QRectF &target = QRectF())
{
    QImage immagine(dimensione * rapporto, QImage::Format_ARGB32);
    immagine.setDevicePixelRatio(rapporto);
    immagine.fill(Qt::transparent);
    QPainter p(&immagine);
    disegnaCurvaHV(p, target.isNull() ? QRectF(QPointF(0, 0), dimensione) : target, dati, stileProva());
    return immagine;
}

// The colour at a logical point.
QColor colore(const QImage &immagine, double x, double y)
{
    const qreal r = immagine.devicePixelRatio();
    return immagine.pixelColor(static_cast<int>(std::floor(x * r)), static_cast<int>(std::floor(y * r)));
}

// A translucent colour laid over white, as it shows on the image.
QColor suBianco(const QColor &c)
{
    const double a = c.alphaF();
    return QColor::fromRgbF(float(c.redF() * a + (1 - a)), float(c.greenF() * a + (1 - a)), float(c.blueF() * a + (1 - a)));
}

bool simile(const QColor &a, const QColor &b, int tolleranza = 3)
{
    return std::abs(a.red() - b.red()) <= tolleranza && std::abs(a.green() - b.green()) <= tolleranza
        && std::abs(a.blue() - b.blue()) <= tolleranza && a.alpha() == 255;
}

QString descrivi(const QColor &c)
{
    return c.name(QColor::HexArgb);
}

} // namespace

class TstCurvaHV : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    void scala_data();
    void scala();
    void parti_data();
    void parti();
    void soloDentroIlBersaglio();
    void curvaLungaDisegnataPresto();
    void etichetteNelSvg_data();
    void etichetteNelSvg();
    void legendaSoloDiCioCheCe();
    void paginaPdf();
    void sovrapposta_data();
    void sovrapposta();
};

void TstCurvaHV::scala_data()
{
    QTest::addColumn<DatiHV>("dati");
    QTest::addColumn<double>("fMin");
    QTest::addColumn<double>("fMax");
    QTest::addColumn<double>("aMax");

    QTest::newRow("curve from 0.5 to 20 Hz, A·σ up to 5") << datiProva() << 0.5 << 20.0 << 6.0;
    DatiHV lontano = datiProva();
    lontano.edificio = {{u"F1"_s, 30.0}};
    QTest::newRow("a building far above widens the axis to its band") << lontano << 0.5 << 50.0 << 6.0;
    DatiHV aMano;
    aMano.f0 = 1.0;
    aMano.sigmaF = 0.1;
    QTest::newRow("f0 by hand, no curve") << aMano << 0.5 << 2.0 << 1.0;
    QTest::newRow("nothing at all") << DatiHV() << 0.1 << 100.0 << 1.0;
}

void TstCurvaHV::scala()
{
    QFETCH(DatiHV, dati);
    QFETCH(double, fMin);
    QFETCH(double, fMax);
    QFETCH(double, aMax);

    const QRectF target(0, 0, 600, 400);
    QImage immagine(600, 400, QImage::Format_ARGB32);
    const ScalaHV s = scalaCurvaHV(target, dati, stileProva(), &immagine);
    QCOMPARE(s.fMin, fMin);
    QCOMPARE(s.fMax, fMax);
    QCOMPARE(s.aMax, aMax);
    QVERIFY(target.contains(s.area));
    // A logarithmic axis: each factor of ten takes the same width.
    QVERIFY(std::fabs((s.x(10.0) - s.x(1.0)) - (s.x(1.0) - s.x(0.1))) < 1e-9);
    QCOMPARE(s.x(fMin), s.area.left());
    QCOMPARE(s.x(fMax), s.area.right());
}

void TstCurvaHV::parti_data()
{
    QTest::addColumn<qreal>("rapporto");
    QTest::newRow("100 %") << qreal(1.0);
    QTest::newRow("200 %") << qreal(2.0);
}

void TstCurvaHV::parti()
{
    QFETCH(qreal, rapporto);

    const DatiHV dati = datiProva();
    const QImage im = disegna(dati, QSize(600, 400), rapporto);
    QImage misura(600, 400, QImage::Format_ARGB32);
    misura.setDevicePixelRatio(rapporto);
    const ScalaHV s = scalaCurvaHV(QRectF(0, 0, 600, 400), dati, stileProva(), &misura);
    const double alto = s.area.top() + 4; // above the curve and its band everywhere

    // The mean curve at its peak and away from it.
    for (int i : {20, 74}) {
        const double f = dati.curva->frequenze.at(i);
        const double a = dati.curva->media.at(i);
        QVERIFY2(simile(colore(im, s.x(f), s.y(a)), coloriHV::curva, 40), qPrintable(descrivi(colore(im, s.x(f), s.y(a)))));
    }
    // The ±σ band between the mean and A·σ, at 0.7 Hz where the mean is 1.
    QVERIFY2(simile(colore(im, s.x(0.7), s.y(1.12)), suBianco(coloriHV::bandaCurva)),
             qPrintable(descrivi(colore(im, s.x(0.7), s.y(1.12)))));
    // Above A·σ and below A/σ there is no band.
    QVERIFY(simile(colore(im, s.x(0.7), s.y(1.45)), bianco));
    QVERIFY(simile(colore(im, s.x(0.7), s.y(0.7)), bianco));
    // f0: its line, and its ±σf band on either side.
    QVERIFY(simile(colore(im, std::round(s.x(2.0)) - 0.5, alto), coloriHV::f0));
    QVERIFY2(simile(colore(im, s.x(2.1), alto), suBianco(coloriHV::bandaF0)), qPrintable(descrivi(colore(im, s.x(2.1), alto))));
    QVERIFY(simile(colore(im, s.x(1.9), alto), suBianco(coloriHV::bandaF0)));
    QVERIFY(simile(colore(im, s.x(2.3), alto), bianco));
    // The building's line at 6 Hz and its double-resonance band from 4 to 9 Hz.
    QVERIFY(simile(colore(im, std::round(s.x(6.0)) - 0.5, alto), coloriHV::edificio));
    QVERIFY(simile(colore(im, std::round(s.x(6.0)) + 0.5, alto), coloriHV::edificio));
    QVERIFY(simile(colore(im, s.x(4.2), alto), suBianco(coloriHV::bandaRisonanza)));
    QVERIFY(simile(colore(im, s.x(8.8), alto), suBianco(coloriHV::bandaRisonanza)));
    QVERIFY(simile(colore(im, s.x(3.8), alto), bianco));
    QVERIFY(simile(colore(im, s.x(9.4), alto), bianco));
    // The frame of the axes, in the text colour.
    QVERIFY(simile(colore(im, std::round(s.area.left()), s.area.center().y()), QColor(0, 0, 0)));
    QVERIFY(simile(colore(im, s.x(3.0), std::round(s.area.bottom())), QColor(0, 0, 0)));
    // A tick under each labelled frequency (1, 2, 5, 10 Hz), none between them.
    const double sottoCornice = std::round(s.area.bottom()) + 1.5;
    for (double tacca : {1.0, 2.0, 5.0, 10.0})
        QVERIFY2(simile(colore(im, std::round(s.x(tacca)) + 0.5, sottoCornice), QColor(0, 0, 0)), qPrintable(QString::number(tacca)));
    QVERIFY(simile(colore(im, std::round(s.x(1.5)) + 0.5, sottoCornice), bianco));
}

void TstCurvaHV::soloDentroIlBersaglio()
{
    // Drawn into part of a larger surface (a PDF page, an export), nothing leaks outside.
    const QRectF bersaglio(50, 40, 400, 260);
    const QImage im = disegna(datiProva(), QSize(600, 400), 1.0, bersaglio);
    for (int y = 0; y < im.height(); ++y) {
        for (int x = 0; x < im.width(); ++x) {
            if (!bersaglio.contains(QPointF(x + 0.5, y + 0.5)))
                QCOMPARE(im.pixelColor(x, y).alpha(), 0);
        }
    }
    QVERIFY(simile(im.pixelColor(52, 42), bianco));
}

void TstCurvaHV::curvaLungaDisegnataPresto()
{
    // A 10^5-point curve draws the same picture as its points reduced per pixel column would:
    // here only that it draws the curve in the right place.
    DatiHV dati = datiProva();
    dati.curva = curvaProva(100'000);
    const QImage im = disegna(dati);
    QImage misura(600, 400, QImage::Format_ARGB32);
    const ScalaHV s = scalaCurvaHV(QRectF(0, 0, 600, 400), dati, stileProva(), &misura);
    QVERIFY(simile(colore(im, s.x(0.7), s.y(1.0)), coloriHV::curva, 40));
    QVERIFY(simile(colore(im, s.x(0.7), s.y(1.12)), suBianco(coloriHV::bandaCurva)));
}

void TstCurvaHV::etichetteNelSvg_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("meta");
    QTest::newRow("it_IT writes 0,5") << QLocale(QLocale::Italian, QLocale::Italy) << u"0,5"_s;
    QTest::newRow("en_US writes 0.5") << QLocale(QLocale::English, QLocale::UnitedStates) << u"0.5"_s;
}

void TstCurvaHV::etichetteNelSvg()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, meta);
    QLocale::setDefault(locale);

    DatiHV dati = datiProva();
    dati.edificio = {{u"F1 stimata"_s, 6.0}, {u"F long. misurata"_s, 6.3}};
    QByteArray svg;
    QBuffer buffer(&svg);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QSvgGenerator generatore;
    generatore.setOutputDevice(&buffer);
    generatore.setSize(QSize(600, 400));
    generatore.setViewBox(QRect(0, 0, 600, 400));
    {
        QPainter p(&generatore);
        disegnaCurvaHV(p, QRectF(0, 0, 600, 400), dati, stileProva());
    }
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));

    const QString testo = QString::fromUtf8(svg);
    for (const QString &parola : {u"Frequenza (Hz)"_s, u"H/V"_s, u"f0"_s, u"F1 stimata"_s, u"F long. misurata"_s, meta, u">20<"_s,
                                  u"banda di doppia risonanza"_s, u">fabbricato<"_s})
        QVERIFY2(testo.contains(parola), qPrintable(parola));
}

void TstCurvaHV::legendaSoloDiCioCheCe()
{
    // f0 typed by hand: no curve and no building, so the legend names only f0.
    DatiHV dati;
    dati.f0 = 1.5;
    QByteArray svg;
    QBuffer buffer(&svg);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QSvgGenerator generatore;
    generatore.setOutputDevice(&buffer);
    generatore.setSize(QSize(600, 400));
    {
        QPainter p(&generatore);
        disegnaCurvaHV(p, QRectF(0, 0, 600, 400), dati, stileProva());
    }
    const QString testo = QString::fromUtf8(svg);
    QVERIFY(testo.contains(u">f0<"_s));
    QVERIFY(!testo.contains(u"curva H/V media"_s));
    QVERIFY(!testo.contains(u"doppia risonanza"_s));
    QVERIFY(!testo.contains(u">fabbricato<"_s));
}

void TstCurvaHV::paginaPdf()
{
    // On a PDF page at 1200 dpi the text is measured for the page: the labels stay inside.
    QByteArray pdf;
    QBuffer buffer(&pdf);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QPdfWriter scrittore(&buffer);
    scrittore.setResolution(1200);
    {
        QPainter p(&scrittore);
        const QRectF target(0, 0, 8000, 5000);
        const ScalaHV s = scalaCurvaHV(target, datiProva(), stileProva(), &scrittore);
        QVERIFY(s.area.width() > 6000);
        QVERIFY(s.area.height() > 3000);
        disegnaCurvaHV(p, target, datiProva(), stileProva());
    }
    QVERIFY(pdf.startsWith("%PDF"));
}

void TstCurvaHV::sovrapposta_data()
{
    QTest::addColumn<qreal>("rapporto");
    QTest::newRow("100 %") << qreal(1.0);
    QTest::newRow("200 %") << qreal(2.0);
}

// The transfer function over the H/V curve: its own right-hand scale, the H/V one unchanged.
void TstCurvaHV::sovrapposta()
{
    QFETCH(qreal, rapporto);

    DatiHV dati = datiProva();
    const ScalaHV senza = scalaCurvaHV(QRectF(0, 0, 600, 400), dati, stileProva());
    CurvaSovrapposta ft;
    for (int i = 0; i < 300; ++i) {
        const double f = 0.1 * std::pow(500.0, i / 299.0);
        ft.frequenze.append(f);
        ft.ampiezze.append(1.0 + 11.0 * std::exp(-std::pow(std::log(f / 3.0) / 0.3, 2)));
    }
    ft.etichetta = u"funzione di trasferimento"_s;
    dati.sovrapposta = ft;

    QImage misura(600, 400, QImage::Format_ARGB32);
    misura.setDevicePixelRatio(rapporto);
    const ScalaHV s = scalaCurvaHV(QRectF(0, 0, 600, 400), dati, stileProva(), &misura);
    QCOMPARE(s.aMax, senza.aMax);
    QVERIFY(s.aMaxDestra >= 12.0 && s.aMaxDestra < 20.0);
    // Room for the right-hand labels.
    QVERIFY(s.area.right() < senza.area.right() - 10);

    const QImage im = disegna(dati, QSize(600, 400), rapporto);
    // The dashed curve near its peak and on its flank, on the right-hand scale (a dash may leave a
    // gap at one point: look a few pixels along it).
    for (const double f : {3.0, 5.0}) {
        const double a = 1.0 + 11.0 * std::exp(-std::pow(std::log(f / 3.0) / 0.3, 2));
        bool trovato = false;
        for (int dx = -4; dx <= 4 && !trovato; ++dx) {
            for (int dy = -2; dy <= 2 && !trovato; ++dy)
                trovato = simile(colore(im, s.x(f) + dx, s.yDestra(a) + dy), coloriHV::sovrapposta, 60);
        }
        QVERIFY2(trovato, qPrintable(QString::number(f)));
    }

    // Its entry in the legend and its axis title, in an SVG.
    QByteArray svg;
    QBuffer buffer(&svg);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QSvgGenerator generatore;
    generatore.setOutputDevice(&buffer);
    generatore.setSize(QSize(600, 400));
    {
        QPainter p(&generatore);
        disegnaCurvaHV(p, QRectF(0, 0, 600, 400), dati, stileProva());
    }
    const QString testo = QString::fromUtf8(svg);
    QVERIFY(testo.contains(u"funzione di trasferimento (scala a destra)"_s));
    QVERIFY(testo.contains(u">FT<"_s));
}

QTEST_MAIN(TstCurvaHV)
#include "tst_curvahv.moc"
