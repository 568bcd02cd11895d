// SPDX-License-Identifier: GPL-3.0-or-later
#include "rtfwriter.h"

#include "rtfencoding.h"
#include "rtfreader.h"

#include <QBuffer>
#include <QHash>
#include <QIODevice>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <algorithm>
#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

namespace rtf {

namespace {

// QTextDocument measures in pixels of 1/96 inch; RTF in twips, 1440 per inch.
constexpr double kTwipsPerPixel = 15.0;
// Text width of an A4 page with 2 cm margins, for tables whose widths are not fixed.
constexpr int kTextWidthTwips = 9638;
// Output writes its buffer to the device once the buffer holds at least this many bytes. The check
// comes only after a whole text run or newline, so the buffer can grow past the limit by one
// call's output; the constructor reserves 1024 bytes of slack for that.
constexpr qsizetype kChunk = 64 * 1024;

// The character properties that reach the RTF output. Runs are compared by these values rather
// than by Qt format, so neighbouring fragments whose formats differ only in unwritten properties
// share one group.
struct RunProps {
    int font = 0;
    // Half-points, as RTF's \fs takes them: 24 is 12 pt.
    int size = 24; // half-points
    int fg = 0;    // colour table index, 0 automatic
    int bg = 0;
    QTextCharFormat::UnderlineStyle underline = QTextCharFormat::NoUnderline;
    QTextCharFormat::VerticalAlignment valign = QTextCharFormat::AlignNormal;
    QFont::Capitalization caps = QFont::MixedCase;
    bool bold = false;
    bool italic = false;
    bool strike = false;

    bool operator==(const RunProps &) const = default;
};

// Pixels times 15, clamped to ±31680 twips (22 inches) before rounding so the int conversion
// cannot overflow. For example, 10 px gives 150 twips and 40 px gives 600.
int toTwips(double pixels)
{
    return int(std::lround(std::clamp(pixels * kTwipsPerPixel, -31680.0, 31680.0)));
}

// Collects RTF bytes in a buffer and writes them to the device in chunks. After the first short
// write it discards everything else, and finish() reports the failure.
class Output
{
public:
    explicit Output(QIODevice *device) : m_device(device) { m_buffer.reserve(kChunk + 1024); }

    void raw(const char *s) { m_buffer.append(s); }
    void raw(char c) { m_buffer.append(c); }

    // Every control word ends with a blank so that no following letter or digit joins it.
    void word(const char *w)
    {
        m_buffer.append('\\');
        m_buffer.append(w);
        m_buffer.append(' ');
    }

    // For example, word("fs", 24) appends "\fs24 ". Sixteen characters hold any int, sign
    // included.
    void word(const char *w, int n)
    {
        m_buffer.append('\\');
        m_buffer.append(w);
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
        m_buffer.append(digits, end - digits);
        m_buffer.append(' ');
    }

    void text(QStringView s)
    {
        for (qsizetype i = 0; i < s.size(); ++i) {
            const char16_t c = s[i].unicode();
            if (c >= 0x20 && c < 0x7F) {
                if (c == u'\\' || c == u'{' || c == u'}')
                    m_buffer.append('\\');
                m_buffer.append(char(c));
                continue;
            }
            switch (c) {
            case u'\t':
                word("tab");
                continue;
            case 0x00A0:
                raw("\\~");
                continue;
            case 0x00AD:
                raw("\\-");
                continue;
            case 0x2011:
                raw("\\_");
                continue;
            case 0x2028:
                word("line");
                continue;
            case 0x2029:
            case 0xFDD0:
            case 0xFDD1:
            case 0xFFFC: // an image or other object: not written
                continue;
            default:
                break;
            }
            // C0 and C1 control characters that reach this point are dropped, so no raw control
            // byte is ever written.
            if (c < 0x20 || (c >= 0x7F && c < 0xA0))
                continue; // control characters are not text
            // A character with a byte in the 1252 code page, matching \ansicpg1252 in the header,
            // is written as \'hh in lowercase hex. For example, byte 0xE9 becomes \'e9.
            if (const auto b = detail::unicodeToCp1252(c)) {
                static const char hex[] = "0123456789abcdef";
                const char escaped[] = {'\\', '\'', hex[*b >> 4], hex[*b & 15], 0};
                m_buffer.append(escaped);
                continue;
            }
            char16_t unit = c;
            if (QChar::isHighSurrogate(c)) {
                if (i + 1 < s.size() && QChar::isLowSurrogate(s[i + 1].unicode())) {
                    unicode(c);
                    unit = s[++i].unicode();
                } else {
                    unit = 0xFFFD;
                }
            } else if (QChar::isLowSurrogate(c)) {
                unit = 0xFFFD;
            }
            unicode(unit);
        }
        // Checked once per string, not per character, which is why the buffer can overshoot
        // kChunk.
        flushIfFull();
    }

