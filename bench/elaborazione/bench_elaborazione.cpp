// SPDX-License-Identifier: GPL-3.0-or-later
// H/V processing of generated recordings at 100 samples/s, 30 minutes and 24 hours, three
// channels with a resonance at 2.5 Hz, default parameters (60 s windows, 2048 output points).
// Prints, side by side: the FFTs alone (the floor: the three r2c transforms of every window),
// the whole processing, a recompute after a window is toggled, and the peak memory the case
// added to the process (getrusage) against the size of the decoded samples. Each case runs in a
// child process so that its peak memory is its own. Times are the thread's CPU time (best of a
// few runs), which a busy machine does not inflate, and the wall clock.
#include "elaborazionehv.h"
#include "fabbricato.h"
#include "registrazione.h"
#include "trasformata.h"

#include <QElapsedTimer>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <numbers>
#include <random>

namespace {

qint64 cpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

long piccoKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Vertical white noise; horizontals their own noise plus noise through a damped oscillator at
// 2.5 Hz, written straight into the float samples.
Registrazione genera(double secondi)
{
    constexpr double fs = 100.0, f = 2.5, smorzamento = 0.05;
    const size_t n = size_t(secondi * fs);
    std::mt19937 gen(1);
    std::normal_distribution<float> g;
    Registrazione reg;
    reg.frequenza = fs;
    for (auto &c : reg.zne)
        c.resize(n);
    const double teta = 2.0 * std::numbers::pi * f / fs;
    const double r = std::exp(-smorzamento * teta);
    const double scala = 5.0 * (1.0 - r) * 2.0 * std::sin(teta);
    for (size_t i = 0; i < n; ++i)
        reg.zne[0][i] = g(gen);
    for (int c = 1; c < 3; ++c) {
        double y1 = 0.0, y2 = 0.0;
        for (size_t i = 0; i < n; ++i) {
            const double y = g(gen) + 2.0 * r * std::cos(teta) * y1 - r * r * y2;
            y2 = y1;
            y1 = y;
            reg.zne[size_t(c)][i] = float(g(gen) + scala * y);
        }
    }
    return reg;
}

struct Tempo
{
    double cpu = 1e300, muro = 1e300; // ms
};

Tempo misura(int volte, const std::function<void()> &lavoro)
{
    Tempo t;
    for (int i = 0; i < volte; ++i) {
        QElapsedTimer m;
        m.start();
        const qint64 c0 = cpuNs();
        lavoro();
        t.cpu = std::min(t.cpu, double(cpuNs() - c0) / 1e6);
        t.muro = std::min(t.muro, double(m.nsecsElapsed()) / 1e6);
    }
    return t;
}

void caso(const char *nome, double secondi, int volte)
{
    const long base = piccoKb();
    const Registrazione reg = genera(secondi);
    const double mbCampioni = double(reg.campioni()) * 3 * sizeof(float) / 1e6;
    const ParametriHV par;
    const qsizetype n = qsizetype(std::llround(par.lunghezzaFinestra * reg.frequenza));

    // The floor: copy each window of each component in and transform it.
    double controllo = 0.0;
    const Tempo fft = misura(volte, [&] {
        TrasformataReale t(n);
        for (qsizetype s = 0; s + n <= reg.campioni(); s += n + 1) {
            for (const auto &c : reg.zne) {
                std::copy(c.begin() + s, c.begin() + s + n, t.ingresso().begin());
                t.esegui();
                controllo += t.uscita()[1].real();
            }
        }
    });

    // The first run also computes the smoothing weights, which later runs at this window length reuse.
    RisultatoHV r;
    const Tempo primo = misura(1, [&] { r = elaboraHV(reg, par); });
    const Tempo tutto = misura(volte, [&] {
        r = RisultatoHV{}; // the previous result goes before the next is made
        r = elaboraHV(reg, par);
    });
    if (!r.ok()) {
        std::printf("%s: %s\n", nome, qPrintable(r.errore));
        return;
    }
    // What does not grow with the windows: the plan, the smoothing weights, the buffers.
    Registrazione una;
    una.frequenza = reg.frequenza;
    for (size_t c = 0; c < 3; ++c)
        una.zne[c].assign(reg.zne[c].begin(), reg.zne[c].begin() + n);
    const Tempo fisso = misura(volte, [&] { (void)elaboraHV(una, par); });
    const Tempo ricalcolo = misura(volte, [&] {
        r.finestre[0].stato = r.finestre[0].stato == StatoFinestra::EsclusaUtente ? StatoFinestra::Valida
                                                                                   : StatoFinestra::EsclusaUtente;
        ricalcolaHV(r);
    });
    const double mbPicco = double(piccoKb() - base) / 1024.0;

    // The directional map, 36 azimuths, and the building (the same recording as top and base).
    MappaDirezionale mappa;
    const Tempo direzioni = misura(std::min(volte, 3), [&] { mappa = mappaDirezionale(reg, par); });
    Registrazione cima = reg, piede = reg;
    cima.inizio = piede.inizio = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    RisultatoFabbricato fabbricato;
    const Tempo edificio = misura(std::min(volte, 3), [&] { fabbricato = elaboraFabbricato(cima, piede, par); });

    std::printf("%-9s %6zu finestre | FFT %6.1f ms (%6.1f) | tutto %6.1f ms (%6.1f) = %4.1f x FFT, prima volta %6.1f ms | "
                "fisso %5.1f ms | ricalcolo %6.1f ms | memoria +%6.1f MB = %3.1f x campioni (%5.1f MB) | f0 %.3f Hz%s\n",
                nome, r.finestre.size(), fft.cpu, fft.muro, tutto.cpu, tutto.muro, tutto.cpu / fft.cpu, primo.cpu,
                fisso.cpu, ricalcolo.cpu, mbPicco, mbPicco / mbCampioni, mbCampioni, r.picco ? r.picco->f0 : 0.0,
                controllo == 0.0 ? " (?)" : "");
    std::printf("%-9s mappa di %lld azimut %6.1f ms (%6.1f)%s | fabbricato (2 H/V, 2 rapporti) %6.1f ms (%6.1f)%s\n", nome,
                static_cast<long long>(mappa.azimut.size()), direzioni.cpu, direzioni.muro, mappa.ok() ? "" : " errore",
                edificio.cpu, edificio.muro, fabbricato.ok() ? "" : " errore");
    std::fflush(stdout);
}

} // namespace

int main()
{
    std::printf("tempi: CPU del thread, migliore di alcune prove (tra parentesi: orologio)\n");
    std::fflush(stdout);
    const std::pair<const char *, std::pair<double, int>> casi[] = {{"30 minuti", {1800.0, 7}},
                                                                    {"24 ore", {86400.0, 2}}};
    for (const auto &[nome, dati] : casi) {
        const pid_t figlio = fork();
        if (figlio == 0) {
            caso(nome, dati.first, dati.second);
            _exit(0);
        }
        int stato = 0;
        waitpid(figlio, &stato, 0);
    }
    return 0;
}
