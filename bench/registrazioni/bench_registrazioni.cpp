// SPDX-License-Identifier: GPL-3.0-or-later
// Reads one hour of a three-component recording at 100 samples/s in each format through
// leggiRegistrazione and prints samples per second (all three components; best of five runs,
// the files already in the page cache), by the wall clock and by the thread's CPU time.
#include "lettoriregistrazioni.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QtEndian>

#include <libmseed.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

using namespace Qt::StringLiterals;

namespace {

// Samples per component: one hour at 100 per second, 360 000.
constexpr int campioni = 3600 * 100;
const char *const codici[3] = {"HHZ", "HHN", "HHE"};

// Deterministic sample i of component c: a sine whose rate grows with c plus a shared faster sine,
// always within ±2300, so every format carries the same integers.
qint32 valore(int c, int i)
{
    return static_cast<qint32>(std::lround(2000.0 * std::sin(0.05 * (c + 1) * i) + 300.0 * std::sin(0.91 * i)));
}

// libmseed record handler: appends each packed record of lunghezza bytes to the QByteArray passed
// as its data pointer.
void raccogli(char *record, int lunghezza, void *dati)
{
    static_cast<QByteArray *>(dati)->append(record, lunghezza);
}

// Packs the three components as three traces, one after another into one buffer, each from its own
// array of 32-bit integers.
QByteArray miniSeed()
{
    QByteArray out;
    for (int c = 0; c < 3; ++c) {
        MSTrace *mst = mst_init(nullptr);
        std::strcpy(mst->network, "XX");
        std::strcpy(mst->station, "BENCH");
        std::strcpy(mst->channel, codici[c]);
        mst->dataquality = 'D';
        mst->starttime = 1'773'311'520'000'000;
        mst->samprate = 100.0;
        auto *d = static_cast<qint32 *>(std::malloc(campioni * sizeof(qint32)));
        for (int i = 0; i < campioni; ++i)
            d[i] = valore(c, i);
        mst->datasamples = d;
        mst->sampletype = 'i';
        mst->numsamples = mst->samplecnt = campioni;
        int64_t impacchettati = 0;
        // The records are 4096 bytes in Steim-2. The flush flag set to 1 packs the last partial
        // record too, so all 360 000 samples of the trace reach out.
        mst_pack(mst, raccogli, &out, 4096, DE_STEIM2, 1, &impacchettati, 1, 0, nullptr);
        mst_free(&mst);
    }
    return out;
}

// A SAC file of component c: a 632-byte big-endian header, followed by the samples as big-endian
// floats. The header is 70 floats and 40 integers (110 words = 440 bytes), then 24 eight-byte
// strings (192 bytes).
QByteArray sac(int c)
{
    QByteArray out(632, '\0');
    const auto parola = [&](int i, quint32 v) { qToBigEndian(v, out.data() + i * 4); };
    // Every header field first takes -12345 in its own type; the lines below then overwrite the
    // few fields set here.
    for (int i = 0; i < 70; ++i)
        parola(i, std::bit_cast<quint32>(-12345.0f));
    for (int i = 70; i < 110; ++i)
        parola(i, static_cast<quint32>(-12345));
    for (int i = 0; i < 24; ++i)
        std::memcpy(out.data() + 440 + i * 8, "-12345  ", 8);
    // Word 0 gets 0.01, one over the 100 samples/s rate, and word 79 the sample count. The channel
    // code, blank-padded to eight bytes, goes at byte 600, the string slot 160 bytes past the
    // first one.
    parola(0, std::bit_cast<quint32>(0.01f));
    parola(76, 6);
    parola(79, campioni);
    std::memcpy(out.data() + 600, QByteArray(codici[c]).leftJustified(8, ' ').constData(), 8);
    out.reserve(632 + campioni * 4);
    for (int i = 0; i < campioni; ++i) {
        char b[4];
        qToBigEndian(std::bit_cast<quint32>(static_cast<float>(valore(c, i))), b);
        out.append(b, 4);
    }
    return out;
}

// The header, then one line per sample holding the three components as space-separated integers;
// about 20 bytes per line are reserved.
QByteArray colonne(const QByteArray &intestazione)
{
    QByteArray t = intestazione;
    t.reserve(campioni * 20);
    for (int i = 0; i < campioni; ++i)
        t += QByteArray::number(valore(0, i)) + ' ' + QByteArray::number(valore(1, i)) + ' '
           + QByteArray::number(valore(2, i)) + '\n';
    return t;
}

qint64 cpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(u"dr.registrazioni.info=false"_s);
    QTemporaryDir cartella;
    if (!cartella.isValid())
        return 1;
    // Writes one file into the temporary folder and returns its path; any failure ends the program
    // with status 1.
    const auto scrivi = [&](const QString &nome, const QByteArray &dati) {
        QFile f(cartella.filePath(nome));
        if (!f.open(QIODevice::WriteOnly) || f.write(dati) != dati.size())
            std::exit(1);
        return f.fileName();
    };

    struct Caso
    {
        const char *nome;
        QStringList file;
        double frequenza;
    };
    // frequenza 0.0 leaves the rate to the file's own header; only the plain text, whose header
    // names just the columns, is given 100 by the caller.
    const Caso casi[] = {
        {"miniSEED Steim2, 4096-byte records", {scrivi(u"r.mseed"_s, miniSeed())}, 0.0},
        {"SAC, three files", {scrivi(u"z.sac"_s, sac(0)), scrivi(u"n.sac"_s, sac(1)), scrivi(u"e.sac"_s, sac(2))}, 0.0},
        {"SESAME ASCII",
         {scrivi(u"r.saf"_s, colonne("SESAME ASCII data format (saf) v. 1\nSAMP_FREQ = 100\nNDAT = 360000\n"
                                     "CH0_ID = V\nCH1_ID = N\nCH2_ID = E\n####\n"))},
         0.0},
        {"plain text", {scrivi(u"r.txt"_s, colonne("Z N E\n"))}, 100.0},
    };
    std::printf("%-36s %14s %14s\n", "format (1 h at 100/s, 3 channels)", "Msamples/s", "Msamples/s CPU");
    for (const Caso &caso : casi) {
        double migliore = 1e300, miglioreCpu = 1e300;
        for (int prova = 0; prova < 5; ++prova) {
            OpzioniLettura o;
            o.frequenza = caso.frequenza;
            QElapsedTimer orologio;
            const qint64 cpu = cpuNs();
            orologio.start();
            const LetturaRegistrazione l = leggiRegistrazione(caso.file, o);
            const double s = orologio.nsecsElapsed() / 1e9;
            const double sCpu = (cpuNs() - cpu) / 1e9;
            // A failed read, or one that yields other than 360 000 samples, stops the benchmark
            // with the reader's error.
            if (!l.registrazione || l.registrazione->campioni() != campioni) {
                std::fprintf(stderr, "%s: %s\n", caso.nome, qPrintable(l.errore));
                return 1;
            }
            migliore = std::min(migliore, s);
            miglioreCpu = std::min(miglioreCpu, sCpu);
        }
        // The throughput counts all three components: 3 × 360 000 samples read in 0.5 s give 2.2
        // Msamples/s.
        std::printf("%-36s %14.1f %14.1f\n", caso.nome, 3.0 * campioni / migliore / 1e6, 3.0 * campioni / miglioreCpu / 1e6);
    }
    return 0;
}
