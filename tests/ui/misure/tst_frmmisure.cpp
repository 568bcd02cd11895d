// SPDX-License-Identifier: GPL-3.0-or-later
#include "ambiente.h"
#include "dialoghiprogrammati.h"
#include "finestre.h"
#include "frmmisure.h"
#include "lettorihv.h"
#include "numeri.h"
#include "vistacurvahv.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Resolves a file name against the misure test data folder next to the tests, so the fixtures are
// found wherever the test binary runs from.
QString fixture(const QString &nome)
{
    return QFINDTESTDATA(u"../../misure/data/"_s + nome);
}

// Fixture for one test: it builds the shared state, scripted dialogs and window registry, hands
// them to a fresh FrmMisure, shows it, and records every misureCambiate emission.
struct Prova
{
    StatoCondiviso stato;
    DialoghiProgrammati dialoghi;
    FinestreCaricate finestre;
    // Members initialise in declaration order, so stato, dialoghi and finestre must stay above
    // ambiente, ambiente above finestra, and finestra above spia; moving a line would hand an
    // unbuilt object to the next.
    Ambiente ambiente{stato, dialoghi, finestre};
    std::unique_ptr<FrmMisure> finestra = std::make_unique<FrmMisure>(ambiente);
    // The spy is built after the window, so anything the constructor emits is not recorded; each
    // count below starts at zero for a freshly built window.
    QSignalSpy spia{finestra.get(), &FrmMisure::misureCambiate};

    Prova()
    {
        finestra->show();
        // On a timeout this only warns, so a headless platform that never exposes the window still
        // runs the checks instead of failing here.
        if (!QTest::qWaitForWindowExposed(finestra.get()))
            qWarning("window not exposed");
    }

    // Looks a control up by object name and type; the nomiDeiControlli test checks that the names
    // these lookups rely on are set.
    template<typename T> T *c(const QString &nome) const
    {
        T *trovato = finestra->findChild<T *>(nome);
        // qFatal stops the whole run rather than one test, so a renamed control shows at once
        // instead of as a null dereference later.
        if (!trovato)
            qFatal("no control %s", qPrintable(nome));
        return trovato;
    }
    QString testo(const QString &etichetta) const { return c<QLabel>(etichetta)->text(); }
    // Reads a cell of tblSesame; the cell must already hold an item, or item() gives null and
    // text() is called on it.
    QString cella(int riga, int colonna) const { return c<QTableWidget>(u"tblSesame"_s)->item(riga, colonna)->text(); }

    // The user clicks "Importa curva H/V…" and picks the file.
    void importa(const QString &percorso)
    {
        // Sets the path that the next scripted open dialog returns, so the click below opens that
        // file.
        dialoghi.prossimoFile(percorso);
        QTest::mouseClick(c<QPushButton>(u"btnImporta"_s), Qt::LeftButton);
    }
    // The user replaces a field's text by typing.
    void scrivi(const QString &campo, const QString &testo)
    {
        QLineEdit *e = c<QLineEdit>(campo);
        // Select all, delete, then type key by key, so the field goes through the same edits a
        // user makes; with an empty text the field is simply left empty.
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, testo);
    }
    // Takes the Misure carried by the latest emission, or a default Misure when nothing was
    // emitted, so callers never index an empty spy.
    Misure ultime() const { return spia.isEmpty() ? Misure() : spia.last().at(0).value<Misure>(); }
};

} // namespace

class TstFrmMisure : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test and every data row, so a locale set by an earlier row does not carry
    // over; rows that need another locale set it themselves inside the test.
    void init() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    void importaCurva_data();
    void importaCurva();
    void importaRifiutato();
    void importaAnnullato();
    void intervalloDelPicco();
    void lunghezzaFinestre();
    void f0AMano();
    void frequenzeFabbricato_data();
    void frequenzeFabbricato();
    void valoriSalvati();
    void nomiDeiControlli();
    void valoriInteri_data();
    void valoriInteri();
};

