// SPDX-License-Identifier: GPL-3.0-or-later
// The RTF writer: its output's shape, text escaping, errors, and round trips through our reader.
#include "rtfreader.h"
#include "rtfwriter.h"
#include "rtftestsupport.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The formatting a character shows, with what the document's default font supplies.
struct Shown {
    // Family name taken from the format's first family, or from the default font when the format
    // names none.
    QString family;
    // Size in half points, the unit RTF uses, so a size that comes back to the nearest half point
    // still compares equal.
    int halfPoints = 0;
    bool bold = false;
    bool italic = false;
    int underline = 0;
    bool strike = false;
    // Stores QTextCharFormat::VerticalAlignment as an int, with 0 meaning normal baseline.
    int valign = 0;
    QColor foreground;
    QColor background;

    bool operator==(const Shown &) const = default;
};

// One-line text of every field, used in failure messages so the two sides can be read next to each
// other.
QString describe(const Shown &s)
{
    return u"%1 %2hp b%3 i%4 u%5 s%6 v%7 fg%8 bg%9"_s.arg(s.family)
        .arg(s.halfPoints)
        .arg(s.bold)
        .arg(s.italic)
        .arg(s.underline)
        .arg(s.strike)
        .arg(s.valign)
        .arg(s.foreground.name(), s.background.name());
}

// Resolves a character format against the document's default font, so a run that inherits Arial 12
// equals one that states Arial 12 outright.
Shown shown(const QTextCharFormat &f, const QFont &defaultFont)
{
    Shown s;
    s.family = f.fontFamilies().toStringList().value(0, defaultFont.family());
    const double points = f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : defaultFont.pointSizeF();
    // qRound(9.75 * 2) gives 20, so a 9.75 pt source and a 10 pt result both become 20 half
    // points.
    s.halfPoints = qRound(points * 2);
    // Any weight above Medium counts as bold, so DemiBold and Bold compare equal.
    s.bold = f.hasProperty(QTextFormat::FontWeight) ? f.fontWeight() > QFont::Medium : defaultFont.bold();
    s.italic = f.hasProperty(QTextFormat::FontItalic) ? f.fontItalic() : defaultFont.italic();
    // Underline, strike-out and vertical alignment come from the format alone, with no fallback to
    // the default font.
    s.underline = f.underlineStyle();
    s.strike = f.fontStrikeOut();
    s.valign = f.verticalAlignment();
    // Colours stay invalid unless the format sets a brush, so an unset colour differs from one set
    // explicitly.
    if (f.hasProperty(QTextFormat::ForegroundBrush))
        s.foreground = f.foreground().color();
    if (f.hasProperty(QTextFormat::BackgroundBrush))
        s.background = f.background().color();
    return s;
}