    // RTF readers ignore CR and LF outside text, so these only break the file into lines for
    // humans and diff tools.
    void newline()
    {
        m_buffer.append("\r\n");
        flushIfFull();
    }

    // Sends what is left in the buffer. Returns false if any write since construction was short.
    bool finish()
    {
        flush();
        return !m_failed;
    }

private:
    // \uN takes a signed 16-bit number, followed by one fallback character for \uc1.
    void unicode(char16_t c)
    {
        word("u", c > 32767 ? int(c) - 65536 : int(c));
        m_buffer.append('?');
    }

    void flushIfFull()
    {
        if (m_buffer.size() >= kChunk)
            flush();
    }

    // Once a write has failed, later data is dropped. The buffer is cleared after every attempt,
    // so it never keeps growing.
    void flush()
    {
        if (m_failed || m_buffer.isEmpty())
            return;
        // A short write counts as a failure, just as an error return does.
        if (m_device->write(m_buffer) != m_buffer.size())
            m_failed = true;
        m_buffer.clear();
    }

    QIODevice *m_device = nullptr;
    QByteArray m_buffer;
    bool m_failed = false;
};

// Turns one QTextDocument into RTF through an Output. write() first maps every character format to
// RunProps, which fills the font and colour tables. It then writes the header, the tables, the
// optional info group and the body, walking frames, tables and blocks recursively.
class DocumentWriter
{
public:
    DocumentWriter(const QTextDocument *document, Output &out)
        : m_document(document), m_out(out), m_defaultFont(document->defaultFont())
    {
    }

