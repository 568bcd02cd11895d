// SPDX-License-Identifier: GPL-3.0-or-later
// Printing time of the report editor: the same RTF report, repeated to about 25, 50, 100 and
// 200 pages, printed through StampaRtf into a PDF file, as the editor prints with no printer.
// Time per page should not grow with the document. Beside it, in the same run, LibreOffice
// turns the 100-page RTF into a PDF (soffice --headless --convert-to pdf).
//
// Usage: bench_stampa [runs]   (default 3; the best run of each size counts)
#include "module_editor_testo.h"
#include "richtextbox.h"
#include "stampante.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <cstdio>
#include <ctime>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int margine = 1440; // twips, each side, as the editor prints

double cpuSecondi()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Deterministic pseudo-random numbers, so that every run prints the same document.
struct Caso
{
    quint32 stato = 20260501;
    int operator()(int n)
    {
        stato = stato * 1664525u + 1013904223u;
        return int((stato >> 8) % quint32(n));
    }
};

const char *const parole[] = {"la", "verifica", "della", "doppia", "risonanza", "confronta", "frequenza",
                              "del", "terreno", "con", "quella", "dell'edificio", "primo", "strato",
                              "limo", "sabbioso", "grigio", "spessore", "profondit\\'e0", "ghiaia",
                              "ciottoli", "addensata", "periodo", "fondamentale", "fabbricato", "stimato",
                              "formula", "velocit\\'e0", "onde", "taglio", "sondaggio", "falda"};

QByteArray frase(Caso &caso, int quante)
{
    QByteArray testo;
    for (int i = 0; i < quante; ++i) {
        if (i > 0)
            testo += ' ';
        testo += parole[caso(int(std::size(parole)))];
    }
    return testo;
}

// A report of `capitoli` chapters: headings with space around them, justified paragraphs with
// a first-line indent and some formatting, bulleted and numbered lists, a centred caption.
QByteArray rapporto(int capitoli)
{
    Caso caso;
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New "
                     "Roman;}{\\f2\\fnil\\fcharset2 Symbol;}}{\\colortbl;\\red180\\green0\\blue0;}\n";
    for (int c = 1; c <= capitoli; ++c) {
        rtf += "\\pard\\sb240\\sa120\\b\\fs28 " + QByteArray::number(c) + ". Caratteristiche del sito\\b0\\fs20\\par\n";
        for (int p = 0; p < 4; ++p) {
            rtf += "\\pard\\qj\\fi360\\sa60 " + frase(caso, 40 + caso(80)) + " {\\b " + frase(caso, 2) + "} {\\i "
                + frase(caso, 3) + "} {\\ul " + frase(caso, 2) + "} {\\cf1 " + frase(caso, 2) + "} "
                + frase(caso, 10 + caso(30)) + ".\\par\n";
        }
        for (int v = 0; v < 3; ++v) {
            rtf += "{\\listtext\\f2\\'b7\\tab}\\pard\\li720\\fi-360\\tx720 " + frase(caso, 6 + caso(30)) + "\\par\n";
        }
        for (int v = 1; v <= 3; ++v) {
            rtf += "{\\listtext " + QByteArray::number(v) + ".\\tab}\\pard\\li720\\fi-360 " + frase(caso, 6 + caso(20))
                + "\\par\n";
        }
        rtf += "\\pard\\qc\\sb120\\sa120{\\i\\f1\\fs18 Figura " + QByteArray::number(c) + ": " + frase(caso, 8)
            + "}\\par\n";
    }
    rtf += "}\n";
    return rtf;
}

std::optional<int> pagineDelPdf(const QString &pdf)
{
    QProcess pdfinfo;
    pdfinfo.start(u"pdfinfo"_s, {pdf});
    if (!pdfinfo.waitForFinished(60000) || pdfinfo.exitCode() != 0)
        return std::nullopt;
    const QRegularExpressionMatch m = QRegularExpression(u"^Pages:\\s+(\\d+)"_s, QRegularExpression::MultilineOption)
                                          .match(QString::fromUtf8(pdfinfo.readAllStandardOutput()));
    return m.hasMatch() ? std::optional<int>(m.captured(1).toInt()) : std::nullopt;
}

struct Stampa
{
    int pagine = 0;
    double secondi = 0; // wall clock
    double cpu = 0;
};

// Prints the RTF the way the editor does and times the print alone, best of `volte`.
Stampa stampa(const QByteArray &rtf, const QString &pdf, int volte)
{
    RichTextBox box;
    box.setTextRTF(rtf);
    StampantiPdf stampanti(pdf, QPageSize(QPageSize::A4));
    Stampa migliore;
    for (int i = 0; i < volte; ++i) {
        QFile::remove(pdf);
        QElapsedTimer orologio;
        const double cpu0 = cpuSecondi();
        orologio.start();
        StampaRtf(&box, margine, margine, margine, margine, stampanti);
        const double secondi = orologio.nsecsElapsed() / 1e9;
        const double cpu = cpuSecondi() - cpu0;
        if (i == 0 || secondi < migliore.secondi) {
            migliore.secondi = secondi;
            migliore.cpu = cpu;
        }
    }
    migliore.pagine = pagineDelPdf(pdf).value_or(0);
    return migliore;
}

