// SPDX-License-Identifier: GPL-3.0-or-later
// The batch verification's speed: generates 10^6 and 10^7 plausible buildings, runs the
// CSV -> CSV path and prints rows/s, MB/s and peak memory beside the time `wc -l` takes to merely
// read the same file, and beside the time of merely reading it and writing an output of the same
// size. Each size runs in its own process, so that its peak memory is its own.
//   bench_batch [--righe N] [--cartella DIR] [--profilo] [--tieni]
// --tieni keeps the files, and reuses an input already there (for a profiler).
// Times are given both as wall-clock and as processor time: on a shared machine the second is
// what one core spends. Each is the best of three runs.

#include "numericsv.h"
#include "verifica.h"
#include "verificamultipla.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Plausible rows: an Italian spreadsheet's CSV (";" and decimal comma), with an id and coordinates.
bool genera(const QString &percorso, qint64 righe)
{
    QFile file(percorso);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QRandomGenerator caso(12345);
    std::string blocco = "id;altezza;struttura;profondita;vs1;vs2;x;y\r\n";
    const char *strutture[] = {"calcestruzzo armato", "acciaio", "altra tipologia"};
    auto decimale = [&](int decimi) {
        char t[16];
        char *p = std::to_chars(t, t + sizeof t, decimi / 10).ptr;
        *p++ = ',';
        *p++ = static_cast<char>('0' + decimi % 10);
        blocco.append(t, p);
    };
    auto intero = [&](qint64 v) {
        char t[24];
        blocco.append(t, std::to_chars(t, t + sizeof t, v).ptr);
    };
    for (qint64 i = 1; i <= righe; ++i) {
        intero(i);
        blocco += ';';
        decimale(static_cast<int>(caso.bounded(30, 400))); // 3 to 40 m
        blocco += ';';
        blocco += strutture[caso.bounded(3)];
        blocco += ';';
        decimale(static_cast<int>(caso.bounded(20, 400))); // 2 to 40 m
        blocco += ';';
        const int vs1 = static_cast<int>(caso.bounded(100, 600));
        intero(vs1);
        blocco += ';';
        intero(caso.bounded(10) == 0 ? vs1 - 50 : vs1 + static_cast<int>(caso.bounded(50, 1200)));
        blocco += ';';
        intero(1500000 + caso.bounded(200000));
        blocco += ';';
        intero(4900000 + caso.bounded(200000));
        blocco += "\r\n";
        if (blocco.size() > (1 << 20)) {
            if (file.write(blocco.data(), static_cast<qint64>(blocco.size())) != static_cast<qint64>(blocco.size()))
                return false;
            blocco.clear();
        }
    }
    return file.write(blocco.data(), static_cast<qint64>(blocco.size())) == static_cast<qint64>(blocco.size());
}

double piccoMemoriaMB()
{
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return static_cast<double>(uso.ru_maxrss) / 1024.0; // kB on Linux
}

// Processor time (user and system) of this process, or of its finished children: on a shared
// machine it is what one core spends, whatever else runs beside it.
double secondiCpu(int chi)
{
    rusage uso{};
    getrusage(chi, &uso);
    return static_cast<double>(uso.ru_utime.tv_sec + uso.ru_stime.tv_sec)
           + static_cast<double>(uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e6;
}

struct Tempi
{
    double reale = 0.0;
    double cpu = 0.0;
};

Tempi tempiWc(const QString &percorso)
{
    QElapsedTimer t;
    t.start();
    const double prima = secondiCpu(RUSAGE_CHILDREN);
    QProcess wc;
    wc.start(u"wc"_s, {u"-l"_s, percorso});
    wc.waitForFinished(-1);
    return {static_cast<double>(t.nsecsElapsed()) / 1e9, secondiCpu(RUSAGE_CHILDREN) - prima};
}

// The cost of merely moving the bytes: the input read and an output of the same size written
// and committed as the batch does it (1 MB blocks, a temporary file renamed over the target).
Tempi tempiSoloIo(const QString &ingresso, const QString &uscita, qint64 byteUscita)
{
    QElapsedTimer t;
    t.start();
    const double cpuPrima = secondiCpu(RUSAGE_SELF);
    QFile in(ingresso);
    QSaveFile out(uscita);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || !out.open(QIODevice::WriteOnly))
        return {};
    std::vector<char> blocco(std::size_t(1) << 20);
    const qint64 dimensione = static_cast<qint64>(blocco.size());
    const double fattore = static_cast<double>(byteUscita) / static_cast<double>(std::max<qint64>(in.size(), 1));
    for (qint64 n; (n = in.read(blocco.data(), dimensione)) > 0;) {
        // Each block read goes out as many times as the output outweighs the input.
        for (auto resto = static_cast<qint64>(static_cast<double>(n) * fattore); resto > 0; resto -= dimensione)
            out.write(blocco.data(), std::min(resto, dimensione));
    }
    out.commit();
    return {static_cast<double>(t.nsecsElapsed()) / 1e9, secondiCpu(RUSAGE_SELF) - cpuPrima};
}

