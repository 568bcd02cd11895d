// SPDX-License-Identifier: GPL-3.0-or-later
// The RTF reader on small hand-made documents: syntax, text decoding, destinations,
// formatting, tables, lists and errors.
#include "rtfreader.h"
#include "rtftestsupport.h"

#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

using namespace Qt::StringLiterals;

namespace {

// Case-sensitive search from the start of the document; the cursor is null when the text is
// absent, and only the first match is returned.
QTextCursor findText(const QTextDocument &doc, const QString &text)
{
    return doc.find(text, 0, QTextDocument::FindCaseSensitively);
}

// Format of the fragment holding the first character of text.
QTextCharFormat formatAt(const QTextDocument &doc, const QString &text)
{
    // Gives a default format when the text is absent, so every property then reads as unset.
    QTextCursor c = findText(doc, text);
    if (c.isNull())
        return {};
    // QTextCursor takes a non-const document; this cursor only reads.
    QTextCursor at(const_cast<QTextDocument *>(&doc));
    // charFormat gives the format of the character before the cursor, so one past the match start
    // reads the first matched character.
    at.setPosition(c.selectionStart() + 1);
    return at.charFormat();
}

} // namespace

// Each test imports hand-written RTF into a fresh QTextDocument and inspects the resulting text,
// formats, frames or errors.
class TestRtfReader : public QObject
{
    Q_OBJECT

private slots:
    void plainText_data();
    void plainText();
    void charFormat_data();
    void charFormat();
    void blockFormat_data();
    void blockFormat();
    void tabStops_data();
    void tabStops();
    void pageBreakStartsNextParagraph();
    void documentWithoutFontsKeepsDefaultFont();
    void metadata();
    void errors_data();
    void errors();
    void replacesContentAndClearsUndo();
    void tables();
    void tablesWithoutInTbl_data();
    void tablesWithoutInTbl();
    void wideOrRaggedRowsBecomeText();
    void listsKeepTheirLabelOnce();
};

