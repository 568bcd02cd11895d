// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QList>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

// What poppler-utils read back from a PDF the editor printed.
namespace pdfprova {

// Looks the program up on the search path; the tests check this before they call any poppler tool
// and skip when it is not found.
inline bool disponibile(const QString &programma)
{
    return !QStandardPaths::findExecutable(programma).isEmpty();
}

inline QString esegui(const QString &programma, const QStringList &argomenti)
{
    // Returns the program's standard output as UTF-8, or an empty string when it has not finished
    // within 60 seconds or exits with a non-zero code, so the parsers below then find no match.
    QProcess processo;
    processo.start(programma, argomenti);
    if (!processo.waitForFinished(60000) || processo.exitCode() != 0)
        return {};
    return QString::fromUtf8(processo.readAllStandardOutput());
}

// pdfinfo's "Pages:", or -1 when it cannot read the file.
inline int pagine(const QString &pdf)
{
    // MultilineOption lets ^ match at the start of every line of pdfinfo's report, so a line such
    // as "Pages:          3" yields 3 wherever it sits.
    const QRegularExpressionMatch m =
        QRegularExpression(u"^Pages:\\s+(\\d+)"_s, QRegularExpression::MultilineOption)
            .match(esegui(u"pdfinfo"_s, {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// pdfinfo's "Page size:" in points.
inline QSizeF formato(const QString &pdf)
{
    // Reads the two decimal sizes of a line like "Page size: 595.276 x 841.89 pts"; with no match
    // it returns an empty QSizeF.
    const QRegularExpressionMatch m = QRegularExpression(u"^Page size:\\s+([\\d.]+) x ([\\d.]+) pts"_s,
                                                         QRegularExpression::MultilineOption)
                                          .match(esegui(u"pdfinfo"_s, {pdf}));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

struct Parola
{
    int pagina = 0; // from 0
    QRectF box;     // points, from the page's top left corner
    QString testo;
};

// Every word with its box, in reading order (pdftotext -bbox).
inline QList<Parola> parole(const QString &pdf)
{
    // The folder and the HTML written into it are removed when the function returns, after the
    // text has been read.
    QTemporaryDir cartella;
    const QString html = cartella.filePath(u"parole.html"_s);
    QProcess processo;
    processo.start(u"pdftotext"_s, {u"-bbox"_s, pdf, html});
    if (!processo.waitForFinished(60000) || processo.exitCode() != 0)
        return {};
    QFile file(html);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString testo = QString::fromUtf8(file.readAll());

    QList<Parola> elenco;
    // One pattern finds both page openings and words, in document order; each "<page " only
    // advances the page counter.
    static const QRegularExpression marca(
        uR"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"_s);
    // Starts at -1 so that the first page tag makes the first page 0.
    int pagina = -1;
    for (auto it = marca.globalMatch(testo); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0).startsWith(u"<page"_s)) {
            ++pagina;
            continue;
        }
        const double x0 = m.captured(1).toDouble();
        const double y0 = m.captured(2).toDouble();
        // The box goes from (xMin, yMin) to (xMax, yMax), and the word's text is the raw content
        // between its tags.
        elenco.append({pagina, QRectF(QPointF(x0, y0), QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())),
                       m.captured(5)});
    }
    return elenco;
}

} // namespace pdfprova
