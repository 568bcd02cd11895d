// SPDX-License-Identifier: GPL-3.0-or-later
// The program's style and its SVG icons draw what Fusion and Qt's SVG icons draw, without
// loading the image plugins at start.
#include "iconasvg.h"
#include "stileprogramma.h"

#include <QApplication>
#include <QDirIterator>
#include <QGroupBox>
#include <QImage>
#include <QMainWindow>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolBar>

#include <memory>

using namespace Qt::StringLiterals;

// Each slot draws the same input twice, once through StileProgramma or ::iconaSvg and once through
// Fusion or a plain QIcon, and then requires the two results to match pixel for pixel. Each *_data
// slot feeds rows to the slot of the same name.
class TestStile : public QObject
{
    Q_OBJECT

private slots:
    void cornice_data();
    void cornice();
    void barraDiScorrimento_data();
    void barraDiScorrimento();
    void sfondoToolbar_data();
    void sfondoToolbar();
    void frecciaToolbar_data();
    void frecciaToolbar();
    void iconaSvg_data();
    void iconaSvg();
    void iconaSvgMancante();
    void iconePronte_data();
    void iconePronte();
};

namespace {

// The widget drawn whole, or only the given part as a repaint does.
QImage disegna(QWidget &w, QStyle *stile, qreal scala, const QRegion &parte = {})
{
    // The style stays set on the widget after this returns. Callers therefore call
    // setStyle(nullptr) before the style objects they passed are destroyed.
    w.setStyle(stile);
    // The image is sized in device pixels and then given the scale as its pixel ratio, so render
    // works in logical coordinates. For example, a 180×90 box at 2.0 gives a 360×180 image.
    QImage immagine(w.size() * scala, QImage::Format_ARGB32_Premultiplied);
    immagine.setDevicePixelRatio(scala);
    // A new QImage holds uninitialised memory, so both styles must start from the same white
    // background.
    immagine.fill(Qt::white);
    // An empty region renders the whole widget. A non-empty one clips the paint to that region, as
    // a partial repaint would.
    w.render(&immagine, {}, parte);
    return immagine;
}

} // namespace

// The rows cover a titled box, an untitled one, a checkable box without a title, and a titled box
// at 200 %.
void TestStile::cornice_data()
{
    QTest::addColumn<QString>("titolo");
    QTest::addColumn<bool>("spuntabile");
    QTest::addColumn<qreal>("scala");
    QTest::newRow("con titolo") << u"Dati terreno"_s << false << 1.0;
    QTest::newRow("senza titolo") << QString() << false << 1.0;
    QTest::newRow("spuntabile senza titolo") << QString() << true << 1.0;
    QTest::newRow("con titolo al 200 %") << u"Fabbricato"_s << false << 2.0;
}

void TestStile::cornice()
{
    QFETCH(QString, titolo);
    QFETCH(bool, spuntabile);
    QFETCH(qreal, scala);
    QGroupBox riquadro(titolo);
    riquadro.setCheckable(spuntabile);
    riquadro.resize(180, 90);
    // QStyleFactory::create hands back a new style that the caller owns, so unique_ptr deletes it
    // at the end of the slot.
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(u"Fusion"_s));
    StileProgramma programma;
    const QImage attesa = disegna(riquadro, fusion.get(), scala);
    const QImage ottenuta = disegna(riquadro, &programma, scala);
    // A repaint of a piece across the edge, as when a control inside the frame changes.
    const QRegion pezzo(QRect(150, 60, 50, 40));
    // The rectangle runs from x 150 to 200 and from y 60 to 100, so it crosses the 180×90 box on
    // its right and bottom edges.
    const QImage pezzoAtteso = disegna(riquadro, fusion.get(), scala, pezzo);
    const QImage pezzoOttenuto = disegna(riquadro, &programma, scala, pezzo);
    // riquadro is declared before both styles, so it outlives them. Detaching the style here keeps
    // the group box from pointing at a destroyed style while it is torn down.
    riquadro.setStyle(nullptr);
    QCOMPARE(ottenuta, attesa);
    QCOMPARE(pezzoOttenuto, pezzoAtteso);
    // If the region had no effect, the piece would equal the full image, and the piece comparison
    // would only repeat the first one.
    QVERIFY(pezzoAtteso != attesa);
}