void TstFrmMisure::importaCurva_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("f0");
    QTest::addColumn<QString>("finestre");
    QTest::addColumn<QString>("A0");
    QTest::addColumn<QString>("lw");
    QTest::addColumn<float>("f0Misura");
    QTest::addColumn<float>("sigmaMisura");

    // A file without a peak amplitude of its own shows the highest point of its mean curve
    // within 0.5-20 Hz: 5.92952 at 1.46817 Hz in hvsrpy.csv, 3.14407 at 1.11828 Hz in
    // geopsy_media.hv, shown with four digits.
    const QLocale it(QLocale::Italian, QLocale::Italy);
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    // The two geopsy rows read the same file and differ only in the decimal separator, so the
    // labels must follow the default locale: 2,05 in Italian, 2.05 in US English.
    QTest::newRow("geopsy, it_IT") << it << u"geopsy.hv"_s << u"f0 = 2,05 ± 0,1 Hz"_s << u"Finestre (nw): 24"_s
                                   << u"A0 = 5,2"_s << u"30"_s << 2.05f << 0.1f;
    QTest::newRow("geopsy, en_US") << en << u"geopsy.hv"_s << u"f0 = 2.05 ± 0.1 Hz"_s << u"Finestre (nw): 24"_s
                                   << u"A0 = 5.2"_s << u"30"_s << 2.05f << 0.1f;
    QTest::newRow("hvsrpy csv brings its window length")
        << it << u"hvsrpy.csv"_s << u"f0 = 1,5 ± 0,12 Hz"_s << u"Finestre (nw): 18"_s << u"A0 = 5,93"_s << u"60"_s
        << 1.5f << 0.12f;
    // A sigmaMisura of -1 stands for no σf; the test compares it through value_or(-1), so an
    // absent value and -1 match.
    QTest::newRow("geopsy with f0 from average only")
        << it << u"geopsy_media.hv"_s << u"f0 = 1,2 Hz (σf non indicata)"_s << u"Finestre (nw): 12"_s << u"A0 = 3,144"_s
        << u"30"_s << 1.2f << -1.0f;
}

