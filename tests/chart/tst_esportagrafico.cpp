// SPDX-License-Identifier: GPL-3.0-or-later
#include "ambiente.h"
#include "dialoghiprogrammati.h"
#include "disegnografico.h"
#include "finestre.h"
#include "frmgrafico.h"
#include "ingressiprova.h"
#include "limitefile.h"

#include <QAction>
#include <QFile>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <cmath>

using namespace Qt::StringLiterals;

// The chart window's export as SVG (vectors) and as PNG for documents.
class TestEsportaGrafico : public QObject
{
    Q_OBJECT

private slots:
    void svg_data();
    void svg();
    void pngDoppio();
    void svgNonRiuscitoLasciaIlFile();
};

namespace {

// Members are declared before ambiente on purpose: members are built in declaration order, and
// ambiente's initializer takes stato, dialoghi and finestre by reference, so they must already
// exist when it is constructed.
struct Banco
{
    StatoCondiviso stato;
    DialoghiProgrammati dialoghi;
    FinestreCaricate finestre;
    Ambiente ambiente{stato, dialoghi, finestre};
    IngressiProva ingressi;
};

// Sixty-one frequencies spaced evenly on a log scale, 0.2·150^(i/60), so i = 0 gives 0.2 Hz and i
// = 60 gives 30 Hz. The mean peaks at 1 + 3/(1 + 0) = 4 where f = 2 Hz. σ is 1.4 throughout, f0 is
// 2 Hz with σf 0.2, and there is one building frequency at 4.2 Hz.
DatiHV curvaProva()
{
    CurvaHV c;
    for (int i = 0; i <= 60; ++i) {
        const double f = 0.2 * std::pow(150.0, i / 60.0);
        c.frequenze << f;
        c.media << 1.0 + 3.0 / (1.0 + std::pow(std::log(f / 2.0) * 4.0, 2.0));
        c.sigma << 1.4;
    }
    DatiHV dati;
    dati.curva = c;
    dati.f0 = 2.0;
    dati.sigmaF = 0.2;
    dati.edificio.append({u"F1 stimata"_s, 4.2});
    return dati;
}

// The file is queued before the action fires, because trigger() runs the export at once and the
// save request it makes is answered with percorso.
void esporta(Banco &banco, FrmGrafico &finestra, const QString &percorso)
{
    banco.dialoghi.prossimoFile(percorso);
    finestra.findChild<QAction *>(u"mnuEsporta"_s)->trigger();
}

} // namespace

void TestEsportaGrafico::svg_data()
{
    QTest::addColumn<bool>("curvaHV");
    QTest::newRow("comparison chart") << false;
    QTest::newRow("H/V view") << true;
}

