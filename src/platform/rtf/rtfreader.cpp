// SPDX-License-Identifier: GPL-3.0-or-later
#include "rtfreader.h"

#include "rtfencoding.h"
#include "rtftokenizer.h"

#include <QColor>
#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <QTextTable>

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

using namespace Qt::StringLiterals;

namespace rtf {

namespace {

using detail::Token;
using detail::TokenType;

// Deeper nesting than this is refused: no word processor writes it, and it would only make
// the state stack grow for nothing.
constexpr int kMaxDepth = 1000;
// QTextDocument lays out in pixels of 1/96 inch; RTF measures in twips, 1440 per inch.
constexpr double kTwipsPerPixel = 15.0;
// 22 inches, the largest indent Word accepts.
constexpr int kMaxTwips = 31680;
// Word's limit; wider rows are kept as tab-separated text.
constexpr int kMaxTableColumns = 63;
// Caps the \cellx boundaries kept for one row definition, so a stream of them cannot grow
// m_rowDefs without bound.
constexpr std::size_t kMaxCellBoundaries = 1024;

// What a control word means to the parser. Several RTF words share one value: every destination
// whose text is dropped maps to SkipDest, and the underline variants collapse onto the few styles
// Qt can draw.
enum class Kw : std::uint8_t {
    Unknown,
    SkipDest, // a destination whose content never shows: pictures, headers, bookmarks...
    FontTable, ColorTable, Info, Title, Author, Upr, Ud, FldInst, ListText, NestTableProps,
    Ansi, Mac, Pc, Pca, AnsiCpg, Deff, Uc, U,
    Par, Sect, Page, Line, Tab, Cell, Row, NestCell, NestRow,
    LQuote, RQuote, LDblQuote, RDblQuote, Bullet, EmDash, EnDash, EmSpace, EnSpace, QmSpace,
    Zwj, Zwnj, LtrMark, RtlMark,
    Plain, B, I, Ul, UlDotted, UlDash, UlDashDot, UlDashDotDot, UlWave, UlNone, Strike,
    F, Fs, Cf, Cb, Highlight, Super, Sub, NoSuperSub, V, Caps, SCaps,
    Pard, Ql, Qc, Qr, Qj, Li, Ri, Fi, Sb, Sa, Sl, SlMult, InTbl, Itap, PageBb, RtlPar, LtrPar,
    Tx, TqR, TqC,
    Trowd, Cellx, ClBorder,
    FCharset, Cpg, Red, Green, Blue,
};

struct Keyword {
    std::string_view name;
    Kw kw;
};

// Sorted by name so that lookup can binary-search it; the static_assert below checks the order at
// compile time, so a misplaced new entry fails the build instead of becoming silently unfindable.
constexpr Keyword kKeywords[] = {
    {"aftncn", Kw::SkipDest}, {"aftnsep", Kw::SkipDest}, {"aftnsepc", Kw::SkipDest},
    {"annotation", Kw::SkipDest}, {"ansi", Kw::Ansi}, {"ansicpg", Kw::AnsiCpg},
    {"atnauthor", Kw::SkipDest}, {"atndate", Kw::SkipDest}, {"atnicn", Kw::SkipDest},
    {"atnid", Kw::SkipDest}, {"atnparent", Kw::SkipDest}, {"atnref", Kw::SkipDest},
    {"atntime", Kw::SkipDest}, {"atrfend", Kw::SkipDest}, {"atrfstart", Kw::SkipDest},
    {"author", Kw::Author}, {"b", Kw::B}, {"background", Kw::SkipDest}, {"bkmkend", Kw::SkipDest},
    {"bkmkstart", Kw::SkipDest}, {"blue", Kw::Blue}, {"bullet", Kw::Bullet}, {"caps", Kw::Caps},
    {"cb", Kw::Cb}, {"cell", Kw::Cell}, {"cellx", Kw::Cellx}, {"cf", Kw::Cf}, {"chcbpat", Kw::Cb},
    {"clbrdrb", Kw::ClBorder}, {"clbrdrl", Kw::ClBorder}, {"clbrdrr", Kw::ClBorder},
    {"clbrdrt", Kw::ClBorder}, {"colortbl", Kw::ColorTable}, {"cpg", Kw::Cpg},
    {"datafield", Kw::SkipDest}, {"deff", Kw::Deff}, {"do", Kw::SkipDest}, {"docvar", Kw::SkipDest},
    {"emdash", Kw::EmDash}, {"emspace", Kw::EmSpace}, {"endash", Kw::EnDash},
    {"enspace", Kw::EnSpace}, {"f", Kw::F}, {"falt", Kw::SkipDest}, {"fchars", Kw::SkipDest},
    {"fcharset", Kw::FCharset}, {"fi", Kw::Fi}, {"filetbl", Kw::SkipDest}, {"fldinst", Kw::FldInst},
    {"fonttbl", Kw::FontTable}, {"footer", Kw::SkipDest}, {"footerf", Kw::SkipDest},
    {"footerl", Kw::SkipDest}, {"footerr", Kw::SkipDest}, {"footnote", Kw::SkipDest},
    {"formfield", Kw::SkipDest}, {"fs", Kw::Fs}, {"ftncn", Kw::SkipDest}, {"ftnsep", Kw::SkipDest},
    {"ftnsepc", Kw::SkipDest}, {"green", Kw::Green}, {"header", Kw::SkipDest},
    {"headerf", Kw::SkipDest}, {"headerl", Kw::SkipDest}, {"headerr", Kw::SkipDest},
    {"highlight", Kw::Highlight}, {"i", Kw::I}, {"info", Kw::Info}, {"intbl", Kw::InTbl},
    {"itap", Kw::Itap}, {"lchars", Kw::SkipDest}, {"ldblquote", Kw::LDblQuote}, {"li", Kw::Li},
    {"lin", Kw::Li}, {"line", Kw::Line}, {"listoverridetable", Kw::SkipDest},
    {"listtable", Kw::SkipDest}, {"listtext", Kw::ListText}, {"lquote", Kw::LQuote},
    {"ltrmark", Kw::LtrMark}, {"ltrpar", Kw::LtrPar}, {"mac", Kw::Mac}, {"nestcell", Kw::NestCell},
    {"nestrow", Kw::NestRow}, {"nesttableprops", Kw::NestTableProps},
    {"nonesttables", Kw::SkipDest}, {"nonshppict", Kw::SkipDest}, {"nosupersub", Kw::NoSuperSub},
    {"objdata", Kw::SkipDest}, {"object", Kw::SkipDest}, {"page", Kw::Page}, {"pagebb", Kw::PageBb},
    {"panose", Kw::SkipDest}, {"par", Kw::Par}, {"pard", Kw::Pard}, {"pc", Kw::Pc},
    {"pca", Kw::Pca}, {"pict", Kw::SkipDest}, {"plain", Kw::Plain}, {"pn", Kw::SkipDest},
    {"pntext", Kw::ListText}, {"pntxta", Kw::SkipDest}, {"pntxtb", Kw::SkipDest},
    {"private", Kw::SkipDest}, {"qc", Kw::Qc}, {"qd", Kw::Qj}, {"qj", Kw::Qj}, {"ql", Kw::Ql},
    {"qmspace", Kw::QmSpace}, {"qr", Kw::Qr}, {"rdblquote", Kw::RDblQuote}, {"red", Kw::Red},
    {"revtbl", Kw::SkipDest}, {"ri", Kw::Ri}, {"rin", Kw::Ri}, {"row", Kw::Row},
    {"rquote", Kw::RQuote}, {"rsidtbl", Kw::SkipDest}, {"rtlmark", Kw::RtlMark},
    {"rtlpar", Kw::RtlPar}, {"rxe", Kw::SkipDest}, {"sa", Kw::Sa}, {"sb", Kw::Sb},
    {"scaps", Kw::SCaps}, {"sect", Kw::Sect}, {"shp", Kw::SkipDest}, {"shpinst", Kw::SkipDest},
    {"shppict", Kw::SkipDest}, {"shptxt", Kw::SkipDest}, {"sl", Kw::Sl}, {"slmult", Kw::SlMult},
    {"sn", Kw::SkipDest}, {"sp", Kw::SkipDest}, {"strike", Kw::Strike}, {"striked", Kw::Strike},
    {"stylesheet", Kw::SkipDest}, {"sub", Kw::Sub}, {"super", Kw::Super}, {"sv", Kw::SkipDest},
    {"tab", Kw::Tab}, {"tc", Kw::SkipDest}, {"template", Kw::SkipDest}, {"title", Kw::Title},
    {"tqc", Kw::TqC}, {"tqr", Kw::TqR}, {"trowd", Kw::Trowd}, {"tx", Kw::Tx},
    {"txe", Kw::SkipDest}, {"u", Kw::U}, {"uc", Kw::Uc}, {"ud", Kw::Ud},
    {"ul", Kw::Ul}, {"uld", Kw::UlDotted}, {"uldash", Kw::UlDash}, {"uldashd", Kw::UlDashDot},
    {"uldashdd", Kw::UlDashDotDot}, {"uldb", Kw::Ul}, {"ulhwave", Kw::UlWave},
    {"ulldash", Kw::UlDash}, {"ulnone", Kw::UlNone}, {"ulth", Kw::Ul}, {"ulthd", Kw::UlDotted},
    {"ulthdash", Kw::UlDash}, {"ulthdashd", Kw::UlDashDot}, {"ulthdashdd", Kw::UlDashDotDot},
    {"ulthldash", Kw::UlDash}, {"ululdbwave", Kw::UlWave}, {"ulw", Kw::Ul}, {"ulwave", Kw::UlWave},
    {"upr", Kw::Upr}, {"userprops", Kw::SkipDest}, {"v", Kw::V}, {"xe", Kw::SkipDest},
    {"xmlnstbl", Kw::SkipDest}, {"zwj", Kw::Zwj}, {"zwnj", Kw::Zwnj},
};

constexpr bool keywordsSorted()
{
    for (std::size_t i = 1; i < std::size(kKeywords); ++i) {
        if (!(kKeywords[i - 1].name < kKeywords[i].name))
            return false;
    }
    return true;
}
static_assert(keywordsSorted(), "kKeywords must stay sorted for the binary search");

// Binary search of kKeywords. A word the tokenizer flagged as overlong is never a known keyword;
// an unknown word yields Kw::Unknown, which handleWord ignores.
Kw lookup(const Token &t)
{
    if (t.overlong)
        return Kw::Unknown;
    const auto *it = std::lower_bound(std::begin(kKeywords), std::end(kKeywords), t.text,
                                      [](const Keyword &k, std::string_view n) { return k.name < n; });
    if (it != std::end(kKeywords) && it->name == t.text)
        return it->kw;
    return Kw::Unknown;
}

// Character formatting as RTF states it, kept as raw numbers. It is the key of the charFormat
// cache, so every field takes part in == and qHash.
struct CharProps {
    int font = -1; // \f number; -1 for \deff
    int size = 0;  // half-points; 0 when no \fs was given
    int fg = 0;    // colour table index; 0 is "automatic"
    int bg = 0;
    QTextCharFormat::UnderlineStyle underline = QTextCharFormat::NoUnderline;
    QTextCharFormat::VerticalAlignment valign = QTextCharFormat::AlignNormal;
    std::uint8_t caps = 0; // 1 all capitals, 2 small capitals
    bool bold = false;
    bool italic = false;
    bool strike = false;
    bool hidden = false;