void TstFrmMisure::importaCurva()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, file);
    QFETCH(QString, f0);
    QFETCH(QString, finestre);
    QFETCH(QString, A0);
    QFETCH(QString, lw);
    QFETCH(float, f0Misura);
    QFETCH(float, sigmaMisura);
    QLocale::setDefault(locale);

    Prova t;
    t.importa(fixture(file));
    // Exactly one open dialog was asked for, with this title, and no message box appeared, so the
    // import went through without errors.
    QCOMPARE(t.dialoghi.richiesteApri.size(), 1);
    QCOMPARE(t.dialoghi.richiesteApri.first().titolo, u"Importa curva H/V"_s);
    QVERIFY(t.dialoghi.messaggi.isEmpty());

    QCOMPARE(t.testo(u"lblFile"_s), u"File: "_s + file);
    QCOMPARE(t.testo(u"lblF0"_s), f0);
    QCOMPARE(t.testo(u"lblFinestre"_s), finestre);
    QCOMPARE(t.testo(u"lblA0"_s), A0);
    // lw is written here in C locale ("30", "60"); those strings contain no separator, so they
    // read the same in both locales tested.
    QCOMPARE(t.c<QLineEdit>(u"txtLw"_s)->text(), lw);
    QVERIFY(t.c<VistaCurvaHV>(u"picCurva"_s)->dati().curva.has_value());

    // The SESAME table is filled, each row with its verdict, and the two summaries below.
    const QRegularExpression affidabile(u"^curva affidabile: [0-3] su 3$"_s);
    const QRegularExpression chiaro(u"^picco chiaro: [0-6] su 6, ne servono 5$"_s);
    QVERIFY2(affidabile.match(t.testo(u"lblAffidabilita"_s)).hasMatch(), qPrintable(t.testo(u"lblAffidabilita"_s)));
    QVERIFY2(chiaro.match(t.testo(u"lblChiarezza"_s)).hasMatch(), qPrintable(t.testo(u"lblChiarezza"_s)));
    QVERIFY(t.finestra->verifica().has_value());
    const VerificaSesame &v = *t.finestra->verifica();
    QCOMPARE(t.testo(u"lblAffidabilita"_s), v.sintesiAffidabilita());
    int soddisfatti = 0;
    // The table has nine criterion rows; column 4 holds the verdict, and a "n.d." row counts for
    // neither summary, so the "sì" count must equal both summaries' totals.
    for (int r = 0; r < 9; ++r) {
        QVERIFY(!t.cella(r, 1).isEmpty());
        QVERIFY(!t.cella(r, 3).isEmpty());
        const QString esito = t.cella(r, 4);
        QVERIFY2(esito == u"sì"_s || esito == u"no"_s || esito == u"n.d."_s, qPrintable(esito));
        soddisfatti += esito == u"sì"_s ? 1 : 0;
    }
    QCOMPARE(soddisfatti, v.affidabilitaSoddisfatti() + v.chiarezzaSoddisfatti());
    // Criterion i's threshold is 10/lw, in the user's locale.
    QCOMPARE(t.cella(0, 3), QLocale().toString(10.0 / QLocale::c().toDouble(lw), 'g', 4));

    // One announcement, with the file's values.
    QCOMPARE(t.spia.size(), 1);
    const Misure m = t.ultime();
    QCOMPARE(m.fileCurva, fixture(file));
    QVERIFY(m.curva.has_value());
    QCOMPARE(m.f0.value(), f0Misura);
    // A file without σf leaves sigmaF empty, which value_or turns into the -1 of the data row.
    QCOMPARE(m.sigmaF.value_or(-1.0f), sigmaMisura);
    QCOMPARE(m.lw.value(), QLocale::c().toFloat(lw));
    QVERIFY(m.nw.has_value());
    // Importing a curve does not touch the building frequencies, which stay unset.
    QVERIFY(!m.fLongitudinale && !m.fTrasversale);
}