    void write()
    {
        // The default font's family is always font 0, matching \deff0 in the header.
        m_fontIndex.insert(m_defaultFont.family(), 0);
        m_fonts.append(m_defaultFont.family());
        // The font and colour tables come first, so every character format of the document
        // is seen before the text; formats no text uses any more only add table entries.
        const QList<QTextFormat> formats = m_document->allFormats();
        // m_props is indexed by the document's format index, the number that blocks and fragments
        // carry. Entries for non-character formats keep default RunProps.
        m_props.resize(std::size_t(formats.size()));
        for (qsizetype i = 0; i < formats.size(); ++i) {
            if (formats[i].isCharFormat())
                m_props[std::size_t(i)] = runProps(formats[i].toCharFormat());
        }

        m_out.raw("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1040");
        m_out.newline();
        m_out.raw('{');
        m_out.word("fonttbl");
        // Entry i is written as \fi, which matches the index runProps() stored in m_fontIndex,
        // because families are only ever appended.
        for (qsizetype i = 0; i < m_fonts.size(); ++i) {
            m_out.raw('{');
            m_out.word("f", int(i));
            m_out.word("fnil");
            m_out.word("fcharset", 0);
            m_out.text(m_fonts[i]);
            m_out.raw(";}");
        }
        m_out.raw('}');
        m_out.newline();
        m_out.raw('{');
        m_out.word("colortbl");
        // The empty entry 0 makes index 0 mean automatic. color() therefore numbers real colours
        // from 1, and writeRunProps() skips \cf and \highlight when the index is 0.
        m_out.raw(';'); // entry 0: the automatic colour
        for (const QColor &c : std::as_const(m_colors)) {
            m_out.word("red", c.red());
            m_out.word("green", c.green());
            m_out.word("blue", c.blue());
            m_out.raw(';');
        }
        m_out.raw('}');
        m_out.newline();
        // The info group is written only when there is a title or an author; empty values are left
        // out.
        const QString title = m_document->metaInformation(QTextDocument::DocumentTitle);
        const QString author = m_document->property(kAuthorProperty).toString();
        if (!title.isEmpty() || !author.isEmpty()) {
            m_out.raw('{');
            m_out.word("info");
            if (!title.isEmpty()) {
                m_out.raw('{');
                m_out.word("title");
                m_out.text(title);
                m_out.raw('}');
            }
            if (!author.isEmpty()) {
                m_out.raw('{');
                m_out.word("author");
                m_out.text(author);
                m_out.raw('}');
            }
            m_out.raw('}');
            m_out.newline();
        }
        m_out.word("viewkind4");
        m_out.word("uc1");
        m_out.newline();
        // The root frame is not inside a table, so its top-level tables become real RTF tables.
        writeFrame(m_document->rootFrame(), false);
        m_out.raw('}');
        m_out.newline();
    }

private:
    // A negative or unknown format index gives default RunProps instead of reading past m_props.
    RunProps props(int formatIndex) const
    {
        return formatIndex >= 0 && std::size_t(formatIndex) < m_props.size() ? m_props[std::size_t(formatIndex)]
                                                                              : RunProps();
    }

    // The family comes from fontFamilies(), then from the older FontFamily property, then from the
    // default font; an unseen family is appended to the font table. The size comes from the
    // default font, then from the format's point or pixel size.
    RunProps runProps(const QTextCharFormat &f)
    {
        RunProps p;
        QString family;
        const QStringList families = f.fontFamilies().toStringList();
        if (!families.isEmpty())
            family = families.constFirst();
        else if (f.hasProperty(QTextFormat::FontFamily))
            family = f.stringProperty(QTextFormat::FontFamily);
        if (family.isEmpty())
            family = m_defaultFont.family();
        auto font = m_fontIndex.constFind(family);
        if (font == m_fontIndex.constEnd()) {
            font = m_fontIndex.insert(family, int(m_fonts.size()));
            m_fonts.append(family);
        }
        p.font = *font;

        // A default font sized in pixels is converted at 0.75 pt per pixel (72 pt over 96 px). For
        // example, 16 px gives 12 pt.
        double points = m_defaultFont.pointSizeF();
        if (points <= 0 && m_defaultFont.pixelSize() > 0)
            points = m_defaultFont.pixelSize() * 0.75;
        if (f.hasProperty(QTextFormat::FontPointSize))
            points = f.fontPointSize();
        else if (f.hasProperty(QTextFormat::FontPixelSize))
            points = f.intProperty(QTextFormat::FontPixelSize) * 0.75;
        // A size that is still not positive falls back to 12 pt. The result is doubled to
        // half-points and clamped to 2..3276: 10.5 pt gives \fs21.
        if (points <= 0)
            points = 12;
        p.size = std::clamp(int(std::lround(points * 2)), 2, 3276);

        // Only weights above Medium count as bold, so DemiBold is written as \b and Medium is not.
        p.bold = f.hasProperty(QTextFormat::FontWeight) ? f.fontWeight() > QFont::Medium
                                                        : m_defaultFont.bold();
        p.italic = f.hasProperty(QTextFormat::FontItalic) ? f.fontItalic() : m_defaultFont.italic();
        // An explicit underline style wins. Otherwise the FontUnderline flag, or the default
        // font's underline when the flag is absent, gives a single underline.
        if (f.hasProperty(QTextFormat::TextUnderlineStyle))
            p.underline = f.underlineStyle();
        else if (f.hasProperty(QTextFormat::FontUnderline) ? f.boolProperty(QTextFormat::FontUnderline)
                                                            : m_defaultFont.underline())
            p.underline = QTextCharFormat::SingleUnderline;
        // Spell-check underlines are visual only and are not kept.
        if (p.underline == QTextCharFormat::SpellCheckUnderline)
            p.underline = QTextCharFormat::NoUnderline;
        p.strike = f.hasProperty(QTextFormat::FontStrikeOut) ? f.fontStrikeOut() : m_defaultFont.strikeOut();
        p.valign = f.verticalAlignment();
        if (f.hasProperty(QTextFormat::FontCapitalization))
            p.caps = f.fontCapitalization();
        if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
            p.fg = color(f.foreground().color());
        if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
            p.bg = color(f.background().color());
        return p;
    }