// A vertical scroll bar drawn in pieces is Fusion's, in every state it can be drawn in.
void TestStile::barraDiScorrimento_data()
{
    // The state and active sub-controls are stored as plain ints and rebuilt as QStyle flags in
    // the test.
    QTest::addColumn<int>("altezza");
    QTest::addColumn<int>("valore");
    QTest::addColumn<int>("stato");
    QTest::addColumn<int>("attivi");
    const auto normale = static_cast<int>(QStyle::State_Enabled);
    const auto premuta = static_cast<int>(QStyle::State_Enabled | QStyle::State_Sunken);
    const auto sotto = static_cast<int>(QStyle::State_Enabled | QStyle::State_MouseOver);
    const auto maniglia = static_cast<int>(QStyle::SC_ScrollBarSlider);
    QTest::newRow("in cima") << 290 << 0 << normale << 0;
    QTest::newRow("a metà") << 290 << 50 << normale << 0;
    QTest::newRow("in fondo") << 290 << 100 << normale << 0;
    QTest::newRow("maniglia premuta") << 290 << 37 << premuta << maniglia;
    QTest::newRow("maniglia sotto il mouse") << 290 << 63 << sotto << maniglia;
    QTest::newRow("freccia in basso premuta") << 290 << 20 << premuta << static_cast<int>(QStyle::SC_ScrollBarAddLine);
    QTest::newRow("freccia in alto sotto il mouse") << 290 << 80 << sotto << static_cast<int>(QStyle::SC_ScrollBarSubLine);
    // A state of 0 lacks State_Enabled, so the bar is drawn disabled.
    QTest::newRow("disattivata") << 290 << 0 << 0 << 0;
    // These three rows vary the height: 40 and 65 are short against the 14 px width, and 1300 is
    // very long.
    QTest::newRow("corta") << 40 << 30 << normale << 0;
    QTest::newRow("appena più di un pezzo") << 65 << 90 << normale << 0;
    QTest::newRow("molto lunga") << 1300 << 44 << normale << 0;
}

void TestStile::barraDiScorrimento()
{
    QFETCH(int, altezza);
    QFETCH(int, valore);
    QFETCH(int, stato);
    QFETCH(int, attivi);
    QStyleOptionSlider opzione;
    // The bar is 14 px wide and altezza tall, and it is drawn straight through the style with no
    // widget.
    opzione.rect = QRect(0, 0, 14, altezza);
    opzione.palette = QApplication::palette();
    opzione.state = QStyle::State(stato);
    opzione.orientation = Qt::Vertical;
    opzione.minimum = 0;
    opzione.maximum = 100;
    // With a range of 0–100 and a page step of 20, the style derives the handle's length from the
    // page step's share of the range.
    opzione.pageStep = 20;
    opzione.singleStep = 1;
    // Position and value are set to the same number, so the handle lands in one place whichever
    // field a style reads.
    opzione.sliderPosition = valore;
    opzione.sliderValue = valore;
    opzione.subControls = QStyle::SC_All;
    opzione.activeSubControls = QStyle::SubControls(attivi);
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(u"Fusion"_s));
    StileProgramma programma;
    // The image is 6 px wider and 10 px taller than the option's rectangle, so anything either
    // style paints outside the bar also takes part in the comparison.
    const auto disegnata = [&](QStyle *stile) {
        QImage immagine(20, altezza + 10, QImage::Format_ARGB32_Premultiplied);
        immagine.fill(Qt::white);
        QPainter pittore(&immagine);
        stile->drawComplexControl(QStyle::CC_ScrollBar, &opzione, &pittore);
        return immagine;
    };
    QCOMPARE(disegnata(&programma), disegnata(fusion.get()));
}

// A toolbar's background, drawn in tiles, is Fusion's.
void TestStile::sfondoToolbar_data()
{
    QTest::addColumn<int>("larghezza");
    QTest::addColumn<Qt::ToolBarArea>("area");
    QTest::addColumn<bool>("inFinestra");
    QTest::addColumn<qreal>("scala");
    QTest::newRow("larga, in alto") << 780 << Qt::TopToolBarArea << true << 1.0;
    QTest::newRow("larga, in alto, al 200 %") << 780 << Qt::TopToolBarArea << true << 2.0;
    // Widths of 9 and 5 pixels exercise a background only a few pixels wide.
    QTest::newRow("stretta") << 9 << Qt::TopToolBarArea << true << 1.0;
    QTest::newRow("larga pochi pixel") << 5 << Qt::TopToolBarArea << true << 1.0;
    QTest::newRow("in basso") << 400 << Qt::BottomToolBarArea << true << 1.0;
    QTest::newRow("a sinistra, verticale") << 60 << Qt::LeftToolBarArea << true << 1.0;
    // This row leaves the toolbar out of any QMainWindow, parented to a plain widget.
    QTest::newRow("fuori da una finestra principale") << 400 << Qt::TopToolBarArea << false << 1.0;
}

