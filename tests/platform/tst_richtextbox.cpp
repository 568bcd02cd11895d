// SPDX-License-Identifier: GPL-3.0-or-later
#include "ingressiprova.h"
#include "registratori.h"
#include "richtextbox.h"
#include "ricalcola.h"

#include <QAbstractTextDocumentLayout>
#include <QFontInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

using namespace Qt::StringLiterals;

namespace {

// The runs of the document that carry the underline, in order.
QStringList sottolineati(const QTextDocument &documento)
{
    // A fragment is a run with a single character format. Underlined text that changes in some
    // other attribute therefore gives separate entries, and underlines in different blocks are
    // never joined.
    QStringList testi;
    for (QTextBlock blocco = documento.begin(); blocco.isValid(); blocco = blocco.next()) {
        for (auto it = blocco.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().fontUnderline())
                testi << it.fragment().text();
        }
    }
    return testi;
}

// `quante` words of `lettere` letters each, separated by blanks.
QString parole(int quante, int lettere)
{
    // The letter cycles with the index, so neighbouring words differ: parole(3, 2) gives "aa bb
    // cc".
    QStringList elenco;
    for (int i = 0; i < quante; ++i)
        elenco << QString(lettere, QChar(u'a' + i % 26));
    return elenco.join(u' ');
}

} // namespace

class TestRichTextBox : public QObject
{
    Q_OBJECT

private slots:
    void testoInVistaCrLf_data();
    void testoInVistaCrLf();
    void selezioneContaNellaVista_data();
    void selezioneContaNellaVista();
    void scritturaCancellaIlFormato();
    void statoMistoDellaSelezione();
    void ricalcolaSottolineaSoloITitoli();
    void ricalcolaMostraLInizio();
    void fontPredefinito();
    void allineamento();
    void rtfDelRapporto();
    void fileRtf();
    void paroleLunghe_data();
    void paroleLunghe();
};

void TestRichTextBox::testoInVistaCrLf_data()
{
    QTest::addColumn<QString>("scritto");
    QTest::addColumn<QString>("letto");

    // Whatever line ends are written, text() reports each as CR LF, and a trailing one is kept.
    QTest::newRow("CR LF kept, the last one too") << u"a\r\nb\r\n"_s << u"a\r\nb\r\n"_s;
    QTest::newRow("CR alone ends a line") << u"a\rb"_s << u"a\r\nb"_s;
    QTest::newRow("LF alone ends a line") << u"a\nb"_s << u"a\r\nb"_s;
    QTest::newRow("empty lines") << u"\r\n\r\nx"_s << u"\r\n\r\nx"_s;
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("bullets and accents") << u"\u2022 Velocità 2.5\u00B7Tc"_s << u"\u2022 Velocità 2.5\u00B7Tc"_s;
}

void TestRichTextBox::testoInVistaCrLf()
{
    QFETCH(QString, scritto);
    QFETCH(QString, letto);

    RichTextBox box;
    box.setText(scritto);
    QCOMPARE(box.text(), letto);
    // The length is counted in the CR LF form, not in the document's one-character paragraph
    // breaks.
    QCOMPARE(box.textLength(), letto.size());
}

void TestRichTextBox::selezioneContaNellaVista_data()
{
    QTest::addColumn<int>("inizio");
    QTest::addColumn<int>("lunghezza");
    QTest::addColumn<QString>("selezionato");

    // "ab\r\ncd\r\nef": each CR LF counts two positions.
    QTest::newRow("second line") << 4 << 2 << u"cd"_s;
    // Positions in "ab\r\ncd\r\nef": a 0, b 1, CR 2, LF 3, c 4, d 5, CR 6, LF 7, e 8.
    QTest::newRow("third line") << 8 << 2 << u"ef"_s;
    // Positions 1 to 4 cover b, CR, LF and c. The document holds the break as a single U+2029,
    // which is what selectedText shows.
    QTest::newRow("across a line end") << 1 << 4 << u"b\u2029c"_s;
    QTest::newRow("length beyond the end is clamped") << 8 << 99 << u"ef"_s;
    QTest::newRow("start 0, length 99 selects all") << 0 << 99 << u"ab\u2029cd\u2029ef"_s;
}