void TestEsportaGrafico::svg()
{
    QFETCH(bool, curvaHV);
    QLocale::setDefault(QLocale(u"it_IT"_s));
    QTemporaryDir cartella;
    Banco banco;
    // The window gets the H/V data at construction, so switching to the H/V view later has a curve
    // to show.
    FrmGrafico finestra(banco.ambiente, banco.ingressi, curvaProva());
    finestra.setAttribute(Qt::WA_DeleteOnClose, false);
    finestra.show();
    // By default the expected viewBox is the comparison chart's logical image size. When the H/V
    // view is chosen, the H/V widget's size replaces it.
    QSize dimensione = finestra.immagine().size();
    if (curvaHV) {
        QAction *vista = nullptr;
        // The view action is found by its visible text. If several match, the last one is kept.
        for (QAction *a : finestra.menuBar()->actions()) {
            if (a->text() == u"Curva H/V"_s)
                vista = a;
        }
        QVERIFY(vista);
        vista->trigger();
        QVERIFY(finestra.curvaHVMostrata());
        dimensione = finestra.findChild<QWidget *>(u"picCurvaHV"_s)->size();
    }
    const QString percorso = cartella.filePath(u"grafico.svg"_s);
    esporta(banco, finestra, percorso);
    // An empty message list means the export went through. Otherwise the first message's text is
    // printed with the failure.
    QVERIFY2(banco.dialoghi.messaggi.isEmpty(), qPrintable(banco.dialoghi.messaggi.value(0).testo));
    QVERIFY(banco.dialoghi.richiesteSalva.first().filtri.contains(u"SVG (*.svg)"_s));

    QFile file(percorso);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QXmlStreamAttributes radice;
    int testi = 0;
    int tracciati = 0;
    int immagini = 0;
    // Only start elements are counted. The root's attributes are taken from the first svg element
    // alone. Drawing primitives of four kinds count together, and embedded raster images are
    // counted apart.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"svg" && radice.isEmpty())
            radice = xml.attributes();
        else if (xml.name() == u"text")
            ++testi;
        else if (xml.name() == u"path" || xml.name() == u"polyline" || xml.name() == u"rect" || xml.name() == u"line")
            ++tracciati;
        else if (xml.name() == u"image")
            ++immagini;
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    // The viewBox must be exactly the logical size. For a 600 x 400 chart that is "0 0 600 400".
    QCOMPARE(radice.value(u"viewBox"_s).toString(), u"0 0 %1 %2"_s.arg(dimensione.width()).arg(dimensione.height()));
    // Width and height in millimetres, at the generator's 72 dpi unless set: the chart's proportions.
    const QString larghezza = radice.value(u"width"_s).toString();
    const QString altezza = radice.value(u"height"_s).toString();
    QVERIFY2(larghezza.endsWith(u"mm"_s) && altezza.endsWith(u"mm"_s), qPrintable(larghezza));
    const double w = larghezza.chopped(2).toDouble();
    const double h = altezza.chopped(2).toDouble();
    QVERIFY(w > 0 && h > 0);
    // Only the proportion is checked, to 1 %. For example, 600 x 400 needs w/h between 1.49 and
    // 1.51, whatever the millimetre values are.
    QVERIFY2(std::abs(w / h - double(dimensione.width()) / dimensione.height()) < 0.01, qPrintable(larghezza + altezza));
    QVERIFY(testi > 5);     // the axes' labels stay text
    QVERIFY(tracciati > 5); // the grid, bars and curves stay lines
    // A single raster image would mean part of the chart was flattened rather than kept as
    // vectors.
    QCOMPARE(immagini, 0);
}

void TestEsportaGrafico::pngDoppio()
{
    QTemporaryDir cartella;
    Banco banco;
    FrmGrafico finestra(banco.ambiente, banco.ingressi);
    finestra.setAttribute(Qt::WA_DeleteOnClose, false);
    const QString percorso = cartella.filePath(u"grafico.png"_s);
    esporta(banco, finestra, percorso);
    QVERIFY(banco.dialoghi.messaggi.isEmpty());
    // The PNG's ratio is at least 2. On a 1.0 screen the file is twice the logical size, and on a
    // 3.0 screen it is three times.
    const qreal rapporto = std::max(finestra.devicePixelRatioF(), 2.0);
    const QSize logica = finestra.immagine().size();
    const QImage scritta(percorso, "png");
    QCOMPARE(scritta.size(), (QSizeF(logica) * rapporto).toSize());
    QImage attesa = immagineGrafico(logica, leggiDatiGrafico(banco.ingressi), rapporto).convertToFormat(QImage::Format_RGB32);
    // Without this reset, the comparison would also weigh the ratio, which a PNG read from disk
    // reports as 1.
    attesa.setDevicePixelRatio(1.0); // a file keeps the pixels, not the ratio
    QCOMPARE(scritta.convertToFormat(QImage::Format_RGB32), attesa);
}

void TestEsportaGrafico::svgNonRiuscitoLasciaIlFile()
{
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(u"grafico.svg"_s);
    // The text of a previous export, which must still be in the file after the new export fails.
    const QByteArray vecchio("<svg>disegno di prima</svg>");
    {
        QFile file(percorso);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(vecchio);
    }
    Banco banco;
    FrmGrafico finestra(banco.ambiente, banco.ingressi);
    finestra.setAttribute(Qt::WA_DeleteOnClose, false);
    {
        // The scope limits limite to the export call only, so the reads and checks after the block
        // run without it.
        const LimiteFile limite(256);
        esporta(banco, finestra, percorso);
    }
    QCOMPARE(banco.dialoghi.messaggi.size(), 1);
    // The failure message names the path in the platform's separators, as the user would see it.
    QVERIFY(banco.dialoghi.messaggi.first().testo.contains(QDir::toNativeSeparators(percorso)));
    QFile file(percorso);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), vecchio);
}

QTEST_MAIN(TestEsportaGrafico)
#include "tst_esportagrafico.moc"