void TestRtfReader::plainText_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");

    // Syntax.
    QTest::newRow("one blank delimits a control word") << R"({\rtf1\b bold\b0  two})"_ba << u"bold two"_s;
    // The digits "1" end the word \b1, so "x" that follows directly is already text.
    QTest::newRow("a parameter ends the word") << R"({\rtf1\b1x\b0 y})"_ba << u"xy"_s;
    // A hyphen not followed by digits is not taken as a parameter sign; it stays in the text.
    QTest::newRow("hyphen without digits is text") << R"({\rtf1\b-x})"_ba << u"-x"_s;
    // \~ gives a no-break space, and the blank after it is kept as text, not eaten as a delimiter.
    QTest::newRow("control symbols take no delimiter") << R"({\rtf1 a\~ b})"_ba << u"a\u00A0 b"_s;
    QTest::newRow("escaped backslash and braces") << R"({\rtf1 \\\{\}})"_ba << u"\\{}"_s;
    // A backslash followed by a line feed is read as a paragraph break.
    QTest::newRow("backslash before LF is a paragraph") << "{\\rtf1 a\\\nb}"_ba << u"a\nb"_s;
    QTest::newRow("backslash before CR LF is one paragraph") << "{\\rtf1 a\\\r\nb}"_ba << u"a\nb"_s;
    QTest::newRow("raw CR and LF are ignored") << "{\\rtf1 a\r\nb\nc\rd}"_ba << u"abcd"_s;
    QTest::newRow("raw tab is a tab") << "{\\rtf1 a\tb}"_ba << u"a\tb"_s;
    // Reading stops at the brace that closes the \rtf1 group; "b{\par c}" is never read.
    QTest::newRow("text after the final brace is ignored") << R"({\rtf1 a}b{\par c})"_ba << u"a"_s;
    QTest::newRow("open groups are closed at the end") << R"({\rtf1 a{\b b{\i c)"_ba << u"abc"_s;
    QTest::newRow("unknown control words are ignored") << R"({\rtf1 a\foo b\bar12 c\*\baz d})"_ba << u"abcd"_s;
    // "parabcdefghijklmnopqrstuvwxyzabcdefghijklmn" has 43 letters. It is not split into \par plus
    // text; the whole word is dropped as unknown, so no paragraph break appears.
    QTest::newRow("words over 32 letters are no keywords")
        << R"({\rtf1 a\parabcdefghijklmnopqrstuvwxyzabcdefghijklmn b})"_ba << u"ab"_s;
    QTest::newRow("lone backslash at the end") << "{\\rtf1 a\\"_ba << u"a"_s;
    QTest::newRow("leading blanks before the header") << "  \r\n{\\rtf1 a}"_ba << u"a"_s;

    // \u and its fallback.
    QTest::newRow("\\u with one fallback byte") << R"({\rtf1\uc1 \u232\'e8})"_ba << u"è"_s;
    QTest::newRow("\\uc defaults to 1") << R"({\rtf1 \u8364?x})"_ba << u"€x"_s;
    QTest::newRow("\\uc2 skips two") << R"({\rtf1\uc2\u8212\'97\'97x})"_ba << u"—x"_s;
    QTest::newRow("\\uc0 skips nothing") << R"({\rtf1\uc0\u8364 x})"_ba << u"€x"_s;
    QTest::newRow("skipping stops at a brace") << R"({\rtf1{\uc3\u8364 a}b})"_ba << u"€b"_s;
    QTest::newRow("\\uc is restored after a group") << R"({\rtf1{\uc0 a}\u8364?b})"_ba << u"a€b"_s;
    QTest::newRow("a control word counts as one") << R"({\rtf1\u8364\par x})"_ba << u"€x"_s;
    // \bin2 together with its two bytes "ab" is the one skipped unit; the following blank is text.
    QTest::newRow("\\bin counts as one") << R"({\rtf1\u8364\bin2 ab c})"_ba << u"€ c"_s;
    // -24 + 65536 = 65512, that is U+FFE8, the same character as the next row gives.
    QTest::newRow("negative \\u") << R"({\rtf1\u-24?})"_ba << u"\uFFE8"_s;
    QTest::newRow("\\u above 32767") << R"({\rtf1\u65512?})"_ba << u"\uFFE8"_s;
    // -10179 + 65536 = 55357 (0xD83D) and -8704 + 65536 = 56832 (0xDE00): a high and a low
    // surrogate that combine into U+1F600.
    QTest::newRow("surrogate pair as negatives") << R"({\rtf1\u-10179?\u-8704?})"_ba << u"😀"_s;
    QTest::newRow("surrogate pair as positives") << R"({\rtf1\u55357?\u56832?})"_ba << u"😀"_s;
    QTest::newRow("pair split by \\uc") << R"({\rtf1\uc0 \u55357\uc1 \u56832\'3f})"_ba << u"😀"_s;
    // 128512 is 0x1F600, given directly rather than as a pair.
    QTest::newRow("code point beyond the BMP") << R"({\rtf1\u128512?})"_ba << u"😀"_s;
    // Each surrogate without its partner becomes one U+FFFD.
    QTest::newRow("lone high surrogate") << R"({\rtf1\u55357?x})"_ba << u"\uFFFDx"_s;
    QTest::newRow("lone low surrogate") << R"({\rtf1\u56832?x})"_ba << u"\uFFFDx"_s;
    QTest::newRow("reversed surrogates") << R"({\rtf1\u56832?\u55357?x})"_ba << u"\uFFFD\uFFFDx"_s;
    QTest::newRow("high surrogate at the end") << R"({\rtf1 a\u55357?})"_ba << u"a\uFFFD"_s;
    QTest::newRow("high surrogate before a paragraph") << R"({\rtf1 a\u55357?\par b})"_ba << u"a\uFFFD\nb"_s;
    QTest::newRow("\\u out of range") << R"({\rtf1\u99999999?\u-99999?x})"_ba << u"\uFFFD\uFFFDx"_s;
    // 17 bytes cover the NUL in the middle and the literal's terminating NUL, which lies after the
    // closing brace and so is ignored.
    QTest::newRow("\\u0 and NUL bytes are dropped") << QByteArray("{\\rtf1 a\\u0?b\0c}", 17) << u"abc"_s;
    QTest::newRow("control characters are dropped") << R"({\rtf1 a\u7?\u13?\u10?\u127?\u133?\u8233?b})"_ba << u"ab"_s;
    // -560, -559 and -4 are U+FDD0, U+FDD1 and U+FFFC, characters QTextDocument uses for frame
    // boundaries and embedded objects, so taking them as text would corrupt the document.
    QTest::newRow("QTextDocument markers are dropped") << R"({\rtf1 a\u-560?\u-559?\u-4?b})"_ba << u"ab"_s;

    // Code pages.
    QTest::newRow("Windows-1252 from our table")
        << R"({\rtf1\ansi\'80\'85\'93\'94\'96\'97\'99\'9c})"_ba << u"€…“”–—™œ"_s;
    // The five bytes Windows-1252 leaves undefined produce nothing.
    QTest::newRow("bytes Windows-1252 leaves undefined") << R"({\rtf1\ansi a\'81\'8d\'8f\'90\'9db})"_ba << u"ab"_s;
    QTest::newRow("Latin-1 range") << R"({\rtf1\'e0\'e8\'ff})"_ba << u"àèÿ"_s;
    // \fcharset238 gives \f1 the Central European code page, so \'9c reads as ś under \f1 and as œ
    // back under \f0.
    QTest::newRow("font charset 238") << R"({\rtf1{\fonttbl{\f0 Arial;}{\f1\fcharset238 Arial CE;}}\f1 \'9c\'b9\f0\'9c})"_ba
                                      << u"śąœ"_s;
    QTest::newRow("\\ansicpg without fonts") << R"({\rtf1\ansi\ansicpg1251 \'c3\'f0})"_ba << u"Гр"_s;
    // Charset 1 takes the code page from \ansicpg, here 1251, so \'c3 is Cyrillic Г.
    QTest::newRow("charset 1 follows \\ansicpg") << R"({\rtf1\ansi\ansicpg1251{\fonttbl{\f0\fcharset1 Arial;}}\f0\'c3})"_ba
                                               << u"Г"_s;
    // Charset 0 forces Windows-1252 despite \ansicpg1251, so the same byte reads as Ã.
    QTest::newRow("charset 0 is Windows-1252") << R"({\rtf1\ansi\ansicpg1251{\fonttbl{\f0\fcharset0 Arial;}}\f0\'c3})"_ba
                                              << u"Ã"_s;
    QTest::newRow("\\cpg of a font") << R"({\rtf1{\fonttbl{\f0\cpg1253 Arial;}}\f0\'e1})"_ba << u"α"_s;
    // Each \'83 lead byte pairs with the plain letter that follows it as the trail byte.
    QTest::newRow("Shift_JIS with plain trail bytes")
        << R"({\rtf1\ansi\ansicpg932{\fonttbl{\f0\fcharset128 MS Gothic;}}\f0\'83e\'83X\'83g})"_ba << u"テスト"_s;
    QTest::newRow("GBK") << R"({\rtf1{\fonttbl{\f0\fcharset134 SimSun;}}\f0\'cd\'c1\'c8\'c0})"_ba << u"土壤"_s;
    QTest::newRow("unknown code page falls back to 1252") << R"({\rtf1\ansi\ansicpg9999 \'e8})"_ba << u"è"_s;
    QTest::newRow("\\mac") << R"({\rtf1\mac \'8e})"_ba << u"é"_s;
    QTest::newRow("8-bit bytes decode by code page") << "{\\rtf1 citt\xE0}"_ba << u"città"_s;
    // After a UTF-8 byte order mark, raw bytes are read as UTF-8 while \'e8 still goes through the
    // code page.
    QTest::newRow("after a UTF-8 mark plain bytes are UTF-8") << "\xEF\xBB\xBF{\\rtf1 citt\xC3\xA0 \\'e8}"_ba
                                                               << u"città è"_s;
    // The escaped byte in the font name is decoded without leaking into the body text.
    QTest::newRow("font names decode too") << R"({\rtf1{\fonttbl{\f0 Caf\'e9;}}\f0 x})"_ba << u"x"_s;

    // Symbol fonts.
    QTest::newRow("Symbol bullet") << R"({\rtf1{\fonttbl{\f0 Arial;}{\f1\fcharset2 Symbol;}}{\f1\'b7}})"_ba << u"•"_s;
    QTest::newRow("Symbol font known by name") << R"({\rtf1{\fonttbl{\f1 Symbol;}}\f1\'b7})"_ba << u"•"_s;
    // The charset wins over the name: with \fcharset0 the bytes are Windows-1252 text, \'95 a
    // bullet and \'b7 a middle dot.
    QTest::newRow("Symbol named with charset 0 is text") << R"({\rtf1{\fonttbl{\f1\fcharset0 Symbol;}}\f1\'95\'b7})"_ba << u"•·"_s;
    // -3913 + 65536 = 61623 (0xF0B7), the private-use form of the Symbol byte 0xB7, read as a
    // bullet.
    QTest::newRow("Word's \\u-3913 bullet") << R"({\rtf1\u-3913?})"_ba << u"•"_s;
    QTest::newRow("Wingdings square bullet") << R"({\rtf1{\fonttbl{\f1\fcharset2 Wingdings;}}\f1\'a7})"_ba << u"▪"_s;
    // -3929 + 65536 = 61607 (0xF0A7), mapped through Wingdings like the byte \'a7 in the row
    // above.
    QTest::newRow("\\u in a symbol font") << R"({\rtf1{\fonttbl{\f1\fcharset2 Wingdings;}}\f1\u-3929?})"_ba << u"▪"_s;

    // Special characters and breaks.
    QTest::newRow("quote and dash words")
        << R"({\rtf1\lquote\rquote\ldblquote\rdblquote\bullet\emdash\endash\emspace\enspace\qmspace})"_ba
        << u"‘’“”•—–\u2003\u2002\u2005"_s;
    QTest::newRow("hard space and hyphens") << R"({\rtf1 a\~b\-c\_d})"_ba << u"a\u00A0b\u00ADc\u2011d"_s;
    QTest::newRow("tab and line") << R"({\rtf1 a\tab b\line c})"_ba << u"a\tb\u2028c"_s;
    // \sect and \page end paragraphs just as \par does.
    QTest::newRow("par, sect and page") << R"({\rtf1 a\par b\sect c\page d})"_ba << u"a\nb\nc\nd"_s;
    QTest::newRow("empty paragraph") << R"({\rtf1 a\par\par b})"_ba << u"a\n\nb"_s;
    // A closing \par does not leave an empty last block behind.
    QTest::newRow("a final \\par ends the last paragraph") << R"({\rtf1 a\par})"_ba << u"a"_s;
    // \bin3 swallows the three bytes "{}\" as data, so they neither open a group nor start a
    // control word, and "b" follows.
    QTest::newRow("\\bin data is skipped") << "{\\rtf1 a\\bin3 {}\\b}"_ba << u"ab"_s;
    // A negative \bin length reads no data.
    QTest::newRow("negative \\bin") << R"({\rtf1 a\bin-5 b})"_ba << u"ab"_s;

    // Destinations.
    QTest::newRow("font table") << R"({\rtf1{\fonttbl{\f0\fswiss{\*\panose 020b}Arial{\*\falt Helv};}}x})"_ba << u"x"_s;
    QTest::newRow("font table without groups") << R"({\rtf1{\fonttbl\f0\fswiss Helvetica;\f1 Times;}\f1 x})"_ba << u"x"_s;
    QTest::newRow("colour table") << R"({\rtf1{\colortbl;\red255\green0\blue0;}x})"_ba << u"x"_s;
    QTest::newRow("stylesheet") << R"({\rtf1{\stylesheet{\s0 Normal;}{\*\cs1 Char;}}x})"_ba << u"x"_s;
    QTest::newRow("info") << R"({\rtf1{\info{\title T}{\author A}{\operator O}{\creatim\yr2024}}x})"_ba << u"x"_s;
    QTest::newRow("unknown starred destination") << R"({\rtf1{\*\foo bar {nested} baz}x})"_ba << u"x"_s;
    QTest::newRow("picture") << R"({\rtf1 a{\*\shppict{\pict\pngblip 89504e47}}{\nonshppict{\pict 01}}b})"_ba << u"ab"_s;
    QTest::newRow("binary picture with braces") << "{\\rtf1 a{\\pict\\bin4 }{}\\}b}"_ba << u"ab"_s;
    QTest::newRow("object") << R"({\rtf1 a{\object\objemb{\*\objclass X}{\*\objdata 0105}{\result{\pict 00}}}b})"_ba
                            << u"ab"_s;
    QTest::newRow("headers and footers") << R"({\rtf1{\header h\par}{\footerl f\par}body})"_ba << u"body"_s;
    QTest::newRow("footnote") << R"({\rtf1 a{\footnote note}b})"_ba << u"ab"_s;
    QTest::newRow("bookmarks") << R"({\rtf1 a{\*\bkmkstart m}b{\bkmkend m}c})"_ba << u"abc"_s;
    // The field instruction is dropped and only the result text stays.
    QTest::newRow("field keeps its result") << R"({\rtf1{\field{\*\fldinst HYPERLINK "http://x"}{\fldrslt link}}})"_ba
                                            << u"link"_s;
    QTest::newRow("unstarred field instruction") << R"({\rtf1{\field{\fldinst PAGE}{\fldrslt 1}}})"_ba << u"1"_s;
    QTest::newRow("field without result") << R"({\rtf1 a{\field{\*\fldinst DATE}}b})"_ba << u"ab"_s;
    QTest::newRow("\\upr keeps the Unicode text") << R"({\rtf1{\upr{ANSI}{\*\ud{Uni\u8364?}}}})"_ba << u"Uni€"_s;
    QTest::newRow("hidden text") << R"({\rtf1 a{\v hidden}b})"_ba << u"ab"_s;
    // A destination word outside any group of its own does not swallow the text that follows.
    QTest::newRow("destination word at the top level") << R"({\rtf1\pict a})"_ba << u"a"_s;

    // Lists and tables.
    QTest::newRow("list label") << R"({\rtf1{\fonttbl{\f1\fcharset2 Symbol;}}{\listtext\f1 \'b7\tab}item\par})"_ba
                                << u"•\titem"_s;
    QTest::newRow("WordPad list") << R"({\rtf1{\fonttbl{\f1\fcharset2 Symbol;}}{\pntext\f1\'b7\tab}{\*\pn\pnlvlblt\pnf1{\pntxtb\'b7}}one\par})"_ba
                                  << u"•\tone"_s;
    // Each cell becomes its own paragraph inside a table, and the text after \pard follows the
    // table.
    QTest::newRow("table") << R"({\rtf1\trowd\cellx1000\cellx2000\intbl a\cell b\cell\row\pard after\par})"_ba
                           << u"a\nb\nafter"_s;
    // Without a table, \cell acts as a tab.
    QTest::newRow("cell outside a table") << R"({\rtf1 a\cell b})"_ba << u"a\tb"_s;
    QTest::newRow("text after the last cell") << R"({\rtf1\trowd\cellx1000\intbl a\cell b\row})"_ba << u"a\nb"_s;
    // Cells marked \intbl with no \trowd and no \row still end their paragraphs, and the text
    // after \pard follows.
    QTest::newRow("row never closed") << R"({\rtf1 x\par\intbl a\cell b\cell\pard c})"_ba << u"x\na\nb\nc"_s;
    QTest::newRow("list label inside a table")
        << R"({\rtf1\trowd\cellx1000\pard\intbl{\listtext\pard\plain 1.\tab}a\cell\row})"_ba << u"1.\ta"_s;
    // The inner row's cells come out tab-separated inside the outer cell's text instead of forming
    // a second table.
    QTest::newRow("nested table flattened")
        << R"({\rtf1\trowd\cellx5000\pard\intbl x\par\itap2 n1\nestcell n2\nestcell{\*\nesttableprops\trowd\cellx100\cellx200\nestrow}{\nonesttables\par}\itap1 y\cell\row})"_ba
        << u"x\nn1\tn2\t\ny"_s;
}