// Where a row's time goes, each part alone over the same number of rows.
void profilo(qint64 righe)
{
    QRandomGenerator caso(7);
    std::vector<DatiVerifica> dati(1024);
    for (DatiVerifica &d : dati) {
        d.altezza = static_cast<float>(caso.bounded(30, 400)) / 10.0f;
        d.c1 = 0.075f;
        d.profondita = static_cast<float>(caso.bounded(20, 400)) / 10.0f;
        d.vsStrato1 = static_cast<float>(caso.bounded(100, 600));
        d.vsStrato2 = d.vsStrato1 + static_cast<float>(caso.bounded(50, 1200));
    }
    // Processor time, per row.
    struct Cronometro
    {
        double inizio = secondiCpu(RUSAGE_SELF);
        double restart()
        {
            const double adesso = secondiCpu(RUSAGE_SELF);
            const double trascorso = adesso - inizio;
            inizio = adesso;
            return trascorso * 1e9;
        }
    } t;
    double somma = 0.0;
    for (qint64 i = 0; i < righe; ++i)
        somma += verifica::calcola(dati[static_cast<std::size_t>(i & 1023)], Norma::NTC2008).F1.valore;
    const double calcola = t.restart() / static_cast<double>(righe);

    // What the batch computes for a row whose building it has seen: the ground and the comparison.
    const verifica::Edificio edificio = verifica::edificio(12.5f, 0.075f);
    for (qint64 i = 0; i < righe; ++i) {
        const DatiVerifica &d = dati[static_cast<std::size_t>(i & 1023)];
        const verifica::Terreno terreno = verifica::terreno(d.vsStrato1, d.vsStrato2, d.profondita, Norma::NTC2008);
        somma += static_cast<double>(verifica::stima(edificio, terreno).differenza);
    }
    const double terreno = t.restart() / static_cast<double>(righe);

    char testo[32];
    for (qint64 i = 0; i < righe; ++i) {
        const DatiVerifica &d = dati[static_cast<std::size_t>(i & 1023)];
        for (const float v : {d.altezza, d.profondita, d.vsStrato1 / 7.0f, d.vsStrato2 / 3.0f, d.altezza * 0.01f,
                              d.vsStrato1, d.profondita / 9.0f})
            somma += static_cast<double>(numericsv::scrivi(testo, v, ',') - testo);
    }
    const double scrivi = t.restart() / static_cast<double>(righe);

    const char *campi[] = {"12,5", "calcestruzzo armato", "17,3", "250", "870"};
    for (qint64 i = 0; i < righe; ++i) {
        float v = 0.0f;
        for (int k = 0; k < 5; ++k) {
            if (k != 1)
                numericsv::leggi(std::string_view(campi[k]), ',', v);
        }
        somma += static_cast<double>(v);
    }
    const double leggi = t.restart() / static_cast<double>(righe);
    std::printf("  profilo per riga (CPU): verifica completa con i testi %.0f ns, terreno e confronto %.0f ns,\n"
                "    7 numeri scritti %.0f ns, 4 numeri letti %.0f ns (%g)\n",
                calcola, terreno, scrivi, leggi, somma > 0 ? 0.0 : 1.0);
}