void TstFrmMisure::importaRifiutato()
{
    Prova t;
    t.importa(fixture(u"geopsy.hv"_s));
    // Snapshot of the loaded state and the f0 label, to prove the refused import leaves both as
    // they were.
    const Misure prima = t.finestra->misure();
    const QString f0Prima = t.testo(u"lblF0"_s);
    // Clears the emission from the first import, so the count below measures only the refused one.
    t.spia.clear();

    QTemporaryDir cartella;
    const QString binario = cartella.filePath(u"rumore.hv"_s);
    QFile f(binario);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Sixteen fixed bytes that are no H/V curve; the explicit length keeps the embedded zero
    // bytes, which a plain C string would cut off.
    f.write(QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    f.close();
    t.importa(binario);

    QCOMPARE(t.dialoghi.messaggi.size(), 1);
    QCOMPARE(t.dialoghi.messaggi.first().icona, QMessageBox::Critical);
    // The message box shows the reader's own error text unchanged, and that text names the file.
    QCOMPARE(t.dialoghi.messaggi.first().testo, leggiCurvaHV(binario).errore);
    QVERIFY(t.dialoghi.messaggi.first().testo.contains(u"rumore.hv"_s));
    // Nothing already loaded changes.
    QCOMPARE(t.finestra->misure(), prima);
    QCOMPARE(t.testo(u"lblF0"_s), f0Prima);
    QCOMPARE(t.spia.size(), 0);
}

void TstFrmMisure::importaAnnullato()
{
    Prova t;
    // No file is queued before the click, so the dialog returns nothing: the request is counted,
    // but no file loads, no signal is sent and there is no SESAME check.
    QTest::mouseClick(t.c<QPushButton>(u"btnImporta"_s), Qt::LeftButton);
    QCOMPARE(t.dialoghi.richiesteApri.size(), 1);
    QCOMPARE(t.testo(u"lblFile"_s), u"Nessuna curva importata"_s);
    QCOMPARE(t.spia.size(), 0);
    QVERIFY(!t.finestra->verifica());
}

void TstFrmMisure::intervalloDelPicco()
{
    // A plain file has no f0 of its own: f0 and A0 are the peak of its curve within the range.
    Prova t;
    t.importa(fixture(u"testo_2col.txt"_s));
    // The expected peak comes from the same reader and cercaPicco over the default 0.5-20 Hz
    // range, so the test follows the fixture's data instead of fixed numbers.
    const LetturaCurvaHV lettura = leggiCurvaHV(fixture(u"testo_2col.txt"_s));
    const std::optional<PiccoHV> intero = cercaPicco(*lettura.curva, 0.5, 20.0);
    QCOMPARE(t.ultime().f0.value(), float(intero->f0));
    QCOMPARE(t.ultime().A0.value(), float(intero->A0));
    QCOMPARE(t.testo(u"lblFinestre"_s), u"Finestre (nw): \u2014"_s);
    // Without σA, nw and σf the criteria that need them cannot be evaluated.
    QCOMPARE(t.cella(1, 4), u"n.d."_s);
    QCOMPARE(t.cella(2, 4), u"n.d."_s);
    QCOMPARE(t.cella(7, 4), u"n.d."_s);

    // Narrowing the upper bound to 2,5 Hz makes the peak move to a lower frequency than the
    // full-range one, and the SESAME check is redone on that new peak.
    t.scrivi(u"txtFMax"_s, u"2,5"_s);
    const std::optional<PiccoHV> basso = cercaPicco(*lettura.curva, 0.5, 2.5);
    QVERIFY(basso->f0 < intero->f0);
    QCOMPARE(t.ultime().f0.value(), float(basso->f0));
    QCOMPARE(t.ultime().fMaxPicco, 2.5f);
    QCOMPARE(t.finestra->verifica()->picco.f0, basso->f0);

    // A range holding no point of the curve leaves no f0 and no check.
    t.scrivi(u"txtFMin"_s, u"2,4"_s);
    t.scrivi(u"txtFMax"_s, u"2,45"_s);
    QVERIFY(!t.ultime().f0);
    QVERIFY(!t.finestra->verifica());
}

void TstFrmMisure::lunghezzaFinestre()
{
    Prova t;
    t.importa(fixture(u"geopsy.hv"_s));
    QCOMPARE(t.cella(0, 3), u"0,3333"_s);
    // Doubling lw from 30 to 60 halves criterion i's threshold, from 10/30 = 0,3333 to 10/60 =
    // 0,1667.
    t.scrivi(u"txtLw"_s, u"60"_s);
    QCOMPARE(t.ultime().lw.value(), 60.0f);
    QCOMPARE(t.cella(0, 3), u"0,1667"_s);
    // No window length: the two criteria that need it are not evaluated, the others stand; f0
    // still serves.
    t.scrivi(u"txtLw"_s, QString());
    QVERIFY(!t.ultime().lw);
    QVERIFY(t.finestra->verifica());
    QCOMPARE(t.cella(0, 3), u"n.d."_s);
    QCOMPARE(t.cella(0, 4), u"n.d."_s);
    QCOMPARE(t.cella(1, 4), u"n.d."_s);
    QCOMPARE(t.cella(5, 4), u"sì"_s);
    QCOMPARE(t.finestra->verifica()->affidabilita[0].esito, EsitoCriterio::NonValutabile);
    QCOMPARE(t.finestra->verifica()->affidabilita[1].esito, EsitoCriterio::NonValutabile);
    QCOMPARE(t.ultime().f0.value(), 2.05f);
}

void TstFrmMisure::f0AMano()
{
    Prova t;
    t.importa(fixture(u"geopsy.hv"_s));
    // While a file supplies f0, the field is disabled and shows the file's value in the user's
    // locale.
    QVERIFY(!t.c<QLineEdit>(u"txtF0"_s)->isEnabled());
    QCOMPARE(t.c<QLineEdit>(u"txtF0"_s)->text(), u"2,05"_s);

    // The click lands at point (4,4) of the check box instead of its centre.
    QTest::mouseClick(t.c<QCheckBox>(u"chkManuale"_s), Qt::LeftButton, {}, QPoint(4, 4));
    QVERIFY(t.c<QCheckBox>(u"chkManuale"_s)->isChecked());
    QVERIFY(t.c<QLineEdit>(u"txtF0"_s)->isEnabled());
    t.scrivi(u"txtF0"_s, u"1,8"_s);
    t.scrivi(u"txtSigmaF"_s, u"0,25"_s);
    const Misure m = t.ultime();
    QCOMPARE(m.f0.value(), 1.8f);
    QCOMPARE(m.sigmaF.value(), 0.25f);
    // Switching to manual entry drops the curve, the file name, A0 and nw from the announced
    // values.
    QVERIFY(!m.curva);
    QVERIFY(m.fileCurva.isEmpty());
    QVERIFY(!m.A0 && !m.nw);
    QCOMPARE(t.testo(u"lblFile"_s), u"Valori inseriti a mano"_s);
    QCOMPARE(t.testo(u"lblF0"_s), u"f0 = 1,8 ± 0,25 Hz"_s);
    QVERIFY(!t.finestra->verifica());
    // With no check, the table cells are left blank, and the summary says a curve is needed.
    QCOMPARE(t.cella(0, 2), QString());
    QCOMPARE(t.testo(u"lblAffidabilita"_s), u"verifica SESAME: serve una curva H/V importata"_s);
    QVERIFY(!t.c<VistaCurvaHV>(u"picCurva"_s)->dati().curva);

    // A text that is not a number in the user's locale gives no f0.
    t.scrivi(u"txtF0"_s, u"1.8"_s);
    QVERIFY(!t.ultime().f0);

    // Back to the file: its curve and values return.
    QTest::mouseClick(t.c<QCheckBox>(u"chkManuale"_s), Qt::LeftButton, {}, QPoint(4, 4));
    QCOMPARE(t.ultime().f0.value(), 2.05f);
    QVERIFY(t.ultime().curva.has_value());
    QVERIFY(t.finestra->verifica().has_value());
}

void TstFrmMisure::frequenzeFabbricato_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("testo");
    // A negative valore means the field must give no frequency; the test compares through
    // value_or(-1).
    QTest::addColumn<float>("valore"); // < 0: none

    const QLocale it(QLocale::Italian, QLocale::Italy);
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("it_IT 3,5") << it << u"3,5"_s << 3.5f;
    QTest::newRow("it_IT 3.5 is not a number") << it << u"3.5"_s << -1.0f;
    QTest::newRow("en_US 3.5") << en << u"3.5"_s << 3.5f;
    QTest::newRow("en_US 3,5 is not a number") << en << u"3,5"_s << -1.0f;
    QTest::newRow("blanks around") << it << u" 12 "_s << 12.0f;
    QTest::newRow("zero is no frequency") << it << u"0"_s << -1.0f;
    QTest::newRow("empty: not measured") << it << QString() << -1.0f;
}