    // Colours are keyed by their opaque RGB value, so equal colours share one table entry. The
    // returned index is the colour's position after the append, so the first colour gets index 1,
    // after the automatic entry.
    int color(const QColor &c)
    {
        const QRgb rgb = c.rgb() | 0xFF000000u;
        auto it = m_colorIndex.constFind(rgb);
        if (it == m_colorIndex.constEnd()) {
            m_colors.append(QColor::fromRgb(rgb));
            it = m_colorIndex.insert(rgb, int(m_colors.size()));
        }
        return *it;
    }

    // \f and \fs are always written. Every other property is written only when set, because each
    // paragraph begins with \plain and each run is its own group, so unset properties are already
    // off.
    void writeRunProps(const RunProps &p)
    {
        m_out.word("f", p.font);
        m_out.word("fs", p.size);
        if (p.bold)
            m_out.word("b");
        if (p.italic)
            m_out.word("i");
        switch (p.underline) {
        case QTextCharFormat::NoUnderline:
        case QTextCharFormat::SpellCheckUnderline:
            break;
        case QTextCharFormat::DashUnderline:
            m_out.word("uldash");
            break;
        case QTextCharFormat::DotLine:
            m_out.word("uld");
            break;
        case QTextCharFormat::DashDotLine:
            m_out.word("uldashd");
            break;
        case QTextCharFormat::DashDotDotLine:
            m_out.word("uldashdd");
            break;
        case QTextCharFormat::WaveUnderline:
            m_out.word("ulwave");
            break;
        case QTextCharFormat::SingleUnderline:
            m_out.word("ul");
            break;
        }
        if (p.strike)
            m_out.word("strike");
        if (p.valign == QTextCharFormat::AlignSuperScript)
            m_out.word("super");
        else if (p.valign == QTextCharFormat::AlignSubScript)
            m_out.word("sub");
        if (p.caps == QFont::AllUppercase)
            m_out.word("caps");
        else if (p.caps == QFont::SmallCaps)
            m_out.word("scaps");
        if (p.fg)
            m_out.word("cf", p.fg);
        if (p.bg)
            m_out.word("highlight", p.bg);
    }

    // Only a table met outside another table is written as an RTF table. Any frame inside a table,
    // nested tables included, contributes its blocks as \intbl paragraphs of the enclosing cell.
    void writeFrame(const QTextFrame *frame, bool inTable)
    {
        for (auto it = frame->begin(); !it.atEnd(); ++it) {
            if (const QTextFrame *child = it.currentFrame()) {
                const auto *table = qobject_cast<const QTextTable *>(child);
                if (table && !inTable)
                    writeTable(table);
                else
                    writeFrame(child, inTable); // nested tables keep their text as paragraphs
            } else if (const QTextBlock b = it.currentBlock(); b.isValid()) {
                writeBlock(b, inTable, "par");
            }
        }
    }