    bool operator==(const CharProps &) const = default;
};

// Lets QHash use CharProps as a key. The four flags are packed into one int, e.g. bold and strike
// give 1 | 4 = 5.
size_t qHash(const CharProps &c, size_t seed = 0)
{
    return qHashMulti(seed, c.font, c.size, c.fg, c.bg, int(c.underline), int(c.valign), c.caps,
                      (c.bold ? 1 : 0) | (c.italic ? 2 : 0) | (c.strike ? 4 : 0) | (c.hidden ? 8 : 0));
}

enum class Align : std::uint8_t { Left, Center, Right, Justify };

struct TabStop {
    int position = 0; // twips from the paragraph's left edge (its left indent not counted)
    QTextOption::TabType type = QTextOption::LeftTab;

    bool operator==(const TabStop &) const = default;
};

// More stops than a ruler can show are ignored.
constexpr std::size_t kMaxTabStops = 32;

// Paragraph formatting as RTF states it. == compares the whole tabs array; slots past tabCount are
// only ever default, because \pard resets the whole struct and \tx fills slots in order, so equal
// paragraphs compare equal.
struct ParaProps {
    int left = 0; // twips
    int right = 0;
    int first = 0;
    int before = 0;
    int after = 0;
    int lineSpacing = 0; // \sl: 0 single; with lineMultiple 240ths of a line, else twips
    bool lineMultiple = false;
    Align align = Align::Left;
    bool inTable = false;
    bool pageBreakBefore = false;
    bool rtl = false;
    std::array<TabStop, kMaxTabStops> tabs{};
    std::uint8_t tabCount = 0;
    QTextOption::TabType nextTabType = QTextOption::LeftTab; // set by \tqr and \tqc

    bool operator==(const ParaProps &) const = default;
};

enum class Dest : std::uint8_t { Body, ListText, FontTable, ColorTable, Info, Title, Author, Ignore };

// The state of one group. Each "{" pushes a copy of the enclosing state and each "}" pops it,
// which is how formatting set inside a group vanishes at its end.
struct State {
    CharProps chr;
    ParaProps para;
    int uc = 1;
    Dest dest = Dest::Body;
    Dest uprOuter = Dest::Body; // where \ud sends text inside \upr
};

struct FontEntry {
    QString name;
    int codePage = 0; // 0: the document's code page
    bool symbol = false;
    bool wingdings = false;
};

// Keeps indents and spacing within ±31680 twips, so a huge parameter cannot yield an absurd margin
// in pixels.
int clampTwips(int v)
{
    return std::clamp(v, -kMaxTwips, kMaxTwips);
}

// Fonts and colours of the document and the Qt formats made from them.
class Formats
{
public:
    // Font table entries by their \f number; a duplicate number replaces the earlier entry.
    QHash<int, FontEntry> fonts;
    std::vector<QColor> colors; // index 0 is "automatic"
    int defaultFont = 0;
    bool hasFontTable = false;

    // Must be called whenever fonts, colors, defaultFont or hasFontTable change, since cached
    // formats were built from their old values.
    void invalidate() { m_cache.clear(); }