void TestStile::sfondoToolbar()
{
    QFETCH(int, larghezza);
    QFETCH(Qt::ToolBarArea, area);
    QFETCH(bool, inFinestra);
    QFETCH(qreal, scala);
    QMainWindow finestra;
    QWidget altrove;
    // The toolbar is owned by whichever stack object it is parented to and is deleted with it.
    // Only the main-window case goes through addToolBar.
    auto *barra = new QToolBar(inFinestra ? static_cast<QWidget *>(&finestra) : &altrove);
    barra->addAction(u"Apri"_s);
    if (inFinestra)
        finestra.addToolBar(area, barra);
    const bool orizzontale = area == Qt::TopToolBarArea || area == Qt::BottomToolBarArea;
    barra->setOrientation(orizzontale ? Qt::Horizontal : Qt::Vertical);
    // Horizontal areas use the row's width with a height of 44. Vertical areas always use 44×300.
    barra->setFixedSize(orizzontale ? QSize(larghezza, 44) : QSize(44, 300));
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(u"Fusion"_s));
    StileProgramma programma;
    const QImage attesa = disegna(*barra, fusion.get(), scala);
    const QImage ottenuta = disegna(*barra, &programma, scala);
    // The styles are about to go out of scope while the toolbar lives on in its parent, so the
    // style is detached first.
    barra->setStyle(nullptr);
    QCOMPARE(ottenuta, attesa);
}

void TestStile::frecciaToolbar_data()
{
    QTest::addColumn<int>("icona");
    QTest::addColumn<Qt::LayoutDirection>("direzione");
    // The pixmap enum travels as an int because it is a QTest column, and it is cast back in the
    // test.
    QTest::newRow("orizzontale") << int(QStyle::SP_ToolBarHorizontalExtensionButton) << Qt::LeftToRight;
    QTest::newRow("orizzontale, da destra") << int(QStyle::SP_ToolBarHorizontalExtensionButton) << Qt::RightToLeft;
    QTest::newRow("verticale") << int(QStyle::SP_ToolBarVerticalExtensionButton) << Qt::LeftToRight;
}

void TestStile::frecciaToolbar()
{
    QFETCH(int, icona);
    QFETCH(Qt::LayoutDirection, direzione);
    const auto quale = static_cast<QStyle::StandardPixmap>(icona);
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(u"Fusion"_s));
    StileProgramma programma;
    QStyleOption opzione;
    // The option carries the layout direction, so both styles choose the extension icon for the
    // same direction.
    opzione.direction = direzione;
    const QIcon attesa = fusion->standardIcon(quale, &opzione);
    const QIcon ottenuta = programma.standardIcon(quale, &opzione);
    // Two null icons would agree on size and on their empty pixmaps, so without this check a
    // missing icon would pass.
    QVERIFY(!ottenuta.isNull());
    // Each side length is checked twice: first the size each icon reports for that box, then the
    // pixels it draws.
    for (const int lato : {12, 16}) {
        QCOMPARE(ottenuta.actualSize(QSize(lato, lato)), attesa.actualSize(QSize(lato, lato)));
        QCOMPARE(ottenuta.pixmap(lato, lato).toImage(), attesa.pixmap(lato, lato).toImage());
    }
}

void TestStile::iconaSvg_data()
{
    QTest::addColumn<QString>("percorso");
    QTest::addColumn<QSize>("lato");
    QTest::addColumn<qreal>("scala");
    QTest::addColumn<QIcon::Mode>("modo");
    // The rows cover a toolbar icon at 100 % and 200 %, a disabled icon, a 90×40 box that is not
    // square, and a 48 px icon.
    QTest::newRow("toolbar 16") << u":/toolbar/apri.svg"_s << QSize(16, 16) << 1.0 << QIcon::Normal;
    QTest::newRow("toolbar 16 al 200 %") << u":/toolbar/apri.svg"_s << QSize(16, 16) << 2.0 << QIcon::Normal;
    QTest::newRow("toolbar disattivata") << u":/toolbar/salva.svg"_s << QSize(16, 16) << 1.0 << QIcon::Disabled;
    QTest::newRow("litologia in un riquadro non quadrato") << u":/litologie/sabbia.svg"_s << QSize(90, 40) << 1.0
                                                           << QIcon::Normal;
    QTest::newRow("icona del programma 48") << u":/icona.svg"_s << QSize(48, 48) << 1.0 << QIcon::Normal;
}