void TestRichTextBox::selezioneContaNellaVista()
{
    QFETCH(int, inizio);
    QFETCH(int, lunghezza);
    QFETCH(QString, selezionato);

    RichTextBox box;
    box.setText(u"ab\r\ncd\r\nef"_s);
    box.setSelStart(inizio);
    // Setting only the start leaves an empty selection.
    QVERIFY(!box.textCursor().hasSelection());
    box.setSelLength(lunghezza);
    QCOMPARE(box.textCursor().selectedText(), selezionato);
    // selStart is read back in the same CR LF counting in which it was set.
    QCOMPARE(box.selStart(), inizio);
}

// Bold and underline applied to the old text must not carry over to text set later. selBold and
// selUnderline must then give false, not an unknown state.
void TestRichTextBox::scritturaCancellaIlFormato()
{
    RichTextBox box;
    box.setText(u"abc"_s);
    box.setSelStart(0);
    box.setSelLength(3);
    box.setSelUnderline(true);
    box.setSelBold(true);
    box.setSelStart(0);

    box.setText(u"xyz"_s);
    QVERIFY(sottolineati(*box.document()).isEmpty());
    box.setSelStart(0);
    box.setSelLength(3);
    QCOMPARE(box.selBold(), std::optional<bool>(false));
    QCOMPARE(box.selUnderline(), std::optional<bool>(false));
}

// 17 is the length of the whole text, 9 that of "grassetto", and start 10 with length 7 covers
// "normale". A selection that is partly bold gives nullopt; a uniform one gives true or false.
void TestRichTextBox::statoMistoDellaSelezione()
{
    RichTextBox box;
    box.setText(u"grassetto normale"_s);
    box.setSelStart(0);
    box.setSelLength(9);
    box.setSelBold(true);

    box.setSelStart(0);
    box.setSelLength(17);
    QCOMPARE(box.selBold(), std::nullopt);
    box.setSelLength(9);
    QCOMPARE(box.selBold(), std::optional<bool>(true));
    box.setSelStart(10);
    box.setSelLength(7);
    QCOMPARE(box.selBold(), std::optional<bool>(false));
}

void TestRichTextBox::ricalcolaSottolineaSoloITitoli()
{
    QLocale::setDefault(QLocale(u"it_IT"_s));
    IngressiProva ingressi;
    RichTextBox box;
    PannelliProva pannelli;
    // nullopt means success here; with the bad input further down, the returned value is set.
    QCOMPARE(Ricalcola(ingressi, box, pannelli, QDateTime::currentDateTime()), std::nullopt);

    QCOMPARE(sottolineati(*box.document()),
             (QStringList{u"Caratteristiche del fabbricato"_s, u"Caratteristiche del terreno"_s}));
    // After a recompute the cursor sits at the start with nothing selected.
    QCOMPARE(box.textCursor().position(), 0);
    QVERIFY(!box.textCursor().hasSelection());
    QVERIFY(box.text().endsWith(u"doppia risonanza.\r\n"_s));

    // A second recompute replaces the text and underlines afresh, nothing more.
    Ricalcola(ingressi, box, pannelli, QDateTime::currentDateTime());
    // Still two, so the underlines of the previous report do not add up.
    QCOMPARE(sottolineati(*box.document()).size(), 2);
    QLocale::setDefault(QLocale::c());
}

// A recompute shows the new report from its first line, however far the old one was scrolled,
// and a recompute that fails leaves the box empty.
void TestRichTextBox::ricalcolaMostraLInizio()
{
    QLocale::setDefault(QLocale(u"it_IT"_s));
    IngressiProva ingressi;
    RichTextBox box;
    // A small shown box makes the report overflow, so both scroll bars get a range to move.
    box.resize(300, 120);
    box.show();
    PannelliProva pannelli;
    QCOMPARE(Ricalcola(ingressi, box, pannelli, QDateTime::currentDateTime()), std::nullopt);
    QScrollBar *barra = box.verticalScrollBar();
    QVERIFY(barra->maximum() > 0);
    barra->setValue(barra->maximum());
    box.horizontalScrollBar()->setValue(box.horizontalScrollBar()->maximum());

    QCOMPARE(Ricalcola(ingressi, box, pannelli, QDateTime::currentDateTime()), std::nullopt);
    QCOMPARE(barra->value(), 0);
    QCOMPARE(box.horizontalScrollBar()->value(), 0);
    QCOMPARE(box.textCursor().position(), 0);

    ingressi.vs1 = u"abc"_s;
    // With this input the recompute returns a value and leaves the box empty.
    QVERIFY(Ricalcola(ingressi, box, pannelli, QDateTime::currentDateTime()).has_value());
    QCOMPARE(box.text(), QString());
    QLocale::setDefault(QLocale::c());
}

