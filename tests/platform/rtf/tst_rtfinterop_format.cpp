// SPDX-License-Identifier: GPL-3.0-or-later
// Formatting compared with LibreOffice. One LibreOffice run converts the corpus and our
// writer's output to HTML, which Qt's HTML importer reads back for comparison: marked runs of
// the corpus must look the same in our reader and in LibreOffice, and LibreOffice must see
// the bold, italic, underline and alignment of every character we write.
#include "rtfreader.h"
#include "rtfwriter.h"
#include "rtftestsupport.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Bit flags, so a look is their OR: for example Bold | Underline is 5 and Bold | Italic |
// Underline is 7.
enum Look : int { Plain = 0, Bold = 1, Italic = 2, Underline = 4 };

// Bold and italic fall back to the document's default font when the format leaves them unset, so
// inherited boldness still counts. Bold means any weight above QFont::Medium: DemiBold at 600
// counts as bold, Medium at 500 does not. Underline has no fallback.
int lookOf(const QTextCharFormat &f, const QFont &defaultFont)
{
    const bool bold = f.hasProperty(QTextFormat::FontWeight) ? f.fontWeight() > QFont::Medium : defaultFont.bold();
    const bool italic = f.hasProperty(QTextFormat::FontItalic) ? f.fontItalic() : defaultFont.italic();
    // Either the underline flag or any underline style other than NoUnderline counts, so a wave or
    // dotted underline is seen as underline.
    const bool underline = f.fontUnderline() || f.underlineStyle() != QTextCharFormat::NoUnderline;
    return (bold ? Bold : 0) | (italic ? Italic : 0) | (underline ? Underline : 0);
}

// Reduces the block's alignment to one of four values that can be compared. Justify is tested
// first, then centre, then right, so a mixed value resolves in that order. AlignAbsolute |
// AlignRight gives AlignRight, and a block with no horizontal bit set comes out as AlignLeft.
int alignmentOf(const QTextBlock &b)
{
    const Qt::Alignment a = b.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignJustify)
        return Qt::AlignJustify;
    if (a & Qt::AlignHCenter)
        return Qt::AlignHCenter;
    if (a & Qt::AlignRight)
        return Qt::AlignRight;
    return Qt::AlignLeft;
}

// A paragraph as the comparison sees it: its visible characters (blanks differ between HTML
// and RTF and carry no bold or italic one can see), each with its look.
struct Para {
    // Visible characters only; looks[i] is the look of text[i], so both lists always have the same
    // length.
    QString text;
    QList<int> looks;
    // Alignment as reduced by alignmentOf, one of the four values it returns.
    int alignment = Qt::AlignLeft;
};

// Walks every block and every fragment in document order. Each fragment's look is worked out once
// and given to each character of the fragment that is kept.
QList<Para> paragraphs(const QTextDocument &doc)
{
    QList<Para> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        Para p;
        p.alignment = alignmentOf(b);
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const int look = lookOf(f.charFormat(), doc.defaultFont());
            for (const QChar c : f.text()) {
                // The object replacement character marks an embedded object such as an image,
                // which has no text to compare.
                if (c.isSpace() || c == QChar::ObjectReplacementCharacter)
                    continue;
                p.text.append(c);
                p.looks.append(look);
            }
        }
        // Blocks with no visible character are left out, so an empty paragraph on either side does
        // not upset the in-order pairing done by writerFormattingInLibreOffice.
        if (!p.text.isEmpty())
            out.append(p);
    }
    return out;
}

// The look of the first snippet inside the first paragraph that contains context; -1 when
// absent or when the snippet's characters differ in look.
int lookAt(const QTextDocument &doc, const QString &context, const QString &snippet, int *alignment)
{
    // Only the first block whose text contains context is examined. If snippet is not in that
    // block, the result is -1 and later blocks are not tried.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (!b.text().contains(context))
            continue;
        // The search covers the whole block from its start, not only the text after context, and
        // it takes the first match.
        const qsizetype start = b.text().indexOf(snippet);
        if (start < 0)
            return -1;
        *alignment = alignmentOf(b);
        // Stays -1 if every character of the snippet is a space.
        int look = -1;
        QTextCursor c(b);
        for (qsizetype i = start; i < start + snippet.size(); ++i) {
            if (snippet[i - start].isSpace())
                continue;
            // QTextCursor::charFormat gives the format of the character before the cursor, hence
            // the + 1. With the snippet at index 10 of a block at position 200, the first
            // character is read with the cursor at 211.
            c.setPosition(b.position() + int(i) + 1);
            const int here = lookOf(c.charFormat(), doc.defaultFont());
            // The first character sets the look; any later character with a different look makes
            // the whole snippet count as mixed.
            if (look >= 0 && here != look)
                return -1;
            look = here;
        }
        return look;
    }
    return -1;
}

