// SPDX-License-Identifier: GPL-3.0-or-later
// Reads 10^5-row H/V files of each format through leggiCurvaHV and prints rows per second
// (best of seven runs, the file already in the page cache), by the wall clock and by the
// thread's own CPU time, which a busy machine does not inflate.
#include "lettorihv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Data rows in each generated file, after its header lines.
constexpr int righe = 100'000;

// Builds the text of one file: the header, then one row per frequency, made by riga from the
// frequency, the H/V amplitude and that amplitude divided and multiplied by 1.3.
QByteArray genera(const QByteArray &intestazione, const std::function<QByteArray(double, double, double, double)> &riga)
{
    QByteArray testo = intestazione;
    testo.reserve(righe * 48);
    for (int i = 0; i < righe; ++i) {
        // The frequencies are log-spaced: i = 0 gives 0.1 Hz, i = righe/2 gives 0.1·√1000 ≈ 3.16
        // Hz, and the last row stays just under 100 Hz.
        const double f = 0.1 * std::pow(1000.0, double(i) / righe);
        // A single peak of height 5 at 2 Hz: at f = 2 the logarithm is zero, so a = 1 + 4, and a
        // falls toward 1 away from 2 Hz.
        const double a = 1.0 + 4.0 * std::exp(-std::pow(std::log(f / 2.0) / 0.2, 2));
        testo += riga(f, a, a / 1.3, a * 1.3);
    }
    return testo;
}

// Nanoseconds of CPU this thread has used so far; only the difference of two calls means anything.
qint64 cpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// Eight significant digits, in fixed or exponent form, whichever is shorter; 0.1 prints as "0.1".
QByteArray n(double v)
{
    return QByteArray::number(v, 'g', 8);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Turns off info messages of the dr.misure category, so logging enters neither the timings nor
    // the table.
    QLoggingCategory::setFilterRules(u"dr.misure.info=false"_s);
    QTemporaryDir cartella;
    if (!cartella.isValid())
        return 1;

    struct Caso
    {
        const char *nome;
        QString file;
        QByteArray contenuto;
    };
    const Caso casi[] = {
        {"Geopsy .hv", u"curva.hv"_s,
         genera("# GEOPSY output version 1.1\n# Number of windows = 40\n# f0 from average\t2\n"
                "# f0 from windows\t2\t1.9\t2.1\n# Frequency\tAverage\tMin\tMax\n",
                [](double f, double a, double lo, double hi) -> QByteArray { return n(f) + '\t' + n(a) + '\t' + n(lo) + '\t' + n(hi) + '\n'; })},
        {"hvsrpy CSV", u"curva.csv"_s,
         genera("# Window Length (s),30\n# Number of Accepted Windows (),40\n# Median f0 (Hz) [LMf0],2\n"
                "# Lognormal standard deviation f0 () [SigmaLNf0],0.05\n"
                "# Frequency (Hz),Median Curve,1 STD Below Median Curve,1 STD Above Median Curve\n",
                [](double f, double a, double lo, double hi) -> QByteArray { return n(f) + ',' + n(a) + ',' + n(lo) + ',' + n(hi) + '\n'; })},
        {"text, 2 columns, blanks", u"curva.txt"_s,
         genera("Frequenza H/V\n", [](double f, double a, double, double) -> QByteArray { return n(f) + "  " + n(a) + '\n'; })},
        {"text, 4 columns, ';' and ','", u"curva_pv.txt"_s,
         genera("f;hv;min;max\r\n", [](double f, double a, double lo, double hi) -> QByteArray {
             // Every decimal point becomes a comma, so "1.2345;..." is written as "1,2345;...",
             // matching the ';' separator and the CRLF line ends.
             return QByteArray(n(f) + ';' + n(a) + ';' + n(lo) + ';' + n(hi)).replace('.', ',') + "\r\n";
         })},
    };

    std::printf("%-30s %10s %10s %14s %10s %14s\n", "format", "bytes", "wall ms", "rows/s", "cpu ms", "rows/s (cpu)");
    bool tuttiLetti = true;
    for (const Caso &caso : casi) {
        const QString percorso = cartella.filePath(caso.file);
        QFile file(percorso);
        if (!file.open(QIODevice::WriteOnly) || file.write(caso.contenuto) != caso.contenuto.size())
            return 1;
        file.close();
        // -1 means no run has succeeded yet; the first success sets both minima.
        qint64 migliore = -1;
        qint64 miglioreCpu = -1;
        qsizetype punti = 0;
        for (int giro = 0; giro < 7; ++giro) {
            QElapsedTimer t;
            const qint64 cpu0 = cpuNs();
            t.start();
            const LetturaCurvaHV lettura = leggiCurvaHV(percorso);
            const qint64 ns = t.nsecsElapsed();
            const qint64 cpu = cpuNs() - cpu0;
            // A failed read prints the reader's error, marks the whole benchmark as failed and
            // abandons the remaining runs of this format.
            if (!lettura.curva) {
                std::printf("%s: %s\n", caso.nome, qPrintable(lettura.errore));
                tuttiLetti = false;
                break;
            }
            punti = lettura.curva->size();
            if (migliore < 0 || ns < migliore)
                migliore = ns;
            if (miglioreCpu < 0 || cpu < miglioreCpu)
                miglioreCpu = cpu;
        }
        // A row is printed only when at least one run succeeded. Rows/s divides the rows of the
        // last read by the best time, e.g. 100 000 rows in 50 ms give 2 000 000.
        if (migliore > 0) {
            std::printf("%-30s %10lld %10.1f %14.0f %10.1f %14.0f\n", caso.nome,
                        static_cast<long long>(caso.contenuto.size()), migliore / 1e6, punti / (migliore / 1e9),
                        miglioreCpu / 1e6, punti / (miglioreCpu / 1e9));
        }
    }
    return tuttiLetti ? 0 : 1;
}