    // Every paragraph starts from \pard\plain, so no paragraph or character property carries over
    // from the previous one. end is the closing control: "par" normally, "cell" for a cell's last
    // block.
    void writeBlock(const QTextBlock &block, bool inTable, const char *end)
    {
        const QTextBlockFormat bf = block.blockFormat();
        m_out.word("pard");
        m_out.word("plain");
        if (inTable)
            m_out.word("intbl");
        // Justify is checked first, then centre, then right; anything else is written as left.
        const Qt::Alignment align = bf.alignment() & Qt::AlignHorizontal_Mask;
        if (align & Qt::AlignJustify)
            m_out.word("qj");
        else if (align & Qt::AlignHCenter)
            m_out.word("qc");
        else if (align & Qt::AlignRight)
            m_out.word("qr");
        else
            m_out.word("ql");
        if (bf.layoutDirection() == Qt::RightToLeft)
            m_out.word("rtlpar");

        // The left indent adds the block margin, the block's indent levels and, for list items,
        // the list's indent levels, each level being the document's indentWidth. For example, list
        // indent 1 with indentWidth 40 px gives 40 px, written as \li600.
        double left = bf.leftMargin() + bf.indent() * m_document->indentWidth();
        const QTextList *list = block.textList();
        if (list)
            left += list->format().indent() * m_document->indentWidth();
        // Zero lengths are left out, since zero is already the \pard default.
        if (const int li = toTwips(left))
            m_out.word("li", li);
        if (const int ri = toTwips(bf.rightMargin()))
            m_out.word("ri", ri);
        if (const int fi = toTwips(bf.textIndent()))
            m_out.word("fi", fi);
        // Negative paragraph spacing is written as 0, because RTF spacing before and after cannot
        // be negative.
        if (const int sb = toTwips(bf.topMargin()))
            m_out.word("sb", std::max(sb, 0));
        if (const int sa = toTwips(bf.bottomMargin()))
            m_out.word("sa", std::max(sa, 0));
        switch (bf.lineHeightType()) {
        case QTextBlockFormat::ProportionalHeight:
            // A percentage times 2.4 gives \sl in twips with \slmult1, where 240 means single
            // spacing. For example, 150% gives \sl360. Values are clamped to 10..1000%, and 100%
            // (within 0.5) writes nothing.
            if (bf.lineHeight() > 0 && std::abs(bf.lineHeight() - 100) > 0.5) {
                m_out.word("sl", int(std::lround(std::clamp(bf.lineHeight(), 10.0, 1000.0) * 2.4)));
                m_out.word("slmult", 1);
            }
            break;
        case QTextBlockFormat::MinimumHeight:
            // A positive \sl is a minimum line height. The negative value written for FixedHeight
            // makes the height exact.
            m_out.word("sl", std::max(toTwips(bf.lineHeight()), 0));
            m_out.word("slmult", 0);
            break;
        case QTextBlockFormat::FixedHeight:
            m_out.word("sl", -std::max(toTwips(bf.lineHeight()), 0));
            m_out.word("slmult", 0);
            break;
        default:
            break;
        }
        // Qt counts tab stops from where the first line starts, RTF from the paragraph's edge.
        const int lineStart = toTwips(left) + toTwips(bf.textIndent());
        for (const QTextOption::Tab &tab : bf.tabPositions()) {
            // Left tabs, and any other type, get only \tx, which RTF treats as a left tab.
            if (tab.type == QTextOption::RightTab)
                m_out.word("tqr");
            else if (tab.type == QTextOption::CenterTab)
                m_out.word("tqc");
            m_out.word("tx", lineStart + toTwips(tab.position));
        }
        // A break-after on the previous block is written as a break-before on this one, because
        // RTF has no page-break-after for paragraphs. m_breakNext then carries this block's own
        // break-after to the next call.
        if ((bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) || m_breakNext)
            m_out.word("pagebb");
        m_breakNext = (bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter) != 0;

        // The block's own character format sets the list label and the paragraph mark.
        const RunProps mark = props(block.charFormatIndex());
        if (list)
            writeListLabel(block, list, mark);

        // A new group is opened only when RunProps change, so adjacent equal runs share one group.
        bool open = false;
        RunProps current;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.isValid())
                continue;
            const RunProps p = props(f.charFormatIndex());
            if (!open || !(p == current)) {
                if (open)
                    m_out.raw('}');
                m_out.raw('{');
                writeRunProps(p);
                current = p;
                open = true;
            }
            m_out.text(f.text());
        }
        if (open)
            m_out.raw('}');
        // Formatting before the paragraph mark is the mark's own: it sizes empty lines.
        writeRunProps(mark);
        m_out.word(end);
        m_out.newline();
    }