// Import must succeed and also leave errorString empty, so none of these inputs may produce even a
// warning.
void TestRtfReader::plainText()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    QTextDocument doc;
    rtf::Reader reader;
    QVERIFY2(reader.import(&doc, rtf), qPrintable(reader.errorString()));
    QVERIFY(reader.errorString().isEmpty());
    QCOMPARE(rtftest::blockText(doc), expected);
}

// An empty family, 0 points or an invalid colour means the property must be absent from the
// format, not merely equal to its default.
void TestRtfReader::charFormat_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<int>("underline");
    QTest::addColumn<bool>("strike");
    QTest::addColumn<QString>("family"); // empty: not set
    QTest::addColumn<double>("points");  // 0: not set
    QTest::addColumn<QColor>("foreground");
    QTest::addColumn<QColor>("background");

    const int none = QTextCharFormat::NoUnderline;
    const int single = QTextCharFormat::SingleUnderline;
    const QColor noColor;
    const QByteArray fonts = R"({\fonttbl{\f0 Arial;}{\f1 Courier New;}})";
    const QByteArray colors = R"({\colortbl;\red255\green0\blue0;\red0\green0\blue255;})";

    QTest::newRow("bold") << R"({\rtf1 a\b B\b0 c})"_ba << u"B"_s << true << false << none << false << QString() << 0.0 << noColor << noColor;
    QTest::newRow("\\b0 ends bold") << R"({\rtf1\b a\b0 c})"_ba << u"c"_s << false << false << none << false << QString() << 0.0 << noColor << noColor;
    QTest::newRow("group end restores") << R"({\rtf1{\b\i\ul x}y})"_ba << u"y"_s << false << false << none << false << QString() << 0.0 << noColor << noColor;
    QTest::newRow("italic") << R"({\rtf1\i x})"_ba << u"x"_s << false << true << none << false << QString() << 0.0 << noColor << noColor;
    QTest::newRow("\\plain resets") << R"({\rtf1\b\i\ul\strike a\plain b})"_ba << u"b"_s << false << false << none << false << QString() << 0.0 << noColor << noColor;
    QTest::newRow("underline") << R"({\rtf1\ul x})"_ba << u"x"_s << false << false << single << false << QString() << 0.0 << noColor << noColor;
    QTest::newRow("\\ulnone") << R"({\rtf1\ul a\ulnone b})"_ba << u"b"_s << false << false << none << false << QString() << 0.0 << noColor << noColor;
    QTest::newRow("\\ul0") << R"({\rtf1\ul a\ul0 b})"_ba << u"b"_s << false << false << none << false << QString() << 0.0 << noColor << noColor;
    // Double and word underline are both read as a single underline.
    QTest::newRow("double underline") << R"({\rtf1\uldb x})"_ba << u"x"_s << false << false << single << false << QString() << 0.0 << noColor << noColor;
    QTest::newRow("word underline") << R"({\rtf1\ulw x})"_ba << u"x"_s << false << false << single << false << QString() << 0.0 << noColor << noColor;
    QTest::newRow("wave underline") << R"({\rtf1\ulwave x})"_ba << u"x"_s << false << false << int(QTextCharFormat::WaveUnderline) << false << QString() << 0.0 << noColor << noColor;
    QTest::newRow("dotted underline") << R"({\rtf1\uld x})"_ba << u"x"_s << false << false << int(QTextCharFormat::DotLine) << false << QString() << 0.0 << noColor << noColor;
    QTest::newRow("dashed underline") << R"({\rtf1\uldash x})"_ba << u"x"_s << false << false << int(QTextCharFormat::DashUnderline) << false << QString() << 0.0 << noColor << noColor;
    QTest::newRow("underline variant off") << R"({\rtf1\ul\uldash0 x})"_ba << u"x"_s << false << false << none << false << QString() << 0.0 << noColor << noColor;
    QTest::newRow("strike") << R"({\rtf1\strike x})"_ba << u"x"_s << false << false << none << true << QString() << 0.0 << noColor << noColor;
    // \fs counts half-points: 21 gives 10.5 points.
    QTest::newRow("font and half-point size") << "{\\rtf1" + fonts + R"(\f1\fs21 x})"_ba << u"x"_s << false << false << none << false << u"Courier New"_s << 10.5 << noColor << noColor;
    // \deff1 makes Times the font for text that names none. With a font table the size defaults to
    // 24 half-points, 12 points.
    QTest::newRow("\\deff and RTF's 12 points") << R"({\rtf1\deff1{\fonttbl{\f0 Arial;}{\f1 Times;}}x})"_ba << u"x"_s << false << false << none << false << u"Times"_s << 12.0 << noColor << noColor;
    // \f7 is not in the table, so \deff0's Arial is used.
    QTest::newRow("missing font is the default font") << "{\\rtf1\\deff0" + fonts + R"(\f7 x})"_ba << u"x"_s << false << false << none << false << u"Arial"_s << 12.0 << noColor << noColor;
    QTest::newRow("\\plain returns to the default font") << "{\\rtf1" + fonts + R"(\f1\fs40 a\plain b})"_ba << u"b"_s << false << false << none << false << u"Arial"_s << 12.0 << noColor << noColor;
    // Without a font table no family is set, but an explicit size still is: \fs30 gives 15 points.
    QTest::newRow("size without a font table") << R"({\rtf1\fs30 x})"_ba << u"x"_s << false << false << none << false << QString() << 15.0 << noColor << noColor;
    // \fs0, \fs-4 and \fs99999 are ignored, so \fs30's 15 points stays.
    QTest::newRow("impossible size ignored") << R"({\rtf1\fs30\fs0\fs-4\fs99999 x})"_ba << u"x"_s << false << false << none << false << QString() << 15.0 << noColor << noColor;
    QTest::newRow("colour") << "{\\rtf1" + colors + R"(\cf1 r\cf2 b})"_ba << u"b"_s << false << false << none << false << QString() << 0.0 << QColor(0, 0, 255) << noColor;
    // \cf0 means automatic, so no foreground property is set.
    QTest::newRow("\\cf0 is automatic") << "{\\rtf1" + colors + R"(\cf1 r\cf0 a})"_ba << u"a"_s << false << false << none << false << QString() << 0.0 << noColor << noColor;
    // An index past the end of the colour table sets no colour.
    QTest::newRow("colour past the table") << "{\\rtf1" + colors + R"(\cf9 a})"_ba << u"a"_s << false << false << none << false << QString() << 0.0 << noColor << noColor;
    // The leading ";" is entry 0, the automatic colour, so \cf1 is the first explicit colour; the
    // missing final semicolon still completes it.
    QTest::newRow("colour table without semicolon at the end") << R"({\rtf1{\colortbl;\red0\green128\blue0}\cf1 g})"_ba << u"g"_s << false << false << none << false << QString() << 0.0 << QColor(0, 128, 0) << noColor;
    // \highlight and \cb both give the background brush.
    QTest::newRow("highlight") << "{\\rtf1" + colors + R"(\highlight1 h})"_ba << u"h"_s << false << false << none << false << QString() << 0.0 << noColor << QColor(255, 0, 0);
    QTest::newRow("\\cb") << "{\\rtf1" + colors + R"(\cb2 h})"_ba << u"h"_s << false << false << none << false << QString() << 0.0 << noColor << QColor(0, 0, 255);
    // The label keeps its own \f1 even though the paragraph text uses \f0.
    QTest::newRow("list label keeps its own font") << R"({\rtf1{\fonttbl{\f0 Arial;}{\f1\fcharset2 Symbol;}}\f0{\listtext\f1 \'b7\tab}item})"_ba << u"•"_s << false << false << none << false << u"Symbol"_s << 12.0 << noColor << noColor;
}

