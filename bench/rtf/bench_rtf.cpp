// SPDX-License-Identifier: GPL-3.0-or-later
// Speed and memory of the RTF codec on a ~10 MB Italian document with mixed formatting, beside
// Qt's own HTML import and export of the same document and, when installed, unrtf and pandoc.
// Then the report editor opening one paragraph of 1 MB and 20 MB with no blank in it, beside
// the same paragraph with its words separated by blanks.
//
// Usage: bench_rtf [megabytes] [long paragraph sizes in MB, comma-separated]   (default 10 1,20)
// Each measurement runs in a child process of its own, so that its peak memory (VmHWM) is its
// alone.
#include "ambiente.h"
#include "dialoghi.h"
#include "finestre.h"
#include "frmrtfeditor.h"
#include "richtextbox.h"
#include "rtfreader.h"
#include "rtfwriter.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// The process environment, handed unchanged to posix_spawn for the external converters.
extern char **environ;

using namespace Qt::StringLiterals;

namespace {

// Child processes per measurement in runChild; the best time and the largest peak among them are
// kept.
constexpr int kRuns = 3;

// Value of one field of /proc/self/status in kB: for the line "VmRSS:   51234 kB" and the field
// "VmRSS" it returns 51234. It returns -1 when the file cannot be opened or the field is absent.
qint64 statusKb(const char *field)
{
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Makes VmHWM start again from the current resident size.
void resetPeak()
{
    // If the file cannot be opened the peak is not reset, so it keeps earlier use and the reported
    // growth comes out larger.
    QFile f(u"/proc/self/clear_refs"_s);
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// The whole file contents, or an empty array when the file cannot be opened.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Stops the program when the file cannot be opened or not every byte is written.
void writeAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Italian text with accents, typographic quotes, middle dots and euro signs.
const char16_t *const kSentences[] = {
    u"La verifica della doppia risonanza confronta la frequenza del terreno con quella dell’edificio.",
    u"Il primo strato è un limo sabbioso di colore grigio, con Vs = 180 m/s e spessore di 6,00 m.",
    u"Più in profondità si trova una ghiaia con ciottoli · molto addensata · con Vs = 450 m/s.",
    u"Il periodo fondamentale del fabbricato è stimato con la formula T = C1 · H^(3/4).",
    u"Se le due frequenze differiscono meno del 15 % la città deve prevedere un’analisi più approfondita.",
    u"Il costo delle indagini è di circa 1.250 € per ogni sondaggio, IVA esclusa.",
    u"«Così» scriveva il geologo nella relazione del 12 giugno, perché il sito era già noto.",
    u"La falda è stata trovata a 4,50 m dal piano campagna durante la perforazione.",
};

// Words for the formatted runs; five of the ten end in an accented letter.
const char16_t *const kWords[] = {u"terreno", u"fabbricato", u"frequenza", u"velocità", u"strato",
                                  u"risonanza", u"perché", u"società", u"profondità", u"però"};

// Deterministic pseudo-random numbers, so that every run measures the same document.
struct Random {
    quint32 state = 20240501;
    int operator()(int n)
    {
        // A linear congruential step modulo 2^32 through quint32 wrap-around. The low eight bits
        // are dropped before the modulo, which gives 0 to n−1 for n > 0.
        state = state * 1664525u + 1013904223u;
        return int((state >> 8) % quint32(n));
    }
};

// Fills doc in a 40-block cycle. Block 0 is a bold 14 pt heading, block 20 a 3×3 table, and every
// other block an aligned paragraph of two to five sentences. Undo is off and one edit block wraps
// every insert.
void buildDocument(QTextDocument &doc, int paragraphs)
{
    QFont box(u"Arial"_s);
    box.setPointSizeF(9.75);
    doc.setDefaultFont(box);
    doc.setUndoRedoEnabled(false);
    QTextCursor c(&doc);
    c.beginEditBlock();
    Random rnd;
    const QStringList families = {u"Arial"_s, u"Times New Roman"_s, u"Courier New"_s};
    const QColor colors[] = {QColor(200, 30, 30), QColor(30, 90, 160), QColor(20, 120, 40)};
    for (int p = 0; p < paragraphs; ++p) {
        QTextBlockFormat bf;
        const int kind = p % 40;
        if (kind == 0) {
            QTextCharFormat h;
            h.setFontWeight(QFont::Bold);
            h.setFontPointSize(14);
            h.setFontFamilies({families[0]});
            c.setBlockFormat(bf);
            // The heading number counts cycles of 40: blocks 0, 40 and 80 give chapters 1, 2 and
            // 3.
            c.insertText(u"Capitolo %1 · Caratteristiche del terreno"_s.arg(p / 40 + 1), h);
            // A new block with default formats, so the heading's bold 14 pt does not carry into
            // the next paragraph.
            c.insertBlock(QTextBlockFormat(), QTextCharFormat());
            continue;
        }
        if (kind == 20) {
            // A small table now and then.
            QTextTableFormat tf;
            tf.setBorder(1);
            // Row 0 holds column titles; the other rows hold numbers from 0.0 to 99.9 with one
            // decimal.
            QTextTable *t = c.insertTable(3, 3, tf);
            for (int r = 0; r < 3; ++r) {
                for (int col = 0; col < 3; ++col)
                    t->cellAt(r, col).firstCursorPosition().insertText(
                        r == 0 ? u"Colonna %1"_s.arg(col + 1) : QString::number(rnd(1000) / 10.0, 'f', 1));
            }
            // insertTable leaves the cursor inside the table; moving to the block after it keeps
            // the next paragraph out of the table.
            c = t->lastCursorPosition();
            c.movePosition(QTextCursor::NextBlock);
            continue;
        }
        // AlignLeft appears twice, so left alignment comes two times in five.
        const Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignLeft, Qt::AlignJustify, Qt::AlignHCenter, Qt::AlignRight};
        bf.setAlignment(aligns[rnd(5)]);
        c.setBlockFormat(bf);
        // Blocks of kind 3, 10, 17, 24, 31 and 38 start with a bullet and a blank.
        if (kind % 7 == 3)
            c.insertText(u"\u2022 "_s, QTextCharFormat());
        const int sentences = 2 + rnd(4);
        for (int s = 0; s < sentences; ++s) {
            const QString sentence = QString::fromUtf16(kSentences[rnd(8)]);
            QTextCharFormat plain;
            c.insertText(sentence + u' ', plain);
            // A formatted run in most sentences.
            if (rnd(3) != 0) {
                QTextCharFormat f;
                switch (rnd(6)) {
                case 0: f.setFontWeight(QFont::Bold); break;
                case 1: f.setFontItalic(true); break;
                case 2: f.setFontUnderline(true); break;
                case 3: f.setForeground(colors[rnd(3)]); break;
                case 4: f.setFontFamilies({families[rnd(3)]}); f.setFontPointSize(8 + rnd(5) * 2); break;
                default: f.setFontWeight(QFont::Bold); f.setFontItalic(true); break;
                }
                c.insertText(QString::fromUtf16(kWords[rnd(10)]), f);
                // The blank after the word goes in plain format, so the formatting ends with the
                // word.
                c.insertText(u" "_s, plain);
            }
        }
        c.insertBlock(QTextBlockFormat(), QTextCharFormat());
    }
    c.endEditBlock();
}

// One measurement, in this (child) process. Prints "RESULT <ms> <peak KB> <baseline KB> <bytes>".
int runPhase(const QString &phase, const QString &file)
{
    // The input is read before the baseline and the timer, so loading the file counts in neither.
    const QByteArray input = readAll(file);
    QElapsedTimer timer;
    qint64 ms = 0;
    qint64 outputBytes = 0;
    qint64 baseline = 0;
    if (phase == u"read-rtf"_s) {
        QTextDocument doc;
        // The baseline is taken once the empty document exists; the printed peak minus this
        // baseline is the growth caused by the import alone.
        baseline = statusKb("VmRSS");
        resetPeak();
        timer.start();
        if (!rtf::fromRtf(&doc, input))
            return 2;
        // elapsed() counts whole milliseconds; a phase under 1 ms reads 0, which print raises to
        // 0.001 s.
        ms = timer.elapsed();
        outputBytes = doc.characterCount();
    } else if (phase == u"read-html"_s) {
        const QString html = QString::fromUtf8(input);
        QTextDocument doc;
        baseline = statusKb("VmRSS");
        resetPeak();
        timer.start();
        doc.setHtml(html);
        ms = timer.elapsed();
        outputBytes = doc.characterCount();
    } else if (phase == u"write-rtf"_s || phase == u"write-html"_s) {
        // Both write phases first build the document from the RTF file, outside the timing, so the
        // RTF and HTML exports start from the same content.
        QTextDocument doc;
        if (!rtf::fromRtf(&doc, input))
            return 2;
        baseline = statusKb("VmRSS");
        resetPeak();
        timer.start();
        if (phase == u"write-rtf"_s) {
            QByteArray out;
            QBuffer buffer(&out);
            buffer.open(QIODevice::WriteOnly);
            rtf::Writer().write(&doc, &buffer);
            outputBytes = out.size();
        } else {
            // Measured in UTF-8 bytes of the HTML, the same unit as the RTF byte count.
            outputBytes = doc.toHtml().toUtf8().size();
        }
        ms = timer.elapsed();
    } else {
        // An unknown phase name, like a failed read, returns 2, which runChild reports as failed.
        return 2;
    }
    std::printf("RESULT %lld %lld %lld %lld\n", ms, statusKb("VmHWM"), baseline, outputBytes);
    return 0;
}

// One paragraph of `bytes` letters in words of nine, joined by `joint` (a blank, or one more
// letter so that the whole paragraph is one word).
QByteArray longParagraph(qint64 bytes, char joint)
{
    // The RTF header counts toward bytes. Each loop step adds ten bytes, so the text ends at most
    // nine bytes past bytes, before the closing \par}. For 1 MB that is about 100 000 repetitions
    // of the word.
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
    rtf.reserve(bytes + 64);
    const QByteArray word = "risonanza";
    while (rtf.size() < bytes) {
        rtf += word;
        rtf += joint;
    }
    return rtf + "\\par}";
}

// CPU time of the whole process, so threads other than the GUI thread count too.
double cpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Opens the file in the report editor as its Apri command does, and waits until the whole
// text is laid out and painted. Prints "RESULT <ms to shown> <ms to laid out> <CPU ms to laid
// out> <lines> <1 when lines break anywhere>".
int runEditor(const QString &file)
{
    StatoCondiviso stato;
    DialoghiQt dialoghi;
    FinestreCaricate finestre;
    Ambiente ambiente{stato, dialoghi, finestre};
    // The editor starts with no content and gets one pass of the event loop before the timer
    // starts, so creating the window is not timed.
    auto *editor = new FrmRtfeditor(ambiente, QByteArray());
    editor->show();
    QCoreApplication::processEvents();
    RichTextBox *box = editor->testo();

    QElapsedTimer timer;
    const double cpu = cpuSeconds();
    timer.start();
    QString error;
    if (!box->loadFile(file, &error))
        return 2;
    box->moveCursor(QTextCursor::Start);
    // "Shown" means the file is loaded, the cursor is at the start and the first screen is painted
    // synchronously by repaint().
    box->repaint();
    const qint64 shown = timer.elapsed();
    box->document()->documentLayout()->documentSize(); // the layout to its end
    // Scrolling to the bottom and painting again puts the last screen on display too, so laidOut
    // covers the layout and the painting of both ends.
    box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
    box->repaint();
    const qint64 laidOut = timer.elapsed();
    const auto laidOutCpu = qint64(1000 * (cpuSeconds() - cpu));
    int lines = 0;
    // Lines are summed over the blocks after the full layout; for a single paragraph this is the
    // number of lines it wrapped into.
    for (QTextBlock b = box->document()->begin(); b.isValid(); b = b.next())
        lines += b.layout()->lineCount();
    // Six fields, the count main checks for the --editor children.
    std::printf("RESULT %lld %lld %lld %d %d\n", shown, laidOut, laidOutCpu, lines, box->aCapoOvunque() ? 1 : 0);
    delete editor;
    return 0;
}

// One row of the result table, filled by runChild or runExternal and printed by print.
struct Figure {
    QString name;
    qint64 inputBytes = 0;
    std::optional<double> seconds; // empty: not measured
    qint64 peakKb = 0;             // growth of the peak resident size during the work
    QString note;
};

// Runs the phase kRuns times, each in a fresh copy of this program started with --phase. It keeps
// the lowest time and the highest peak growth (peak minus baseline). It gives up with the note
// "failed" at the first run that exits non-zero or prints other than five fields.
Figure runChild(const QString &name, const QString &phase, const QString &file)
{
    Figure fig;
    fig.name = name;
    fig.inputBytes = QFileInfo(file).size();
    for (int i = 0; i < kRuns; ++i) {
        QProcess p;
        // The whole standard output is split on blanks, so it must hold nothing but the RESULT
        // line.
        p.start(QCoreApplication::applicationFilePath(), {u"--phase"_s, phase, file});
        p.waitForFinished(-1);
        const QList<QByteArray> parts = p.readAllStandardOutput().trimmed().split(' ');
        if (p.exitCode() != 0 || parts.size() != 5 || parts[0] != "RESULT") {
            fig.note = u"failed"_s;
            return fig;
        }
        // The child's milliseconds become seconds: 1234 becomes 1.234.
        const double s = parts[1].toLongLong() / 1000.0;
        fig.seconds = fig.seconds ? std::min(*fig.seconds, s) : s;
        fig.peakKb = std::max(fig.peakKb, parts[2].toLongLong() - parts[3].toLongLong());
    }
    return fig;
}

// Runs an external converter with its output thrown away; time and peak memory from wait4.
Figure runExternal(const QString &name, const QStringList &command, qint64 inputBytes, int timeoutSeconds)
{
    Figure fig;
    fig.name = name;
    fig.inputBytes = inputBytes;
    // The first element is looked up on the executable path; when it is not found, seconds stay
    // empty and print shows dashes with "not installed".
    const QString program = QStandardPaths::findExecutable(command.first());
    if (program.isEmpty()) {
        fig.note = u"not installed"_s;
        return fig;
    }
    QList<QByteArray> args;
    args.append(program.toLocal8Bit());
    for (qsizetype i = 1; i < command.size(); ++i)
        args.append(command[i].toLocal8Bit());
    std::vector<char *> argv;
    // The char pointers point into args, which must outlive the spawn call.
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File descriptors 1 and 2 of the child are opened on /dev/null, so the converter's output is
    // discarded and does not mix with the table.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        fig.note = u"could not start"_s;
        return fig;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage {};
    bool timedOut = false;
    for (;;) {
        // Polls without blocking every 2 ms. The timeout sends SIGKILL only once; the loop then
        // still waits until the killed child is reaped, which also fills usage.
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid)
            break;
        if (timer.elapsed() > timeoutSeconds * 1000LL && !timedOut) {
            kill(pid, SIGKILL);
            timedOut = true;
        }
        usleep(2000);
    }
    if (timedOut) {
        fig.note = u"stopped after %1 s"_s.arg(timeoutSeconds);
        return fig;
    }
    // The time includes up to one 2 ms polling interval after the exit.
    fig.seconds = timer.elapsed() / 1000.0;
    fig.peakKb = usage.ru_maxrss; // the whole process, program included
    // A non-zero exit or a death by signal keeps the time and the peak, with the status (-1 for a
    // signal) in the note.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fig.note = u"exit status %1"_s.arg(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return fig;
}

// One table row: seconds, input MB per second, peak MB, and peak as a multiple of the RTF size.
// For example, a 40 MB peak over a 10 MB RTF gives 40·1024·1024 / 10^7 ≈ 4.2.
void print(const Figure &f, qint64 rtfBytes)
{
    const double mb = f.inputBytes / 1e6;
    if (!f.seconds) {
        std::printf("%-36s %10s %12s %12s %10s  %s\n", qPrintable(f.name), "-", "-", "-", "-", qPrintable(f.note));
        return;
    }
    // Clamped to 1 ms, so a 0 ms result does not divide by zero.
    const double s = std::max(*f.seconds, 0.001);
    std::printf("%-36s %10.3f %12.1f %12.1f %10.1f  %s\n", qPrintable(f.name), s, mb / s,
                f.peakKb / 1024.0, f.peakKb * 1024.0 / double(rtfBytes), qPrintable(f.note));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The child modes are told apart by exact argument counts: --phase with a phase and a file,
    // --editor with a file. Anything else runs the whole benchmark.
    if (args.size() == 4 && args[1] == u"--phase"_s)
        return runPhase(args[2], args[3]);
    if (args.size() == 3 && args[1] == u"--editor"_s)
        return runEditor(args[2]);

    // The first argument is the target RTF size in MB (10 by default). The second is the
    // comma-separated paragraph sizes, with empty entries skipped.
    const double targetMb = args.size() > 1 ? args[1].toDouble() : 10.0;
    QList<double> longMb;
    for (const QString &mb : (args.size() > 2 ? args[2] : u"1,20"_s).split(u',', Qt::SkipEmptyParts))
        longMb << mb.toDouble();
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;

    // Size the document: a first small one tells how many bytes a paragraph takes.
    int paragraphs = 2000;
    QByteArray rtfData;
    QTextDocument doc;
    // There are two builds. The first, of 2000 paragraphs, gives the bytes per paragraph and
    // scales the count to the target. The second builds that count, and its document and RTF are
    // the ones measured. For example, 2000 paragraphs giving 0.5 MB for a 10 MB target make 40
    // 000.
    for (int attempt = 0; attempt < 2; ++attempt) {
        doc.clear();
        buildDocument(doc, paragraphs);
        rtfData = rtf::toRtf(doc);
        paragraphs = int(paragraphs * (targetMb * 1e6 / double(rtfData.size())));
    }
    // The HTML is Qt's export of the same document, so both imports read the same content.
    const QByteArray htmlData = doc.toHtml().toUtf8();
    const QString rtfFile = dir.filePath(u"bench.rtf"_s);
    const QString htmlFile = dir.filePath(u"bench.html"_s);
    writeAll(rtfFile, rtfData);
    writeAll(htmlFile, htmlData);

    std::printf("Document: %d blocks; RTF %.2f MB, the same as Qt HTML %.2f MB; best of %d runs each\n",
                doc.blockCount(), rtfData.size() / 1e6, htmlData.size() / 1e6, kRuns);
    std::printf("Peak memory: growth of the peak resident size during the work (externals: whole process)\n\n");
    std::printf("%-36s %10s %12s %12s %10s\n", "", "seconds", "MB/s (input)", "peak MB", "peak/RTF");

    const Figure readRtf = runChild(u"read RTF (rtf::Reader)"_s, u"read-rtf"_s, rtfFile);
    const Figure readHtml = runChild(u"read HTML (QTextDocument::setHtml)"_s, u"read-html"_s, htmlFile);
    // Not const, because their inputBytes are replaced below by the output sizes.
    Figure writeRtf = runChild(u"write RTF (rtf::Writer)"_s, u"write-rtf"_s, rtfFile);
    Figure writeHtml = runChild(u"write HTML (QTextDocument::toHtml)"_s, u"write-html"_s, rtfFile);
    // Writing speed is counted in bytes written.
    writeRtf.inputBytes = rtfData.size();
    writeHtml.inputBytes = htmlData.size();
    // Each converter has 600 s before it is killed; both are given the RTF size as their input
    // size.
    const Figure unrtf = runExternal(u"unrtf --html"_s, {u"unrtf"_s, u"--html"_s, rtfFile}, rtfData.size(), 600);
    const Figure pandoc = runExternal(u"pandoc -f rtf -t html"_s, {u"pandoc"_s, u"-f"_s, u"rtf"_s, u"-t"_s, u"html"_s, rtfFile},
                                      rtfData.size(), 600);
    for (const Figure *f : std::initializer_list<const Figure *>{&readRtf, &readHtml, &writeRtf, &writeHtml, &unrtf, &pandoc})
        print(*f, rtfData.size());

    // The ratios need all four in-process measurements; a failed one leaves its seconds empty.
    if (readRtf.seconds && readHtml.seconds && writeRtf.seconds && writeHtml.seconds) {
        std::printf("\nReading RTF: %.2fx the time of Qt's HTML import; writing RTF: %.2fx the time of "
                    "Qt's HTML export; reading peak %.1fx and writing peak %.1fx the RTF size.\n",
                    *readRtf.seconds / *readHtml.seconds, *writeRtf.seconds / *writeHtml.seconds,
                    readRtf.peakKb * 1024.0 / rtfData.size(), writeRtf.peakKb * 1024.0 / rtfData.size());
    }

    std::printf("\nOne paragraph opened in the report editor (Apri), until shown and until laid out to its end "
                "(CPU: the editor's process)\n\n");
    std::printf("%-30s %8s %10s %12s %12s %10s  %s\n", "", "RTF MB", "shown s", "laid out s", "CPU s", "lines",
                "breaks");
    for (const double mb : std::as_const(longMb)) {
        // For each size, first the paragraph glued into one word by 'x', then the same letters
        // with blanks; both reuse one file path, rewritten each time.
        for (const char joint : {'x', ' '}) {
            const QString file = dir.filePath(u"paragrafo.rtf"_s);
            writeAll(file, longParagraph(qint64(mb * 1e6), joint));
            QProcess p;
            p.start(QCoreApplication::applicationFilePath(), {u"--editor"_s, file});
            p.waitForFinished(-1);
            const QList<QByteArray> parts = p.readAllStandardOutput().trimmed().split(' ');
            const QString name = joint == ' ' ? u"words separated by blanks"_s : u"one word, no blank"_s;
            // A failed or malformed child gets a "failed" row, and the loop goes on to the next
            // case.
            if (p.exitCode() != 0 || parts.size() != 6 || parts[0] != "RESULT") {
                std::printf("%-30s %8.1f  failed\n", qPrintable(name), mb);
                continue;
            }
            // The last column reads "anywhere" when the child's box reported aCapoOvunque(), and
            // "at blanks" otherwise; lines is the child's total line count.
            std::printf("%-30s %8.1f %10.3f %12.3f %12.3f %10lld  %s\n", qPrintable(name), mb,
                        parts[1].toLongLong() / 1000.0, parts[2].toLongLong() / 1000.0,
                        parts[3].toLongLong() / 1000.0, parts[4].toLongLong(),
                        parts[5] == "1" ? "anywhere" : "at blanks");
        }
    }
    return 0;
}