    // Word processors that rebuild list numbering from list tables differ; the label as
    // plain text looks the same everywhere.
    void writeListLabel(const QTextBlock &block, const QTextList *list, const RunProps &mark)
    {
        // Bullet styles become fixed Unicode bullets, and numbered styles take Qt's own item text.
        // Any other style gets no label. The label is followed by \tab, inside a group formatted
        // like the paragraph mark.
        QString label;
        switch (list->format().style()) {
        case QTextListFormat::ListDisc:
            label = u"\u2022"_s;
            break;
        case QTextListFormat::ListCircle:
            label = u"\u25E6"_s;
            break;
        case QTextListFormat::ListSquare:
            label = u"\u25AA"_s;
            break;
        case QTextListFormat::ListDecimal:
        case QTextListFormat::ListLowerAlpha:
        case QTextListFormat::ListUpperAlpha:
        case QTextListFormat::ListLowerRoman:
        case QTextListFormat::ListUpperRoman:
            label = list->itemText(block);
            break;
        default:
            break;
        }
        if (label.isEmpty())
            return;
        m_out.raw('{');
        writeRunProps(mark);
        m_out.text(label);
        m_out.word("tab");
        m_out.raw('}');
    }

    // Tables with no rows or columns write nothing. Each column defaults to an equal share of
    // kTextWidthTwips; fixed widths are converted from pixels, and percentages are taken of
    // kTextWidthTwips. Each column is at least 30 twips, and cellx holds running totals. With
    // three unconstrained columns that gives 3212, 6424 and 9636.
    void writeTable(const QTextTable *table)
    {
        const QTextTableFormat tf = table->format();
        const int rows = table->rows();
        const int columns = table->columns();
        if (rows <= 0 || columns <= 0)
            return;
        // Right boundaries of the cells in twips.
        std::vector<int> cellx(std::size_t(columns), 0);
        const QList<QTextLength> constraints = tf.columnWidthConstraints();
        int x = 0;
        for (int c = 0; c < columns; ++c) {
            int width = kTextWidthTwips / columns;
            if (c < constraints.size()) {
                const QTextLength &l = constraints[c];
                if (l.type() == QTextLength::FixedLength)
                    width = toTwips(l.rawValue());
                else if (l.type() == QTextLength::PercentageLength)
                    width = int(kTextWidthTwips * l.rawValue() / 100.0);
            }
            x += std::max(width, 30);
            cellx[std::size_t(c)] = x;
        }
        // Borders appear only with a positive width and a visible style. The width is clamped to
        // 1..75 twips and applied to all four sides of every cell.
        const bool borders = tf.border() > 0 && tf.borderStyle() != QTextFrameFormat::BorderStyle_None;
        const int borderWidth = std::clamp(toTwips(tf.border()), 1, 75);

        for (int r = 0; r < rows; ++r) {
            m_out.word("trowd");
            m_out.word("trgaph", std::clamp(toTwips(tf.cellPadding()), 0, 1440));
            for (int c = 0; c < columns; ++c) {
                // For a position covered by a span, cellAt() returns the spanning cell, whose row
                // and column are its top-left. A position not at the top-left therefore continues
                // a vertical (\clvmrg) or horizontal (\clmrg) merge, and a top-left cell with a
                // span above 1 starts one.
                const QTextTableCell cell = table->cellAt(r, c);
                if (cell.row() != r)
                    m_out.word("clvmrg");
                else if (cell.rowSpan() > 1)
                    m_out.word("clvmgf");
                if (cell.column() != c)
                    m_out.word("clmrg");
                else if (cell.columnSpan() > 1)
                    m_out.word("clmgf");
                if (borders) {
                    for (const char *side : {"clbrdrt", "clbrdrl", "clbrdrb", "clbrdrr"}) {
                        m_out.word(side);
                        m_out.word("brdrs");
                        m_out.word("brdrw", borderWidth);
                    }
                }
                m_out.word("cellx", cellx[std::size_t(c)]);
            }
            m_out.newline();
            // Every grid position, covered or not, gets exactly one \cell, so the cell count
            // matches the \cellx list of the row.
            for (int c = 0; c < columns; ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                if (cell.row() != r || cell.column() != c) {
                    m_out.word("pard");
                    m_out.word("plain");
                    m_out.word("intbl");
                    m_out.word("cell");
                    continue;
                }
                std::vector<QTextBlock> blocks;
                collectBlocks(cell.begin(), blocks);
                // A cell without blocks still needs its \intbl \cell to keep the count.
                if (blocks.empty()) {
                    m_out.word("pard");
                    m_out.word("plain");
                    m_out.word("intbl");
                    m_out.word("cell");
                    continue;
                }
                // Blocks before the last end with \par; the last one closes the cell.
                for (std::size_t i = 0; i < blocks.size(); ++i)
                    writeBlock(blocks[i], true, i + 1 == blocks.size() ? "cell" : "par");
            }
            m_out.word("row");
            m_out.newline();
        }
    }