// Compares text, paragraph and character formatting of two documents; returns the first
// difference, or an empty string.
QString difference(const QTextDocument &a, const QTextDocument &b)
{
    // Text is checked first, so the formatting checks below only run on documents with the same
    // text.
    if (rtftest::blockText(a) != rtftest::blockText(b))
        return u"text:\n"_s + rtftest::blockText(a) + u"\n---\n"_s + rtftest::blockText(b);
    QTextBlock x = a.begin();
    QTextBlock y = b.begin();
    // Blocks are walked in pairs and the loop stops at the shorter document.
    for (; x.isValid() && y.isValid(); x = x.next(), y = y.next()) {
        const QTextBlockFormat fx = x.blockFormat();
        const QTextBlockFormat fy = y.blockFormat();
        const QString where = u" in \""_s + x.text() + u'"';
        // Only horizontal bits are compared.
        if ((fx.alignment() & Qt::AlignHorizontal_Mask) != (fy.alignment() & Qt::AlignHorizontal_Mask))
            return u"alignment"_s + where;
        // Twips round pixels to 1/15.
        const auto near = [](double p, double q) { return std::abs(p - q) < 0.05; };
        if (!near(fx.leftMargin(), fy.leftMargin()) || !near(fx.rightMargin(), fy.rightMargin())
            || !near(fx.textIndent(), fy.textIndent()) || !near(fx.topMargin(), fy.topMargin())
            || !near(fx.bottomMargin(), fy.bottomMargin()))
            return u"margins"_s + where;
        // A break after a paragraph is the same page as one before the next.
        const auto pageStarts = [](const QTextBlock &block) {
            // Either policy counts, so a writer may move a break-after onto the next block as a
            // break-before and the documents still match.
            return (block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
                || (block.previous().isValid()
                    && (block.previous().blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter));
        };
        if (pageStarts(x) != pageStarts(y))
            return u"page break"_s + where;
        // A hanging first line has its stop at the left indent, given or not.
        const auto stops = [](const QTextBlockFormat &f) {
            QStringList list;
            for (const QTextOption::Tab &tab : f.tabPositions())
                list << u"%1/%2"_s.arg(std::lround(tab.position * 15)).arg(int(tab.type));
            const QString hanging = u"%1/0"_s.arg(std::lround(-f.textIndent() * 15));
            // With textIndent -24 the implied stop is "360/0", so a reader that adds it explicitly
            // matches a source that left it out, and it is not added twice.
            if (f.textIndent() < 0 && !list.contains(hanging))
                list << hanging;
            list.sort();
            return list.join(u' ');
        };
        if (stops(fx) != stops(fy))
            return u"tab stops "_s + stops(fx) + u" / "_s + stops(fy) + where;
        // Checks only whether the block sits in a table, not which cell.
        if ((QTextCursor(x).currentTable() == nullptr) != (QTextCursor(y).currentTable() == nullptr))
            return u"table"_s + where;
        QList<Shown> sx;
        QList<Shown> sy;
        // Each fragment expands to one entry per character, so documents split into different runs
        // with the same look still compare equal, and the index in the message is the offset
        // within the block.
        for (auto it = x.begin(); !it.atEnd(); ++it)
            sx.append(QList<Shown>(it.fragment().length(), shown(it.fragment().charFormat(), a.defaultFont())));
        for (auto it = y.begin(); !it.atEnd(); ++it)
            sy.append(QList<Shown>(it.fragment().length(), shown(it.fragment().charFormat(), b.defaultFont())));
        for (qsizetype i = 0; i < sx.size() && i < sy.size(); ++i) {
            if (!(sx[i] == sy[i]))
                return u"character %1%2: %3 / %4"_s.arg(i).arg(where, describe(sx[i]), describe(sy[i]));
        }
    }
    return {};
}

void setDefaultFont(QTextDocument &doc, const QString &family, double points)
{
    QFont f(family);
    f.setPointSizeF(points);
    doc.setDefaultFont(f);
}

using Builder = std::function<void(QTextDocument &)>;

// Builds one paragraph that changes every character property in turn, then a second paragraph in a
// large serif font.
void mixedRuns(QTextDocument &doc)
{
    // 9.75 pt is not a whole number of half points, which tests the rounding in shown().
    setDefaultFont(doc, u"Arial"_s, 9.75);
    QTextCursor c(&doc);
    c.insertText(u"normale "_s);
    QTextCharFormat f;
    f.setFontWeight(QFont::Bold);
    c.insertText(u"grassetto "_s, f);
    // Resetting the format keeps each run from inheriting the previous run's properties.
    f = {};
    f.setFontItalic(true);
    f.setForeground(QColor(200, 30, 30));
    c.insertText(u"corsivo rosso "_s, f);
    f = {};
    f.setFontUnderline(true);
    f.setFontFamilies({u"Courier New"_s});
    f.setFontPointSize(10.5);
    c.insertText(u"sottolineato fisso "_s, f);
    f = {};
    f.setFontStrikeOut(true);
    f.setBackground(QColor(255, 255, 0));
    f.setFontPointSize(15);
    c.insertText(u"barrato evidenziato"_s, f);
    f = {};
    f.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    f.setFontWeight(QFont::Bold);
    f.setFontItalic(true);
    c.insertText(u" ondulato"_s, f);
    f = {};
    f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    c.insertText(u"2"_s, f);
    c.insertBlock();
    f = {};
    f.setFontFamilies({u"Times New Roman"_s});
    f.setFontPointSize(24);
    c.insertText(u"Titolo grande"_s, f);
}

void paragraphs(QTextDocument &doc)
{
    QTextCursor c(&doc);
    // Each alignment is set on the current block before it is filled, giving one paragraph per
    // alignment.
    const Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
    for (const Qt::Alignment a : aligns) {
        QTextBlockFormat bf;
        bf.setAlignment(a);
        c.setBlockFormat(bf);
        c.insertText(u"allineamento %1"_s.arg(int(a)));
        c.insertBlock();
    }
    QTextBlockFormat bf;
    bf.setLeftMargin(48);
    bf.setRightMargin(24);
    // A negative indent makes a hanging first line, which also exercises the implied tab stop in
    // difference().
    bf.setTextIndent(-16);
    bf.setTopMargin(8);
    bf.setBottomMargin(6);
    c.setBlockFormat(bf);
    c.insertText(u"rientri e spazi"_s);
    bf = {};
    bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    c.insertBlock(bf);
    c.insertText(u"nuova pagina"_s);
    // insertBlock() with no argument copies the current block format, so an empty format stops the
    // page break from spreading to the following paragraphs.
    c.insertBlock(QTextBlockFormat());
    c.insertBlock();
    c.insertText(u"dopo due righe vuote"_s);
    bf = {};
    bf.setLeftMargin(48);
    bf.setTextIndent(-24);
    // Positions are in pixels; the left stop at 24 coincides with the hanging indent, so the
    // implied stop must not be counted twice.
    bf.setTabPositions({QTextOption::Tab(24, QTextOption::LeftTab), QTextOption::Tab(200, QTextOption::RightTab),
                        QTextOption::Tab(300, QTextOption::CenterTab)});
    c.insertBlock(bf);
    c.insertText(u"1.\tvoce\tdestra\tcentro"_s);
}

// Puts the break after the first paragraph instead of before the second, the form pageStarts()
// treats as equivalent.
void pageBreakAfter(QTextDocument &doc)
{
    QTextCursor c(&doc);
    QTextBlockFormat bf;
    bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysAfter);
    c.setBlockFormat(bf);
    c.insertText(u"fine della pagina"_s);
    c.insertBlock(QTextBlockFormat());
    c.insertText(u"pagina nuova"_s);
}

