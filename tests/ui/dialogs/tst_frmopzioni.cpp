// SPDX-License-Identifier: GPL-3.0-or-later
#include "finestraprova.h"
#include "frmopzioni.h"
#include "calcoli.h"
#include "ingressiprova.h"
#include "numeri.h"

#include <QLabel>
#include <QLocale>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// Clicks cmdOpzioni on the test window, then scans the top-level widgets for a FrmOpzioni that is
// visible and returns the first one found. It returns nullptr when the click opened nothing, so
// every caller checks the result with QVERIFY before using it.
FrmOpzioni *apriDialogo(FinestraProva &f)
{
    QTest::mouseClick(f.controllo<QPushButton>(u"cmdOpzioni"_s), Qt::LeftButton);
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *dialogo = qobject_cast<FrmOpzioni *>(w); dialogo && dialogo->isVisible())
            return dialogo;
    }
    return nullptr;
}

// The combo is looked up by object name on every call, so the helper never holds a pointer that
// could outlive the dialog. It returns null if no child carries the name cmbC1.
QComboBox *cmbC1(FrmOpzioni *dialogo)
{
    return dialogo->findChild<QComboBox *>(u"cmbC1"_s);
}

void premiApplica(FrmOpzioni *dialogo)
{
    // Clicks Applica the way a user would, so the dialog runs its own validation and its own
    // closing path.
    QTest::mouseClick(dialogo->findChild<QPushButton *>(u"cmdApplica"_s), Qt::LeftButton);
    // Flushes pending deferred deletions so that a dialog which scheduled its own deletion is
    // really destroyed when this returns. The QPointer checks that follow a click on Applica
    // depend on this; without it the pointer would still be set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestFrmOpzioni : public QObject
{
    Q_OBJECT

private slots:
    // The default locale is process-wide and every test sets its own, so it goes back to C after
    // each test to keep later tests independent.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void caricamento_data();
    void caricamento();
    void applica_data();
    void applica();
    void chiusuraDopoDigitazione_data();
    void chiusuraDopoDigitazione();
    void applicaRifiuta_data();
    void applicaRifiuta();
    void finestraPrincipaleChiusa();
    void unSoloDialogo();
    void dopoApplica();
    void separatoreDecimale_data();
    void separatoreDecimale();
    void etichetteIntere_data();
    void etichetteIntere();
};

void TestFrmOpzioni::caricamento_data()
{
    // Each row gives a locale, the text the box should show on opening, and its first and last
    // entries. The rows differ only in the decimal mark.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QString>("prima");
    QTest::addColumn<QString>("ultima");

    QTest::newRow("decimal comma") << u"it_IT"_s << u"0,085"_s << u"0,01"_s << u"0,10"_s;
    QTest::newRow("decimal point") << u"en_US"_s << u"0.085"_s << u"0.01"_s << u"0.10"_s;
}

void TestFrmOpzioni::caricamento()
{
    QFETCH(QString, locale);
    QFETCH(QString, testo);
    QFETCH(QString, prima);
    QFETCH(QString, ultima);

    QLocale::setDefault(QLocale(locale));
    FinestraProva f;
    QVERIFY(f.attiva());
    // Steel is picked before the dialog opens, so the box must start from that structure's C1.
    // That is 0,085 in Italian, the same 0.085 that dopoApplica sees when steel is picked.
    FinestraProva::scegli(f.combo(u"cboStruttura"_s), u"acciaio"_s);
    FrmOpzioni *dialogo = apriDialogo(f);
    QVERIFY(dialogo);
    QCOMPARE(dialogo->windowTitle(), u"Imposta coefficiente C1"_s);
    QCOMPARE(cmbC1(dialogo)->currentText(), testo);
    // The list holds ten values, from 0.01 to 0.10 in the locale's format.
    QCOMPARE(cmbC1(dialogo)->count(), 10);
    QCOMPARE(cmbC1(dialogo)->itemText(0), prima);
    QCOMPARE(cmbC1(dialogo)->itemText(9), ultima);
    // Entry 6 is derived from entry 0 by turning every "1" into "7". For example, "0,01" becomes
    // "0,07", which checks the step between entries without writing each one out.
    QCOMPARE(cmbC1(dialogo)->itemText(6), QString(prima).replace(u"1"_s, u"7"_s));
    // Focus is only assigned once the window is active, so the check on the next line must wait
    // for activation first.
    QVERIFY(QTest::qWaitForWindowActive(dialogo));
    QCOMPARE(QApplication::focusWidget(), cmbC1(dialogo));
    QVERIFY(!dialogo->findChild<QLineEdit *>(u"txtTest"_s)->isVisible());
    // The main window stays usable: the dialog is modeless.
    QVERIFY(!dialogo->isModal());
}

// Applica sets C1, closes, names the value in the frame-type box and recomputes through the
// focus handlers, which leave the custom value in place.
void TestFrmOpzioni::applica_data()
{
    // The last row leaves voce empty: Applica then writes the box's starting text back, and C1
    // stays at its starting value of 0.05.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("voce");
    QTest::addColumn<float>("c1");
    QTest::addColumn<QString>("struttura");

    QTest::newRow("pick 0,07") << u"it_IT"_s << u"0,07"_s << 0.07f << u"materiale con C1=0,07"_s;
    QTest::newRow("pick 0.07") << u"en_US"_s << u"0.07"_s << 0.07f << u"materiale con C1=0.07"_s;
    QTest::newRow("untouched box writes C1 back") << u"it_IT"_s << QString() << 0.05f << u"materiale con C1=0,05"_s;
}

void TestFrmOpzioni::applica()
{
    QFETCH(QString, locale);
    QFETCH(QString, voce);
    QFETCH(float, c1);
    QFETCH(QString, struttura);

    QLocale::setDefault(QLocale(locale));
    FinestraProva f;
    QVERIFY(f.attiva());
    FrmOpzioni *dialogo = apriDialogo(f);
    QVERIFY(dialogo);
    // The QPointer turns null when the dialog is deleted, which is how the test shows that Applica
    // really closed and destroyed it.
    QPointer<FrmOpzioni> vivo(dialogo);
    if (!voce.isEmpty())
        FinestraProva::scegli(cmbC1(dialogo), voce);
    premiApplica(dialogo);

    QVERIFY(vivo.isNull());
    QCOMPARE(f.stato.C1, c1);
    QCOMPARE(f.combo(u"cboStruttura"_s)->currentText(), struttura);
    QVERIFY(QTest::qWaitForWindowActive(f.finestra));
    // After the dialog goes, focus must return to the structure box of the main window.
    QCOMPARE(QApplication::focusWidget(), f.combo(u"cboStruttura"_s));
    // The report was recomputed with the new C1 and names it in the structure line.
    QVERIFY(f.rapporto().contains(u"\u2022 Struttura a telaio in "_s + struttura + u"\r\n"_s));
    // The expected period is computed separately: Calcoli is given inputs whose only change is the
    // applied c1, and the result is formatted with numeri::mostra. The report's text must match
    // that computation exactly.
    IngressiProva ingressi;
    ingressi.c1 = c1;
    QVERIFY(f.rapporto().contains(u"\u2022 Periodo T1= "_s + numeri::mostra(Calcoli(ingressi).PeriodoT1()) + u" s"_s));
}

// Closed by its frame: C1 keeps the value of the text before the last key, nothing recomputes.
void TestFrmOpzioni::chiusuraDopoDigitazione_data()
{
    QTest::addColumn<QString>("tasti");
    QTest::addColumn<float>("c1");

    // Keys are typed after the starting "0,05". Typing "5" gives "0,055", but C1 keeps 0.05, the
    // text before that key. Typing "75" gives "0,0575", and C1 keeps 0.057.
    QTest::newRow("0,05 then 5: one key behind") << u"5"_s << 0.05f;
    QTest::newRow("0,05 then 7 and 5") << u"75"_s << 0.057f;
    QTest::newRow("a pick sets nothing") << u"pick"_s << 0.05f;
    QTest::newRow("a letter is discarded") << u"x"_s << 0.05f;
}

void TestFrmOpzioni::chiusuraDopoDigitazione()
{
    QFETCH(QString, tasti);
    QFETCH(float, c1);

    QLocale::setDefault(QLocale(u"it_IT"_s));
    FinestraProva f;
    QVERIFY(f.attiva());
    FrmOpzioni *dialogo = apriDialogo(f);
    QVERIFY(dialogo);
    QVERIFY(QTest::qWaitForWindowActive(dialogo));
    // A marker placed in the report: if anything recomputed while the dialog closed, the report
    // would change and the last check would fail.
    f.finestra->rapporto()->setText(u"marcatore"_s);
    QComboBox *box = cmbC1(dialogo);
    if (tasti == u"pick") {
        FinestraProva::scegli(box, u"0,09"_s);
    } else {
        // Moves the cursor to the end without selecting anything, so the keys are added to the
        // text instead of replacing a selection.
        box->lineEdit()->end(false);
        QTest::keyClicks(box, tasti);
    }
    // Closing the window, not clicking Applica, is the path being tested here.
    dialogo->close();

    QCOMPARE(f.stato.C1, c1);
    // Without Applica the structure box keeps its starting entry, "altra tipologia".
    QCOMPARE(f.combo(u"cboStruttura"_s)->currentText(), u"altra tipologia"_s);
    QCOMPARE(f.rapporto(), u"marcatore"_s);
}

// Applica with a text that is no number, or a value of 0 or below, keeps the dialog open with
// a notice and leaves C1 as it was.
void TestFrmOpzioni::applicaRifiuta_data()
{
    QTest::addColumn<QString>("testo");
    QTest::newRow("letters") << u"abc"_s;
    QTest::newRow("empty") << QString();
    QTest::newRow("zero") << u"0"_s;
    QTest::newRow("negative") << u"-0,05"_s;
}

void TestFrmOpzioni::applicaRifiuta()
{
    QFETCH(QString, testo);

    QLocale::setDefault(QLocale(u"it_IT"_s));
    FinestraProva f;
    QVERIFY(f.attiva());
    FrmOpzioni *dialogo = apriDialogo(f);
    QVERIFY(dialogo);
    // setEditText puts the text straight into the box, skipping key handling, so text such as
    // "abc", which typing might filter out, still reaches Applica's check.
    cmbC1(dialogo)->setEditText(testo);
    premiApplica(dialogo);

    QVERIFY(dialogo->isVisible());
    QCOMPARE(f.stato.C1, 0.05f);
    QVERIFY(!dialogo->findChild<QLabel *>(u"lblAvviso"_s)->text().isEmpty());
    QCOMPARE(f.combo(u"cboStruttura"_s)->currentText(), u"altra tipologia"_s);
    // A refused dialog stays open, so the test closes it itself.
    dialogo->close();
}

void TestFrmOpzioni::finestraPrincipaleChiusa()
{
    QLocale::setDefault(QLocale(u"it_IT"_s));
    FinestraProva f;
    QVERIFY(f.attiva());
    QPointer<FrmOpzioni> dialogo = apriDialogo(f);
    QVERIFY(dialogo);
    // The main window is closed while the dialog is still open. Its deletion is then flushed so
    // that f.finestra can be checked for null.
    f.finestra->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(f.finestra.isNull());
    QVERIFY(dialogo);

    // Applica still works with no main window: C1 is kept in f.stato, which belongs to
    // FinestraProva and outlives the window.
    FinestraProva::scegli(cmbC1(dialogo), u"0,08"_s);
    premiApplica(dialogo);
    QVERIFY(dialogo.isNull());
    QCOMPARE(f.stato.C1, 0.08f);
}

void TestFrmOpzioni::unSoloDialogo()
{
    FinestraProva f;
    QVERIFY(f.attiva());
    FrmOpzioni *primo = apriDialogo(f);
    // A second click on the same button must not open a second dialog.
    QTest::mouseClick(f.controllo<QPushButton>(u"cmdOpzioni"_s), Qt::LeftButton);
    int aperti = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        aperti += qobject_cast<FrmOpzioni *>(w) && w->isVisible() ? 1 : 0;
    QCOMPARE(aperti, 1);
    // The last window in the registry is still the first dialog, so the second click registered no
    // new one.
    QCOMPARE(f.finestre.elenco().last(), primo);
    primo->close();
}

// After a custom C1: focus into the box keeps it, Enter sets 0.05, a pick sets the type's value.
void TestFrmOpzioni::dopoApplica()
{
    QLocale::setDefault(QLocale(u"it_IT"_s));
    FinestraProva f;
    QVERIFY(f.attiva());
    FrmOpzioni *dialogo = apriDialogo(f);
    FinestraProva::scegli(cmbC1(dialogo), u"0,06"_s);
    premiApplica(dialogo);
    QVERIFY(QTest::qWaitForWindowActive(f.finestra));
    QComboBox *cboStruttura = f.combo(u"cboStruttura"_s);

    // Focus moves to another field and then back to the structure box by mouse. The box's focus
    // handlers must keep the custom value 0.06.
    f.campo(u"txtVs"_s)->setFocus(Qt::TabFocusReason);
    cboStruttura->setFocus(Qt::MouseFocusReason);
    QCOMPARE(f.stato.C1, 0.06f);
    // Enter in the box restores 0.05 while its text still names the custom value. A later pick
    // from the list sets that structure's own C1.
    QTest::keyClick(cboStruttura, Qt::Key_Return);
    QCOMPARE(f.stato.C1, 0.05f);
    QCOMPARE(cboStruttura->currentText(), u"materiale con C1=0,06"_s);
    FinestraProva::scegli(cboStruttura, u"acciaio"_s);
    QCOMPARE(f.stato.C1, 0.085f);
    QCOMPARE(cboStruttura->currentText(), u"acciaio"_s);
}

// The other convention's decimal mark types the locale's where the text then reads as a number;
// a paste is cut at 32 characters.
void TestFrmOpzioni::separatoreDecimale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("tasti"); // typed after emptying the box; "^V" pastes the clipboard
    QTest::addColumn<QString>("atteso");
    QTest::addColumn<float>("c1");      // after Applica; 0: refused

    // In Italian a typed point becomes a comma, as long as the result still reads as a number.
    QTest::newRow("it_IT: 0.07 typed") << u"it_IT"_s << u"0.07"_s << u"0,07"_s << 0.07f;
    QTest::newRow("it_IT: 0,07 typed") << u"it_IT"_s << u"0,07"_s << u"0,07"_s << 0.07f;
    QTest::newRow("it_IT: a second point is discarded") << u"it_IT"_s << u"0.0.7"_s << u"0,07"_s << 0.07f;
    // A leading point is discarded, so ".07" becomes "07", which Applica reads as 7.
    QTest::newRow("it_IT: a leading point is discarded") << u"it_IT"_s << u".07"_s << u"07"_s << 7.0f;
    QTest::newRow("en_US: 0,07 typed") << u"en_US"_s << u"0,07"_s << u"0.07"_s << 0.07f;
    QTest::newRow("en_US: 0.07 typed") << u"en_US"_s << u"0.07"_s << u"0.07"_s << 0.07f;
    // The paste is "0,0" followed by forty sixes, 43 characters in all. Cut at 32, it keeps "0,0"
    // and 29 sixes, and Applica reads that as 0.06666667.
    QTest::newRow("a paste beyond 32 characters is cut")
        << u"it_IT"_s << u"^V"_s << u"0,0"_s + u"6"_s.repeated(29) << 0.06666667f;
}