void TstFrmMisure::frequenzeFabbricato()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, testo);
    QFETCH(float, valore);
    QLocale::setDefault(locale);

    Prova t;
    // A valid longitudinal frequency is set first, so each row also proves that a bad transverse
    // text leaves it alone.
    t.scrivi(u"txtFLong"_s, u"7"_s);
    QCOMPARE(t.ultime().fLongitudinale.value(), 7.0f);
    t.scrivi(u"txtFTrasv"_s, testo);
    const Misure m = t.finestra->misure();
    QCOMPARE(m.fTrasversale.value_or(-1.0f), valore);
    QCOMPARE(m.fLongitudinale.value(), 7.0f);
    // The view marks each measured building frequency.
    const DatiHV dati = t.c<VistaCurvaHV>(u"picCurva"_s)->dati();
    // The view gets one mark per valid frequency: two when the transverse text is read, otherwise
    // only the longitudinal 7 Hz.
    QCOMPARE(dati.edificio.size(), valore > 0 ? 2 : 1);
    QCOMPARE(dati.edificio.first().hz, 7.0);
}

void TstFrmMisure::valoriSalvati()
{
    Prova t;
    // A project whose curve file is no longer where it was: its stored values serve.
    Misure salvate;
    salvate.fileCurva = u"/percorso/scomparso/rilievo.hv"_s;
    salvate.f0 = 2.5f;
    salvate.sigmaF = 0.2f;
    salvate.A0 = 4.1f;
    salvate.nw = 20;
    salvate.lw = 40.0f;
    salvate.fLongitudinale = 5.0f;
    // setMisure loads values without emitting, as the zero count shows; only the user's edits are
    // announced.
    t.finestra->setMisure(salvate);
    QCOMPARE(t.spia.size(), 0);
    QCOMPARE(t.finestra->misure(), salvate);
    // The curve file does not exist, so the label names it and the stored f0, σf, A0 and nw are
    // shown instead; with no curve there is no SESAME check.
    QCOMPARE(t.testo(u"lblFile"_s), u"File: rilievo.hv (non trovato: valori salvati)"_s);
    QCOMPARE(t.testo(u"lblF0"_s), u"f0 = 2,5 ± 0,2 Hz"_s);
    QCOMPARE(t.testo(u"lblA0"_s), u"A0 = 4,1"_s);
    QCOMPARE(t.testo(u"lblFinestre"_s), u"Finestre (nw): 20"_s);
    QCOMPARE(t.c<QLineEdit>(u"txtLw"_s)->text(), u"40"_s);
    QCOMPARE(t.c<QLineEdit>(u"txtFLong"_s)->text(), u"5"_s);
    QVERIFY(!t.finestra->verifica());
    // A change by the user is announced with the stored values kept.
    t.scrivi(u"txtFTrasv"_s, u"6"_s);
    QCOMPARE(t.spia.size(), 1);
    QCOMPARE(t.ultime().f0.value(), 2.5f);
    QCOMPARE(t.ultime().fileCurva, salvate.fileCurva);
    QCOMPARE(t.ultime().fTrasversale.value(), 6.0f);

    // Typed by hand.
    Misure aMano;
    aMano.f0 = 1.1f;
    aMano.sigmaF = 0.1f;
    // Values with an f0 but no curve file switch the form to manual entry; lw, which aMano leaves
    // unset, reads 30 from its field.
    t.finestra->setMisure(aMano);
    QVERIFY(t.c<QCheckBox>(u"chkManuale"_s)->isChecked());
    QCOMPARE(t.c<QLineEdit>(u"txtF0"_s)->text(), u"1,1"_s);
    QCOMPARE(t.finestra->misure().f0.value(), 1.1f);
    QCOMPARE(t.finestra->misure().lw.value(), 30.0f);

    // With the curve read again: the SESAME check is back.
    Misure conCurva;
    conCurva.fileCurva = fixture(u"geopsy.hv"_s);
    // Reading the curve again and passing it in brings back the file mode, the check and the
    // file's f0; the emission count stays at the earlier one.
    conCurva.curva = leggiCurvaHV(conCurva.fileCurva).curva;
    conCurva.lw = 30.0f;
    t.finestra->setMisure(conCurva);
    QVERIFY(!t.c<QCheckBox>(u"chkManuale"_s)->isChecked());
    QVERIFY(t.finestra->verifica().has_value());
    QCOMPARE(t.testo(u"lblF0"_s), u"f0 = 2,05 ± 0,1 Hz"_s);
    QCOMPARE(t.spia.size(), 1);
}

