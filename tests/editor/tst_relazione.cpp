// SPDX-License-Identifier: GPL-3.0-or-later
#include "finestraprova.h"
#include "frmrtfeditor.h"
#include "stampante.h"

#include <QAction>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {

// The main window with the printer pointed at a PDF file.
struct RelazioneProva
{
    // The temporary directory is declared first because members are initialised in declaration
    // order, so it exists before the printer's PDF path is built from it.
    QTemporaryDir cartella;
    StampantiPdf stampanti{cartella.filePath(u"stampa.pdf"_s), QPageSize(QPageSize::A4)};
    FinestraProva f;

    // The environment keeps a raw pointer to the printer, which stays valid because f is declared
    // after stampanti and is therefore destroyed before it.
    RelazioneProva() { f.ambiente.stampanti = &stampanti; }

    // Clicks the main toolbar's button with this key.
    void premi(const QString &chiave) const
    {
        // Both the toolbar and the action are found by object name; a key with no matching action
        // gives a null pointer, so callers must pass an existing key.
        f.controllo<QToolBar>(u"Toolbar1"_s)->findChild<QAction *>(chiave)->trigger();
    }

    // Every tracked window that casts to FrmRtfeditor is collected, so the main window and any
    // other kind are skipped.
    QList<FrmRtfeditor *> editor() const
    {
        QList<FrmRtfeditor *> trovati;
        for (QWidget *finestra : f.finestre.elenco()) {
            if (auto *e = qobject_cast<FrmRtfeditor *>(finestra))
                trovati << e;
        }
        return trovati;
    }

    FrmRtfeditor *apri() const
    {
        premi(u"relazione"_s);
        const QList<FrmRtfeditor *> trovati = editor();
        // Returns null unless exactly one editor exists after the click, so a duplicate editor or
        // a missing one fails the caller's QVERIFY.
        return trovati.size() == 1 ? trovati.first() : nullptr;
    }
};

// The stretches of text that are underlined, as (start, length) in the document.
QList<QPair<int, int>> sottolineati(const QTextDocument &documento)
{
    QList<QPair<int, int>> tratti;
    for (QTextBlock b = documento.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.charFormat().fontUnderline())
                continue;
            // Adjacent underlined fragments are merged into one stretch: fragments (10,4) and
            // (14,6) become (10,10), while a gap or a plain fragment starts a new one.
            if (!tratti.isEmpty() && tratti.last().first + tratti.last().second == f.position())
                tratti.last().second += f.length();
            else
                tratti.append({f.position(), f.length()});
        }
    }
    return tratti;
}

} // namespace

