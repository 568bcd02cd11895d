// SPDX-License-Identifier: GPL-3.0-or-later
// Times the transfer function of a 100-layer profile on 2048 frequencies, with its three peaks,
// and the rest of what a change of the profile recomputes (Vs,30, Vs,eq, categories). Prints
// median and 99th percentile.
#include "profilo.h"

#include <QElapsedTimer>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <vector>

namespace {

// The thread's CPU time: on a shared machine the wall clock also counts the other programs' turns.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double percentile(std::vector<double> valori, double p)
{
    std::sort(valori.begin(), valori.end());
    const auto indice = static_cast<std::size_t>(p * static_cast<double>(valori.size() - 1) + 0.5);
    return valori.at(indice);
}

profilo::Profilo profiloDi(int strati)
{
    profilo::Profilo p;
    for (int i = 0; i < strati; ++i) {
        profilo::Strato s;
        s.spessore = 0.5 + (i % 7) * 0.25;
        s.vs = 120.0 + 6.0 * i;
        s.gamma = 17.0 + (i % 5) * 0.5;
        s.smorzamento = 1.0 + (i % 4);
        p.strati.append(s);
    }
    p.semispazio.vs = 1200.0;
    p.semispazio.gamma = 22.0;
    p.semispazio.smorzamento = 0.5;
    return p;
}

void misura(const char *nome, int strati, int ripetizioni)
{
    const profilo::Profilo p = profiloDi(strati);
    std::vector<double> tempi;
    std::vector<double> tempiPicchi;
    std::vector<double> cpu;
    double controllo = 0.0;
    for (int r = 0; r < ripetizioni; ++r) {
        QElapsedTimer t;
        const double inizio = cpuMs();
        t.start();
        const profilo::FunzioneTrasferimento ft = profilo::funzioneTrasferimento(p);
        const qint64 ns = t.nsecsElapsed();
        cpu.push_back(cpuMs() - inizio);
        const profilo::Velocita v = profilo::velocita(p, Norma::NTC2018);
        const double fp = profilo::frequenzaPercorso(p);
        tempi.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        tempiPicchi.push_back(static_cast<double>(ns) / 1e6);
        controllo += ft.picchi.isEmpty() ? 0.0 : ft.picchi.first().frequenza + v.vsEq + fp;
    }
    std::printf("%-32s transfer function + peaks: median %.3f ms (CPU %.3f ms), p99 %.3f ms (CPU %.3f ms); "
                "with Vs,30/Vs,eq/category: median %.3f ms (check %.3f)\n",
                nome, percentile(tempiPicchi, 0.5), percentile(cpu, 0.5), percentile(tempiPicchi, 0.99),
                percentile(cpu, 0.99), percentile(tempi, 0.5), controllo / ripetizioni);
}

} // namespace

int main()
{
    misura("30 layers x 2048 frequencies", 30, 400);
    misura("100 layers x 2048 frequencies", 100, 400);
    misura("1000 layers x 2048 frequencies", 1000, 20);
    return 0;
}
