// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the seeds of the miniSEED and SAC fuzz targets: a short three-channel recording in
// several encodings (packed by libmseed) and a SAC file in each byte order.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QtEndian>

#include <libmseed.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// Callback handed to mst_pack: each packed record of `lunghezza` bytes is appended to the
// QByteArray passed as `dati`, so the records of all three channels end up one after another in a
// single buffer.
void raccogli(char *record, int lunghezza, void *dati)
{
    static_cast<QByteArray *>(dati)->append(record, lunghezza);
}

// Builds miniSEED records for three channels of 300 samples at 100 Hz, each a sine whose frequency
// grows with the channel index; `codifica` picks the libmseed encoding and `ordine` its byte-order
// flag.
QByteArray miniSeed(int codifica, int ordine)
{
    QByteArray out;
    const char *canali[3] = {"HHZ", "HHN", "HHE"};
    for (int c = 0; c < 3; ++c) {
        MSTrace *mst = mst_init(nullptr);
        std::strcpy(mst->network, "XX");
        std::strcpy(mst->station, "SEME");
        std::strcpy(mst->channel, canali[c]);
        mst->dataquality = 'D';
        mst->starttime = 1'773'311'520'000'000; // 2026-03-12 10:32 UTC
        mst->samprate = 100.0;
        const int n = 300;
        // The float encodings take float or double samples; every other encoding gets qint32
        // samples rounded from the same sine.
        if (codifica == DE_FLOAT32) {
            auto *d = static_cast<float *>(std::malloc(n * sizeof(float)));
            for (int i = 0; i < n; ++i)
                d[i] = static_cast<float>(500.0 * std::sin(0.1 * (c + 1) * i));
            mst->datasamples = d;
            mst->sampletype = 'f';
        } else if (codifica == DE_FLOAT64) {
            auto *d = static_cast<double *>(std::malloc(n * sizeof(double)));
            for (int i = 0; i < n; ++i)
                d[i] = 500.0 * std::sin(0.1 * (c + 1) * i);
            mst->datasamples = d;
            mst->sampletype = 'd';
        } else {
            auto *d = static_cast<qint32 *>(std::malloc(n * sizeof(qint32)));
            for (int i = 0; i < n; ++i)
                d[i] = static_cast<qint32>(std::lround(500.0 * std::sin(0.1 * (c + 1) * i)));
            mst->datasamples = d;
            mst->sampletype = 'i';
        }
        mst->numsamples = mst->samplecnt = n;
        int64_t impacchettati = 0;
        // Records of 256 bytes; the flush argument 1 makes mst_pack also emit the last, partly
        // filled record, so all 300 samples reach `out`.
        mst_pack(mst, raccogli, &out, 256, static_cast<flag>(codifica), static_cast<flag>(ordine), &impacchettati, 1, 0, nullptr);
        mst_free(&mst);
    }
    return out;
}

// SAC layout built here: a 632-byte header of 4-byte words (words 0 to 69 float, 70 to 109
// integer) and 24 eight-byte strings from byte 440, followed by 64 float samples; `big` sets the
// byte order of every word and sample.
QByteArray sac(bool big)
{
    QByteArray out(632, '\0');
    const auto parola = [&](int i, quint32 v) {
        if (big)
            qToBigEndian(v, out.data() + i * 4);
        else
            qToLittleEndian(v, out.data() + i * 4);
    };
    // Every header field first gets the same placeholder; only the fields set below differ from
    // it.
    for (int i = 0; i < 70; ++i)
        parola(i, std::bit_cast<quint32>(-12345.0f));
    for (int i = 70; i < 110; ++i)
        parola(i, static_cast<quint32>(-12345));
    for (int i = 0; i < 24; ++i)
        std::memcpy(out.data() + 440 + i * 8, "-12345  ", 8);
    parola(0, std::bit_cast<quint32>(0.01f));
    parola(5, std::bit_cast<quint32>(0.0f));
    const int tempo[6] = {2026, 71, 10, 32, 0, 0};
    for (int i = 0; i < 6; ++i)
        parola(70 + i, static_cast<quint32>(tempo[i]));
    parola(76, 6);
    parola(79, 64);
    // Word 79 equals the count of samples appended by the loop below.
    parola(85, 1);
    parola(105, 1);
    // Bytes 600 to 607 are the 21st eight-byte string (440 + 20 × 8), space-padded like the
    // placeholder.
    std::memcpy(out.data() + 600, "HHZ     ", 8);
    for (int i = 0; i < 64; ++i) {
        char b[4];
        const quint32 v = std::bit_cast<quint32>(static_cast<float>(std::sin(0.2 * i)));
        if (big)
            qToBigEndian(v, b);
        else
            qToLittleEndian(v, b);
        out.append(b, 4);
    }
    return out;
}

bool scrivi(const QString &percorso, const QByteArray &dati)
{
    QFile f(percorso);
    // True only when the file opens and every byte is written.
    return f.open(QIODevice::WriteOnly) && f.write(dati) == dati.size();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "uso: registrazioni_semi <cartella miniSEED> <cartella SAC>\n");
        return 2;
    }
    const QDir ms(QString::fromLocal8Bit(argv[1]));
    const QDir sc(QString::fromLocal8Bit(argv[2]));
    // mkpath(".") creates each directory, parents included, when missing.
    if (!ms.mkpath(u"."_s) || !sc.mkpath(u"."_s))
        return 2;
    // One seed per encoding; the byte-order flag alternates between files.
    const struct { const char *nome; int codifica; int ordine; } semi[] = {
        {"steim2.mseed", DE_STEIM2, 1}, {"steim1.mseed", DE_STEIM1, 1}, {"int16.mseed", DE_INT16, 0},
        {"int32.mseed", DE_INT32, 1},   {"float32.mseed", DE_FLOAT32, 0}, {"float64.mseed", DE_FLOAT64, 1},
    };
    for (const auto &s : semi) {
        if (!scrivi(ms.filePath(QString::fromLatin1(s.nome)), miniSeed(s.codifica, s.ordine)))
            return 2;
    }
    if (!scrivi(sc.filePath(u"little.sac"_s), sac(false)) || !scrivi(sc.filePath(u"big.sac"_s), sac(true)))
        return 2;
    return 0;
}