int misura(qint64 righe, const QString &cartella, bool conProfilo)
{
    const QString ingresso = QDir(cartella).filePath(u"edifici_%1.csv"_s.arg(righe));
    const QString uscita = QDir(cartella).filePath(u"risultati_%1.csv"_s.arg(righe));
    QElapsedTimer t;
    t.start();
    if (!(QCoreApplication::arguments().contains(u"--tieni"_s) && QFile::exists(ingresso)) && !genera(ingresso, righe)) {
        std::fprintf(stderr, "impossibile scrivere %s\n", qPrintable(ingresso));
        return 2;
    }
    const double secondiGenera = static_cast<double>(t.nsecsElapsed()) / 1e9;
    const double mb = static_cast<double>(QFileInfo(ingresso).size()) / 1e6;
    tempiWc(ingresso); // the file into the page cache, for both readers alike
    Tempi wc{1e30, 1e30};
    for (int volta = 0; volta < 3; ++volta) {
        const Tempi w = tempiWc(ingresso);
        wc.reale = std::min(wc.reale, w.reale);
        wc.cpu = std::min(wc.cpu, w.cpu);
    }

    // Three runs; the best stands for one core undisturbed by the rest of a shared machine.
    batch::Riepilogo r;
    Tempi batch{1e30, 1e30};
    for (int volta = 0; volta < 3; ++volta) {
        t.restart();
        const double cpuPrima = secondiCpu(RUSAGE_SELF);
        r = batch::verificaFile({ingresso, uscita, {}}, {});
        batch.reale = std::min(batch.reale, static_cast<double>(t.nsecsElapsed()) / 1e9);
        batch.cpu = std::min(batch.cpu, secondiCpu(RUSAGE_SELF) - cpuPrima);
    }
    if (!r.errore.isEmpty() || r.righe != righe) {
        std::fprintf(stderr, "verifica non riuscita: %s\n", qPrintable(r.errore));
        return 2;
    }
    const double mbUscita = static_cast<double>(QFileInfo(uscita).size()) / 1e6;
    Tempi soloIo{1e30, 1e30};
    for (int volta = 0; volta < 3; ++volta) {
        const Tempi io = tempiSoloIo(ingresso, uscita + u".io"_s, QFileInfo(uscita).size());
        soloIo.reale = std::min(soloIo.reale, io.reale);
        soloIo.cpu = std::min(soloIo.cpu, io.cpu);
    }
    QFile::remove(uscita + u".io"_s);
    std::printf("%lld righe: ingresso %.0f MB (generato in %.1f s), uscita %.0f MB\n", static_cast<long long>(righe),
                mb, secondiGenera, mbUscita);
    for (const auto &[nome, tempo] : {std::pair{"reale", batch.reale}, std::pair{"CPU  ", batch.cpu}})
        std::printf("  CSV -> CSV, tempo %s %.3f s   %.2f milioni di righe/s   %.0f MB/s letti\n", nome, tempo,
                    static_cast<double>(righe) / tempo / 1e6, mb / tempo);
    std::printf("  picco di memoria %.1f MB\n", piccoMemoriaMB());
    std::printf("  wc -l, tempo reale %.3f s (rapporto %.1fx), CPU %.3f s (rapporto %.1fx)\n", wc.reale,
                batch.reale / wc.reale, wc.cpu, batch.cpu / wc.cpu);
    std::printf("  solo lettura e scrittura degli stessi byte, tempo reale %.3f s (rapporto %.1fx), CPU %.3f s "
                "(rapporto %.1fx)\n",
                soloIo.reale, soloIo.reale / wc.reale, soloIo.cpu, soloIo.cpu / wc.cpu);
    std::printf("  esiti: SI %lld  NO %lld  n.d. %lld\n", static_cast<long long>(r.si), static_cast<long long>(r.no),
                static_cast<long long>(r.nonDisponibili));
    if (conProfilo)
        profilo(righe);
    if (!QCoreApplication::arguments().contains(u"--tieni"_s)) {
        QFile::remove(ingresso);
        QFile::remove(uscita);
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList argomenti = QCoreApplication::arguments();
    const qsizetype r = argomenti.indexOf(u"--righe"_s);
    const qsizetype c = argomenti.indexOf(u"--cartella"_s);
    const bool conProfilo = argomenti.contains(u"--profilo"_s);
    QTemporaryDir temporanea;
    const QString cartella = c > 0 && c + 1 < argomenti.size() ? argomenti.at(c + 1) : temporanea.path();
    if (r > 0 && r + 1 < argomenti.size())
        return misura(argomenti.at(r + 1).toLongLong(), cartella, conProfilo);

    // Each size in a process of its own.
    int stato = 0;
    for (const qint64 righe : {qint64(1000000), qint64(10000000)}) {
        QProcess figlio;
        figlio.setProcessChannelMode(QProcess::ForwardedChannels);
        QStringList a{u"--righe"_s, QString::number(righe), u"--cartella"_s, cartella};
        if (conProfilo)
            a << u"--profilo"_s;
        figlio.start(QCoreApplication::applicationFilePath(), a);
        figlio.waitForFinished(-1);
        stato = std::max(stato, figlio.exitCode());
    }
    return stato;
}