void TestRtfReader::charFormat()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(int, underline);
    QFETCH(bool, strike);
    QFETCH(QString, family);
    QFETCH(double, points);
    QFETCH(QColor, foreground);
    QFETCH(QColor, background);

    QTextDocument doc;
    QVERIFY(rtf::fromRtf(&doc, rtf));
    QVERIFY2(!findText(doc, text).isNull(), qPrintable(rtftest::blockText(doc)));
    const QTextCharFormat f = formatAt(doc, text);
    // Any weight of at least QFont::Bold counts as bold here.
    QCOMPARE(f.fontWeight() >= QFont::Bold, bold);
    QCOMPARE(f.fontItalic(), italic);
    QCOMPARE(int(f.underlineStyle()), underline);
    QCOMPARE(f.fontStrikeOut(), strike);
    QCOMPARE(f.fontFamilies().toStringList().value(0), family);
    // A missing property compares as 0 or an invalid colour, which is what the data marks as "not
    // set".
    QCOMPARE(f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : 0.0, points);
    QCOMPARE(f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color() : QColor(), foreground);
    QCOMPARE(f.hasProperty(QTextFormat::BackgroundBrush) ? f.background().color() : QColor(), background);
}

// Margins and indents are expected in pixels, spacing as a line-height percentage, with 0 meaning
// single spacing.
void TestRtfReader::blockFormat_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("right");
    QTest::addColumn<double>("indent");
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("bottom");
    QTest::addColumn<double>("lineHeight"); // percent; 0: single

    const int left = Qt::AlignLeft;
    QTest::newRow("left by default") << R"({\rtf1 x})"_ba << u"x"_s << left << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("centred") << R"({\rtf1\qc x})"_ba << u"x"_s << int(Qt::AlignHCenter) << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("right") << R"({\rtf1\qr x})"_ba << u"x"_s << int(Qt::AlignRight) << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("justified") << R"({\rtf1\qj x})"_ba << u"x"_s << int(Qt::AlignJustify) << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    // 1440 twips are an inch, 96 pixels.
    QTest::newRow("indents and spacing in twips") << R"({\rtf1\li1440\ri720\fi-360\sb240\sa120 x})"_ba << u"x"_s << left << 96.0 << 48.0 << -24.0 << 16.0 << 8.0 << 0.0;
    QTest::newRow("\\lin and \\rin") << R"({\rtf1\lin720\rin360 x})"_ba << u"x"_s << left << 48.0 << 24.0 << 0.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("\\pard resets") << R"({\rtf1\qc\li720 a\par\pard b})"_ba << u"b"_s << left << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("properties carry over without \\pard") << R"({\rtf1\qc a\par b})"_ba << u"b"_s << int(Qt::AlignHCenter) << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    // \qr comes before the \par that ends "a", so it applies to "a"; \pard then resets "b".
    QTest::newRow("the paragraph mark decides") << R"({\rtf1 a\qr\par\pard b})"_ba << u"a"_s << int(Qt::AlignRight) << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    // The empty paragraph takes \qc; "b" after \pard is left-aligned again.
    QTest::newRow("empty paragraph keeps its format") << R"({\rtf1 a\par\qc\par\pard b})"_ba << u"b"_s << left << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    // With \slmult1, \sl360 is 360 / 240 of a single line, 150 percent.
    QTest::newRow("one and a half lines") << R"({\rtf1\sl360\slmult1 x})"_ba << u"x"_s << left << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 150.0;
    // \sl240 is exactly one line, so the line height type stays SingleHeight.
    QTest::newRow("single spacing stays unset") << R"({\rtf1\sl240\slmult1 x})"_ba << u"x"_s << left << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    // 22 inches at 96 pixels each is 2112.
    QTest::newRow("huge indent is capped at 22 inches") << R"({\rtf1\li999999999 x})"_ba << u"x"_s << left << 2112.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
}