    // Builds the Qt character format for c, memoised per distinct CharProps, because a document
    // repeats the same few combinations across thousands of runs.
    QTextCharFormat charFormat(const CharProps &c)
    {
        const auto it = m_cache.constFind(c);
        if (it != m_cache.constEnd())
            return *it;
        QTextCharFormat f;
        if (hasFontTable) {
            // A \f number missing from the table falls back to the \deff font; if that too is
            // missing, no family is set and the editor's default applies.
            auto font = fonts.constFind(c.font >= 0 ? c.font : defaultFont);
            if (font == fonts.constEnd())
                font = fonts.constFind(defaultFont);
            if (font != fonts.constEnd() && !font->name.isEmpty()) {
                f.setFontFamilies({font->name});
                // Qt hashes a format's family list by type only, so documents with many
                // fonts would make every format lookup a linear search. The same family as
                // a string is hashed by value.
                f.setProperty(QTextFormat::FontFamily, font->name);
            }
            // RTF's default size is 12 points once a document speaks of fonts at all.
            f.setFontPointSize(c.size > 0 ? c.size / 2.0 : 12.0);
        } else if (c.size > 0) {
            f.setFontPointSize(c.size / 2.0);
        }
        if (c.bold)
            f.setFontWeight(QFont::Bold);
        if (c.italic)
            f.setFontItalic(true);
        if (c.underline != QTextCharFormat::NoUnderline)
            f.setUnderlineStyle(c.underline);
        if (c.strike)
            f.setFontStrikeOut(true);
        if (c.valign != QTextCharFormat::AlignNormal)
            f.setVerticalAlignment(c.valign);
        if (c.caps == 1)
            f.setFontCapitalization(QFont::AllUppercase);
        else if (c.caps == 2)
            f.setFontCapitalization(QFont::SmallCaps);
        // color returns an invalid QColor for index 0 and for indexes past the table, so such text
        // keeps the default foreground or background.
        if (const QColor fg = color(c.fg); fg.isValid())
            f.setForeground(fg);
        if (const QColor bg = color(c.bg); bg.isValid())
            f.setBackground(bg);
        m_cache.insert(c, f);
        return f;
    }

    // Converts paragraph properties to a Qt block format, dividing twips by 15 to get pixels:
    // \li720 becomes a 48 px left margin. Zero values are left unset so the block keeps Qt's
    // defaults.
    static QTextBlockFormat blockFormat(const ParaProps &p, bool pageBreak)
    {
        QTextBlockFormat f;
        switch (p.align) {
        case Align::Left:
            break;
        case Align::Center:
            f.setAlignment(Qt::AlignHCenter);
            break;
        case Align::Right:
            f.setAlignment(Qt::AlignRight);
            break;
        case Align::Justify:
            f.setAlignment(Qt::AlignJustify);
            break;
        }
        if (p.left)
            f.setLeftMargin(p.left / kTwipsPerPixel);
        if (p.right)
            f.setRightMargin(p.right / kTwipsPerPixel);
        if (p.first)
            f.setTextIndent(p.first / kTwipsPerPixel);
        if (p.before)
            f.setTopMargin(p.before / kTwipsPerPixel);
        if (p.after)
            f.setBottomMargin(p.after / kTwipsPerPixel);
        if (p.lineSpacing != 0) {
            if (p.lineMultiple) {
                // \slmult1 with \sl360 gives 360 × 100 / 240 = 150 %, clamped to 50–500 %. \sl240
                // gives 100 %, which is skipped as plain single spacing.
                const double percent = std::clamp(std::abs(p.lineSpacing) * 100.0 / 240.0, 50.0, 500.0);
                if (std::abs(percent - 100.0) > 0.5)
                    f.setLineHeight(percent, QTextBlockFormat::ProportionalHeight);
            } else if (p.lineSpacing > 0) {
                // Positive \sl is an "at least" height and negative an exact one, both in twips:
                // \sl-300 gives a fixed 20 px line.
                f.setLineHeight(p.lineSpacing / kTwipsPerPixel, QTextBlockFormat::MinimumHeight);
            } else {
                f.setLineHeight(-p.lineSpacing / kTwipsPerPixel, QTextBlockFormat::FixedHeight);
            }
        }
        if (p.rtl)
            f.setLayoutDirection(Qt::RightToLeft);
        if (const QList<QTextOption::Tab> stops = tabStops(p); !stops.isEmpty())
            f.setTabPositions(stops);
        if (pageBreak || p.pageBreakBefore)
            f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        return f;
    }

    // Qt measures tab stops from where a line starts, RTF from the paragraph's edge: they are
    // placed for the first line, the one a list marker and its tab are on. A paragraph whose
    // first line hangs out to the left has a stop at its left indent, so that the tab after
    // a list marker takes the text there; explicit stops before it come first.
    static QList<QTextOption::Tab> tabStops(const ParaProps &p)
    {
        // Example: \li720\fi-360\tx720. The first line starts at 360 twips, so the explicit stop
        // lies 360 twips further, 24 px. The hanging indent adds its own stop at 360 / 15 = 24 px,
        // and unique merges the two.
        const int lineStart = p.left + p.first;
        QList<QTextOption::Tab> stops;
        for (std::size_t i = 0; i < p.tabCount; ++i) {
            const int relative = p.tabs[i].position - lineStart;
            if (relative > 0)
                stops.append(QTextOption::Tab(relative / kTwipsPerPixel, p.tabs[i].type));
        }
        if (p.first < 0)
            stops.append(QTextOption::Tab(-p.first / kTwipsPerPixel, QTextOption::LeftTab));
        // stable_sort keeps an explicit stop ahead of the hanging-indent stop at the same place,
        // so unique keeps the explicit stop's type.
        std::stable_sort(stops.begin(), stops.end(),
                         [](const QTextOption::Tab &a, const QTextOption::Tab &b) { return a.position < b.position; });
        stops.erase(std::unique(stops.begin(), stops.end(),
                                [](const QTextOption::Tab &a, const QTextOption::Tab &b) {
                                    return std::abs(a.position - b.position) < 0.01;
                                }),
                    stops.end());
        return stops;
    }

private:
    QColor color(int index) const
    {
        if (index <= 0 || static_cast<std::size_t>(index) >= colors.size())
            return {};
        return colors[static_cast<std::size_t>(index)];
    }

    QHash<CharProps, QTextCharFormat> m_cache;
};

// Geometry from the last \trowd: the cells' right edges, and whether any cell declared a border.
struct RowDefs {
    std::vector<int> cellx; // right boundaries in twips
    bool borders = false;
};

// Puts text into the document: paragraphs through a cursor, table rows through a buffer that
// becomes a QTextTable once the table ends (its size is known only then).
class Builder
{
public:
    Builder(QTextDocument *document, Formats &formats)
        : m_formats(formats), m_cursor(document)
    {
    }

    // Table text is buffered in the current cell paragraph, merging adjacent runs with equal
    // formatting. Body text first closes any buffered table, so the table lands before it, then
    // accumulates in m_run until the formatting changes.
    void appendText(QStringView s, const CharProps &c, const ParaProps &p)
    {
        if (p.inTable) {
            m_rowOpen = true;
            auto &runs = m_para.runs;
            if (!runs.empty() && runs.back().props == c)
                runs.back().text += s;
            else
                runs.push_back({s.toString(), c});
            return;
        }
        leaveTable();
        openBlock(p, c);
        if (!m_run.isEmpty() && !(m_runProps == c))
            flushRun();
        m_run += s;
        m_runProps = c;
    }

    // Ends the current paragraph. Outside a table the block is only marked finished; the next
    // block is opened lazily by the next text, so the paragraph after the last \par never becomes
    // an empty trailing block.
    void endParagraph(const ParaProps &p, const CharProps &mark, bool pageBreakAfter = false)
    {
        if (p.inTable) {
            m_rowOpen = true;
            closeParagraph(p, mark);
            return;
        }
        leaveTable();
        openBlock(p, mark);
        flushRun();
        applyBlock(p, mark);
        m_needBlock = true;
        if (pageBreakAfter)
            m_breakNext = true;
    }