void TestStile::iconaSvg()
{
    QFETCH(QString, percorso);
    QFETCH(QSize, lato);
    QFETCH(qreal, scala);
    QFETCH(QIcon::Mode, modo);
    // The reference icon is built by QIcon straight from the resource path.
    const QIcon qt(percorso);
    // The global scope operator is needed because the slot iconaSvg hides the free function of the
    // same name inside this member.
    const QIcon nostra = ::iconaSvg(percorso);
    QVERIFY(!nostra.isNull());
    // Sizes are compared first, so a box that is fitted differently fails here with a clear size
    // mismatch instead of as a pixel difference.
    QCOMPARE(nostra.actualSize(lato, modo), qt.actualSize(lato, modo));
    // Twice: the second comes from what the first drew.
    for (int volta = 0; volta < 2; ++volta) {
        const QPixmap ottenuta = nostra.pixmap(lato, scala, modo);
        const QPixmap attesa = qt.pixmap(lato, scala, modo);
        // Two pixmaps with equal pixels but different pixel ratios would be shown at different
        // sizes, so the ratio is checked separately.
        QCOMPARE(ottenuta.devicePixelRatio(), attesa.devicePixelRatio());
        // Both images are converted to one format, so only the pixels decide the comparison.
        QCOMPARE(ottenuta.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 attesa.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
    // Painted into a box larger than the picture, it sits in the middle as Qt's does.
    QImage attesa(lato * 2, QImage::Format_ARGB32_Premultiplied);
    attesa.fill(Qt::white);
    // This is an implicitly shared copy of the white image. Opening a painter on one of the two
    // detaches it, so each starts white.
    QImage ottenuta = attesa;
    {
        // The painter lives in its own block so that painting has ended before the images are
        // compared.
        QPainter p(&attesa);
        qt.paint(&p, QRect(QPoint(0, 0), lato * 2), Qt::AlignCenter, modo);
    }
    {
        QPainter p(&ottenuta);
        nostra.paint(&p, QRect(QPoint(0, 0), lato * 2), Qt::AlignCenter, modo);
    }
    QCOMPARE(ottenuta, attesa);
}

void TestStile::iconaSvgMancante()
{
    // The path names no resource.
    const QIcon icona = ::iconaSvg(u":/non/esiste.svg"_s);
    QVERIFY(icona.isNull());
    // A pixmap asked of that icon must come back null too, rather than as a drawn picture.
    QVERIFY(icona.pixmap(16, 16).isNull());
}

// The pictures drawn at build time are the pictures Qt draws from the SVG file at that size.
void TestStile::iconePronte_data()
{
    QTest::addColumn<QString>("percorso");
    QTest::addColumn<QSize>("pixel");
    // Only entries whose name carries '@' and a size are turned into rows. As an example, the
    // entry ":/raster/x/a.svg@32x16" gives the path ":/x/a.svg", because mid(9) drops the 9
    // characters of ":/raster/", and gives the size 32×16.
    QDirIterator voci(u":/raster"_s, QDir::Files, QDirIterator::Subdirectories);
    int quante = 0;
    while (voci.hasNext()) {
        const QString voce = voci.next();
        if (!voce.contains(u'@'))
            continue;
        // Everything after the first '@' is taken, and then split at 'x' into width and height.
        const QString misura = voce.section(u'@', 1);
        const QSize pixel(misura.section(u'x', 0, 0).toInt(), misura.section(u'x', 1).toInt());
        QTest::newRow(qPrintable(voce)) << u":/"_s + voce.section(u'@', 0, 0).mid(9) << pixel;
        ++quante;
    }
    // Requiring at least 40 rows makes an empty or renamed resource folder fail, instead of
    // running no rows at all.
    QVERIFY(quante >= 40);
}

void TestStile::iconePronte()
{
    QFETCH(QString, percorso);
    QFETCH(QSize, pixel);
    // The count is read before the icon is built, so the comparison below shows whether loading or
    // drawing read the SVG file.
    const int letti = iconaSvgFileLetti();
    const QIcon nostra = ::iconaSvg(percorso);
    QVERIFY(!nostra.isNull());
    // A box as wide as the picture and taller: pictures that are not square fill its width.
    const QSize riquadro(pixel.width(), pixel.height() * 2);
    // In a box W wide and 2H tall, the icon must report exactly its stored W×H picture.
    QCOMPARE(nostra.actualSize(riquadro), pixel);
    const QImage ottenuta = nostra.pixmap(riquadro).toImage();
    // Drawn from the build's pixels, not from the file.
    QCOMPARE(iconaSvgFileLetti(), letti);
    // The reference is drawn by QIcon from the SVG file in the same box.
    QCOMPARE(ottenuta.convertToFormat(QImage::Format_ARGB32_Premultiplied),
             QIcon(percorso).pixmap(riquadro).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

// QTEST_MAIN creates a QApplication, which the widgets and styles here need.
QTEST_MAIN(TestStile)
#include "tst_stile.moc"