void TstFrmMisure::nomiDeiControlli()
{
    Prova t;
    // Each input-like child must have an object name, because tests look controls up by name.
    for (QWidget *w : t.finestra->findChildren<QWidget *>()) {
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QPushButton *>(w) || qobject_cast<QCheckBox *>(w)
            || qobject_cast<QTableWidget *>(w) || qobject_cast<QGroupBox *>(w) || qobject_cast<VistaCurvaHV *>(w)) {
            QVERIFY2(!w->objectName().isEmpty(), w->metaObject()->className());
        }
    }
    QCOMPARE(t.finestra->objectName(), u"frmMisure"_s);
    QCOMPARE(t.finestra->windowTitle(), u"Misure sperimentali"_s);
    QCOMPARE(t.c<QPushButton>(u"btnImporta"_s)->text(), u"Importa curva H/V…"_s);
    // The defaults, 0,5-20 Hz and lw 30, are shown in the Italian locale set by init.
    QCOMPARE(t.c<QLineEdit>(u"txtFMin"_s)->text(), u"0,5"_s);
    QCOMPARE(t.c<QLineEdit>(u"txtFMax"_s)->text(), u"20"_s);
    QCOMPARE(t.c<QLineEdit>(u"txtLw"_s)->text(), u"30"_s);
}