void TestFrmOpzioni::separatoreDecimale()
{
    QFETCH(QString, locale);
    QFETCH(QString, tasti);
    QFETCH(QString, atteso);
    QFETCH(float, c1);

    QLocale::setDefault(QLocale(locale));
    FinestraProva f;
    QVERIFY(f.attiva());
    FrmOpzioni *dialogo = apriDialogo(f);
    QVERIFY(dialogo);
    QVERIFY(QTest::qWaitForWindowActive(dialogo));
    QComboBox *box = cmbC1(dialogo);
    // "^V" pastes through the clipboard; any other text is typed one key at a time.
    if (tasti == u"^V")
        FinestraProva::incolla(box, u"0,0"_s + u"6"_s.repeated(40));
    else
        FinestraProva::digita(box, tasti);
    QCOMPARE(box->currentText(), atteso);
    premiApplica(dialogo);
    QCOMPARE(f.stato.C1, c1);
}

// Every label of the dialog shows its whole text and overlaps no control, notice included.
void TestFrmOpzioni::etichetteIntere_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("it_IT") << u"it_IT"_s;
    QTest::newRow("en_US") << u"en_US"_s;
}

void TestFrmOpzioni::etichetteIntere()
{
    QFETCH(QString, locale);

    QLocale::setDefault(QLocale(locale));
    FinestraProva f;
    QVERIFY(f.attiva());
    FrmOpzioni *dialogo = apriDialogo(f);
    QVERIFY(dialogo);
    // The size is taken before the notice appears. The check after Applica shows that showing the
    // notice does not resize the dialog.
    const QSize prima = dialogo->size();
    cmbC1(dialogo)->setEditText(u"0"_s);
    premiApplica(dialogo);
    auto *avviso = dialogo->findChild<QLabel *>(u"lblAvviso"_s);
    QCOMPARE(avviso->text(), u"Inserire un numero maggiore di 0."_s);
    QCOMPARE(dialogo->size(), prima);

    // Only visible direct children of the dialog count as controls for the overlap test below.
    QList<QWidget *> controlli;
    for (QWidget *w : dialogo->findChildren<QWidget *>()) {
        if (w->isVisible() && w->parentWidget() == dialogo)
            controlli << w;
    }
    const QList<QLabel *> etichette = dialogo->findChildren<QLabel *>();
    // Exactly two labels are expected: the heading and the notice.
    QCOMPARE(etichette.size(), 2);
    for (QLabel *etichetta : etichette) {
        const QString nome = etichetta->objectName() + u": "_s + etichetta->text();
        QVERIFY2(etichetta->isVisible(), qPrintable(nome));
        QVERIFY2(dialogo->rect().contains(etichetta->geometry()), qPrintable(nome));
        // Each label's contents area must be at least as wide and as tall as its text set on one
        // line in its own font, so no text is cut.
        const QSize testo = etichetta->fontMetrics().size(Qt::TextSingleLine, etichetta->text());
        QVERIFY2(etichetta->contentsRect().width() >= testo.width(), qPrintable(nome));
        QVERIFY2(etichetta->contentsRect().height() >= testo.height(), qPrintable(nome));
        for (QWidget *altro : controlli) {
            if (altro != etichetta)
                QVERIFY2(!etichetta->geometry().intersects(altro->geometry()), qPrintable(nome + u" / "_s + altro->objectName()));
        }
    }
    // Joining the two texts checks both their wording and the order findChildren returns them in.
    // The two spaces in the heading are part of the expected text.
    QCOMPARE(etichette.at(0)->text() + etichette.at(1)->text(), u"Personalizza coefficiente  C1Inserire un numero maggiore di 0."_s);
    dialogo->close();
}

QTEST_MAIN(TestFrmOpzioni)
#include "tst_frmopzioni.moc"
