// SPDX-License-Identifier: GPL-3.0-or-later
// The program's start-up beside a bare Qt window's: each is started as a process and timed from
// its start to its exit, which both take as soon as their window is first on screen (the program
// under DR_ESCI_DOPO_AVVIO, with its report written). Alternating pairs on the offscreen platform,
// so that a machine whose speed drifts affects both alike; prints min, median and max of each and
// the ratio of the medians, of the wall time and of the processor time (user + system, which a
// machine busy with other work disturbs less).
//   bench_avvio [COPPIE] [PROGRAMMA [FINESTRA_NUDA]]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

double cpuFigliMs()
{
    rusage uso{};
    getrusage(RUSAGE_CHILDREN, &uso);
    const auto ms = [](const timeval &t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
    return ms(uso.ru_utime) + ms(uso.ru_stime);
}

struct Tempo
{
    double parete = -1; // ms from start to exit, negative when the program failed
    double cpu = 0;     // ms of processor time
};

Tempo cronometra(const QString &programma)
{
    QProcess processo;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    ambiente.insert(u"DR_ESCI_DOPO_AVVIO"_s, u"1"_s);
    processo.setProcessEnvironment(ambiente);
    processo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    processo.setStandardOutputFile(QProcess::nullDevice());
    const double cpuPrima = cpuFigliMs();
    QElapsedTimer orologio;
    orologio.start();
    processo.start(programma, {});
    if (!processo.waitForFinished(60000) || processo.exitStatus() != QProcess::NormalExit || processo.exitCode() != 0)
        return {};
    return {static_cast<double>(orologio.nsecsElapsed()) / 1e6, cpuFigliMs() - cpuPrima};
}

struct Serie
{
    std::vector<double> tempi;
    double mediana() const
    {
        std::vector<double> t = tempi;
        std::sort(t.begin(), t.end());
        const std::size_t n = t.size();
        return n % 2 ? t[n / 2] : (t[n / 2 - 1] + t[n / 2]) / 2;
    }
    double minimo() const { return *std::min_element(tempi.begin(), tempi.end()); }
    double massimo() const { return *std::max_element(tempi.begin(), tempi.end()); }
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList argomenti = QCoreApplication::arguments();
    const int coppie = argomenti.size() > 1 ? std::max(1, argomenti.at(1).toInt()) : 12;
    const QString programma = argomenti.size() > 2 ? argomenti.at(2) : QStringLiteral(DR_PROGRAMMA);
    const QString nuda = argomenti.size() > 3 ? argomenti.at(3) : QStringLiteral(DR_FINESTRA_NUDA);

    // One run of each first, not counted: it brings the libraries and fonts into the file cache.
    for (const QString &p : {programma, nuda}) {
        if (cronometra(p).parete < 0) {
            std::fprintf(stderr, "bench_avvio: %s did not start and leave cleanly\n", qPrintable(p));
            return 1;
        }
    }
    Serie programmaSerie;
    Serie nudaSerie;
    Serie programmaCpu;
    Serie nudaCpu;
    for (int i = 0; i < coppie; ++i) {
        // Which goes first alternates too.
        const bool primaIlProgramma = i % 2 == 0;
        for (int k = 0; k < 2; ++k) {
            const bool ilProgramma = (k == 0) == primaIlProgramma;
            const Tempo t = cronometra(ilProgramma ? programma : nuda);
            if (t.parete < 0) {
                std::fprintf(stderr, "bench_avvio: a run failed\n");
                return 1;
            }
            (ilProgramma ? programmaSerie : nudaSerie).tempi.push_back(t.parete);
            (ilProgramma ? programmaCpu : nudaCpu).tempi.push_back(t.cpu);
        }
    }
    std::printf("start-up to the first exposed window, offscreen, %d alternating pairs (ms)\n", coppie);
    std::printf("  program        min %7.1f   median %7.1f   max %7.1f\n", programmaSerie.minimo(),
                programmaSerie.mediana(), programmaSerie.massimo());
    std::printf("  bare window    min %7.1f   median %7.1f   max %7.1f\n", nudaSerie.minimo(), nudaSerie.mediana(),
                nudaSerie.massimo());
    std::printf("  ratio of medians  %.2fx\n", programmaSerie.mediana() / nudaSerie.mediana());
    std::printf("processor time (user + system, ms)\n");
    std::printf("  program        min %7.1f   median %7.1f   max %7.1f\n", programmaCpu.minimo(),
                programmaCpu.mediana(), programmaCpu.massimo());
    std::printf("  bare window    min %7.1f   median %7.1f   max %7.1f\n", nudaCpu.minimo(), nudaCpu.mediana(),
                nudaCpu.massimo());
    std::printf("  ratio of medians  %.2fx\n", programmaCpu.mediana() / nudaCpu.mediana());
    return 0;
}