// Every figure a box shows fits in it whole, at 100 % and at 200 % (run again with
// QT_SCALE_FACTOR=2).
void TstFrmMisure::valoriInteri_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<float>("valore");

    const QLocale it(QLocale::Italian, QLocale::Italy);
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("f0 of a curve, 0,713548") << it << 0.713548f;
    QTest::newRow("seven digits after 0,000") << it << 0.0001234568f;
    QTest::newRow("exponent form, small") << it << 1.234568e-5f;
    QTest::newRow("exponent form, large") << en << 1.234568e7f;
    QTest::newRow("seven digits, point") << en << 888888.8f;
}

void TstFrmMisure::valoriInteri()
{
    QFETCH(QLocale, locale);
    QFETCH(float, valore);
    QLocale::setDefault(locale);

    Prova t;
    Misure m;
    m.f0 = valore;
    m.sigmaF = valore;
    m.fLongitudinale = valore;
    m.fTrasversale = valore;
    m.lw = valore;
    m.fMinPicco = valore;
    m.fMaxPicco = valore;
    // The same value goes into every numeric field, so a single expected text,
    // numeri::mostra(valore), serves them all.
    t.finestra->setMisure(m);
    for (const QString &nome : {u"txtF0"_s, u"txtSigmaF"_s, u"txtFMin"_s, u"txtFMax"_s, u"txtLw"_s, u"txtFLong"_s,
                                u"txtFTrasv"_s}) {
        QLineEdit *e = t.c<QLineEdit>(nome);
        QCOMPARE(e->text(), numeri::mostra(valore));
        // The room for text: inside the frame, less the 2 px QLineEdit keeps on either side.
        QStyleOptionFrame opzione;
        opzione.initFrom(e);
        opzione.lineWidth = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opzione, e);
        const QRect testo = e->style()->subElementRect(QStyle::SE_LineEditContents, &opzione, e)
                                .marginsRemoved(e->textMargins());
        const qreal serve = QFontMetricsF(e->font()).horizontalAdvance(e->text());
        // The text's advance in the widget's font must fit the content width less 2 px on each
        // side, the 2 * 2 here.
        QVERIFY2(serve <= testo.width() - 2 * 2,
                 qPrintable(u"%1: «%2» needs %3 px, the box has %4"_s.arg(nome, e->text()).arg(serve).arg(testo.width() - 4)));
    }
}

QTEST_MAIN(TstFrmMisure)
#include "tst_frmmisure.moc"