void specialText(QTextDocument &doc)
{
    QTextCursor c(&doc);
    // Mixes characters that need RTF escaping, Windows-1252 bytes, a BMP character outside that
    // code page and one beyond the BMP.
    c.insertText(u"Barre \\ e graffe { } · città € • “così” — 😀 β"_s);
    c.insertBlock();
    // Covers the characters that have their own RTF control words or symbols.
    c.insertText(u"Tab\tdopo\u2028a capo\u00A0spazio\u00ADtrattino\u2011fine"_s);
}

// Builds a bordered 2×2 table with fixed widths of 120 and 80, which roundTrip checks for
// afterwards, between two ordinary paragraphs.
void table(QTextDocument &doc)
{
    QTextCursor c(&doc);
    c.insertText(u"Prima della tabella"_s);
    QTextTableFormat tf;
    tf.setBorder(1);
    tf.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 120),
                                  QTextLength(QTextLength::FixedLength, 80)});
    QTextTable *t = c.insertTable(2, 2, tf);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    t->cellAt(0, 0).firstCursorPosition().insertText(u"Strato"_s, bold);
    t->cellAt(0, 1).firstCursorPosition().insertText(u"Vs"_s, bold);
    t->cellAt(1, 0).firstCursorPosition().insertText(u"Limo"_s);
    QTextCursor cell = t->cellAt(1, 1).firstCursorPosition();
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    cell.setBlockFormat(right);
    cell.insertText(u"180"_s);
    // The last cell gets two paragraphs, so a multi-block cell has to survive.
    cell.insertBlock();
    cell.insertText(u"m/s"_s);
    c = t->lastCursorPosition();
    // lastCursorPosition is inside the table; moving to the next block puts the text after it.
    c.movePosition(QTextCursor::NextBlock);
    c.insertText(u"Dopo la tabella"_s);
}

} // namespace

class TestRtfWriter : public QObject
{
    Q_OBJECT

private slots:
    void shape();
    void escaping_data();
    void escaping();
    void blankAfterEveryControlWord();
    void roundTrip_data();
    void roundTrip();
    void reportRoundTrip();
    void corpusRoundTrip_data();
    void corpusRoundTrip();
    void listItemsKeepTheirLabels();
    void metadataRoundTrip();
    void errors();
};