// Comparisons are done on these names rather than on the raw bits, so a failure prints readable
// words. Flags join in the order bold, italic, underline: 5 gives "bold+underline", 0 gives
// "plain", and -1 gives the mixed-or-missing text.
QString lookName(int look)
{
    if (look < 0)
        return u"(mixed or missing)"_s;
    QStringList parts;
    if (look & Bold)
        parts << u"bold"_s;
    if (look & Italic)
        parts << u"italic"_s;
    if (look & Underline)
        parts << u"underline"_s;
    return parts.isEmpty() ? u"plain"_s : parts.join(u'+');
}

} // namespace

// initTestCase prepares every input and runs one LibreOffice conversion; both test functions then
// only read the converted HTML back.
class TestRtfInteropFormat : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void markedRuns_data();
    void markedRuns();
    void writerFormattingInLibreOffice_data();
    void writerFormattingInLibreOffice();

private:
    // Loads LibreOffice's HTML for an input file through Qt's HTML importer. Returns null when the
    // converted file is empty or could not be read.
    std::unique_ptr<QTextDocument> libreOfficeDocument(const QString &rtfName) const;

    // Holds in/ with the RTF inputs and out/ with LibreOffice's HTML. QTemporaryDir removes it
    // when the test object goes away.
    QTemporaryDir m_dir;
    // Each corpus file as our reader parsed it, plus the generated report under "report.rtf",
    // which has no corpus original. The ordered map gives the writer test its rows in name order.
    std::map<QString, std::unique_ptr<QTextDocument>> m_ours; // by file name
};

// QSKIP here skips every test function in the class when soffice is missing.
void TestRtfInteropFormat::initTestCase()
{
    if (rtftest::sofficePath().isEmpty())
        QSKIP("LibreOffice (soffice) is not installed: the interoperability checks need it.");
    QVERIFY(m_dir.isValid());
    const QString in = m_dir.filePath(u"in"_s);
    const QString out = m_dir.filePath(u"out"_s);
    QVERIFY(QDir().mkpath(in) && QDir().mkpath(out));

    QStringList inputs;
    // Writes one input under in/ and records its path, so a single conversion call can take all
    // the inputs.
    const auto save = [&](const QString &name, const QByteArray &data) {
        QFile f(in + u'/' + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(data), data.size());
        inputs.append(f.fileName());
    };
    // Each corpus file is saved twice: as it is, and as our writer's output for the document our
    // reader made from it. The second copy lets LibreOffice's reading be checked against the
    // document we actually wrote.
    for (const QString &name : rtftest::corpusFiles()) {
        const QByteArray data = rtftest::readFile(rtftest::dataDir() + u'/' + name);
        save(name, data);
        auto doc = std::make_unique<QTextDocument>();
        QVERIFY2(rtf::fromRtf(doc.get(), data), qPrintable(name));
        save(u"written_"_s + name, rtf::toRtf(*doc));
        // Moved into the map only after toRtf has serialised it.
        m_ours[name] = std::move(doc);
    }
    auto report = std::make_unique<QTextDocument>();
    rtftest::buildReport(*report);
    // The report exists only as written output, so markedRuns never uses it; only the writer test
    // does.
    save(u"written_report.rtf"_s, rtf::toRtf(*report));
    m_ours[u"report.rtf"_s] = std::move(report);

    QString log;
    // "html:HTML (StarWriter)" selects LibreOffice's Writer HTML export. Each input becomes
    // out/<base name>.html.
    QVERIFY2(rtftest::convertWithLibreOffice(m_dir.path(), u"html:HTML (StarWriter)"_s, inputs, out, &log),
             qPrintable(log));
}

std::unique_ptr<QTextDocument> TestRtfInteropFormat::libreOfficeDocument(const QString &rtfName) const
{
    // completeBaseName drops only the last suffix, so "written_lo_pagina.rtf" is looked up as
    // out/written_lo_pagina.html.
    const QString html = m_dir.filePath(u"out/"_s + QFileInfo(rtfName).completeBaseName() + u".html"_s);
    const QByteArray data = rtftest::readFile(html);
    if (data.isEmpty())
        return nullptr;
    auto doc = std::make_unique<QTextDocument>();
    // The HTML is read back as UTF-8.
    doc->setHtml(QString::fromUtf8(data));
    return doc;
}