// soffice --headless --convert-to pdf, with a profile of its own so that a running office
// does not take the job; the first run only builds the profile, the best of the others counts.
std::optional<double> soffice(const QString &rtf, const QString &cartella, int volte, int *pagine)
{
    const QString programma = QStandardPaths::findExecutable(u"soffice"_s);
    if (programma.isEmpty())
        return std::nullopt;
    const QString profilo = QUrl::fromLocalFile(cartella + u"/profilo"_s).toString();
    std::optional<double> migliore;
    for (int i = 0; i <= volte; ++i) {
        QProcess processo;
        QElapsedTimer orologio;
        orologio.start();
        processo.start(programma, {u"-env:UserInstallation="_s + profilo, u"--headless"_s, u"--norestore"_s,
                                   u"--convert-to"_s, u"pdf"_s, u"--outdir"_s, cartella, rtf});
        if (!processo.waitForFinished(600000) || processo.exitCode() != 0)
            return std::nullopt;
        const double secondi = orologio.nsecsElapsed() / 1e9;
        if (i > 0)
            migliore = migliore ? std::min(*migliore, secondi) : secondi;
    }
    *pagine = pagineDelPdf(cartella + u"/"_s + QFileInfo(rtf).completeBaseName() + u".pdf"_s).value_or(0);
    return migliore;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int volte = std::max(1, argc > 1 ? std::atoi(argv[1]) : 3);
    QTemporaryDir cartella;
    if (!cartella.isValid())
        return 1;

    // How many pages a chapter takes, from a first print of 20 chapters.
    const Stampa prova = stampa(rapporto(20), cartella.filePath(u"prova.pdf"_s), 1);
    if (prova.pagine <= 0) {
        std::printf("could not count the pages of the printed PDF (pdfinfo missing?)\n");
        return 1;
    }
    const double pagineACapitolo = prova.pagine / 20.0;

    std::printf("The same RTF report, printed by StampaRtf into a PDF (A4, 1 inch margins); best of %d runs\n\n",
                volte);
    std::printf("%8s %8s %10s %10s %12s %12s\n", "pages", "RTF KB", "seconds", "CPU s", "ms/page", "CPU ms/page");
    QList<double> perPagina;
    QList<double> cpuPerPagina;
    QString rtf100;
    std::optional<Stampa> cento;
    for (const int obiettivo : {25, 50, 100, 200}) {
        // Chapters added or taken away until the print has the pages asked for, or near.
        int capitoli = std::max(1, int(obiettivo / pagineACapitolo + 0.5));
        for (int tentativo = 0; tentativo < 4; ++tentativo) {
            const int pagine = stampa(rapporto(capitoli), cartella.filePath(u"misura.pdf"_s), 1).pagine;
            if (pagine == obiettivo || pagine <= 0)
                break;
            const int passo = int(std::lround((obiettivo - pagine) / pagineACapitolo));
            capitoli = std::max(1, capitoli + (passo != 0 ? passo : (obiettivo > pagine ? 1 : -1)));
        }
        const QByteArray rtf = rapporto(capitoli);
        const Stampa s = stampa(rtf, cartella.filePath(u"stampa%1.pdf"_s.arg(obiettivo)), volte);
        std::printf("%8d %8.0f %10.3f %10.3f %12.2f %12.2f\n", s.pagine, rtf.size() / 1024.0, s.secondi, s.cpu,
                    1000 * s.secondi / s.pagine, 1000 * s.cpu / s.pagine);
        perPagina << s.secondi / s.pagine;
        cpuPerPagina << s.cpu / s.pagine;
        if (obiettivo == 100) {
            cento = s;
            rtf100 = cartella.filePath(u"rapporto100.rtf"_s);
            QFile file(rtf100);
            if (!file.open(QIODevice::WriteOnly) || file.write(rtf) != rtf.size())
                return 1;
        }
    }
    // On a machine shared with other work the wall clock is the noisier of the two.
    const auto scarti = [](const char *nome, const QList<double> &valori) {
        const double media = std::accumulate(valori.begin(), valori.end(), 0.0) / double(valori.size());
        const auto [minimo, massimo] = std::minmax_element(valori.begin(), valori.end());
        std::printf("%s per page: from %+.0f %% to %+.0f %% of the mean (%.2f ms)\n", nome,
                    100 * (*minimo / media - 1), 100 * (*massimo / media - 1), 1000 * media);
    };
    std::printf("\n");
    scarti("Time", perPagina);
    scarti("CPU time", cpuPerPagina);

    int pagineOffice = 0;
    const std::optional<double> office = soffice(rtf100, cartella.path(), volte, &pagineOffice);
    if (!office) {
        std::printf("soffice: not installed or failed\n");
        return 0;
    }
    std::printf("\n100 pages: StampaRtf %.3f s (%d pages); soffice --headless --convert-to pdf %.3f s (%d pages, "
                "whole process)\n",
                cento->secondi, cento->pagine, *office, pagineOffice);
    std::printf("StampaRtf takes %.2fx the time of soffice (per page: %.2f vs %.2f ms)\n", cento->secondi / *office,
                1000 * cento->secondi / cento->pagine, 1000 * *office / std::max(1, pagineOffice));
    return 0;
}