void TestRichTextBox::fontPredefinito()
{
    RichTextBox box;
    QCOMPARE(box.document()->defaultFont().pointSizeF(), 9.75);
    // QFontInfo reports the family actually resolved, which may be the metric-compatible
    // substitute.
    const QString famiglia = QFontInfo(box.document()->defaultFont()).family();
    QVERIFY2(famiglia == u"Arial" || famiglia == u"Liberation Sans", qPrintable(famiglia));
}

void TestRichTextBox::allineamento()
{
    RichTextBox box;
    box.setText(u"uno\r\ndue\r\ntre"_s);
    box.setSelStart(1);
    // Positions 1 to 5 cover "no", CR LF and "d", so both the first and second blocks are touched.
    box.setSelLength(5); // touches "uno" and "due"
    box.setSelAlignment(1);
    // 1 sets right alignment and 0 left, as checked below; the mask drops the vertical flags.
    QCOMPARE(box.document()->findBlockByNumber(0).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
             Qt::AlignRight);
    QCOMPARE(box.document()->findBlockByNumber(1).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
             Qt::AlignRight);
    QVERIFY(!(box.document()->findBlockByNumber(2).blockFormat().alignment() & Qt::AlignRight));
    box.setSelAlignment(0);
    QCOMPARE(box.document()->findBlockByNumber(0).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
             Qt::AlignLeft);
}

// The report copied as RTF into another box keeps its text and exactly its two underlines.
void TestRichTextBox::rtfDelRapporto()
{
    QLocale::setDefault(QLocale(u"it_IT"_s));
    IngressiProva ingressi;
    RichTextBox principale;
    PannelliProva pannelli;
    Ricalcola(ingressi, principale, pannelli, QDateTime::currentDateTime());
    QLocale::setDefault(QLocale::c());

    RichTextBox copia;
    QString errore;
    // The error text is filled only on failure, and QVERIFY2 prints it.
    QVERIFY2(copia.setTextRTF(principale.textRTF(), &errore), qPrintable(errore));
    QCOMPARE(copia.text(), principale.text());
    QCOMPARE(sottolineati(*copia.document()),
             (QStringList{u"Caratteristiche del fabbricato"_s, u"Caratteristiche del terreno"_s}));
}

void TestRichTextBox::fileRtf()
{
    QTemporaryDir cartella;
    RichTextBox box;
    // The bullet and the euro sign lie outside Latin-1, so the saved RTF must encode them in a way
    // that loading restores. The first 8 characters, "Velocità", are made bold.
    box.setText(u"Velocità 2.5\u00B7Tc \u2022 €\r\nseconda riga"_s);
    box.setSelStart(0);
    box.setSelLength(8);
    box.setSelBold(true);
    const QString percorso = cartella.filePath(u"r.rtf"_s);
    QString errore;
    QVERIFY2(box.saveFile(percorso, &errore), qPrintable(errore));

    RichTextBox letto;
    QVERIFY2(letto.loadFile(percorso, &errore), qPrintable(errore));
    QCOMPARE(letto.text(), box.text());
    letto.setSelStart(0);
    letto.setSelLength(8);
    QCOMPARE(letto.selBold(), std::optional<bool>(true));

    // Not RTF, or missing: an error, and the box keeps what it held.
    QFile testo(cartella.filePath(u"t.txt"_s));
    QVERIFY(testo.open(QIODevice::WriteOnly));
    testo.write("solo testo");
    testo.close();
    // A readable file that is not RTF fails with the same message prefix as one that cannot be
    // opened.
    QVERIFY(!letto.loadFile(testo.fileName(), &errore));
    QVERIFY(errore.startsWith(u"Impossibile aprire il file"_s));
    QVERIFY(!letto.loadFile(cartella.filePath(u"manca.rtf"_s), &errore));
    QCOMPARE(letto.text(), box.text());
    // /proc/version cannot be written, so saving fails and the message quotes the path between «».
    QVERIFY(!box.saveFile(u"/proc/version"_s, &errore));
    QVERIFY(errore.startsWith(u"Impossibile salvare il file «/proc/version»"_s));
}