void TestRtfReader::blockFormat()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QFETCH(int, alignment);
    QFETCH(double, left);
    QFETCH(double, right);
    QFETCH(double, indent);
    QFETCH(double, top);
    QFETCH(double, bottom);
    QFETCH(double, lineHeight);

    QTextDocument doc;
    QVERIFY(rtf::fromRtf(&doc, rtf));
    const QTextCursor c = findText(doc, text);
    QVERIFY(!c.isNull());
    const QTextBlockFormat f = c.block().blockFormat();
    // Only the horizontal bits are compared, so a vertical alignment flag cannot break the check.
    QCOMPARE(int(f.alignment() & Qt::AlignHorizontal_Mask), alignment);
    QCOMPARE(f.leftMargin(), left);
    QCOMPARE(f.rightMargin(), right);
    QCOMPARE(f.textIndent(), indent);
    QCOMPARE(f.topMargin(), top);
    QCOMPARE(f.bottomMargin(), bottom);
    // A zero lineHeight in the data means the line height type must stay SingleHeight.
    if (lineHeight > 0) {
        QCOMPARE(f.lineHeightType(), int(QTextBlockFormat::ProportionalHeight));
        QCOMPARE(f.lineHeight(), lineHeight);
    } else {
        QCOMPARE(f.lineHeightType(), int(QTextBlockFormat::SingleHeight));
    }
}