void TestRtfWriter::shape()
{
    QTextDocument doc;
    setDefaultFont(doc, u"Arial"_s, 12);
    QTextCursor c(&doc);
    QTextCharFormat red;
    red.setForeground(QColor(255, 0, 0));
    red.setFontFamilies({u"Courier New"_s});
    c.insertText(u"a"_s);
    c.insertText(u"b"_s, red);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    c.insertBlock(centred, QTextCharFormat());
    c.insertText(u"c"_s, QTextCharFormat());

    // Two runs in different fonts and colours, then a centred paragraph, give known font-table,
    // colour-table and paragraph output to match exactly.
    const QByteArray out = rtf::toRtf(doc);
    QVERIFY(out.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1040"));
    // Fonts are numbered in order of first use, starting with the default font as f0.
    QVERIFY(out.contains("{\\fonttbl {\\f0 \\fnil \\fcharset0 Arial;}{\\f1 \\fnil \\fcharset0 Courier New;}}"));
    // The leading ';' is the empty auto entry at index 0, so red is cf1.
    QVERIFY(out.contains("{\\colortbl ;\\red255 \\green0 \\blue0 ;}"));
    QVERIFY(out.contains("\\uc1 "));
    // Each run is its own group restating font and size (12 pt is \fs24), and the paragraph's own
    // font and size come again before \par.
    QVERIFY(out.contains("\\pard \\plain \\ql {\\f0 \\fs24 a}{\\f1 \\fs24 \\cf1 b}\\f0 \\fs24 \\par "));
    QVERIFY(out.contains("\\pard \\plain \\qc {\\f0 \\fs24 c}\\f0 \\fs24 \\par "));
    QVERIFY(out.endsWith("}\r\n"));
    // Backslash skips the next byte, so \{ and \} do not count toward the brace depth; the depth
    // must never go below zero and must end at zero.
    int depth = 0;
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (out[i] == '\\')
            ++i; // an escaped brace or a control word's first letter
        else if (out[i] == '{')
            ++depth;
        else if (out[i] == '}')
            QVERIFY(--depth >= 0);
    }
    QCOMPARE(depth, 0);
    // Every byte must be 7-bit ASCII, with all other characters escaped.
    for (const char byte : out)
        QVERIFY(uchar(byte) < 0x80);
}

void TestRtfWriter::escaping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("rtf");

    QTest::newRow("backslash and braces") << u"a\\b{c}"_s << R"(a\\b\{c\})"_ba;
    QTest::newRow("accents as Windows-1252") << u"città è"_s << R"(citt\'e0 \'e8)"_ba;
    QTest::newRow("euro, bullet, middle dot") << u"€•·"_s << R"(\'80\'95\'b7)"_ba;
    QTest::newRow("quotes and dashes") << u"“x” – —"_s << R"(\'93x\'94 \'96 \'97)"_ba;
    QTest::newRow("outside Windows-1252") << u"β"_s << R"(\u946 ?)"_ba;
    // U+FF01 is 65281, written as the signed 16-bit value 65281 − 65536 = -255.
    QTest::newRow("above 32767 as negative") << u"\uFF01"_s << R"(\u-255 ?)"_ba;
    // U+1F600 is written as its UTF-16 halves D83D and DE00, i.e. 55357 − 65536 and 56832 − 65536.
    QTest::newRow("beyond the BMP as a surrogate pair") << u"😀"_s << R"(\u-10179 ?\u-8704 ?)"_ba;
    // The expected -3 is 65533 − 65536, the replacement character U+FFFD standing in for the
    // unpaired surrogate.
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + u"x"_s << R"(\u-3 ?x)"_ba;
    QTest::newRow("tab and line") << u"a\tb\u2028c"_s << R"(a\tab b\line c)"_ba;
    QTest::newRow("hard space and hyphens") << u"a\u00A0b\u00ADc\u2011d"_s << R"(a\~b\-c\_d)"_ba;
    QTest::newRow("control characters dropped") << u"a\u0001b\u0085c\u007Fd"_s << R"(abcd)"_ba;
}

void TestRtfWriter::escaping()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, rtf);
    QTextDocument doc;
    setDefaultFont(doc, u"Arial"_s, 12);
    QTextCursor(&doc).insertText(text);
    const QByteArray out = rtf::toRtf(doc);
    // The expected text sits inside the same font and size group that shape() checks for the
    // default font.
    const QByteArray run = "{\\f0 \\fs24 " + rtf + "}";
    QVERIFY2(out.contains(run), out.constData());
}