    void endCell(const ParaProps &p, const CharProps &mark)
    {
        // A \cell with no table around it and no row open becomes a tab, so the texts of
        // neighbouring cells do not run together.
        if (!p.inTable && !m_rowOpen) {
            // A cell outside any table: keep its text apart from the next.
            appendText(u"\t", mark, p);
            return;
        }
        m_rowOpen = true;
        closeParagraph(p, mark);
        m_row.cells.push_back(std::move(m_cell));
        m_cell = {};
    }

    // Closes the buffered row. A row with no cells is dropped; otherwise it takes the row
    // definition current at \row, and only insertTable reads the first row's.
    void endRow(const RowDefs &defs)
    {
        if (!m_rowOpen)
            return;
        if (!m_para.runs.empty() || !m_cell.paras.empty()) {
            // Text after the last \cell still belongs to the row.
            closeParagraph(m_para.props, m_para.mark);
            m_row.cells.push_back(std::move(m_cell));
            m_cell = {};
        }
        m_rowOpen = false;
        if (m_row.cells.empty())
            return;
        m_row.defs = defs;
        m_rows.push_back(std::move(m_row));
        m_row = {};
    }

    // Called once at the end of the input. The document's first block exists before any text, so
    // openBlock never formats it; if all text went into that block, it receives its paragraph
    // format here, and only when it holds text.
    void finish(const ParaProps &p, const CharProps &mark)
    {
        leaveTable();
        if (!m_needBlock) {
            flushRun();
            if (!m_blockApplied && !m_cursor.block().text().isEmpty())
                applyBlock(p, mark);
        }
    }

private:
    struct Run {
        QString text;
        CharProps props;
    };
    struct Para {
        ParaProps props;
        CharProps mark;
        std::vector<Run> runs;
    };
    struct Cell {
        std::vector<Para> paras;
    };
    struct Row {
        std::vector<Cell> cells;
        RowDefs defs;
    };

    // Opens a new block only after a paragraph ended, flushing pending text first so it stays in
    // the earlier block. m_breakNext set by \page moves here onto the new block, and is then
    // cleared.
    void openBlock(const ParaProps &p, const CharProps &mark)
    {
        if (!m_needBlock)
            return;
        flushRun();
        m_cursor.insertBlock(Formats::blockFormat(p, m_breakNext), m_formats.charFormat(mark));
        m_blockProps = p;
        m_blockMark = mark;
        m_blockBreak = m_breakNext;
        m_blockApplied = true;
        m_breakNext = false;
        m_needBlock = false;
    }

    // Writes the block and block-char formats only when they differ from what openBlock already
    // set, avoiding a second format change per paragraph in the common case.
    void applyBlock(const ParaProps &p, const CharProps &mark)
    {
        if (!m_blockApplied || !(p == m_blockProps))
            m_cursor.setBlockFormat(Formats::blockFormat(p, m_blockBreak));
        if (!m_blockApplied || !(mark == m_blockMark))
            m_cursor.setBlockCharFormat(m_formats.charFormat(mark));
        m_blockProps = p;
        m_blockMark = mark;
        m_blockApplied = true;
    }

    void flushRun()
    {
        if (m_run.isEmpty())
            return;
        m_cursor.insertText(m_run, m_formats.charFormat(m_runProps));
        m_run.clear();
    }

    // Stores the buffered paragraph in the current cell with the formatting in force at its end,
    // as RTF applies a paragraph's properties when it closes.
    void closeParagraph(const ParaProps &p, const CharProps &mark)
    {
        m_para.props = p;
        m_para.mark = mark;
        m_cell.paras.push_back(std::move(m_para));
        m_para = {};
    }

    // Turns the buffered rows into document content, first closing a row left open by text that
    // followed the last \cell. Example of the ragged test: 40 rows, one of 20 cells and 39 of one,
    // give 59 cells; 40 × 20 = 800 > 2 × 59 + 64 = 182, so the rows are flattened.
    void leaveTable()
    {
        if (m_rowOpen)
            endRow(m_rows.empty() ? RowDefs{} : m_rows.back().defs);
        if (m_rows.empty())
            return;
        std::size_t columns = 0;
        std::size_t cells = 0;
        for (const Row &r : m_rows) {
            columns = std::max(columns, r.cells.size());
            cells += r.cells.size();
        }
        // Ragged rows would make a grid far larger than the text it holds.
        if (columns > kMaxTableColumns || m_rows.size() * columns > 2 * cells + 64)
            insertFlattened();
        else
            insertTable(columns);
        m_rows.clear();
    }

    void insertTable(std::size_t columns)
    {
        flushRun();
        const RowDefs &defs = m_rows.front().defs;
        QTextTableFormat tf;
        tf.setCellSpacing(0);
        tf.setCellPadding(2);
        tf.setBorderCollapse(true);
        tf.setBorder(defs.borders ? 1 : 0);
        tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        // Column widths come from the first row's \cellx only when their count matches the grid
        // and each edge lies right of the one before: \cellx1440\cellx4320 gives 96 px and 192 px.
        // Any other case leaves Qt to size the columns.
        if (defs.cellx.size() == columns) {
            QList<QTextLength> widths;
            int previous = 0;
            for (const int x : defs.cellx) {
                if (x <= previous) {
                    widths.clear();
                    break;
                }
                widths.append(QTextLength(QTextLength::FixedLength, (x - previous) / kTwipsPerPixel));
                previous = x;
            }
            if (!widths.isEmpty())
                tf.setColumnWidthConstraints(widths);
        }
        QTextTable *table = m_cursor.insertTable(int(m_rows.size()), int(columns), tf);
        for (std::size_t r = 0; r < m_rows.size(); ++r) {
            const Row &row = m_rows[r];
            for (std::size_t c = 0; c < row.cells.size(); ++c) {
                // Rows shorter than the grid leave their trailing cells empty. The first paragraph
                // of a cell reuses the block Qt already placed there; later ones insert new
                // blocks.
                QTextCursor cc = table->cellAt(int(r), int(c)).firstCursorPosition();
                bool first = true;
                for (const Para &para : row.cells[c].paras) {
                    if (first) {
                        cc.setBlockFormat(Formats::blockFormat(para.props, false));
                        cc.setBlockCharFormat(m_formats.charFormat(para.mark));
                        first = false;
                    } else {
                        cc.insertBlock(Formats::blockFormat(para.props, false), m_formats.charFormat(para.mark));
                    }
                    for (const Run &run : para.runs)
                        cc.insertText(run.text, m_formats.charFormat(run.props));
                }
            }
        }
        // Moves the cursor to the block after the table and marks it as unformatted, so the next
        // text goes into that block and receives its own paragraph format.
        m_cursor = table->lastCursorPosition();
        m_cursor.movePosition(QTextCursor::NextBlock);
        m_needBlock = false;
        m_blockApplied = false;
        m_blockBreak = false;
    }

    // Each row becomes one paragraph, its cells separated by tabs.
    void insertFlattened()
    {
        // Paragraphs within a cell are joined by line separators, so each row stays one block;
        // that block takes the formatting of the last paragraph read in the row, with inTable
        // cleared.
        for (const Row &row : m_rows) {
            bool firstCell = true;
            ParaProps props;
            CharProps mark;
            for (const Cell &cell : row.cells) {
                if (!firstCell)
                    appendFlat(u"\t", mark, props);
                firstCell = false;
                bool firstPara = true;
                for (const Para &para : cell.paras) {
                    props = para.props;
                    props.inTable = false;
                    mark = para.mark;
                    if (!firstPara)
                        appendFlat(u"\u2028", mark, props);
                    firstPara = false;
                    for (const Run &run : para.runs)
                        appendFlat(run.text, run.props, props);
                }
            }
            openBlock(props, mark);
            flushRun();
            applyBlock(props, mark);
            m_needBlock = true;
        }
    }