// Stops are pixels measured from where the first line starts, each with its QTextOption::TabType.
void TestRtfReader::tabStops_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QList<double>>("stops"); // pixels from where the first line starts
    QTest::addColumn<QList<int>>("types");    // QTextOption::TabType of each

    const QList<int> left{QTextOption::LeftTab};
    QTest::newRow("none") << R"({\rtf1 a\tab b})"_ba << QList<double>{} << QList<int>{};
    // Where the first line hangs out, its tab goes to the left indent.
    QTest::newRow("hanging indent") << R"({\rtf1\li720\fi-360 a\tab b})"_ba << QList<double>{24} << left;
    QTest::newRow("hanging from the edge") << R"({\rtf1\li360\fi-360 a\tab b})"_ba << QList<double>{24} << left;
    // A positive first-line indent has no hanging part, so no stop is added.
    QTest::newRow("first-line indent has no stop") << R"({\rtf1\li720\fi360 a\tab b})"_ba << QList<double>{}
                                                   << QList<int>{};
    // Explicit stops count from the paragraph's edge, Qt's from the line's start.
    QTest::newRow("explicit stop") << R"({\rtf1\li720\tx2160 a\tab b})"_ba << QList<double>{96} << left;
    // \tx720 falls where the hanging stop already is, 24 pixels, and is kept only once.
    QTest::newRow("explicit stop at the left indent is one stop")
        << R"({\rtf1\li720\fi-360\tx720 a\tab b})"_ba << QList<double>{24} << left;
    // The first line starts at 1440 - 1080 = 360 twips: \tx720 becomes 24 pixels and the left
    // indent 72, in that order.
    QTest::newRow("explicit stop before the left indent comes first")
        << R"({\rtf1\li1440\fi-1080\tx720 a\tab b})"_ba << QList<double>{24, 72}
        << QList<int>{QTextOption::LeftTab, QTextOption::LeftTab};
    // \tx720 lies before the line's start at 1440 twips, so it would be negative and is dropped.
    QTest::newRow("stop behind the line's start is dropped") << R"({\rtf1\li1440\tx720 a\tab b})"_ba
                                                             << QList<double>{} << QList<int>{};
    // \tqr and \tqc each set the type of the next \tx only: 1440, 2880 and 4320 twips give 96, 192
    // and 288 pixels, and the third stop is left-aligned.
    QTest::newRow("right and centre stops") << R"({\rtf1\tqr\tx1440\tqc\tx2880\tx4320 a})"_ba
                                            << QList<double>{96, 192, 288}
                                            << QList<int>{QTextOption::RightTab, QTextOption::CenterTab,
                                                          QTextOption::LeftTab};
    QTest::newRow("\\pard clears the stops") << R"({\rtf1\tx1440 a\par\pard b})"_ba << QList<double>{}
                                              << QList<int>{};
    // A \pard inside the label's group does not clear the paragraph's own hanging stop.
    QTest::newRow("a list label's \\pard keeps them") << R"({\rtf1\li720\fi-360{\listtext\pard\'b7\tab}b})"_ba
                                                       << QList<double>{24} << left;
}

void TestRtfReader::tabStops()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QList<double>, stops);
    QFETCH(QList<int>, types);

    QTextDocument doc;
    QVERIFY(rtf::fromRtf(&doc, rtf));
    // Only the last block is inspected; every row's paragraph under test ends its document.
    const QList<QTextOption::Tab> tabs = doc.lastBlock().blockFormat().tabPositions();
    QList<double> positions;
    QList<int> kinds;
    for (const QTextOption::Tab &tab : tabs) {
        positions << tab.position;
        kinds << int(tab.type);
    }
    QCOMPARE(positions, stops);
    QCOMPARE(kinds, types);
}

void TestRtfReader::pageBreakStartsNextParagraph()
{
    QTextDocument doc;
    // \page gives "b" a break before it and \pagebb gives one to "c"; the break does not carry
    // over past \pard to "d".
    QVERIFY(rtf::fromRtf(&doc, R"({\rtf1 a\page b\par\pagebb c\par\pard d})"_ba));
    QCOMPARE(rtftest::blockText(doc), u"a\nb\nc\nd"_s);
    QList<bool> breaks;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        breaks.append(b.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
    QCOMPARE(breaks, (QList<bool>{false, true, true, false}));
}

void TestRtfReader::documentWithoutFontsKeepsDefaultFont()
{
    // No font table and no size: the document's own default font must survive and no fragment may
    // carry a family or size, while bold is still applied.
    QTextDocument doc;
    QFont box(u"Arial"_s);
    box.setPointSizeF(9.75);
    doc.setDefaultFont(box);
    QVERIFY(rtf::fromRtf(&doc, R"({\rtf1\ansi\b grassetto\b0  e \i corsivo\par fine})"_ba));
    QCOMPARE(doc.defaultFont(), box);
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            QVERIFY(!f.hasProperty(QTextFormat::FontFamilies));
            QVERIFY(!f.hasProperty(QTextFormat::FontFamily));
            QVERIFY(!f.hasProperty(QTextFormat::FontPointSize));
        }
    }
    QVERIFY(formatAt(doc, u"grassetto"_s).fontWeight() >= QFont::Bold);
}