    // Flattens nested frames in document order into one list of blocks, so a cell's contents
    // become plain paragraphs.
    static void collectBlocks(QTextFrame::iterator it, std::vector<QTextBlock> &blocks)
    {
        for (; !it.atEnd(); ++it) {
            if (const QTextFrame *child = it.currentFrame())
                collectBlocks(child->begin(), blocks);
            else if (it.currentBlock().isValid())
                blocks.push_back(it.currentBlock());
        }
    }

    const QTextDocument *m_document = nullptr;
    Output &m_out;
    QFont m_defaultFont;
    std::vector<RunProps> m_props; // by char format index
    QHash<QString, int> m_fontIndex;
    QStringList m_fonts;
    QHash<QRgb, int> m_colorIndex;
    QList<QColor> m_colors;
    // A break-after requested by the last written block, still to be written as \pagebb on the
    // next one.
    bool m_breakNext = false;
};

} // namespace

// The error string is cleared on entry. Write failures are only detected at finish(), because
// DocumentWriter writes the whole document without checking; the messages are in Italian.
bool Writer::write(const QTextDocument *document, QIODevice *device)
{
    m_errorString.clear();
    if (!document) {
        m_errorString = u"Nessun documento da scrivere."_s;
        return false;
    }
    if (!device || !device->isWritable()) {
        m_errorString = u"Impossibile scrivere il documento RTF: il file non è aperto in scrittura."_s;
        return false;
    }
    Output out(device);
    DocumentWriter(document, out).write();
    if (!out.finish()) {
        m_errorString = u"Impossibile scrivere il documento RTF: %1"_s.arg(device->errorString());
        return false;
    }
    return true;
}

// Writes into an in-memory buffer and returns the bytes. The Writer's result is not checked here.
QByteArray toRtf(const QTextDocument &document)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    Writer().write(&document, &buffer);
    return data;
}

} // namespace rtf