void TestRtfWriter::blankAfterEveryControlWord()
{
    QTextDocument doc;
    mixedRuns(doc);
    QTextCursor c(&doc);
    c.movePosition(QTextCursor::End);
    c.insertBlock();
    c.insertText(u"9\t8\u20287 β😀"_s);
    table(doc);
    const QByteArray out = rtf::toRtf(doc);
    // If no newline is found, indexOf gives -1 and the whole output is scanned.
    const QByteArray body = out.mid(out.indexOf('\n') + 1); // past the fixed header line
    // Control symbols and \'hh escapes match without a capture in group 1 and are skipped; for
    // control words, group 3 is the one character after the optional numeric parameter, and it
    // must be a space.
    static const QRegularExpression token(uR"(\\(?:[\\{}~_\-*]|'[0-9a-f]{2}|([a-zA-Z]+)(-?[0-9]+)?(.?)))"_s);
    int words = 0;
    for (auto it = token.globalMatch(QString::fromLatin1(body)); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(1).isEmpty())
            continue;
        ++words;
        QVERIFY2(m.captured(3) == u" "_s, qPrintable(m.captured(0)));
    }
    // Makes sure the scan actually found many control words instead of passing on an empty match
    // list.
    QVERIFY(words > 50);
}

void TestRtfWriter::roundTrip_data()
{
    QTest::addColumn<Builder>("build");
    QTest::newRow("mixed runs") << Builder(mixedRuns);
    QTest::newRow("paragraphs") << Builder(paragraphs);
    QTest::newRow("special characters") << Builder(specialText);
    QTest::newRow("table") << Builder(table);
    QTest::newRow("page break after a paragraph") << Builder(pageBreakAfter);
    QTest::newRow("empty document") << Builder([](QTextDocument &) {});
}

void TestRtfWriter::roundTrip()
{
    QFETCH(Builder, build);
    QTextDocument source;
    build(source);
    const QByteArray out = rtf::toRtf(source);
    QTextDocument back;
    // The result is read back with this project's reader and compared through difference(); the
    // RTF is printed on failure.
    QVERIFY(rtf::fromRtf(&back, out));
    const QString diff = difference(source, back);
    QVERIFY2(diff.isEmpty(), qPrintable(diff + u"\n"_s + QString::fromLatin1(out)));
    int sourceTables = 0;
    int backTables = 0;
    for (QTextFrame *f : source.rootFrame()->childFrames())
        sourceTables += qobject_cast<QTextTable *>(f) ? 1 : 0;
    // Only the table builder makes a table, so any table read back must have its 2 columns, the
    // first width of 120 and a border.
    for (QTextFrame *f : back.rootFrame()->childFrames()) {
        if (auto *t = qobject_cast<QTextTable *>(f)) {
            ++backTables;
            QCOMPARE(t->columns(), 2);
            QCOMPARE(t->format().columnWidthConstraints().value(0).rawValue(), 120.0);
            QVERIFY(t->format().border() > 0);
        }
    }
    QCOMPARE(backTables, sourceTables);
}

void TestRtfWriter::reportRoundTrip()
{
    QTextDocument report;
    rtftest::buildReport(report);
    const auto ranges = rtftest::underlinedRanges(report);
    // The report holds two underlined headings, each given as a start and a length.
    QCOMPARE(ranges.size(), 2);

    QTextDocument back;
    QVERIFY(rtf::fromRtf(&back, rtf::toRtf(report)));
    QCOMPARE(rtftest::blockText(back), rtftest::reportLines().join(u'\n'));
    QCOMPARE(rtftest::underlinedRanges(back), ranges);
    for (int i = 0; i < 2; ++i) {
        QTextCursor c(&back);
        c.setPosition(ranges[i].first);
        c.setPosition(ranges[i].first + ranges[i].second, QTextCursor::KeepAnchor);
        QCOMPARE(c.selectedText(), rtftest::reportHeadings()[i]);
    }
    // The box's Arial 9.75 comes back as Arial to the half point.
    QTextCursor c(&back);
    // charFormat() gives the format of the character before the cursor, so moving one step reads
    // the first character.
    c.movePosition(QTextCursor::NextCharacter);
    QCOMPARE(c.charFormat().fontFamilies().toStringList().value(0), u"Arial"_s);
    // Arial 9.75 is 19.5 half points and comes back as 20, i.e. 10.0 pt.
    QCOMPARE(c.charFormat().fontPointSize(), 10.0);
}

void TestRtfWriter::corpusRoundTrip_data()
{
    QTest::addColumn<QString>("file");
    for (const QString &f : rtftest::corpusFiles())
        QTest::newRow(qPrintable(f)) << f;
}