// Each row names a corpus file, a context that picks the paragraph, a snippet inside that same
// paragraph, and the look and alignment both readers must give it.
void TestRtfInteropFormat::markedRuns_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("context"); // picks the paragraph
    QTest::addColumn<QString>("snippet");
    QTest::addColumn<int>("look");
    QTest::addColumn<int>("alignment");

    const int left = Qt::AlignLeft;
    const int centre = Qt::AlignHCenter;
    const int right = Qt::AlignRight;
    const int justify = Qt::AlignJustify;
    // Rows are named "file: snippet", so a failure points at the run being checked.
    auto row = [](const char *file, const QString &context, const QString &snippet, int look, int alignment) {
        QTest::addRow("%s: %s", file, qPrintable(snippet))
            << QString::fromLatin1(file) << context << snippet << look << alignment;
    };
    row("lo_relazione.rtf", u"Relazione sulla"_s, u"Relazione sulla doppia risonanza"_s, Bold, left);
    row("lo_relazione.rtf", u"Il sito"_s, u"Città di Castello"_s, Italic, left);
    row("lo_relazione.rtf", u"Il sito"_s, u"verifica"_s, Bold, left);
    row("lo_relazione.rtf", u"Il sito"_s, u"doppia risonanza"_s, Underline, left);
    row("lo_relazione.rtf", u"Il sito"_s, u"è stata eseguita"_s, Plain, left);
    row("lo_relazione.rtf", u"Testo centrato"_s, u"Testo centrato"_s, Plain, centre);
    row("lo_relazione.rtf", u"Costo stimato"_s, u"1.250 €"_s, Plain, right);
    row("lo_relazione.rtf", u"giustificato"_s, u"rischio di doppia risonanza"_s, Plain, justify);
    // All three flags together, 7, reported as "bold+italic+underline".
    row("lo_relazione.rtf", u"Carattere"_s, u"tutto insieme"_s, Bold | Italic | Underline, left);
    row("lo_relazione.rtf", u"Strato"_s, u"Strato"_s, Bold, left);
    row("lo_relazione.rtf", u"8,0"_s, u"8,0"_s, Plain, right);
    row("lo_relazione.rtf", u"Fonte dei dati"_s, u"archivio di esempio"_s, Underline, left);
    row("lo_pagina.rtf", u"Località"_s, u"Borgo San Lorenzo"_s, Italic, left);
    row("lo_pagina.rtf", u"La velocità"_s, u"velocità delle onde di taglio"_s, Bold, left);
    row("lo_pagina.rtf", u"La velocità"_s, u"medio"_s, Underline, left);
    row("lo_pagina.rtf", u"Esito"_s, u"nessuna criticità"_s, Plain, centre);
    row("lo_pagina.rtf", u"Firenze"_s, u"12 giugno"_s, Plain, right);
    row("lo_pagina.rtf", u"Sondaggio"_s, u"più"_s, Bold, left);
    row("lo_pagina.rtf", u"Profondità"_s, u"Profondità"_s, Bold, centre);
    row("lo_rapporto.rtf", u"del fabbricato"_s, u"Caratteristiche del fabbricato"_s, Underline, left);
    // The colon right after the underlined heading must come out plain, which checks that the
    // underline ends where the heading's text ends.
    row("lo_rapporto.rtf", u"del fabbricato"_s, u":"_s, Plain, left);
    row("lo_rapporto.rtf", u"del terreno:"_s, u"Caratteristiche del terreno"_s, Underline, left);
    row("word_relazione.rtf", u"La verifica"_s, u"è superata"_s, Bold, left);
    row("word_relazione.rtf", u"La verifica"_s, u"non"_s, Italic, left);
    row("word_relazione.rtf", u"Dati del sito"_s, u"Dati del sito"_s, Underline, centre);
    row("word_relazione.rtf", u"Valore di picco"_s, u"0,25"_s, Plain, right);
    row("word_relazione.rtf", u"Il calcolo"_s, u"norme tecniche"_s, Plain, justify);
    row("word_relazione.rtf", u"Vedi il"_s, u"sito del comune"_s, Underline, left);
    row("word_relazione.rtf", u"Strato"_s, u"Strato"_s, Bold, left);
    row("word_relazione.rtf", u"190"_s, u"190"_s, Plain, right);
    row("wordpad.rtf", u"Relazione scritta"_s, u"Relazione scritta con WordPad"_s, Bold, left);
    row("wordpad.rtf", u"Il terreno"_s, u"argilloso"_s, Italic, left);
    row("wordpad.rtf", u"la falda"_s, u"non"_s, Underline, left);
    row("wordpad.rtf", u"Testo rosso"_s, u"blu in grassetto"_s, Bold, left);
    row("wordpad.rtf", u"Titoletto"_s, u"Titoletto centrato"_s, Plain, centre);
    row("wordpad.rtf", u"Firmato"_s, u"il geologo"_s, Plain, right);
    row("wordpad.rtf", u"Un paragrafo"_s, u"giustificato"_s, Plain, justify);
    row("textedit.rtf", u"Attenzione"_s, u"Attenzione:"_s, Bold, left);
    row("textedit.rtf", u"Attenzione"_s, u"saturo"_s, Underline, left);
    row("textedit.rtf", u"prova ripetuta"_s, u"prova ripetuta"_s, Italic, left);
    row("textedit.rtf", u"Centrato"_s, u"Centrato in rosso"_s, Plain, centre);
    row("textedit.rtf", u"Emoji"_s, u"caffè"_s, Plain, right);
    row("unicode.rtf", u"Delimitatori"_s, u"grassetto"_s, Bold, left);
    row("unicode.rtf", u"Delimitatori"_s, u"corsivo"_s, Italic, left);
}

