// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by the RTF test programs: corpus access, text extraction, LibreOffice runs.
#pragma once

#include <QDir>
#include <QFile>
#include <QFont>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

namespace rtftest {

using namespace Qt::StringLiterals;

inline QString dataDir()
{
    return QStringLiteral(RTF_TEST_DATA);
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The corpus file names (without directory), sorted.
inline QStringList corpusFiles()
{
    return QDir(dataDir()).entryList({u"*.rtf"_s}, QDir::Files, QDir::Name);
}

// One line per block, cells included, in document order.
inline QString blockText(const QTextDocument &doc)
{
    QStringList lines;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        // Qt keeps a paragraph in front of a table that starts a document; it holds nothing.
        if (b == doc.begin() && b.text().isEmpty() && b.next().isValid()
            && QTextCursor(b.next()).currentTable())
            continue;
        // And one after a table that ends it.
        if (!b.next().isValid() && b.text().isEmpty() && b.previous().isValid()
            && QTextCursor(b.previous()).currentTable())
            continue;
        lines.append(b.text());
    }
    return lines.join(u'\n');
}

// What both sides of a comparison with LibreOffice's text export are reduced to.
inline QString normaliseText(QString text)
{
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(u"\r\n"_s, u"\n"_s);
    // LibreOffice writes a line break as a line end (as QTextDocument::toPlainText does).
    text.replace(QChar(0x2028), u'\n');
    // LibreOffice's RTF import turns each blank of a run of blanks into a six-per-em space
    // followed by a blank.
    text.replace(u"\u2006 "_s, u" "_s);
    static const QRegularExpression leading(u"^[ \\t]+"_s);
    // A list label is followed by a tab in RTF and by a space in LibreOffice's text.
    static const QRegularExpression label(u"^(\\S{1,4})\\t"_s);
    QStringList lines = text.split(u'\n');
    for (QString &line : lines) {
        // LibreOffice indents list items and numbered headings with spaces.
        line.remove(leading);
        line.replace(label, u"\\1 "_s);
    }
    // Where a document ends: LibreOffice always keeps a last paragraph, also after a table.
    while (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines.join(u'\n');
}

// The first line where two texts differ, for failure messages; empty when they are equal.
inline QString firstDifference(const QString &a, const QString &b)
{
    if (a == b)
        return {};
    const QStringList x = a.split(u'\n');
    const QStringList y = b.split(u'\n');
    for (qsizetype i = 0; i < std::max(x.size(), y.size()); ++i) {
        if (x.value(i) != y.value(i)) {
            return u"line %1:\n  [%2]\n  [%3]"_s.arg(i + 1).arg(x.value(i, u"(none)"_s), y.value(i, u"(none)"_s));
        }
    }
    return u"(equal lines, different text)"_s;
}

// The report the program writes: plain lines, bullets, middle dots, accents, two headings
// whose words (only) are underlined.
inline QStringList reportLines()
{
    return {
        u"Verifica semplificata della doppia risonanza"_s,
        QString(),
        u"Caratteristiche del fabbricato:"_s,
        u"\u2022 Altezza dell'edificio: 15,00 m"_s,
        u"\u2022 Struttura: telaio in cemento armato \u00B7 5 piani"_s,
        u"\u2022 Periodo fondamentale T = 0,53 s (frequenza 1,89 Hz)"_s,
        QString(),
        u"Caratteristiche del terreno:"_s,
        u"\u2022 Profondità del piano di separazione: 12,00 m"_s,
        u"\u2022 Strato superiore: limo sabbioso \u00B7 Vs = 180 m/s"_s,
        u"\u2022 Strato inferiore: ghiaia \u00B7 Vs = 450 m/s"_s,
        u"\u2022 Frequenza fondamentale del terreno: 3,75 Hz"_s,
        QString(),
        u"Esito: le frequenze differiscono più del 15 %: la doppia risonanza è improbabile."_s,
    };
}

inline QStringList reportHeadings()
{
    return {u"Caratteristiche del fabbricato"_s, u"Caratteristiche del terreno"_s};
}

inline void buildReport(QTextDocument &doc)
{
    QFont font(u"Arial"_s);
    font.setPointSizeF(9.75);
    doc.setDefaultFont(font);
    doc.setPlainText(reportLines().join(u'\n'));
    for (const QString &heading : reportHeadings()) {
        QTextCursor c = doc.find(heading);
        QTextCharFormat underline;
        underline.setFontUnderline(true);
        c.mergeCharFormat(underline);
    }
}

// Ranges (start, length) of underlined text, in document positions.
inline QList<QPair<int, int>> underlinedRanges(const QTextDocument &doc)
{
    QList<QPair<int, int>> ranges;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.charFormat().fontUnderline())
                continue;
            if (!ranges.isEmpty() && ranges.constLast().first + ranges.constLast().second == f.position())
                ranges.last().second += f.length();
            else
                ranges.append({f.position(), f.length()});
        }
    }
    return ranges;
}

inline QString sofficePath()
{
    return QStandardPaths::findExecutable(u"soffice"_s);
}

// Converts files with one LibreOffice start (each start costs seconds). filter is what
// --convert-to takes, e.g. "txt:Text (encoded):UTF8".
inline bool convertWithLibreOffice(const QString &workDir, const QString &filter,
                                   const QStringList &inputs, const QString &outDir, QString *log)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    QStringList args{u"-env:UserInstallation=file://"_s + workDir + u"/lo-profile"_s,
                     u"--headless"_s, u"--norestore"_s, u"--convert-to"_s, filter,
                     u"--outdir"_s, outDir};
    args += inputs;
    p.start(sofficePath(), args);
    const bool finished = p.waitForFinished(180'000);
    *log = QString::fromUtf8(p.readAll());
    if (!finished) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace rtftest