    // Same as the body path of appendText, but without its leaveTable call, which would re-enter
    // this method while m_rows is still being read.
    void appendFlat(QStringView s, const CharProps &c, const ParaProps &p)
    {
        openBlock(p, c);
        if (!m_run.isEmpty() && !(m_runProps == c))
            flushRun();
        m_run += s;
        m_runProps = c;
    }

    Formats &m_formats;
    QTextCursor m_cursor;
    // m_needBlock starts false, so the first text goes into the block the cleared document already
    // has.
    bool m_needBlock = false;   // the last paragraph ended; the next content opens a block
    bool m_blockApplied = false;
    bool m_blockBreak = false;  // the current block starts a page
    bool m_breakNext = false;   // the next block starts a page
    ParaProps m_blockProps;
    CharProps m_blockMark;
    QString m_run;
    CharProps m_runProps;

    // Set once a table cell or paragraph is buffered, cleared by endRow; leaveTable uses it to
    // close a row that lacks its \row.
    bool m_rowOpen = false;
    Para m_para;
    Cell m_cell;
    Row m_row;
    std::vector<Row> m_rows;
};

class Parser
{
public:
    // m_formats is declared before m_builder, so it is constructed when the Builder stores its
    // reference to it.
    Parser(QTextDocument *document, std::string_view data, bool rawUtf8)
        : m_tok(data), m_builder(document, m_formats), m_rawUtf8(rawUtf8)
    {
        m_stack.reserve(64);
    }

    void run();

    QString title;
    QString author;

private:
    enum class BytesKind : std::uint8_t { Raw, Hex };

    // Requires a non-empty stack; run guards every token that reaches the handlers with an
    // empty-stack check.
    State &st() { return m_stack.back(); }
    // The paragraph's properties as the builder sees them: in a table too within a row that
    // began without \intbl.
    ParaProps para() const
    {
        ParaProps p = m_stack.back().para;
        if (m_rowWithoutInTbl)
            p.inTable = true;
        return p;
    }
    bool inBody() const
    {
        const Dest d = m_stack.back().dest;
        return d == Dest::Body || d == Dest::ListText;
    }

    void handleWord(const Token &t);
    void handleSymbol(char s);
    void handleText(std::string_view bytes);
    void handleByte(unsigned char b);
    void handleUnicode(int value);
    void groupEnd();
    void skipDestination();
    void flushBytes();
    void appendBytes(std::string_view bytes, BytesKind kind);
    void emitUnit(char16_t c);
    void emitText(QStringView s);
    void sink(QStringView s);
    void flushSurrogate();
    void commitFont();
    int codePage();
    const FontEntry *currentFont();

    detail::Tokenizer m_tok;
    detail::ByteDecoder m_decoder;
    Formats m_formats;
    Builder m_builder;
    std::vector<State> m_stack;
    RowDefs m_rowDefs;
    bool m_rowWithoutInTbl = false; // after \trowd outside a table, until \row

    QByteArray m_bytes; // text bytes waiting to be decoded together
    BytesKind m_bytesKind = BytesKind::Raw;
    QString m_decoded;
    char16_t m_highSurrogate = 0;
    int m_skip = 0; // \uc fallback characters still to skip
    bool m_starred = false;
    bool m_rawUtf8 = false; // a UTF-8 byte-order mark: plain bytes are UTF-8
    int m_ansiCodePage = 1252;
    bool m_sawAnsiCpg = false;

    // Font table entry being read.
    int m_fontNumber = -1;
    std::size_t m_fontDepth = 0;
    FontEntry m_font;
    int m_fontCharset = -1;
    int m_fontCpg = 0;