void TestRtfReader::metadata()
{
    QTextDocument doc;
    // The title's \'e0 is decoded, the author's text is gathered across its nested group, and
    // \company sets nothing checked here.
    QVERIFY(rtf::fromRtf(&doc, R"({\rtf1{\info{\title Relazione di Citt\'e0}{\author Anna {\b Neri}}{\company X}}testo})"_ba));
    QCOMPARE(doc.metaInformation(QTextDocument::DocumentTitle), u"Relazione di Città"_s);
    QCOMPARE(doc.property(rtf::kAuthorProperty).toString(), u"Anna Neri"_s);
    QCOMPARE(rtftest::blockText(doc), u"testo"_s);

    // A document without them leaves none behind from the one before.
    QVERIFY(rtf::fromRtf(&doc, R"({\rtf1 altro})"_ba));
    QVERIFY(doc.metaInformation(QTextDocument::DocumentTitle).isEmpty());
    QVERIFY(!doc.property(rtf::kAuthorProperty).isValid());
}

void TestRtfReader::errors_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("error");

    // The expected messages are the exact user-facing texts the reader returns.
    const QString notRtf = u"Il file non è un documento RTF."_s;
    QTest::newRow("empty") << QByteArray() << u"Il file è vuoto: non è un documento RTF."_s;
    QTest::newRow("plain text") << "Relazione geologica"_ba << notRtf;
    QTest::newRow("only a UTF-8 mark") << "\xEF\xBB\xBF"_ba << notRtf;
    QTest::newRow("broken header") << R"({\rt1 x})"_ba << notRtf;
    QTest::newRow("brace before the header") << R"(}{\rtf1 x})"_ba << notRtf;
    QTest::newRow("HTML") << "<html><body>x</body></html>"_ba << notRtf;
    QTest::newRow("PDF") << "%PDF-1.4\n%\xE2\xE3\xCF\xD3"_ba << notRtf;
    // The \rtf1 group plus 1000 more makes 1001 levels, one over the limit; the 1001 closing
    // braces keep the input balanced.
    QTest::newRow("nesting deeper than 1000")
        << "{\\rtf1 " + QByteArray(1000, '{') + "x" + QByteArray(1001, '}')
        << u"Il documento RTF è danneggiato: contiene più di 1000 gruppi annidati."_s;
}

void TestRtfReader::errors()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, error);

    QTextDocument doc;
    // Existing content must survive a failed import unchanged.
    doc.setPlainText(u"contenuto da conservare"_s);
    rtf::Reader reader;
    QVERIFY(!reader.import(&doc, data));
    QCOMPARE(reader.errorString(), error);
    QCOMPARE(doc.toPlainText(), u"contenuto da conservare"_s);

    // fromRtf must report the same message through its out parameter as Reader::errorString does.
    QString viaHelper;
    QVERIFY(!rtf::fromRtf(&doc, data, &viaHelper));
    QCOMPARE(viaHelper, error);
}

// A successful import replaces the old text, empties the undo stack and still leaves undo and redo
// enabled.
void TestRtfReader::replacesContentAndClearsUndo()
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(u"vecchio"_s);
    QVERIFY(doc.isUndoAvailable());

    rtf::Reader reader;
    QVERIFY(reader.import(&doc, R"({\rtf1 nuovo})"_ba));
    QCOMPARE(doc.toPlainText(), u"nuovo"_s);
    QVERIFY(!doc.isUndoAvailable());
    QVERIFY(doc.isUndoRedoEnabled());

    // Nesting just below the limit is still read.
    const QByteArray deep = "{\\rtf1 " + QByteArray(998, '{') + "x" + QByteArray(999, '}');
    QVERIFY2(reader.import(&doc, deep), qPrintable(reader.errorString()));
    QCOMPARE(doc.toPlainText(), u"x"_s);
}

void TestRtfReader::tables()
{
    // Two rows in one table, a separate paragraph, then a single-cell table, so the paragraph
    // between them must split the tables.
    const QByteArray rtf = R"({\rtf1{\fonttbl{\f0 Arial;}}
before\par
\trowd\trgaph108\clbrdrt\brdrs\cellx1440\cellx4320
\pard\intbl\b Strato\b0\cell\qr Vs\cell\row
\trowd\trgaph108\cellx1440\cellx4320
\pard\intbl Limo\par sabbioso\cell\qr 180\cell\row
\pard between\par
\trowd\cellx2000\pard\intbl solo\cell\row
\pard after})"_ba;
    QTextDocument doc;
    QVERIFY(rtf::fromRtf(&doc, rtf));
    QCOMPARE(rtftest::blockText(doc), u"before\nStrato\nVs\nLimo\nsabbioso\n180\nbetween\nsolo\nafter"_s);

    QList<QTextTable *> tables;
    // Only the root frame's direct children are taken, so only top-level tables are counted.
    for (QTextFrame *f : doc.rootFrame()->childFrames()) {
        if (auto *t = qobject_cast<QTextTable *>(f))
            tables.append(t);
    }
    QCOMPARE(tables.size(), 2);
    QTextTable *t = tables.first();
    QCOMPARE(t->rows(), 2);
    QCOMPARE(t->columns(), 2);
    // \clbrdrt\brdrs on the first cell is enough to give the table a border.
    QVERIFY(t->format().border() > 0);
    const QList<QTextLength> widths = t->format().columnWidthConstraints();
    QCOMPARE(widths.size(), 2);
    // Column widths are differences between successive \cellx values: 1440 twips is 96 pixels and
    // 4320 - 1440 = 2880 twips is 192.
    QCOMPARE(widths[0].rawValue(), 96.0);  // 1440 twips
    QCOMPARE(widths[1].rawValue(), 192.0); // 4320 - 1440
    const QTextTableCell header = t->cellAt(0, 0);
    QCOMPARE(header.firstCursorPosition().block().text(), u"Strato"_s);
    QTextCursor inHeader = header.firstCursorPosition();
    inHeader.movePosition(QTextCursor::NextCharacter);
    QVERIFY(inHeader.charFormat().fontWeight() >= QFont::Bold);
    QCOMPARE(inHeader.charFormat().fontFamilies().toStringList().value(0), u"Arial"_s);
    QCOMPARE(t->cellAt(0, 1).firstCursorPosition().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    // \par inside a cell starts a new paragraph in the same cell, so the cell's last block is
    // "sabbioso".
    QCOMPARE(t->cellAt(1, 0).lastCursorPosition().block().text(), u"sabbioso"_s);
    QCOMPARE(tables.last()->rows(), 1);
    QCOMPARE(tables.last()->columns(), 1);
}