// The same expected look and alignment are checked first against our reader's document and then
// against LibreOffice's, so any difference is pinned to one side.
void TestRtfInteropFormat::markedRuns()
{
    QFETCH(QString, file);
    QFETCH(QString, context);
    QFETCH(QString, snippet);
    QFETCH(int, look);
    QFETCH(int, alignment);

    // Starts at -1 so that a snippet lookAt did not find cannot pass as some alignment.
    int ourAlignment = -1;
    QCOMPARE(lookName(lookAt(*m_ours.at(file), context, snippet, &ourAlignment)), lookName(look));
    QCOMPARE(ourAlignment, alignment);

    const auto libreOffice = libreOfficeDocument(file);
    QVERIFY(libreOffice);
    int theirAlignment = -1;
    QCOMPARE(lookName(lookAt(*libreOffice, context, snippet, &theirAlignment)), lookName(look));
    QCOMPARE(theirAlignment, alignment);
}

// This runs after initTestCase has filled m_ours, so there is one row per corpus file plus
// "report.rtf".
void TestRtfInteropFormat::writerFormattingInLibreOffice_data()
{
    QTest::addColumn<QString>("file");
    for (const auto &[name, doc] : m_ours)
        QTest::newRow(qPrintable(name)) << name;
}

// Reads the written_ copy back through LibreOffice and compares it, character by character, with
// the document it was written from.
void TestRtfInteropFormat::writerFormattingInLibreOffice()
{
    QFETCH(QString, file);
    // The map key carries no prefix; the converted output of our writer does.
    const auto libreOffice = libreOfficeDocument(u"written_"_s + file);
    QVERIFY(libreOffice);
    const QList<Para> ours = paragraphs(*m_ours.at(file));
    const QList<Para> theirs = paragraphs(*libreOffice);
    // An empty document on our side would pass the loop below without checking anything.
    QVERIFY(!ours.isEmpty());

    // LibreOffice may add paragraphs of its own (none expected); ours must all be there, in order.
    qsizetype j = 0;
    // Each of our paragraphs is looked for in LibreOffice's list after the previous match,
    // skipping anything extra. Ours [A, B] against theirs [A, X, B] matches A at 0, skips X, and
    // matches B at 2.
    for (const Para &p : ours) {
        while (j < theirs.size() && theirs[j].text != p.text)
            ++j;
        QVERIFY2(j < theirs.size(), qPrintable(u"paragraph not found in LibreOffice: "_s + p.text));
        const Para &t = theirs[j++];
        QVERIFY2(t.alignment == p.alignment, qPrintable(u"alignment of "_s + p.text));
        // The visible texts are equal, so both looks lists have the same length and t.looks[i] is
        // in range.
        for (qsizetype i = 0; i < p.looks.size(); ++i) {
            QVERIFY2(t.looks[i] == p.looks[i],
                     qPrintable(u"'%1' in %2: ours %3, LibreOffice %4"_s.arg(p.text[i])
                                    .arg(p.text, lookName(p.looks[i]), lookName(t.looks[i]))));
        }
    }
}

QTEST_MAIN(TestRtfInteropFormat)
#include "tst_rtfinterop_format.moc"