class TestRelazione : public QObject
{
    Q_OBJECT

private slots:
    // Each test runs under the Italian default locale, and cleanup restores C so no later test
    // inherits it.
    void init() { QLocale::setDefault(QLocale(u"it_IT"_s)); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void copiaDelRapporto();
    void unSoloEditor();
    void nuovoCaricamentoCopiaDiNuovo();
    void chiusuraDelPrincipale();
    void esciDelPrincipale_data();
    void esciDelPrincipale();
};

void TestRelazione::copiaDelRapporto()
{
    RelazioneProva p;
    p.f.finestra->cmdCalcola_Click();
    const RichTextBox *rapporto = p.f.finestra->rapporto();
    const QList<QPair<int, int>> titoli = sottolineati(*rapporto->document());
    // At least two headings are required so that the later comparison proves underlines were
    // carried over rather than matching two empty lists.
    QVERIFY(titoli.size() >= 2);

    FrmRtfeditor *editor = p.apri();
    QVERIFY(editor);
    // No parent widget means the editor is a top-level window; the count of 2 is the main window
    // plus the editor.
    QVERIFY(!editor->parentWidget());
    QVERIFY(editor->isVisible());
    QCOMPARE(p.f.finestre.conta(), 2);
    QCOMPARE(editor->testo()->text(), p.f.rapporto());
    // The headings keep their underline, and nothing else gains one.
    QCOMPARE(sottolineati(*editor->testo()->document()), titoli);
    // The loaded copy counts as unmodified, which is what later lets an exit skip the save
    // question.
    QVERIFY(!editor->testo()->document()->isModified());
    QVERIFY(p.f.dialoghi.messaggi.isEmpty());
}

void TestRelazione::unSoloEditor()
{
    RelazioneProva p;
    p.f.finestra->cmdCalcola_Click();
    const QString rapporto = p.f.rapporto();
    // The RTF is captured before the editor opens, so the final comparison proves that edits do
    // not flow back into the main window's box.
    const QByteArray rtf = p.f.finestra->rapporto()->textRTF();

    QPointer<FrmRtfeditor> editor = p.apri();
    QVERIFY(editor);
    RichTextBox *box = editor->testo();
    box->setFocus();
    box->moveCursor(QTextCursor::Start);
    // Typing and then bolding everything makes both text and formatting differ from the report, so
    // a reload on the second request would show.
    QTest::keyClicks(box, u"Aggiunto: "_s);
    box->selectAll();
    box->setSelBold(true);
    const QString modificato = box->text();

    // Asked again: the same window comes forward with the edits.
    QCOMPARE(p.apri(), editor.data());
    QCOMPARE(p.f.finestre.conta(), 2);
    QCOMPARE(editor->testo()->text(), modificato);
    // The main window's report is as it was.
    QCOMPARE(p.f.rapporto(), rapporto);
    QCOMPARE(p.f.finestra->rapporto()->textRTF(), rtf);
}

void TestRelazione::nuovoCaricamentoCopiaDiNuovo()
{
    RelazioneProva p;
    p.f.finestra->cmdCalcola_Click();
    QPointer<FrmRtfeditor> primo = p.apri();
    QVERIFY(primo);
    const QString prima = primo->testo()->text();
    QVERIFY(primo->close());
    // QTRY_VERIFY waits for the deferred deletion after close, so the next request cannot find the
    // old editor.
    QTRY_VERIFY(primo.isNull());

    // A different report in the main window, then a new load.
    FinestraProva::digita(p.f.combo(u"cmbAltezza"_s)->lineEdit(), u"20"_s);
    QTest::keyClick(p.f.combo(u"cmbAltezza"_s)->lineEdit(), Qt::Key_Return);
    // A new height recomputes the report; because it now differs from the earlier text, the second
    // editor matching it proves a fresh load.
    QVERIFY(p.f.rapporto() != prima);
    FrmRtfeditor *secondo = p.apri();
    QVERIFY(secondo);
    QCOMPARE(secondo->testo()->text(), p.f.rapporto());
    QVERIFY(p.f.dialoghi.inattesi.isEmpty());
}

void TestRelazione::chiusuraDelPrincipale()
{
    // The editor is a window of its own: the main window going does not take it along.
    RelazioneProva p;
    QPointer<FrmRtfeditor> editor = p.apri();
    QVERIFY(editor);
    QVERIFY(p.f.finestra->close());
    // Posted deferred deletions are processed now, so the QPointer becomes null if the main window
    // was deleted later.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(p.f.finestra.isNull());
    QVERIFY(editor);
    QVERIFY(editor->isVisible());
}

void TestRelazione::esciDelPrincipale_data()
{
    QTest::addColumn<bool>("modificato");
    QTest::addColumn<int>("risposta");
    QTest::addColumn<QString>("file"); // answer to the save chooser: "", "ok"
    QTest::addColumn<bool>("domanda");
    QTest::addColumn<bool>("tuttoChiuso");

    // An untouched copy exits without a question; an edited one asks once, and only Yes followed
    // by a cancelled chooser (empty file) stops the exit.
    QTest::newRow("copia intatta") << false << int(QMessageBox::NoButton) << QString() << false << true;
    QTest::newRow("modificato, No") << true << int(QMessageBox::No) << QString() << true << true;
    QTest::newRow("modificato, Sì, salvato") << true << int(QMessageBox::Yes) << u"ok"_s << true << true;
    QTest::newRow("modificato, Sì, annullato") << true << int(QMessageBox::Yes) << QString() << true << false;
}

void TestRelazione::esciDelPrincipale()
{
    QFETCH(bool, modificato);
    QFETCH(int, risposta);
    QFETCH(QString, file);
    QFETCH(bool, domanda);
    QFETCH(bool, tuttoChiuso);

    RelazioneProva p;
    p.f.finestra->cmdCalcola_Click();
    QPointer<FrmRtfeditor> editor = p.apri();
    QVERIFY(editor);
    if (modificato) {
        editor->testo()->setFocus();
        QTest::keyClicks(editor->testo(), u"nota"_s);
    }
    const QString testo = editor->testo()->text();
    // A scripted answer is queued only when a question is expected, so an unforeseen dialog ends
    // up in inattesi.
    if (risposta != QMessageBox::NoButton)
        p.f.dialoghi.prossimaRisposta(QMessageBox::StandardButton(risposta));
    if (risposta == QMessageBox::Yes)
        p.f.dialoghi.prossimoFile(file.isEmpty() ? QString() : p.cartella.filePath(u"uscita.rtf"_s));

    p.premi(u"esci"_s);
    // Deferred deletions are flushed so that the QPointer checks below see the windows the exit
    // closed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The bool converts to 0 or 1: exactly one message is expected when a question is asked, and
    // none otherwise.
    QCOMPARE(p.f.dialoghi.messaggi.size(), qsizetype(domanda));
    if (domanda)
        QCOMPARE(p.f.dialoghi.messaggi.first().testo, u"Salvare modifiche prima di uscire?"_s);
    QVERIFY(p.f.dialoghi.inattesi.isEmpty());
    if (!file.isEmpty())
        QVERIFY(QFile::exists(p.cartella.filePath(u"uscita.rtf"_s)));
    if (tuttoChiuso) {
        QVERIFY(editor.isNull());
        QVERIFY(p.f.finestra.isNull());
        QCOMPARE(p.f.finestre.conta(), 0);
    } else {
        // A cancelled save stops the whole exit: both windows stay, the text with them.
        QVERIFY(editor);
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->testo()->text(), testo);
        QVERIFY(p.f.finestra);
        QVERIFY(p.f.finestra->isVisible());
    }
}

QTEST_MAIN(TestRelazione)
#include "tst_relazione.moc"