void TestRtfReader::tablesWithoutInTbl_data()
{
    QTest::addColumn<QByteArray>("rtf");
    // Each cell's paragraphs are joined by "\n"; "|" marks the end of a row.
    QTest::addColumn<QStringList>("cells"); // row by row; "|" ends a row
    QTest::addColumn<QString>("text");      // everything, paragraph by paragraph

    QTest::newRow("rows of plain cells") << R"({\rtf1 prima\par
\trowd\cellx1440\cellx2880 A1\cell B1\cell\row
\trowd\cellx1440\cellx2880 A2\cell B2\cell\row
\pard dopo})"_ba << QStringList{u"A1"_s, u"B1"_s, u"|"_s, u"A2"_s, u"B2"_s, u"|"_s}
                                         << u"prima\nA1\nB1\nA2\nB2\ndopo"_s;
    QTest::newRow("text after the last row without \\pard") << R"({\rtf1\trowd\cellx1440\cellx2880 A1\cell B1\cell\row dopo})"_ba
                                                              << QStringList{u"A1"_s, u"B1"_s, u"|"_s}
                                                              << u"A1\nB1\ndopo"_s;
    QTest::newRow("\\pard within the row") << R"({\rtf1\trowd\cellx1440\cellx2880\pard\qc A1\cell\pard B1\cell\row})"_ba
                                            << QStringList{u"A1"_s, u"B1"_s, u"|"_s} << u"A1\nB1"_s;
    QTest::newRow("paragraphs in a cell") << R"({\rtf1\trowd\cellx2880 uno\par due\cell\row})"_ba
                                          << QStringList{u"uno\ndue"_s, u"|"_s} << u"uno\ndue"_s;
    QTest::newRow("a row never ended keeps its text") << R"({\rtf1\trowd\cellx1440\cellx2880 A1\cell B1})"_ba
                                                      << QStringList{u"A1"_s, u"B1"_s, u"|"_s} << u"A1\nB1"_s;
}

// A row defined by \trowd is a table row even when its paragraphs lack \intbl.
void TestRtfReader::tablesWithoutInTbl()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QStringList, cells);
    QFETCH(QString, text);

    QTextDocument doc;
    QVERIFY(rtf::fromRtf(&doc, rtf));
    QCOMPARE(rtftest::blockText(doc), text);
    const QList<QTextFrame *> frames = doc.rootFrame()->childFrames();
    // Exactly one child frame: every row of the case must land in a single table.
    QCOMPARE(frames.size(), 1);
    const auto *table = qobject_cast<QTextTable *>(frames.first());
    QVERIFY(table);
    QStringList found;
    for (int r = 0; r < table->rows(); ++r) {
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            QStringList paragraphs;
            for (auto it = cell.begin(); !it.atEnd(); ++it)
                paragraphs << it.currentBlock().text();
            found << paragraphs.join(u'\n');
        }
        found << u"|"_s;
    }
    QCOMPARE(found, cells);
}

void TestRtfReader::wideOrRaggedRowsBecomeText()
{
    // 70 cells in one row: wider than any word processor allows.
    QByteArray wide = R"({\rtf1\trowd\pard\intbl )";
    QStringList cells;
    for (int i = 0; i < 70; ++i) {
        wide += "c" + QByteArray::number(i) + "\\cell ";
        cells.append(u"c"_s + QString::number(i));
    }
    wide += "\\row\\pard after}";
    QTextDocument doc;
    QVERIFY(rtf::fromRtf(&doc, wide));
    QCOMPARE(rtftest::blockText(doc), cells.join(u'\t') + u"\nafter"_s);
    QVERIFY(doc.rootFrame()->childFrames().isEmpty());

    // One wide row over many narrow ones would make a grid mostly empty.
    QByteArray ragged = R"({\rtf1\pard\intbl )";
    for (int i = 0; i < 40; ++i)
        ragged += "w\\cell ";
    ragged += "\\row ";
    for (int i = 0; i < 200; ++i)
        ragged += "n\\cell\\row ";
    ragged += "}";
    // Importing into the same document replaces the wide case's content.
    QVERIFY(rtf::fromRtf(&doc, ragged));
    QVERIFY(doc.rootFrame()->childFrames().isEmpty());
    // One block for the wide row and one for each of the 200 narrow rows.
    QCOMPARE(doc.blockCount(), 201);
    // 40 cells joined by tabs give 39 tabs.
    QCOMPARE(doc.begin().text().count(u'\t'), 39);
}

// In each corpus file, list paragraphs must come out as plain text with no QTextList, with at most
// one bullet (U+2022) per paragraph and at least two paragraphs that start with one.
void TestRtfReader::listsKeepTheirLabelOnce()
{
    const QStringList files = {u"word_relazione.rtf"_s, u"wordpad.rtf"_s, u"textedit.rtf"_s, u"lo_relazione.rtf"_s};
    for (const QString &file : files) {
        QTextDocument doc;
        QVERIFY(rtf::fromRtf(&doc, rtftest::readFile(rtftest::dataDir() + u'/' + file)));
        int labels = 0;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
            QVERIFY2(!b.textList(), qPrintable(file));
            if (b.text().trimmed().startsWith(QChar(0x2022)))
                ++labels;
            QVERIFY2(b.text().count(QChar(0x2022)) <= 1, qPrintable(file + u": "_s + b.text()));
        }
        QVERIFY2(labels >= 2, qPrintable(file));
    }
}

QTEST_MAIN(TestRtfReader)
#include "tst_rtfreader.moc"