void TestRichTextBox::paroleLunghe_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<bool>("rtf");         // given as RTF rather than as plain text
    QTest::addColumn<QString>("aggiunta"); // then typed at the end
    QTest::addColumn<bool>("ovunque");

    const QString lunga = QString(30000, u'x');
    QTest::newRow("parole brevi") << parole(2000, 9) << false << QString() << false;
    QTest::newRow("parole di 600 lettere, poche") << parole(20, 600) << false << QString() << false;
    // The same 600-letter words switch wrapping only when there are many of them (1200 rather than
    // 20), so the choice depends on how much long-word text there is, not on word length alone.
    QTest::newRow("parole di 600 lettere, tante") << parole(1200, 600) << false << QString() << true;
    QTest::newRow("una parola di 30 000 lettere") << u"Inizio "_s + lunga << false << QString() << true;
    QTest::newRow("una parola di 30 000 lettere in RTF")
        << u"{\\rtf1\\ansi Inizio "_s + lunga + u"\\par}"_s << true << QString() << true;
    // Blanks that do not break a line do not end a word.
    QTest::newRow("spazi unificatori") << QStringList(3000, u"abcdefghi"_s).join(QChar(0x00A0)) << false
                                       << QString() << true;
    // aCapoOvunque is false after setText and must become true once the long word is typed, so
    // editing re-evaluates the choice.
    QTest::newRow("incollata dopo") << parole(50, 9) << false << lunga << true;
}

// Lines break anywhere in a word once the text holds words long enough to make breaking them
// only at blanks slow, and at blanks otherwise; either way every line fits the box.
void TestRichTextBox::paroleLunghe()
{
    QFETCH(QString, testo);
    QFETCH(bool, rtf);
    QFETCH(QString, aggiunta);
    QFETCH(bool, ovunque);

    RichTextBox box;
    box.setLineWrapMode(QTextEdit::FixedPixelWidth);
    // Every line is later checked against this 600-pixel width.
    box.setLineWrapColumnOrWidth(600);
    // A previous text with long words must not decide for the new one.
    box.setText(QString(30000, u'z'));
    // The box starts out breaking anywhere, so each row checks that its own text decides the mode
    // again.
    QVERIFY(box.aCapoOvunque());
    if (rtf)
        QVERIFY(box.setTextRTF(testo.toLatin1()));
    else
        box.setText(testo);
    if (!aggiunta.isEmpty()) {
        QVERIFY(!box.aCapoOvunque());
        QTextCursor fine(box.document());
        fine.movePosition(QTextCursor::End);
        fine.insertText(aggiunta);
    }
    QCOMPARE(box.aCapoOvunque(), ovunque);
    QCOMPARE(box.document()->defaultTextOption().wrapMode(),
             ovunque ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);

    const QTextBlock blocco = box.document()->lastBlock();
    // Asking for the bounding rectangle lays the block out, so layout() has lines to inspect.
    box.document()->documentLayout()->blockBoundingRect(blocco);
    const QTextLayout *layout = blocco.layout();
    // More than ten lines shows that wrapping actually took place.
    QVERIFY(layout->lineCount() > 10);
    // The word-boundary check applies only when no run of 100 non-blank characters exists and
    // nothing was appended.
    const bool parolePiccole = !testo.contains(QRegularExpression(u"\\S{100}"_s)) && aggiunta.isEmpty();
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine riga = layout->lineAt(i);
        // The last line of the block is excluded from the blank check, since it ends at the end of
        // the text rather than at a break.
        QVERIFY2(riga.naturalTextWidth() <= 600, qPrintable(QString::number(i)));
        // Short words are never broken.
        if (parolePiccole && i + 1 < layout->lineCount())
            QVERIFY(blocco.text().at(riga.textStart() + riga.textLength() - 1) == u' ');
    }
}

QTEST_MAIN(TestRichTextBox)
#include "tst_richtextbox.moc"