    // Colour table entry being read.
    int m_red = 0;
    int m_green = 0;
    int m_blue = 0;
    bool m_colorGiven = false;
};

// Drives the tokenizer to the end of input or of the outermost group. Each branch that can change
// the destination or formatting flushes pending text bytes first, so they decode under the font
// and destination they were read in.
void Parser::run()
{
    for (;;) {
        Token t = m_tok.next();
        // \* applies only to the control word right after it; any other token cancels it.
        if (m_starred && t.type != TokenType::ControlWord)
            m_starred = false;
        switch (t.type) {
        case TokenType::End:
            flushBytes();
            flushSurrogate();
            if (!m_stack.empty())
                m_builder.finish(para(), st().chr);
            return;
        case TokenType::GroupStart:
            flushBytes();
            m_skip = 0;
            if (m_stack.empty()) {
                m_stack.emplace_back();
            } else if (m_stack.size() >= std::size_t(kMaxDepth)) {
                m_tok.skipGroup(); // already refused by the depth check; kept as a guard
            } else {
                m_stack.push_back(m_stack.back());
            }
            break;
        case TokenType::GroupEnd:
            flushBytes();
            m_skip = 0;
            if (m_stack.size() == 1) {
                // The document's closing brace: whatever follows is not part of it.
                flushSurrogate();
                m_builder.finish(para(), st().chr);
                return;
            }
            groupEnd();
            break;
        case TokenType::Text:
            if (m_stack.empty())
                break;
            if (m_skip > 0) {
                const auto n = std::min<std::size_t>(std::size_t(m_skip), t.text.size());
                m_skip -= int(n);
                t.text.remove_prefix(n);
            }
            if (!t.text.empty())
                handleText(t.text);
            break;
        case TokenType::HexByte:
            if (m_stack.empty())
                break;
            if (m_skip > 0) {
                --m_skip;
                break;
            }
            handleByte(t.byte);
            break;
        case TokenType::ControlWord:
            if (m_stack.empty())
                break;
            flushBytes();
            if (m_skip > 0) {
                --m_skip;
                break;
            }
            handleWord(t);
            break;
        case TokenType::ControlSymbol:
            if (m_stack.empty())
                break;
            flushBytes();
            if (m_skip > 0) {
                --m_skip;
                break;
            }
            handleSymbol(t.symbol);
            break;
        }
    }
}

void Parser::groupEnd()
{
    const State closing = m_stack.back();
    m_stack.pop_back();
    // The last font entry may lack its semicolon; it is committed once the group that held its \f
    // closes, i.e. when the stack falls below the depth recorded at \f.
    if (closing.dest == Dest::FontTable && m_fontNumber >= 0 && m_stack.size() < m_fontDepth)
        commitFont();
    if (closing.dest == Dest::ColorTable && st().dest != Dest::ColorTable && m_colorGiven) {
        // The last entry may lack its semicolon.
        m_formats.colors.emplace_back(m_red, m_green, m_blue);
        m_colorGiven = false;
        m_formats.invalidate();
    }
}

// The tokenizer consumes the rest of the group and its closing brace, so the group's state is
// popped here without going through groupEnd.
void Parser::skipDestination()
{
    m_tok.skipGroup();
    m_stack.pop_back();
}

void Parser::handleWord(const Token &t)
{
    const Kw kw = lookup(t);
    const bool starred = m_starred;
    m_starred = false;
    State &s = st();
    // A destination word opens the group it is in; at the top level there is none to skip.
    const bool canSkip = m_stack.size() > 1;

    if (starred && kw != Kw::Ud && canSkip) {
        if (kw == Kw::NestTableProps && inBody())
            m_builder.endParagraph(para(), s.chr); // ends a nested row: keep its cells apart
        skipDestination();
        return;
    }

    const int p = t.param;
    // A toggle with no parameter or a non-zero one turns on: \b and \b1 set bold, \b0 clears it.
    const bool on = !t.hasParam || p != 0;

    // Inside the font table, \f starts a new entry, committing the one before, and \fcharset and
    // \cpg describe it; other words fall through to the general handling.
    if (s.dest == Dest::FontTable) {
        switch (kw) {
        case Kw::F:
            if (m_fontNumber >= 0)
                commitFont();
            m_fontNumber = p;
            m_fontDepth = m_stack.size();
            return;
        case Kw::FCharset:
            m_fontCharset = p;
            return;
        case Kw::Cpg:
            m_fontCpg = p;
            return;
        default:
            break;
        }
    }
    if (s.dest == Dest::ColorTable) {
        switch (kw) {
        case Kw::Red:
            m_red = std::clamp(p, 0, 255);
            m_colorGiven = true;
            return;
        case Kw::Green:
            m_green = std::clamp(p, 0, 255);
            m_colorGiven = true;
            return;
        case Kw::Blue:
            m_blue = std::clamp(p, 0, 255);
            m_colorGiven = true;
            return;
        default:
            break;
        }
    }

    switch (kw) {
    case Kw::Unknown:
    case Kw::Red:
    case Kw::Green:
    case Kw::Blue:
    case Kw::FCharset:
    case Kw::Cpg:
        break;
    case Kw::SkipDest:
    case Kw::FldInst:
    case Kw::NestTableProps:
        if (canSkip)
            skipDestination();
        break;
    case Kw::FontTable:
        if (!canSkip)
            break;
        s.dest = Dest::FontTable;
        // Once a font table exists, charFormat gives text a 12 pt default size and a family, so
        // the formats cached before it are dropped.
        m_formats.hasFontTable = true;
        m_fontNumber = -1;
        m_formats.invalidate();
        break;
    case Kw::ColorTable:
        if (!canSkip)
            break;
        s.dest = Dest::ColorTable;
        m_formats.colors.clear();
        m_red = m_green = m_blue = 0;
        m_colorGiven = false;
        m_formats.invalidate();
        break;
    case Kw::Info:
        if (canSkip)
            s.dest = Dest::Info;
        break;
    case Kw::Title:
        if (s.dest == Dest::Info) {
            s.dest = Dest::Title;
            title.clear();
        }
        break;
    case Kw::Author:
        if (s.dest == Dest::Info) {
            s.dest = Dest::Author;
            author.clear();
        }
        break;
    case Kw::Upr:
        if (canSkip) {
            // \upr holds the same text twice: as bytes, then in \ud as Unicode.
            s.uprOuter = s.dest;
            s.dest = Dest::Ignore;
        }
        break;
    case Kw::Ud:
        if (s.dest == Dest::Ignore)
            s.dest = s.uprOuter;
        break;
    case Kw::ListText:
        if (inBody())
            s.dest = Dest::ListText;
        break;
    case Kw::Ansi:
    case Kw::Mac:
    case Kw::Pc:
    case Kw::Pca:
        // An explicit \ansicpg wins whichever order it comes in; \ansi, \mac, \pc and \pca only
        // set the code page before one is seen.
        if (!m_sawAnsiCpg)
            m_ansiCodePage = kw == Kw::Ansi ? 1252 : kw == Kw::Mac ? 10000 : kw == Kw::Pc ? 437 : 850;
        break;
    case Kw::AnsiCpg:
        if (t.hasParam && p > 0) {
            m_ansiCodePage = p;
            m_sawAnsiCpg = true;
        }
        break;
    case Kw::Deff:
        m_formats.defaultFont = p;
        m_formats.invalidate();
        break;
    case Kw::Uc:
        s.uc = std::max(p, 0);
        break;
    case Kw::U:
        if (t.hasParam)
            handleUnicode(p);
        break;
    case Kw::Par:
    case Kw::Sect:
        if (inBody()) {
            flushSurrogate();
            m_builder.endParagraph(para(), s.chr);
        }
        break;
    case Kw::Page:
        if (inBody()) {
            flushSurrogate();
            // The break applies to the next block, so \page inside a table only ends the
            // paragraph.
            m_builder.endParagraph(para(), s.chr, !para().inTable);
        }
        break;
    case Kw::NestRow:
        if (inBody())
            m_builder.endParagraph(para(), s.chr);
        break;
    case Kw::Cell:
        if (inBody()) {
            flushSurrogate();
            m_builder.endCell(para(), s.chr);
        }
        break;
    case Kw::Row:
        if (inBody()) {
            flushSurrogate();
            m_builder.endRow(m_rowDefs);
            m_rowWithoutInTbl = false;
        }
        break;
    case Kw::Line:
        // U+2028 is a line break within the same block, as \line keeps the paragraph.
        emitUnit(0x2028);
        break;
    case Kw::Tab:
    case Kw::NestCell:
        emitUnit(u'\t');
        break;
    case Kw::LQuote:
        emitUnit(0x2018);
        break;
    case Kw::RQuote:
        emitUnit(0x2019);
        break;
    case Kw::LDblQuote:
        emitUnit(0x201C);
        break;
    case Kw::RDblQuote:
        emitUnit(0x201D);
        break;
    case Kw::Bullet:
        emitUnit(0x2022);
        break;
    case Kw::EmDash:
        emitUnit(0x2014);
        break;
    case Kw::EnDash:
        emitUnit(0x2013);
        break;
    case Kw::EmSpace:
        emitUnit(0x2003);
        break;
    case Kw::EnSpace:
        emitUnit(0x2002);
        break;
    case Kw::QmSpace:
        emitUnit(0x2005);
        break;
    case Kw::Zwj:
        emitUnit(0x200D);
        break;
    case Kw::Zwnj:
        emitUnit(0x200C);
        break;
    case Kw::LtrMark:
        emitUnit(0x200E);
        break;
    case Kw::RtlMark:
        emitUnit(0x200F);
        break;

    case Kw::Plain:
        s.chr = CharProps();
        break;
    case Kw::B:
        s.chr.bold = on;
        break;
    case Kw::I:
        s.chr.italic = on;
        break;
    case Kw::Ul:
        s.chr.underline = on ? QTextCharFormat::SingleUnderline : QTextCharFormat::NoUnderline;
        break;
    case Kw::UlDotted:
        s.chr.underline = on ? QTextCharFormat::DotLine : QTextCharFormat::NoUnderline;
        break;
    case Kw::UlDash:
        s.chr.underline = on ? QTextCharFormat::DashUnderline : QTextCharFormat::NoUnderline;
        break;
    case Kw::UlDashDot:
        s.chr.underline = on ? QTextCharFormat::DashDotLine : QTextCharFormat::NoUnderline;
        break;
    case Kw::UlDashDotDot:
        s.chr.underline = on ? QTextCharFormat::DashDotDotLine : QTextCharFormat::NoUnderline;
        break;
    case Kw::UlWave:
        s.chr.underline = on ? QTextCharFormat::WaveUnderline : QTextCharFormat::NoUnderline;
        break;
    case Kw::UlNone:
        s.chr.underline = QTextCharFormat::NoUnderline;
        break;
    case Kw::Strike:
        s.chr.strike = on;
        break;
    case Kw::F:
        if (t.hasParam)
            s.chr.font = p >= 0 ? p : -1;
        break;
    case Kw::Fs:
        // Half-points; sizes no text can have are ignored.
        if (t.hasParam && p >= 2 && p <= 3276)
            s.chr.size = p;
        break;
    case Kw::Cf:
        s.chr.fg = std::max(p, 0);
        break;
    case Kw::Cb:
    case Kw::Highlight:
        s.chr.bg = std::max(p, 0);
        break;
    case Kw::Super:
        s.chr.valign = on ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignNormal;
        break;
    case Kw::Sub:
        s.chr.valign = on ? QTextCharFormat::AlignSubScript : QTextCharFormat::AlignNormal;
        break;
    case Kw::NoSuperSub:
        s.chr.valign = QTextCharFormat::AlignNormal;
        break;
    case Kw::V:
        s.chr.hidden = on;
        break;
    case Kw::Caps:
        s.chr.caps = on ? 1 : 0;
        break;
    case Kw::SCaps:
        s.chr.caps = on ? 2 : 0;
        break;

    case Kw::Pard:
        // List labels reset their own paragraph; that must not leave the table they are in.
        if (s.dest != Dest::ListText)
            s.para = ParaProps();
        break;
    case Kw::Ql:
        s.para.align = Align::Left;
        break;
    case Kw::Qc:
        s.para.align = Align::Center;
        break;
    case Kw::Qr:
        s.para.align = Align::Right;
        break;
    case Kw::Qj:
        s.para.align = Align::Justify;
        break;
    case Kw::Li:
        s.para.left = clampTwips(p);
        break;
    case Kw::Ri:
        s.para.right = clampTwips(p);
        break;
    case Kw::Fi:
        s.para.first = clampTwips(p);
        break;
    case Kw::Sb:
        s.para.before = std::clamp(p, 0, kMaxTwips);
        break;
    case Kw::Sa:
        s.para.after = std::clamp(p, 0, kMaxTwips);
        break;
    case Kw::Sl:
        s.para.lineSpacing = clampTwips(p);
        break;
    case Kw::SlMult:
        s.para.lineMultiple = on;
        break;
    case Kw::InTbl:
        s.para.inTable = on;
        break;
    case Kw::Itap:
        s.para.inTable = p > 0;
        break;
    case Kw::PageBb:
        s.para.pageBreakBefore = on;
        break;
    case Kw::RtlPar:
        s.para.rtl = true;
        break;
    case Kw::LtrPar:
        s.para.rtl = false;
        break;
    case Kw::TqR:
        s.para.nextTabType = QTextOption::RightTab;
        break;
    case Kw::TqC:
        s.para.nextTabType = QTextOption::CenterTab;
        break;
    case Kw::Tx:
        // \tqr or \tqc applies only to the \tx right after it; stops past kMaxTabStops are dropped
        // but still reset the pending type.
        if (t.hasParam && s.para.tabCount < kMaxTabStops)
            s.para.tabs[s.para.tabCount++] = {clampTwips(p), s.para.nextTabType};
        s.para.nextTabType = QTextOption::LeftTab;
        break;
    case Kw::Trowd:
        m_rowDefs = RowDefs();
        // Some writers leave \intbl out: a row definition outside a table starts a row all
        // the same, up to its \row.
        if (inBody() && !s.para.inTable)
            m_rowWithoutInTbl = true;
        break;
    case Kw::Cellx:
        if (m_rowDefs.cellx.size() < kMaxCellBoundaries)
            m_rowDefs.cellx.push_back(p);
        break;
    case Kw::ClBorder:
        m_rowDefs.borders = true;
        break;
    }
}

void Parser::handleSymbol(char s)
{
    switch (s) {
    case '*':
        m_starred = true;
        break;
    // A backslash before a line end is a paragraph mark in RTF, handled as \par.
    case '\n':
        if (inBody()) {
            flushSurrogate();
            m_builder.endParagraph(para(), st().chr);
        }
        break;
    case '~':
        // \~, \- and \_ become a no-break space, a soft hyphen and a non-breaking hyphen.
        emitUnit(0x00A0);
        break;
    case '-':
        emitUnit(0x00AD);
        break;
    case '_':
        emitUnit(0x2011);
        break;
    default:
        break; // \: \| and unknown symbols carry no text
    }
}

// Resolves the current \f as charFormat does, falling back to \deff. The pointer is into the font
// hash and is only valid until the next font is committed.
const FontEntry *Parser::currentFont()
{
    const State &s = st();
    auto it = m_formats.fonts.constFind(s.chr.font >= 0 ? s.chr.font : m_formats.defaultFont);
    if (it == m_formats.fonts.constEnd())
        it = m_formats.fonts.constFind(m_formats.defaultFont);
    return it == m_formats.fonts.constEnd() ? nullptr : &*it;
}

int Parser::codePage()
{
    // Font names are decoded in the code page of the entry being read: its \cpg first, then its
    // charset unless it is a symbol one, else the document's.
    if (st().dest == Dest::FontTable) {
        if (m_fontCpg > 0)
            return m_fontCpg;
        const int cp = detail::codePageForCharset(m_fontCharset);
        return cp && cp != detail::kSymbolCodePage ? cp : m_ansiCodePage;
    }
    if (const FontEntry *f = currentFont(); f && f->codePage)
        return f->codePage;
    return m_ansiCodePage;
}

void Parser::handleText(std::string_view bytes)
{
    switch (st().dest) {
    case Dest::ColorTable:
        // Each semicolon closes a colour entry; one with no \red, \green or \blue gives an invalid
        // QColor, which charFormat treats as "automatic".
        for (const char c : bytes) {
            if (c == ';') {
                m_formats.colors.push_back(m_colorGiven ? QColor(m_red, m_green, m_blue) : QColor());
                m_red = m_green = m_blue = 0;
                m_colorGiven = false;
            }
        }
        m_formats.invalidate();
        return;
    case Dest::Info:
    case Dest::Ignore:
        return;
    default:
        appendBytes(bytes, BytesKind::Raw);
        return;
    }
}

void Parser::handleByte(unsigned char b)
{
    switch (st().dest) {
    case Dest::ColorTable:
    case Dest::Info:
    case Dest::Ignore:
        return;
    default: {
        const char c = static_cast<char>(b);
        appendBytes(std::string_view(&c, 1), BytesKind::Hex);
        return;
    }
    }
}

// Plain and \' bytes normally collect into one buffer, so a double-byte character written as two
// \'xx escapes decodes whole. In UTF-8 mode plain bytes are UTF-8 and escaped bytes use the code
// page, so a change of kind flushes first.
void Parser::appendBytes(std::string_view bytes, BytesKind kind)
{
    // Plain and escaped bytes decode as one run, except when plain bytes are UTF-8.
    if (m_rawUtf8 && kind != m_bytesKind)
        flushBytes();
    m_bytesKind = kind;
    m_bytes.append(bytes.data(), qsizetype(bytes.size()));
}

void Parser::flushBytes()
{
    if (m_bytes.isEmpty())
        return;
    m_decoded.clear();
    // The code page and font are read from the current state, which is why every call that can
    // change them runs after flushBytes.
    const int cp = codePage();
    const FontEntry *font = st().dest == Dest::FontTable ? nullptr : currentFont();
    if (m_rawUtf8 && m_bytesKind == BytesKind::Raw) {
        m_decoder.decodeUtf8(m_bytes, m_decoded);
    } else if (font && font->symbol) {
        m_decoded.reserve(m_bytes.size());
        for (const char c : std::as_const(m_bytes))
            m_decoded.append(QChar(detail::symbolToUnicode(static_cast<unsigned char>(c), font->wingdings)));
    } else {
        m_decoder.decode(m_bytes, cp, m_decoded);
    }
    m_bytes.clear();
    emitText(m_decoded);
}

void Parser::handleUnicode(int value)
{
    m_skip = st().uc;
    long long v = value;
    if (v < 0)
        v += 65536; // \u writes 16-bit values as signed numbers
    if (v < 0 || v > 0x10FFFF) {
        emitUnit(0xFFFD);
        return;
    }
    // Code points beyond U+FFFF go out as a surrogate pair; emitText joins the two halves again.
    if (v > 0xFFFF) {
        emitUnit(QChar::highSurrogate(char32_t(v)));
        emitUnit(QChar::lowSurrogate(char32_t(v)));
        return;
    }
    auto c = static_cast<char16_t>(v);
    if (c == 0xF0B7) {
        c = 0x2022; // Word's Symbol-font bullet
    } else if (c >= 0xF020 && c <= 0xF0FF) {
        if (const FontEntry *f = currentFont(); f && f->symbol)
            c = detail::symbolToUnicode(static_cast<unsigned char>(c & 0xFF), f->wingdings);
    }
    emitUnit(c);
}

void Parser::flushSurrogate()
{
    // A high surrogate with no low one following becomes U+FFFD in the current destination.
    if (m_highSurrogate) {
        m_highSurrogate = 0;
        const char16_t replacement = 0xFFFD;
        sink(QStringView(&replacement, 1));
    }
}

void Parser::emitUnit(char16_t c)
{
    emitText(QStringView(&c, 1));
}

// Sends runs of ordinary characters to sink unchanged and handles others one at a time: control
// characters, U+2029, U+FFFC and noncharacters are dropped, paired surrogates pass together, and
// unpaired ones become U+FFFD. Example: "a" U+0001 "b" reaches sink as "a" and "b".
void Parser::emitText(QStringView s)
{
    // Characters a QTextDocument gives meaning to (block and frame separators, object
    // markers) or that are not text at all are dropped; surrogates must come in pairs.
    qsizetype start = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        const bool plain = (c >= 0x20 && c < 0x7F) || c == u'\t'
            || (c >= 0xA0 && c < 0xD800 && c != 0x2029)
            || (c >= 0xE000 && c != 0xFDD0 && c != 0xFDD1 && c != 0xFFFC && c != 0xFFFE
                && c != 0xFFFF);
        if (plain) {
            // A pending high surrogate can only precede the start of a plain run.
            flushSurrogate();
            continue;
        }
        if (i > start)
            sink(s.sliced(start, i - start));
        start = i + 1;
        if (QChar::isHighSurrogate(c)) {
            flushSurrogate();
            m_highSurrogate = c;
        } else if (QChar::isLowSurrogate(c)) {
            if (m_highSurrogate) {
                const char16_t pair[2] = {m_highSurrogate, c};
                m_highSurrogate = 0;
                sink(QStringView(pair, 2));
            } else {
                const char16_t replacement = 0xFFFD;
                sink(QStringView(&replacement, 1));
            }
        }
    }
    if (start < s.size())
        sink(s.sliced(start));
}

// Hidden (\v) text is dropped. In the font table, a semicolon ends the current entry, and name
// characters count only after an \f.
void Parser::sink(QStringView s)
{
    State &state = st();
    switch (state.dest) {
    case Dest::Body:
    case Dest::ListText:
        if (!state.chr.hidden)
            m_builder.appendText(s, state.chr, para());
        return;
    case Dest::FontTable:
        for (const QChar c : s) {
            if (c == u';') {
                if (m_fontNumber >= 0)
                    commitFont();
            } else if (m_fontNumber >= 0 && m_font.name.size() < 256) {
                m_font.name.append(c);
            }
        }
        return;
    case Dest::Title:
        if (title.size() < 4096)
            title += s;
        return;
    case Dest::Author:
        if (author.size() < 4096)
            author += s;
        return;
    default:
        return;
    }
}

// Stores the entry being read under m_fontNumber and resets all entry state, so nothing carries
// into the next entry.
void Parser::commitFont()
{
    FontEntry entry = std::move(m_font);
    entry.name = entry.name.trimmed();
    // A \cpg overrides the charset, so such a font is never a symbol font unless its name makes it
    // one below.
    if (m_fontCpg > 0) {
        entry.codePage = m_fontCpg;
    } else {
        const int cp = detail::codePageForCharset(m_fontCharset);
        entry.symbol = cp == detail::kSymbolCodePage;
        entry.codePage = entry.symbol ? 0 : cp;
    }
    // Old writers name the symbol fonts without a charset; a charset given is what counts.
    const bool wingdings = entry.name.startsWith(u"Wingdings"_s, Qt::CaseInsensitive);
    // Only a font with neither charset nor \cpg is made a symbol font by its name, Symbol or
    // Wingdings…; an explicit charset, even the Western one, keeps it a text font.
    if (m_fontCharset < 0 && m_fontCpg <= 0
        && (wingdings || entry.name.compare(u"Symbol"_s, Qt::CaseInsensitive) == 0))
        entry.symbol = true;
    entry.wingdings = entry.symbol && wingdings;
    m_formats.fonts.insert(m_fontNumber, std::move(entry));
    m_formats.invalidate();
    m_font = FontEntry();
    m_fontNumber = -1;
    m_fontCharset = -1;
    m_fontCpg = 0;
}

// Offset of the opening "{\rtf" after an optional UTF-8 byte-order mark and blanks, or -1.
qsizetype rtfStart(const QByteArray &data, bool *bom)
{
    qsizetype i = 0;
    *bom = data.startsWith("\xEF\xBB\xBF");
    if (*bom)
        i = 3;
    while (i < data.size() && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
        ++i;
    // Only ASCII blanks may precede the header; other leading bytes make the data not RTF.
    if (QByteArrayView(data).sliced(i).startsWith("{\\rtf"))
        return i;
    return -1;
}

} // namespace

// Reads RTF into document, replacing its content. All checks that can fail run before the document
// is cleared, so a refused file leaves the document as it was; once parsing starts, the import
// always succeeds.
bool Reader::import(QTextDocument *document, const QByteArray &data)
{
    m_errorString.clear();
    if (!document) {
        m_errorString = u"Nessun documento in cui leggere il testo RTF."_s;
        return false;
    }
    if (data.isEmpty()) {
        m_errorString = u"Il file è vuoto: non è un documento RTF."_s;
        return false;
    }
    bool bom = false;
    const qsizetype start = rtfStart(data, &bom);
    if (start < 0) {
        m_errorString = u"Il file non è un documento RTF."_s;
        return false;
    }
    const std::string_view rtfData(data.constData() + start, std::size_t(data.size() - start));
    // The whole input is scanned for nesting depth before parsing, so a too-deep file is refused
    // without touching the document.
    if (detail::maxGroupDepth(rtfData, kMaxDepth) > kMaxDepth) {
        m_errorString = u"Il documento RTF è danneggiato: contiene più di %1 gruppi annidati."_s.arg(kMaxDepth);
        return false;
    }

    const bool undo = document->isUndoRedoEnabled();
    // Undo is off while the document is rebuilt, and restored afterwards, so loading a file leaves
    // nothing to undo.
    document->setUndoRedoEnabled(false);
    document->clear();
    QString title;
    QString author;
    {
        Parser parser(document, rtfData, bom);
        QTextCursor edit(document);
        edit.beginEditBlock();
        parser.run();
        edit.endEditBlock();
        title = parser.title.trimmed();
        author = parser.author.trimmed();
    }
    // The title is always written, even empty, so a title from the previous content does not
    // survive; an empty author removes the property.
    document->setMetaInformation(QTextDocument::DocumentTitle, title);
    document->setProperty(kAuthorProperty, author.isEmpty() ? QVariant() : QVariant(author));
    document->setUndoRedoEnabled(undo);
    return true;
}

// Convenience wrapper: error is set on every call, to an empty string on success.
bool fromRtf(QTextDocument *document, const QByteArray &data, QString *error)
{
    Reader reader;
    const bool ok = reader.import(document, data);
    if (error)
        *error = reader.errorString();
    return ok;
}

} // namespace rtf
