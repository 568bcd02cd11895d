// SPDX-License-Identifier: GPL-3.0-or-later
#include "finestraprova.h"
#include "frmmisure.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QTemporaryDir>
#include <QToolBar>

using namespace Qt::StringLiterals;

// The main window with field measurements: the report's section, the status bar, the data
// file, and the Misure window that feeds them.
class TestMisurePrincipale : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void finestraMisureAggiornaIlRapporto();
    void andataERitornoNelFile_data();
    void andataERitornoNelFile();
    void curvaNonPiuPresente();
    void sesameDopoLaRiapertura_data();
    void sesameDopoLaRiapertura();
    void vistaCurvaHVNelGrafico();
};

namespace {

void comando(FinestraProva &f, const QString &chiave)
{
    f.controllo<QToolBar>(u"Toolbar1"_s)->findChild<QAction *>(chiave)->trigger();
}

QByteArray contenuto(const QString &percorso)
{
    QFile file(percorso);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Typing f0 in the Misure window recomputes: section 4 appears and the verdict panel says it
// shows the measured comparison; clearing it brings the first version's report back.
void TestMisurePrincipale::finestraMisureAggiornaIlRapporto()
{
    QLocale::setDefault(QLocale(u"it_IT"_s));
    FinestraProva f;
    QVERIFY(f.attiva());
    f.finestra->cmdCalcola_Click();
    const QString primaVersione = f.rapporto();
    comando(f, u"misure"_s);
    auto *misure = f.finestre.elenco().isEmpty() ? nullptr : qobject_cast<FrmMisure *>(f.finestre.elenco().last());
    QVERIFY(misure);

    Misure m;
    m.f0 = 4.0f;
    m.sigmaF = 0.2f;
    emit misure->misureCambiate(m);
    QVERIFY(f.rapporto().contains(u"4.VERIFICA CON DATI SPERIMENTALI"_s));
    QVERIFY(f.rapporto().contains(u"f0=4 ± 0,2 Hz"_s));
    QCOMPARE(f.pannello(4), u"misure: SI"_s);

    emit misure->misureCambiate(Misure{});
    QCOMPARE(f.rapporto(), primaVersione);
    QCOMPARE(f.pannello(4), u"doppia risonanza: NO"_s);
}

// The measurements go into the data file as keys and come back, in both kinds of locale; a
// project without them writes the first version's seven lines.
void TestMisurePrincipale::andataERitornoNelFile_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("it_IT") << u"it_IT"_s;
    QTest::newRow("en_US") << u"en_US"_s;
}

void TestMisurePrincipale::andataERitornoNelFile()
{
    QFETCH(QString, locale);
    QLocale::setDefault(QLocale(locale));
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(u"misure.tqs"_s);

    Misure m;
    m.f0 = 2.35f;
    m.sigmaF = 0.12f;
    m.A0 = 4.2f;
    m.nw = 42;
    m.lw = 25.0f;
    m.fLongitudinale = 3.9f;
    m.fTrasversale = 3.6f;
    QString rapporto;
    {
        FinestraProva f;
        QVERIFY(f.attiva());
        f.finestra->impostaMisure(m);
        rapporto = f.rapporto();
        f.dialoghi.prossimoFile(percorso);
        comando(f, u"salva"_s);
    }
    const QByteArray scritto = contenuto(percorso);
    QVERIFY2(scritto.endsWith("\r\nf0=2.35\r\nsigma_f0=0.12\r\nA0=4.2\r\nfinestre=42\r\ndurata_finestra=25\r\n"
                              "f1_longitudinale=3.9\r\nf1_trasversale=3.6\r\n"),
             scritto.constData());

    FinestraProva f;
    QVERIFY(f.attiva());
    f.dialoghi.prossimoFile(percorso);
    comando(f, u"apri"_s);
    QVERIFY(f.dialoghi.messaggi.isEmpty());
    QCOMPARE(f.finestra->misureSperimentali(), m);
    QCOMPARE(f.rapporto(), rapporto);
    QCOMPARE(f.pannello(4), u"misure: incerto"_s);

    // Without measurements the file is the first version's again.
    f.finestra->impostaMisure(Misure{});
    f.dialoghi.prossimoFile(percorso);
    comando(f, u"salva"_s);
    QCOMPARE(contenuto(percorso).count('\n'), 7);
}

// The curve's file has moved since the project was saved: the open says so, and the stored
// values still serve.
void TestMisurePrincipale::curvaNonPiuPresente()
{
    QLocale::setDefault(QLocale(u"it_IT"_s));
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(u"spostata.tqs"_s);
    QFile file(percorso);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("8\r\naltra tipologia\r\n10\r\nx\r\ny\r\n100\r\n300\r\nf0=4\r\nfile_curva=/non/esiste/sito.hv\r\n");
    file.close();

    FinestraProva f;
    QVERIFY(f.attiva());
    f.dialoghi.prossimoFile(percorso);
    comando(f, u"apri"_s);
    QCOMPARE(f.dialoghi.messaggi.size(), 1);
    QVERIFY2(f.dialoghi.messaggi.at(0).testo.contains(u"«/non/esiste/sito.hv» non si trova più"_s),
             qPrintable(f.dialoghi.messaggi.at(0).testo));
    QCOMPARE(f.finestra->misureSperimentali().f0, std::optional<float>(4.0f));
    QVERIFY(f.rapporto().contains(u"dal file «sito.hv»"_s));
    QCOMPARE(f.pannello(4), u"misure: SI"_s);
}

// The SESAME check of an imported curve reads the same in the Misure window, in the report and
// after the project is saved and opened again: an emptied window length stays not given, and σf
// is judged at the precision the file keeps.
void TestMisurePrincipale::sesameDopoLaRiapertura_data()
{
    QTest::addColumn<QString>("lw");          // as typed in the window; empty: not given
    QTest::addColumn<QByteArray>("sigma");    // the curve file's σf; ε(2 Hz) = 0,1 Hz
    QTest::addColumn<QString>("affidabilita"); // what every view shows; empty: what the window shows first
    QTest::addColumn<QString>("chiarezza");
    QTest::addColumn<QString>("fMin"); // the peak search's range; empty: the default 0,5–20 Hz
    QTest::addColumn<QString>("fMax");

    QTest::newRow("window length given, σf clearly below ε")
        << u"30"_s << "0.05"_ba << u"curva affidabile: 3 su 3"_s << u"picco chiaro: 6 su 6, ne servono 5"_s << QString()
        << QString();
    QTest::newRow("window length emptied, σf clearly below ε")
        << QString() << "0.05"_ba << u"curva affidabile: 1 su 3"_s << u"picco chiaro: 6 su 6, ne servono 5"_s << QString()
        << QString();
    // Below 0,1 in double precision, 0,1 once rounded to single: judged as stored.
    QTest::newRow("window length given, σf a hair below ε")
        << u"30"_s << "0.09999999999"_ba << u"curva affidabile: 3 su 3"_s << u"picco chiaro: 5 su 6, ne servono 5"_s
        << QString() << QString();
    QTest::newRow("window length emptied, σf a hair below ε")
        << QString() << "0.09999999999"_ba << u"curva affidabile: 1 su 3"_s << u"picco chiaro: 5 su 6, ne servono 5"_s
        << QString() << QString();
    QTest::newRow("window length given, σf at ε")
        << u"25"_s << "0.1"_ba << u"curva affidabile: 3 su 3"_s << u"picco chiaro: 5 su 6, ne servono 5"_s << QString()
        << QString();
    // A search range that leaves the 2 Hz peak out judges another point: the range is kept too.
    QTest::newRow("peak search from 3 to 10 Hz") << u"30"_s << "0.05"_ba << QString() << QString() << u"3"_s << u"10"_s;
}

void TestMisurePrincipale::sesameDopoLaRiapertura()
{
    QFETCH(QString, lw);
    QFETCH(QByteArray, sigma);
    QFETCH(QString, affidabilita);
    QFETCH(QString, chiarezza);
    QFETCH(QString, fMin);
    QFETCH(QString, fMax);
    QLocale::setDefault(QLocale(u"it_IT"_s));
    QTemporaryDir cartella;

    // An hvsrpy CSV with one clear peak A0 = 4 at 2 Hz and σA = 1,2.
    const QString curva = cartella.filePath(u"sito.csv"_s);
    QFile file(curva);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("# Number of Accepted Windows (),20\n# Mean f0 (Hz),2\n# Standard Deviation f0 (Hz)," + sigma
               + "\n# Frequency (Hz),Median Curve,1 STD Below Median Curve,1 STD Above Median Curve\n");
    const std::pair<double, double> punti[] = {{0.4, 1.0}, {0.5, 1.0}, {1.0, 2.5}, {1.5, 3.0}, {1.8, 3.5}, {2.0, 4.0},
                                               {2.2, 3.5}, {3.0, 3.0}, {4.0, 2.5}, {6.0, 2.2}, {8.0, 1.0}, {10.0, 1.0}};
    for (const auto &[f, a] : punti)
        file.write(QByteArray::number(f) + ',' + QByteArray::number(a) + ',' + QByteArray::number(a / 1.2, 'g', 17) + ','
                   + QByteArray::number(a * 1.2, 'g', 17) + '\n');
    file.close();

    const QString dati = cartella.filePath(u"progetto.tqs"_s);
    QString rapporto;
    {
        FinestraProva f;
        QVERIFY(f.attiva());
        comando(f, u"misure"_s);
        auto *misure = qobject_cast<FrmMisure *>(f.finestre.elenco().last());
        QVERIFY(misure);
        f.dialoghi.prossimoFile(curva);
        misure->btnImporta_Click();
        QVERIFY(f.dialoghi.messaggi.isEmpty());
        misure->findChild<QLineEdit *>(u"txtLw"_s)->setText(lw);
        if (!fMin.isEmpty()) {
            const QString prima = misure->findChild<QLabel *>(u"lblChiarezza"_s)->text();
            misure->findChild<QLineEdit *>(u"txtFMin"_s)->setText(fMin);
            misure->findChild<QLineEdit *>(u"txtFMax"_s)->setText(fMax);
            QVERIFY(misure->findChild<QLabel *>(u"lblChiarezza"_s)->text() != prima);
        }
        if (affidabilita.isEmpty()) {
            affidabilita = misure->findChild<QLabel *>(u"lblAffidabilita"_s)->text();
            chiarezza = misure->findChild<QLabel *>(u"lblChiarezza"_s)->text();
        }
        QCOMPARE(misure->findChild<QLabel *>(u"lblAffidabilita"_s)->text(), affidabilita);
        QCOMPARE(misure->findChild<QLabel *>(u"lblChiarezza"_s)->text(), chiarezza);
        QVERIFY(f.finestra->sesame());
        QCOMPARE(f.finestra->sesame()->sintesiAffidabilita(), affidabilita);
        QCOMPARE(f.finestra->sesame()->sintesiChiarezza(), chiarezza);
        rapporto = f.rapporto();
        QVERIFY2(rapporto.contains(u"Criteri SESAME (2004): "_s + affidabilita + u"; "_s + chiarezza), qPrintable(rapporto));
        f.dialoghi.prossimoFile(dati);
        comando(f, u"salva"_s);
        QVERIFY(f.dialoghi.messaggi.isEmpty());
    }

    FinestraProva f;
    QVERIFY(f.attiva());
    f.dialoghi.prossimoFile(dati);
    comando(f, u"apri"_s);
    QVERIFY(f.dialoghi.messaggi.isEmpty());
    QCOMPARE(f.rapporto(), rapporto);
    QVERIFY(f.finestra->sesame());
    QCOMPARE(f.finestra->sesame()->sintesiAffidabilita(), affidabilita);
    QCOMPARE(f.finestra->sesame()->sintesiChiarezza(), chiarezza);
    comando(f, u"misure"_s);
    auto *misure = qobject_cast<FrmMisure *>(f.finestre.elenco().last());
    QVERIFY(misure);
    QCOMPARE(misure->findChild<QLineEdit *>(u"txtLw"_s)->text(), lw);
    if (!fMin.isEmpty()) {
        QCOMPARE(misure->findChild<QLineEdit *>(u"txtFMin"_s)->text(), fMin);
        QCOMPARE(misure->findChild<QLineEdit *>(u"txtFMax"_s)->text(), fMax);
    }
    QCOMPARE(misure->findChild<QLabel *>(u"lblAffidabilita"_s)->text(), affidabilita);
    QCOMPARE(misure->findChild<QLabel *>(u"lblChiarezza"_s)->text(), chiarezza);
    QCOMPARE(f.rapporto(), rapporto);
}

// The chart window gains the "Curva H/V" view only with measurements; the export writes the
// view that is shown.
void TestMisurePrincipale::vistaCurvaHVNelGrafico()
{
    QLocale::setDefault(QLocale(u"it_IT"_s));
    FinestraProva f;
    QVERIFY(f.attiva());
    comando(f, u"grafico"_s);
    QPointer<QWidget> primo = f.finestre.elenco().last();
    QCOMPARE(primo->objectName(), u"frmGrafico"_s);
    QVERIFY(!primo->findChild<QAction *>(u"mnuVista"_s));
    primo->close();
    QTRY_VERIFY(!primo);

    Misure m;
    m.f0 = 3.0f;
    m.sigmaF = 0.3f;
    m.fLongitudinale = 3.5f;
    f.finestra->impostaMisure(m);
    comando(f, u"grafico"_s);
    QWidget *grafico = f.finestre.elenco().last();
    QCOMPARE(grafico->objectName(), u"frmGrafico"_s);
    QAction *vista = grafico->findChild<QAction *>(u"mnuVista"_s);
    QVERIFY(vista);
    QWidget *curva = grafico->findChild<QWidget *>(u"picCurvaHV"_s);
    QVERIFY(curva && !curva->isVisible());

    QTemporaryDir cartella;
    const QString comparazione = cartella.filePath(u"comparazione.png"_s);
    const QString hv = cartella.filePath(u"hv.png"_s);
    f.dialoghi.prossimoFile(comparazione);
    grafico->findChild<QAction *>(u"mnuEsporta"_s)->trigger();
    vista->trigger();
    QVERIFY(curva->isVisible());
    QCOMPARE(vista->text(), u"Comparazione"_s);
    f.dialoghi.prossimoFile(hv);
    grafico->findChild<QAction *>(u"mnuEsporta"_s)->trigger();
    QVERIFY(f.dialoghi.messaggi.isEmpty());

    const QImage primaVista(comparazione);
    const QImage secondaVista(hv);
    QVERIFY(!primaVista.isNull() && !secondaVista.isNull());
    QVERIFY(primaVista != secondaVista);
    // The H/V view draws f0 in its own red somewhere.
    bool rosso = false;
    for (int y = 0; y < secondaVista.height() && !rosso; ++y)
        for (int x = 0; x < secondaVista.width() && !rosso; ++x)
            rosso = secondaVista.pixelColor(x, y) == QColor(200, 0, 0);
    QVERIFY(rosso);
}

QTEST_MAIN(TestMisurePrincipale)
#include "tst_misureprincipale.moc"
