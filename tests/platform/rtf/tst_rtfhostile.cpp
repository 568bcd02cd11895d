// SPDX-License-Identifier: GPL-3.0-or-later
// Hostile input: whatever a file holds, reading it must end quickly, within bounded memory,
// either with what could be read or with an error the editor can show.
#include "rtfreader.h"
#include "rtfwriter.h"
#include "rtftestsupport.h"

#include <QFile>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>

#include <ctime>
#include <functional>

using namespace Qt::StringLiterals;

#if defined(__SANITIZE_ADDRESS__)
// GCC signals AddressSanitizer with __SANITIZE_ADDRESS__, Clang through __has_feature below;
// either way RTF_UNDER_ASAN loosens the time bounds and drops the memory bound in hostile().
#define RTF_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RTF_UNDER_ASAN 1
#endif
#endif

namespace {

using Generator = std::function<QByteArray()>;

// This thread's processor time in ms: other programs busy on the machine do not stretch it.
qint64 processorMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    // Seconds and nanoseconds folded into whole ms: 1 s plus 2,500,000 ns gives 1002.
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
}

// Stored as int in the data table and compared back after QFETCH.
enum Expect { Opens, Fails };

QByteArray repeat(const QByteArray &piece, int times)
{
    QByteArray out;
    // Reserves the final size once, so multi-megabyte inputs (3,276,800 × 16 bytes for the picture
    // row) are built without repeated reallocation.
    out.reserve(piece.size() * times);
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

QByteArray doc(const QByteArray &body)
{
    // Wraps body in a minimal header whose one group the last brace closes.
    return "{\\rtf1\\ansi " + body + "}";
}

// Peak resident memory since the last reset, in bytes (Linux).
qint64 peakMemory()
{
    // VmHWM is reported in kB: "VmHWM:   123456 kB" gives the first field 123456, times 1024 =
    // 126,418,944 bytes; -1 when the file or line is missing.
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

qint64 currentMemory()
{
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        // Same parsing as peakMemory, on the current resident size, used as the baseline for the
        // peak.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

bool resetPeakMemory()
{
    QFile f(u"/proc/self/clear_refs"_s);
    // Writing "5" to clear_refs resets the kernel's peak resident size; false where this file
    // cannot be written, which switches the memory bound off.
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

} // namespace

class TestRtfHostile : public QObject
{
    Q_OBJECT

private slots:
    void hostile_data();
    void hostile();
};

void TestRtfHostile::hostile_data()
{
    // Rows hold generators rather than bytes, so each large input is built only when its own row
    // runs.
    QTest::addColumn<Generator>("generate");
    QTest::addColumn<int>("expect");
    QTest::addColumn<QString>("text"); // what must be read, when it opens

    const auto nested = [](int depth, bool closed) {
        return [depth, closed]() -> QByteArray {
            // When closed, depth + 1 braces close the nested groups and the header group too.
            return "{\\rtf1 " + QByteArray(depth, '{') + "x" + (closed ? QByteArray(depth + 1, '}') : QByteArray());
        };
    };
    QTest::newRow("10,000 nested groups, closed") << Generator(nested(10'000, true)) << int(Fails) << QString();
    QTest::newRow("10,000 nested groups, never closed") << Generator(nested(10'000, false)) << int(Fails) << QString();
    QTest::newRow("200,000 nested groups, closed") << Generator(nested(200'000, true)) << int(Fails) << QString();
    QTest::newRow("200,000 nested groups, never closed") << Generator(nested(200'000, false)) << int(Fails) << QString();
    // 900 groups plus the header open, while 10,000 fail: the reader's nesting limit lies between
    // these.
    QTest::newRow("900 nested groups") << Generator([]() -> QByteArray { return "{\\rtf1 " + repeat("{\\b ", 900) + "profondo" + QByteArray(901, '}'); }) << int(Opens) << u"profondo"_s;
    QTest::newRow("100,000 stray closing braces") << Generator([]() -> QByteArray { return "{\\rtf1 a}" + QByteArray(100'000, '}') + "b"; }) << int(Opens) << u"a"_s;
    QTest::newRow("stray closing braces inside") << Generator([]() -> QByteArray { return "{\\rtf1 a}}}{b}"_ba; }) << int(Opens) << u"a"_s;
    // The declared binary length runs past the end of the data; the text read before it must be
    // kept.
    QTest::newRow("\\bin2147483647 at the end") << Generator([]() -> QByteArray { return "{\\rtf1 a\\bin2147483647 xyz"_ba; }) << int(Opens) << u"a"_s;
    QTest::newRow("negative \\bin") << Generator([]() -> QByteArray { return doc("a\\bin-1 b\\bin-2147483648 c"); }) << int(Opens) << u"abc"_s;
    QTest::newRow("\\bin with 20 digits") << Generator([]() -> QByteArray { return doc("a\\bin99999999999999999999 b"); }) << int(Opens) << u"a"_s;
    QTest::newRow("\\fs huge, negative, 20 digits") << Generator([]() -> QByteArray { return doc("\\fs2147483647 a\\fs-2147483648 b\\fs99999999999999999999 c\\fs-99999999999999999999 d"); }) << int(Opens) << u"abcd"_s;
    // Each code point out of range must become one U+FFFD, with its "?" fallback skipped.
    QTest::newRow("\\u huge, negative, 20 digits") << Generator([]() -> QByteArray { return doc("\\u2147483647?\\u-2147483648?\\u99999999999999999999?\\u-99999999999999999999?x"); }) << int(Opens) << u"\uFFFD\uFFFD\uFFFD\uFFFDx"_s;
    // The huge skip count swallows "abcdef" but not the following group, so x and y survive.
    QTest::newRow("\\uc huge") << Generator([]() -> QByteArray { return doc("\\uc2147483647\\u8364 abcdef{x}\\uc99999999999999999999\\u8364 gh{y}"); }) << int(Opens) << u"€x€y"_s;
    // A negative skip count must skip nothing, keeping a and b.
    QTest::newRow("\\uc negative") << Generator([]() -> QByteArray { return doc("\\uc-5\\u8364 a\\uc-99999999999999999999\\u8364 b"); }) << int(Opens) << u"€a€b"_s;
    QTest::newRow("\\cf, \\cb, \\highlight, \\f huge and negative") << Generator([]() -> QByteArray { return doc("{\\colortbl;\\red1\\green2\\blue3;}{\\fonttbl{\\f0 Arial;}}\\cf2147483647 a\\cf-2147483648 b\\cb99999999999999999999 c\\highlight-7 d\\f2147483647 e\\f-2147483648 f\\f99999999999999999999 g"); }) << int(Opens) << u"abcdefg"_s;
    QTest::newRow("\\red and \\deff huge") << Generator([]() -> QByteArray { return doc("\\deff-2147483648{\\fonttbl{\\f-5 X;}{\\f2147483647 Y;}}{\\colortbl\\red2147483647\\green-9\\blue99999999999999999999;}\\cf1 a"); }) << int(Opens) << u"a"_s;
    QTest::newRow("indents, spacing and widths huge") << Generator([]() -> QByteArray { return doc("\\li2147483647\\ri-2147483648\\fi99999999999999999999\\sb-1\\sa2147483647\\sl-2147483648 a\\par\\sl2147483647\\slmult1 b\\par\\trowd\\cellx2147483647\\cellx-2147483648\\intbl c\\cell d\\cell\\row"); }) << int(Opens) << u"a\nb\nc\nd"_s;
    QTest::newRow("million-letter control word") << Generator([]() -> QByteArray { return doc("a\\" + QByteArray(1'000'000, 'x') + " b"); }) << int(Opens) << u"ab"_s;
    QTest::newRow("million-digit parameter") << Generator([]() -> QByteArray { return doc("a\\fs" + QByteArray(1'000'000, '9') + " b"); }) << int(Opens) << u"ab"_s;
    QTest::newRow("\\' at the end") << Generator([]() -> QByteArray { return "{\\rtf1 a\\'"_ba; }) << int(Opens) << u"a"_s;
    QTest::newRow("\\' and one digit at the end") << Generator([]() -> QByteArray { return "{\\rtf1 a\\'4"_ba; }) << int(Opens) << u"a4"_s;
    QTest::newRow("bad hex") << Generator([]() -> QByteArray { return doc("a\\'zzb\\'g1c\\'-1"); }) << int(Opens) << u"azzbg1c-1"_s;
    QTest::newRow("100,000 lone and reversed surrogates") << Generator([]() -> QByteArray { return doc(repeat("\\u55357?\\u56832?\\u56832?a\\u-10179?", 100'000)); }) << int(Opens) << u"😀\uFFFDa\uFFFD😀"_s;
    QTest::newRow("\\u0 and NUL bytes") << Generator([]() -> QByteArray { return doc("a" + repeat(QByteArray("\\u0?\0\0", 6), 10'000) + "b"); }) << int(Opens) << u"ab"_s;
    QTest::newRow("100,000 fonts") << Generator([]() -> QByteArray {
        QByteArray out = "{\\rtf1{\\fonttbl";
        for (int i = 0; i < 100'000; ++i)
            out += "{\\f" + QByteArray::number(i) + "\\fcharset" + QByteArray::number(i % 256) + " Font" + QByteArray::number(i) + ";}";
        out += "}";
        for (int i = 0; i < 100'000; i += 7)
            out += "\\f" + QByteArray::number(i) + " x";
        return out + "}";
    }) << int(Opens) << u"xxxx"_s;
    QTest::newRow("100,000 colours") << Generator([]() -> QByteArray {
        QByteArray out = "{\\rtf1{\\colortbl;";
        for (int i = 0; i < 100'000; ++i)
            out += "\\red" + QByteArray::number(i % 256) + "\\green" + QByteArray::number(i / 256 % 256) + "\\blue7;";
        out += "}";
        for (int i = 0; i < 100'000; i += 7)
            out += "\\cf" + QByteArray::number(i) + " y";
        return out + "}";
    }) << int(Opens) << u"yyyy"_s;
    QTest::newRow("100,000 \\cell without rows") << Generator([]() -> QByteArray { return doc(repeat("c\\cell ", 100'000)); }) << int(Opens) << u"c\tc\tc"_s;
    QTest::newRow("100,000 \\cell in a table never ended") << Generator([]() -> QByteArray { return doc("\\intbl " + repeat("c\\cell ", 100'000)); }) << int(Opens) << u"c\tc\tc"_s;
    QTest::newRow("100,000 \\row alone") << Generator([]() -> QByteArray { return doc("a" + repeat("\\row ", 100'000) + "b"); }) << int(Opens) << u"ab"_s;
    // "\pard fine" ends the table after 20,000 rows.
    QTest::newRow("20,000-row table") << Generator([]() -> QByteArray { return doc("\\trowd\\cellx1000\\cellx2000" + repeat("\\intbl a\\cell b\\cell\\row ", 20'000) + "\\pard fine"); }) << int(Opens) << u"a\nb\na\nb"_s;
    QTest::newRow("1,000,000 \\cellx") << Generator([]() -> QByteArray { return doc("\\trowd" + repeat("\\cellx5", 1'000'000) + "\\intbl a\\cell\\row"); }) << int(Opens) << u"a"_s;
    // 3,276,800 copies of 16 hex digits make 50 MB, and the memory bound grows with the input.
    QTest::newRow("50 MB of \\pict hex") << Generator([]() -> QByteArray { return doc("a{\\pict\\pngblip " + repeat("89504e470d0a1a0a", 50 * 1024 * 1024 / 16) + "}b"); }) << int(Opens) << u"ab"_s;
    QTest::newRow("\\object and \\objdata") << Generator([]() -> QByteArray { return doc("a{\\object\\objemb{\\*\\objclass Excel.Sheet}{\\*\\objdata " + repeat("0105000002000000", 300'000) + "}{\\result{\\pict 00}}}b"); }) << int(Opens) << u"ab"_s;
    // A file without \rtf1 must be refused with a message and an empty document.
    QTest::newRow("no \\rtf1") << Generator([]() -> QByteArray { return "{\\ansi Ciao}"_ba; }) << int(Fails) << QString();
    QTest::newRow("UTF-8 byte-order mark") << Generator([]() -> QByteArray { return "\xEF\xBB\xBF{\\rtf1 Citt\xC3\xA0}"_ba; }) << int(Opens) << u"Città"_s;
    QTest::newRow("header only") << Generator([]() -> QByteArray { return "{\\rtf1"_ba; }) << int(Opens) << QString();
    QTest::newRow("200,000 paragraphs") << Generator([]() -> QByteArray { return doc(repeat("\\par", 200'000)); }) << int(Opens) << QString();
    QTest::newRow("100,000 page breaks") << Generator([]() -> QByteArray { return doc(repeat("p\\page ", 100'000)); }) << int(Opens) << u"p\np"_s;
    QTest::newRow("nested font tables") << Generator([]() -> QByteArray { return doc(repeat("{\\fonttbl{\\f1 A;}", 500) + QByteArray(500, '}') + "z"); }) << int(Opens) << u"z"_s;
    QTest::newRow("nested fields") << Generator([]() -> QByteArray { return doc(repeat("{\\field{\\*\\fldinst X}{\\fldrslt r", 400) + QByteArray(800, '}')); }) << int(Opens) << u"rrr"_s;
    QTest::newRow("\\ud without \\upr") << Generator([]() -> QByteArray { return doc(repeat("{\\*\\ud u}{\\ud v}{\\upr w}", 50'000)); }) << int(Opens) << u"uv"_s;
    QTest::newRow("50,000 list labels") << Generator([]() -> QByteArray { return doc(repeat("{\\listtext\\pard\\plain \\'95\\tab}i\\par ", 50'000)); }) << int(Opens) << u"•\ti"_s;
    QTest::newRow("20 MB in one paragraph") << Generator([]() -> QByteArray { return doc(repeat("parola ", 3'000'000)); }) << int(Opens) << u"parola parola"_s;
    QTest::newRow("random bytes after the header") << Generator([]() -> QByteArray {
        QByteArray out = "{\\rtf1 ";
        quint32 x = 12345;
        for (int i = 0; i < 2'000'000; ++i) {
            // A linear congruential step with a fixed seed makes every run build the same
            // 2,000,000 bytes; the top byte is used because the low bits repeat with short
            // periods.
            x = x * 1664525u + 1013904223u;
            out += char(x >> 24);
        }
        return out;
    }) << int(Opens) << QString();
    QTest::newRow("random RTF tokens") << Generator([]() -> QByteArray {
        // Words with random parameters in random order, groups kept open so that all of
        // the input is read.
        static const char *const words[] = {
            "\\par ", "\\b ", "\\b0 ", "\\i ", "\\ul ", "\\ulnone ", "\\f%d ", "\\fs%d ", "\\cf%d ",
            "\\u%d ?", "\\'%02x", "\\cell ", "\\row ", "\\intbl ", "\\pard ", "\\plain ", "\\trowd ",
            "\\cellx%d ", "{", "}", "{\\*\\foo ", "{\\fonttbl ", "{\\colortbl ", "\\red%d ", ";",
            "testo ", "\\uc%d ", "\\tab ", "\\line ", "\\page ", "{\\listtext ", "\\itap%d ",
            "{\\field{\\*\\fldinst x}{\\fldrslt ", "\\qc ", "\\li%d ", "\\bin%d ", "\\upr ", "\\ud ",
            "{\\info{\\title ", "\\nestcell ", "\\nestrow ", "{\\*\\nesttableprops ", "\\sl%d\\slmult1 ",
            "}", "}", "}", "}", "}", "}", "}", "}", "}", // as many closing braces as opening ones
        };
        QByteArray out = "{\\rtf1 ";
        quint32 x = 4321;
        // Counts open groups, the header's included.
        int depth = 1;
        for (int i = 0; i < 300'000; ++i) {
            x = x * 1664525u + 1013904223u;
            const char *w = words[(x >> 16) % std::size(words)];
            x = x * 1664525u + 1013904223u;
            // x >> 20 spans 0–4095, so parameters fall in -2048 to 2047.
            const int param = int(x >> 20) - 2048; // small, often negative
            QByteArray piece(w);
            const int change = int(piece.count('{') - piece.count('}'));
            // Opening past 400 groups or closing the header group is skipped, so nesting stays
            // under the limit and the whole input is read.
            if ((change > 0 && depth > 400) || (change < 0 && depth < 2))
                continue;
            depth += change;
            // \bin lengths are masked to 0–7, so a binary run swallows at most 7 bytes of what
            // follows.
            if (piece.contains("bin"))
                piece.replace("%d", QByteArray::number(param & 7));
            piece.replace("%d", QByteArray::number(param));
            // The hex escape uses the low byte, padded to two digits.
            piece.replace("%02x", QByteArray::number(param & 0xFF, 16).rightJustified(2, '0'));
            out += piece;
        }
        return out;
    }) << int(Opens) << u"testo"_s;
}

void TestRtfHostile::hostile()
{
    QFETCH(Generator, generate);
    QFETCH(int, expect);
    QFETCH(QString, text);

    // The input is built before the memory reset and baseline, so its own buffer does not count in
    // the peak.
    const QByteArray data = generate();
    const bool measureMemory = resetPeakMemory();
    const qint64 before = currentMemory();

    qint64 start = processorMs();
    QTextDocument doc;
    rtf::Reader reader;
    const bool ok = reader.import(&doc, data);
    const qint64 readMs = processorMs() - start;
    // The peak is measured against the resident size just before reading, so it covers only the
    // reader's work.
    const qint64 peak = peakMemory() - before;

    if (expect == Fails) {
        QVERIFY(!ok);
        QVERIFY(!reader.errorString().isEmpty());
        // A refused file must leave no partial content behind.
        QVERIFY(doc.isEmpty());
    } else {
        QVERIFY2(ok, qPrintable(reader.errorString()));
        QVERIFY2(rtftest::blockText(doc).contains(text), qPrintable(rtftest::blockText(doc).left(200)));
        // Whatever was read is ordinary text with sane formats.
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat f = it.fragment().charFormat();
                // Only sizes the reader set are bounded: 1–1638 pt.
                if (f.hasProperty(QTextFormat::FontPointSize))
                    QVERIFY(f.fontPointSize() >= 1 && f.fontPointSize() <= 1638);
            }
            QVERIFY(std::abs(b.blockFormat().leftMargin()) <= 2112);
        }
    }

    // What was read can be written and read again.
    start = processorMs();
    if (ok) {
        QTextDocument again;
        // The document read must survive being written and read again with the same character
        // count.
        QVERIFY(rtf::fromRtf(&again, rtf::toRtf(doc)));
        QCOMPARE(again.characterCount(), doc.characterCount());
    }
    const qint64 rewriteMs = processorMs() - start;

    qInfo("%s: %lld bytes, read %lld ms, write and read again %lld ms, peak +%lld MB",
          QTest::currentDataTag(), qint64(data.size()), readMs, rewriteMs, peak / (1024 * 1024));
    // A bound against runaway work, not a benchmark: the normal build stays well under a second,
    // the sanitizers make it several times slower.
#ifdef RTF_UNDER_ASAN
    constexpr qint64 scala = 4;
#else
    constexpr qint64 scala = 1;
#endif
    // Processor time of this thread must stay under 5 s for reading and 10 s for the round trip,
    // four times more under AddressSanitizer.
    QVERIFY2(readMs < 5000 * scala, qPrintable(QString::number(readMs)));
    QVERIFY2(rewriteMs < 10000 * scala, qPrintable(QString::number(rewriteMs)));
#ifndef RTF_UNDER_ASAN
    // The sanitizer's allocator keeps freed memory, so only the normal build measures.
    if (measureMemory && before > 0)
        QVERIFY2(peak < 64 * 1024 * 1024 + 20 * data.size(), qPrintable(QString::number(peak)));
#else
    // Marks the flag as used where the memory check is compiled out.
    Q_UNUSED(measureMemory);
#endif
}

QTEST_MAIN(TestRtfHostile)
#include "tst_rtfhostile.moc"