void TestRtfWriter::corpusRoundTrip()
{
    QFETCH(QString, file);
    QTextDocument first;
    // The corpus file is read first, so both documents come from the same reader and only the
    // writer's losses show up as a difference.
    QVERIFY(rtf::fromRtf(&first, rtftest::readFile(rtftest::dataDir() + u'/' + file)));
    QTextDocument second;
    QVERIFY(rtf::fromRtf(&second, rtf::toRtf(first)));
    const QString diff = difference(first, second);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    QCOMPARE(second.metaInformation(QTextDocument::DocumentTitle), first.metaInformation(QTextDocument::DocumentTitle));
}

void TestRtfWriter::listItemsKeepTheirLabels()
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(u"Elenco:"_s);
    c.insertBlock();
    // createList turns the current block into the first item; the later createList starts a
    // separate decimal list.
    c.createList(QTextListFormat::ListDisc);
    c.insertText(u"uno"_s);
    c.insertBlock();
    c.insertText(u"due"_s);
    c.insertBlock();
    c.createList(QTextListFormat::ListDecimal);
    c.insertText(u"primo"_s);
    c.insertBlock();
    c.insertText(u"secondo"_s);

    QTextDocument back;
    QVERIFY(rtf::fromRtf(&back, rtf::toRtf(doc)));
    // Lists come back as plain paragraphs with their bullet or number and a tab written into the
    // text, and the decimal list starts again at 1.
    QCOMPARE(rtftest::blockText(back), u"Elenco:\n•\tuno\n•\tdue\n1.\tprimo\n2.\tsecondo"_s);
}

void TestRtfWriter::metadataRoundTrip()
{
    QTextDocument doc;
    doc.setProperty(rtf::kAuthorProperty, u"Studio Bianchi"_s);
    doc.setPlainText(u"testo"_s);
    // The title contains braces, an en dash and an accented letter, so it needs the same escaping
    // as body text.
    doc.setMetaInformation(QTextDocument::DocumentTitle, u"Verifica {doppia} risonanza – è"_s);
    QTextDocument back;
    QVERIFY(rtf::fromRtf(&back, rtf::toRtf(doc)));
    QCOMPARE(back.metaInformation(QTextDocument::DocumentTitle), u"Verifica {doppia} risonanza – è"_s);
    QCOMPARE(back.property(rtf::kAuthorProperty).toString(), u"Studio Bianchi"_s);
    QCOMPARE(back.toPlainText(), u"testo"_s);
}

namespace {
// A device that accepts a few bytes and then fails, as a full disk does.
class FullDevice : public QIODevice
{
public:
    // Opens itself for writing, so the writer gets past its open-mode check and reaches writeData.
    FullDevice() { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 len) override
    {
        // A write is accepted whole while any room is left, even if it is larger than the room, so
        // the failure comes on the first write after 100 bytes have gone through.
        if (m_room <= 0) {
            setErrorString(u"disco pieno"_s);
            return -1;
        }
        m_room -= len;
        return len;
    }

private:
    // Bytes still accepted before writes start failing.
    qint64 m_room = 100;
};
} // namespace

void TestRtfWriter::errors()
{
    QTextDocument doc;
    // 200,000 characters make the output far larger than FullDevice's 100 bytes.
    doc.setPlainText(QString(200'000, u'x'));
    rtf::Writer writer;

    QBuffer closed;
    // A QBuffer that was never opened must be rejected with the specific not-open message.
    QVERIFY(!writer.write(&doc, &closed));
    QCOMPARE(writer.errorString(), u"Impossibile scrivere il documento RTF: il file non è aperto in scrittura."_s);

    QByteArray data("x");
    QBuffer readOnly(&data);
    readOnly.open(QIODevice::ReadOnly);
    QVERIFY(!writer.write(&doc, &readOnly));
    QVERIFY(!writer.write(&doc, nullptr));
    QVERIFY(!writer.write(nullptr, &readOnly));
    // After the read-only device and the null arguments, some error message must be set.
    QVERIFY(!writer.errorString().isEmpty());

    FullDevice full;
    QVERIFY(!writer.write(&doc, &full));
    // The device's own error string is added to the writer's fixed prefix.
    QCOMPARE(writer.errorString(), u"Impossibile scrivere il documento RTF: disco pieno"_s);

    QBuffer ok;
    ok.open(QIODevice::WriteOnly);
    QVERIFY(writer.write(&doc, &ok));
    // A successful write clears the error left by the earlier failure.
    QVERIFY(writer.errorString().isEmpty());
    // Writing to a device must give the same bytes as toRtf.
    QCOMPARE(ok.data(), rtf::toRtf(doc));
}

QTEST_MAIN(TestRtfWriter)
#include "tst_rtfwriter.moc"
