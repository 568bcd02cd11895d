// SPDX-License-Identifier: GPL-3.0-or-later
// The recording readers on fixtures the test writes itself: one synthetic recording (a known
// sinusoid per component) in every format, miniSEED packed by libmseed's own packer.
#include "lettoriregistrazioni.h"
#include "sacprova.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <libmseed.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

using namespace Qt::StringLiterals;

namespace {

constexpr double frequenza = 100.0;
constexpr int campioni = 1000;
const QDateTime inizio(QDate(2026, 3, 12), QTime(10, 32), Qt::UTC);

qint64 microsecondi(const QDateTime &t)
{
    return t.toMSecsSinceEpoch() * 1000;
}

// Z at 3 Hz, N at 5 Hz, E at 7 Hz; `frazioni` adds eighths, exact in float and in 3 decimals.
std::vector<float> sinusoide(int componente, bool frazioni, int quanti = campioni)
{
    const double f[3] = {3.0, 5.0, 7.0};
    const double a[3] = {1000.0, 800.0, 600.0};
    std::vector<float> v(static_cast<size_t>(quanti));
    for (int i = 0; i < quanti; ++i) {
        double x = std::round(a[componente] * std::sin(2.0 * std::numbers::pi * f[componente] * i / frequenza));
        if (frazioni)
            x += (i % 8) / 8.0;
        v[static_cast<size_t>(i)] = static_cast<float>(x);
    }
    return v;
}

// --- miniSEED, packed by libmseed -----------------------------------------------------------

struct Segmento
{
    QByteArray canale;
    qint64 inizioUs;
    std::vector<float> valori;
    double rate = frequenza;
};

void raccogli(char *record, int lunghezza, void *dati)
{
    static_cast<QByteArray *>(dati)->append(record, lunghezza);
}

QByteArray miniSeed(const std::vector<Segmento> &segmenti, int codifica, int ordine = 1, int lunghezza = 512)
{
    QByteArray out;
    for (const Segmento &s : segmenti) {
        MSTrace *mst = mst_init(nullptr);
        std::strcpy(mst->network, "XX");
        std::strcpy(mst->station, "PROVA");
        std::strcpy(mst->location, "00");
        std::strncpy(mst->channel, s.canale.constData(), 10);
        mst->dataquality = 'D';
        mst->starttime = s.inizioUs;
        mst->samprate = s.rate;
        const size_t n = s.valori.size();
        if (codifica == DE_FLOAT32) {
            mst->sampletype = 'f';
            auto *d = static_cast<float *>(std::malloc(n * sizeof(float)));
            std::copy(s.valori.begin(), s.valori.end(), d);
            mst->datasamples = d;
        } else if (codifica == DE_FLOAT64) {
            mst->sampletype = 'd';
            auto *d = static_cast<double *>(std::malloc(n * sizeof(double)));
            std::copy(s.valori.begin(), s.valori.end(), d);
            mst->datasamples = d;
        } else {
            mst->sampletype = 'i';
            auto *d = static_cast<qint32 *>(std::malloc(n * sizeof(qint32)));
            for (size_t i = 0; i < n; ++i)
                d[i] = static_cast<qint32>(s.valori[i]);
            mst->datasamples = d;
        }
        mst->numsamples = mst->samplecnt = static_cast<int64_t>(n);
        int64_t impacchettati = 0;
        const int record = mst_pack(mst, raccogli, &out, lunghezza, static_cast<flag>(codifica), static_cast<flag>(ordine),
                                    &impacchettati, 1, 0, nullptr);
        mst_free(&mst);
        if (record <= 0 || impacchettati != static_cast<int64_t>(n))
            return {};
    }
    return out;
}

std::vector<Segmento> treCanali(bool frazioni, const QList<QByteArray> &codici = {"HHZ", "HHN", "HHE"})
{
    // North first: the order in the file must not decide the component.
    return {{codici[1], microsecondi(inizio), sinusoide(1, frazioni)},
            {codici[2], microsecondi(inizio), sinusoide(2, frazioni)},
            {codici[0], microsecondi(inizio), sinusoide(0, frazioni)}};
}

// --- SAC ------------------------------------------------------------------------------------

// SAC with this file's recording as its defaults.
struct Sac : sacprova::Campi
{
    Sac()
    {
        delta = static_cast<float>(1.0 / frequenza);
        riferimento = inizio;
        npts = campioni;
    }
};

using sacprova::sac;

Sac sacComponente(int componente, bool big)
{
    const char *codici[3] = {"HHZ", "HHN", "HHE"};
    Sac s;
    s.kcmpnm = codici[componente];
    s.valori = sinusoide(componente, true);
    s.big = big;
    return s;
}

// --- text -----------------------------------------------------------------------------------

QByteArray numero(float v, char virgola = '.')
{
    QByteArray t = QByteArray::number(static_cast<double>(v), 'f', 3);
    if (virgola != '.')
        t.replace('.', virgola);
    return t;
}

QByteArray saf(bool conInizio = true, const QList<QByteArray> &id = {"V", "N", "E"})
{
    QByteArray t = "SESAME ASCII data format (saf) v. 1   (18/06/2003)\n"
                   "# scritto dal test\n"
                   "STA_CODE = PROVA\n";
    if (conInizio)
        t += "START_TIME = 2026 03 12 10 32 00.000\n";
    t += "SAMP_FREQ = 100\nNDAT = " + QByteArray::number(campioni) + "\n";
    for (int c = 0; c < 3; ++c)
        t += "CH" + QByteArray::number(c) + "_ID = " + id[c] + "\n";
    t += "UNITS = counts\n####--------------------------------------------\n";
    const auto z = sinusoide(0, true), n = sinusoide(1, true), e = sinusoide(2, true);
    for (int i = 0; i < campioni; ++i)
        t += numero(z[i]) + ' ' + numero(n[i]) + ' ' + numero(e[i]) + '\n';
    return t;
}

QByteArray testo(const QByteArray &intestazione, char separatore = ' ', char virgola = '.')
{
    QByteArray t;
    if (!intestazione.isEmpty())
        t += intestazione + '\n';
    const auto z = sinusoide(0, true), n = sinusoide(1, true), e = sinusoide(2, true);
    for (int i = 0; i < campioni; ++i)
        t += numero(z[i], virgola) + separatore + numero(n[i], virgola) + separatore + numero(e[i], virgola) + "\r\n";
    return t;
}

} // namespace

class TstRegistrazioni : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_contatore = 0;

    QString scrivi(const QByteArray &contenuto, const QString &suffisso)
    {
        const QString percorso = m_dir.filePath(u"f%1.%2"_s.arg(++m_contatore).arg(suffisso));
        QFile f(percorso);
        if (!f.open(QIODevice::WriteOnly) || f.write(contenuto) != contenuto.size())
            return {};
        return percorso;
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
        QVERIFY(m_dir.isValid());
    }

    // Every format gives back the same samples, rate, start and mapping.
    void andataERitorno_data()
    {
        QTest::addColumn<QList<QByteArray>>("file");
        QTest::addColumn<QStringList>("suffissi");
        QTest::addColumn<bool>("frazioni");
        QTest::addColumn<bool>("conInizio");
        QTest::addColumn<QStringList>("codici");
        QTest::addColumn<double>("frequenzaData");

        const QStringList hh{u"HHZ"_s, u"HHN"_s, u"HHE"_s};
        const struct { const char *nome; int codifica; bool frazioni; int ordine; } codifiche[] = {
            {"miniSEED Steim2", DE_STEIM2, false, 1},
            {"miniSEED Steim1", DE_STEIM1, false, 1},
            {"miniSEED int32", DE_INT32, false, 1},
            {"miniSEED int16", DE_INT16, false, 1},
            {"miniSEED float32", DE_FLOAT32, true, 1},
            {"miniSEED float64", DE_FLOAT64, true, 1},
            {"miniSEED Steim2 little-endian", DE_STEIM2, false, 0},
        };
        for (const auto &c : codifiche) {
            QTest::newRow(c.nome) << QList<QByteArray>{miniSeed(treCanali(c.frazioni), c.codifica, c.ordine)}
                                  << QStringList{u"mseed"_s} << c.frazioni << true << hh << 0.0;
        }
        {
            QList<QByteArray> tre;
            for (const Segmento &s : treCanali(false))
                tre << miniSeed({s}, DE_STEIM2);
            QTest::newRow("miniSEED three files") << tre << QStringList{u"mseed"_s, u"mseed"_s, u"mseed"_s} << false << true << hh << 0.0;
        }
        {
            // Several records per channel (128-byte records) written out of time order.
            std::vector<Segmento> segmenti;
            for (const Segmento &s : treCanali(false)) {
                const std::vector<float> prima(s.valori.begin(), s.valori.begin() + 400);
                const std::vector<float> dopo(s.valori.begin() + 400, s.valori.end());
                segmenti.push_back({s.canale, s.inizioUs + 4'000'000, dopo});
                segmenti.push_back({s.canale, s.inizioUs, prima});
            }
            QTest::newRow("miniSEED records out of order") << QList<QByteArray>{miniSeed(segmenti, DE_STEIM2, 1, 128)}
                                                           << QStringList{u"bin"_s} << false << true << hh << 0.0;
        }
        for (bool big : {false, true}) {
            QList<QByteArray> tre;
            // The vertical file last: the file order must not decide the component.
            for (int c : {1, 2, 0})
                tre << sac(sacComponente(c, big));
            QStringList codici{u"HHN"_s, u"HHE"_s, u"HHZ"_s};
            QTest::newRow(big ? "SAC big-endian" : "SAC little-endian")
                << tre << QStringList{u"sac"_s, u"sac"_s, u"sac"_s} << true << true << hh << 0.0;
        }
        {
            // No component names: the orientation angles decide.
            QList<QByteArray> tre;
            const float az[3] = {0.0f, 0.0f, 90.0f}, inc[3] = {0.0f, 90.0f, 90.0f};
            for (int c = 0; c < 3; ++c) {
                Sac s = sacComponente(c, false);
                s.kcmpnm = QByteArray();
                s.cmpaz = az[c];
                s.cmpinc = inc[c];
                tre << sac(s);
            }
            QTest::newRow("SAC by orientation") << tre << QStringList{u"SAC"_s, u"SAC"_s, u"SAC"_s} << true << true
                                                << QStringList{QString(), QString(), QString()} << 0.0;
        }
        {
            QList<QByteArray> tre;
            const char *codici[3] = {"HHZ", "HH1", "HH2"};
            for (int c = 0; c < 3; ++c) {
                Sac s = sacComponente(c, true);
                s.kcmpnm = codici[c];
                tre << sac(s);
            }
            QTest::newRow("SAC Z 1 2") << tre << QStringList{u"x"_s, u"x"_s, u"x"_s} << true << true
                                       << QStringList{u"HHZ"_s, u"HH1"_s, u"HH2"_s} << 0.0;
        }
        QTest::newRow("SAF") << QList<QByteArray>{saf()} << QStringList{u"saf"_s} << true << true
                             << QStringList{u"V"_s, u"N"_s, u"E"_s} << 0.0;
        QTest::newRow("SAF without start, read by content") << QList<QByteArray>{saf(false)} << QStringList{u"txt"_s} << true << false
                                                            << QStringList{u"V"_s, u"N"_s, u"E"_s} << 0.0;
        QTest::newRow("text without header") << QList<QByteArray>{testo({})} << QStringList{u"txt"_s} << true << false
                                             << QStringList{u"Z"_s, u"N"_s, u"E"_s} << frequenza;
        QTest::newRow("text with header in another order")
            << QList<QByteArray>{testo("# misura di prova\n\"UD\"\t\"NS\"\t\"EW\"", '\t')} << QStringList{u"dat"_s} << true << false
            << QStringList{u"UD"_s, u"NS"_s, u"EW"_s} << frequenza;
        QTest::newRow("text, semicolons and decimal commas")
            << QList<QByteArray>{testo("Vert;North;East", ';', ',')} << QStringList{u"csv"_s} << true << false
            << QStringList{u"Vert"_s, u"North"_s, u"East"_s} << frequenza;
        QTest::newRow("text, commas") << QList<QByteArray>{testo("Z,N,E", ',')} << QStringList{u"csv"_s} << true << false
                                      << QStringList{u"Z"_s, u"N"_s, u"E"_s} << frequenza;
    }

    void andataERitorno()
    {
        QFETCH(QList<QByteArray>, file);
        QFETCH(QStringList, suffissi);
        QFETCH(bool, frazioni);
        QFETCH(bool, conInizio);
        QFETCH(QStringList, codici);
        QFETCH(double, frequenzaData);

        QStringList percorsi;
        for (qsizetype i = 0; i < file.size(); ++i) {
            QVERIFY(!file[i].isEmpty());
            percorsi << scrivi(file[i], suffissi[i]);
        }
        OpzioniLettura o;
        o.frequenza = frequenzaData;
        const LetturaRegistrazione l = leggiRegistrazione(percorsi, o);
        QVERIFY2(l.registrazione, qPrintable(l.errore));
        QVERIFY(l.errore.isEmpty());
        QVERIFY2(l.avvisi.isEmpty(), qPrintable(l.avvisi.join(u' ')));
        const Registrazione &r = *l.registrazione;
        QCOMPARE(r.frequenza, frequenza);
        QCOMPARE(r.campioni(), campioni);
        QCOMPARE(r.durata(), 10.0);
        QCOMPARE(r.inizio, conInizio ? inizio : QDateTime());
        for (int c = 0; c < 3; ++c) {
            QCOMPARE(r.canali[c].codice, codici[c]);
            QCOMPARE(r.canali[c].frequenza, frequenza);
            QCOMPARE(r.canali[c].campioni, campioni);
            QVERIFY(!r.canali[c].file.isEmpty());
            const std::vector<float> attesi = sinusoide(c, frazioni);
            QCOMPARE(r.zne[c].size(), attesi.size());
            for (size_t i = 0; i < attesi.size(); ++i) {
                if (r.zne[c][i] != attesi[i])
                    QFAIL(qPrintable(u"component %1, sample %2: %3 instead of %4"_s.arg(c).arg(i).arg(r.zne[c][i]).arg(attesi[i])));
            }
        }
    }

    // A gap or an overlap longer than half a sample is refused, naming the channel and the time;
    // jitter within half a sample is joined.
    void continuita_data()
    {
        QTest::addColumn<qint64>("scartoUs");
        QTest::addColumn<QString>("errore");

        QTest::newRow("contiguous") << qint64(0) << QString();
        QTest::newRow("late by 0.3 sample") << qint64(3000) << QString();
        QTest::newRow("early by 0.3 sample") << qint64(-3000) << QString();
        QTest::newRow("late by 0.6 sample") << qint64(6000)
                                            << u"il canale HHN ha un'interruzione di 0,006 s alle 10:32:05 UTC"_s;
        QTest::newRow("gap of 2.5 s") << qint64(2'500'000) << u"il canale HHN ha un'interruzione di 2,5 s alle 10:32:05 UTC"_s;
        QTest::newRow("overlap of 1 s") << qint64(-1'000'000) << u"il canale HHN ha una sovrapposizione di 1 s alle 10:32:05 UTC"_s;
        QTest::newRow("gap of a day") << qint64(86'400'000'000) << u"il canale HHN ha un'interruzione di 86.400 s alle 10:32:05 UTC"_s;
    }

    void continuita()
    {
        QFETCH(qint64, scartoUs);
        QFETCH(QString, errore);

        std::vector<Segmento> segmenti;
        for (const Segmento &s : treCanali(false)) {
            if (s.canale != "HHN") {
                segmenti.push_back(s);
                continue;
            }
            segmenti.push_back({s.canale, s.inizioUs, {s.valori.begin(), s.valori.begin() + 500}});
            segmenti.push_back({s.canale, s.inizioUs + 5'000'000 + scartoUs, {s.valori.begin() + 500, s.valori.end()}});
        }
        const QString percorso = scrivi(miniSeed(segmenti, DE_STEIM2), u"mseed"_s);
        // Messages are Italian whatever the locale.
        QLocale::setDefault(QLocale::c());
        const LetturaRegistrazione l = leggiRegistrazione({percorso}, {});
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
        if (errore.isEmpty()) {
            QVERIFY2(l.registrazione, qPrintable(l.errore));
            QCOMPARE(l.registrazione->campioni(), campioni);
            QCOMPARE(l.registrazione->componente(Componente::N), sinusoide(1, false));
        } else {
            QVERIFY(!l.registrazione);
            QVERIFY2(l.errore.contains(errore), qPrintable(l.errore));
            QVERIFY(l.errore.startsWith(u"Il file «"_s));
        }
    }

    // Channels that start at different times are cut to their common span.
    void intervalloComune()
    {
        QStringList percorsi;
        // Z begins 1 s early, E ends 2 s early.
        for (int c = 0; c < 3; ++c) {
            Sac s = sacComponente(c, false);
            if (c == 0) {
                s.b = -1.0f;
                s.valori.insert(s.valori.begin(), 100, 7.0f);
                s.npts += 100;
            } else if (c == 2) {
                s.valori.resize(800);
                s.npts = 800;
            }
            percorsi << scrivi(sac(s), u"sac"_s);
        }
        const LetturaRegistrazione l = leggiRegistrazione(percorsi, {});
        QVERIFY2(l.registrazione, qPrintable(l.errore));
        const Registrazione &r = *l.registrazione;
        QCOMPARE(r.inizio, inizio);
        QCOMPARE(r.campioni(), 800);
        for (int c = 0; c < 3; ++c) {
            const std::vector<float> attesi = sinusoide(c, true, 800);
            QCOMPARE(r.zne[c], attesi);
        }
        QCOMPARE(r.canali[0].inizio, inizio.addSecs(-1));
        QCOMPARE(r.canali[0].campioni, 1100);
        QCOMPARE(l.avvisi.size(), 2);
        QVERIFY2(l.avvisi.at(0).contains(u"HHZ sono tolti 1 s all'inizio e 2 s alla fine"_s), qPrintable(l.avvisi.at(0)));
        QVERIFY2(l.avvisi.at(1).contains(u"HHN sono tolti 0 s all'inizio e 2 s alla fine"_s), qPrintable(l.avvisi.at(1)));
    }

    // The caller's assignment overrides the codes, and chooses among more than three channels.
    void assegnazione_data()
    {
        QTest::addColumn<QByteArray>("intestazione");
        QTest::addColumn<QList<int>>("canaleDi"); // for Z, N, E; empty: by codes
        QTest::addColumn<QList<int>>("colonnaAttesa");
        QTest::addColumn<QString>("errore");

        QTest::newRow("codes say nothing") << QByteArray("A B C") << QList<int>{} << QList<int>{}
                                           << u"nessun canale è della componente Z (canali: A, B, C)"_s;
        QTest::newRow("assigned") << QByteArray("A B C") << QList<int>{1, 2, 0} << QList<int>{1, 2, 0} << QString();
        QTest::newRow("assignment beats codes") << QByteArray("E Z N") << QList<int>{0, 1, 2} << QList<int>{0, 1, 2} << QString();
        QTest::newRow("codes") << QByteArray("E Z N") << QList<int>{} << QList<int>{1, 2, 0} << QString();
        QTest::newRow("two verticals") << QByteArray("HHZ EHZ HHN") << QList<int>{} << QList<int>{}
                                       << u"i canali HHZ e EHZ sono entrambi della componente Z"_s;
        QTest::newRow("assignment out of range") << QByteArray("A B C") << QList<int>{0, 1, 3} << QList<int>{}
                                                 << u"l'assegnazione indica il canale 4, ma i canali sono 3"_s;
    }

    void assegnazione()
    {
        QFETCH(QByteArray, intestazione);
        QFETCH(QList<int>, canaleDi);
        QFETCH(QList<int>, colonnaAttesa);
        QFETCH(QString, errore);

        OpzioniLettura o;
        o.frequenza = frequenza;
        for (int c = 0; c < canaleDi.size(); ++c)
            o.assegnazione[canaleDi[c]] = static_cast<Componente>(c);
        const LetturaRegistrazione l = leggiRegistrazione({scrivi(testo(intestazione), u"txt"_s)}, o);
        if (!errore.isEmpty()) {
            QVERIFY(!l.registrazione);
            QVERIFY2(l.errore.contains(errore), qPrintable(l.errore));
            return;
        }
        QVERIFY2(l.registrazione, qPrintable(l.errore));
        const QList<QByteArray> nomi = intestazione.split(' ');
        for (int c = 0; c < 3; ++c) {
            QCOMPARE(l.registrazione->zne[c], sinusoide(colonnaAttesa[c], true));
            QCOMPARE(l.registrazione->canali[c].codice, QString::fromLatin1(nomi[colonnaAttesa[c]]));
        }
    }

    void assegnazioneTraPiuCanali()
    {
        // Six channels: by codes two per component; the caller picks the EH? ones.
        std::vector<Segmento> segmenti = treCanali(false);
        for (const Segmento &s : treCanali(true, {"EHZ", "EHN", "EHE"}))
            segmenti.push_back(s);
        const QString percorso = scrivi(miniSeed(segmenti, DE_FLOAT32), u"mseed"_s);
        const IspezioneRegistrazione ispezione = ispezionaRegistrazione({percorso}, {});
        QVERIFY2(ispezione.errore.isEmpty(), qPrintable(ispezione.errore));
        QStringList codici;
        for (const Canale &c : ispezione.canali)
            codici << c.codice;
        QCOMPARE(codici, (QStringList{u"HHN"_s, u"HHE"_s, u"HHZ"_s, u"EHN"_s, u"EHE"_s, u"EHZ"_s}));

        QVERIFY(leggiRegistrazione({percorso}, {}).errore.contains(u"i canali HHN e EHN sono entrambi della componente N"_s));
        OpzioniLettura o;
        o.assegnazione = {{5, Componente::Z}, {3, Componente::N}, {4, Componente::E}};
        const LetturaRegistrazione l = leggiRegistrazione({percorso}, o);
        QVERIFY2(l.registrazione, qPrintable(l.errore));
        QCOMPARE(l.registrazione->canali[0].codice, u"EHZ"_s);
        for (int c = 0; c < 3; ++c)
            QCOMPARE(l.registrazione->zne[c], sinusoide(c, true));
        QCOMPARE(l.avvisi.size(), 3); // the HH? channels are not used
    }

    // The inspection lists the channels without their samples.
    void ispezione_data()
    {
        QTest::addColumn<QByteArray>("contenuto");
        QTest::addColumn<QString>("suffisso");
        QTest::addColumn<QStringList>("codici");
        QTest::addColumn<bool>("conInizio");
        QTest::addColumn<double>("frequenzaAttesa");

        QTest::newRow("miniSEED") << miniSeed(treCanali(false), DE_STEIM2) << u"mseed"_s
                                  << QStringList{u"HHN"_s, u"HHE"_s, u"HHZ"_s} << true << frequenza;
        QTest::newRow("SAC") << sac(sacComponente(2, true)) << u"sac"_s << QStringList{u"HHE"_s} << true << frequenza;
        QTest::newRow("SAF") << saf(false) << u"saf"_s << QStringList{u"V"_s, u"N"_s, u"E"_s} << false << frequenza;
        QTest::newRow("text, rate not yet typed") << testo("HHZ HHN HHE") << u"txt"_s
                                                  << QStringList{u"HHZ"_s, u"HHN"_s, u"HHE"_s} << false << 0.0;
    }

    void ispezione()
    {
        QFETCH(QByteArray, contenuto);
        QFETCH(QString, suffisso);
        QFETCH(QStringList, codici);
        QFETCH(bool, conInizio);
        QFETCH(double, frequenzaAttesa);

        const IspezioneRegistrazione i = ispezionaRegistrazione({scrivi(contenuto, suffisso)}, {});
        QVERIFY2(i.errore.isEmpty(), qPrintable(i.errore));
        QCOMPARE(i.canali.size(), codici.size());
        for (qsizetype c = 0; c < codici.size(); ++c) {
            QCOMPARE(i.canali[c].codice, codici[c]);
            QCOMPARE(i.canali[c].frequenza, frequenzaAttesa);
            QCOMPARE(i.canali[c].campioni, campioni);
            QCOMPARE(i.canali[c].inizio, conInizio ? inizio : QDateTime());
        }
    }

    // Numbers in text files do not depend on the program's locale.
    void numeriELocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<char>("separatore");
        QTest::addColumn<char>("virgola");

        for (const auto &[nome, locale] : {std::pair{"italiano", QLocale(QLocale::Italian, QLocale::Italy)},
                                           std::pair{"inglese", QLocale(QLocale::English, QLocale::UnitedStates)}}) {
            QTest::newRow(qPrintable(u"%1, punto"_s.arg(QLatin1StringView(nome)))) << locale << ' ' << '.';
            QTest::newRow(qPrintable(u"%1, virgola"_s.arg(QLatin1StringView(nome)))) << locale << ';' << ',';
        }
    }

    void numeriELocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(char, separatore);
        QFETCH(char, virgola);

        QLocale::setDefault(locale);
        OpzioniLettura o;
        o.frequenza = frequenza;
        const LetturaRegistrazione l = leggiRegistrazione({scrivi(testo({}, separatore, virgola), u"txt"_s)}, o);
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
        QVERIFY2(l.registrazione, qPrintable(l.errore));
        for (int c = 0; c < 3; ++c)
            QCOMPARE(l.registrazione->zne[c], sinusoide(c, true));
    }

    // Bad files: one Italian sentence, nothing loaded.
    void fileSbagliati_data()
    {
        QTest::addColumn<QList<QByteArray>>("file");
        QTest::addColumn<QString>("suffisso");
        QTest::addColumn<double>("frequenzaData");
        QTest::addColumn<QString>("errore");

        const QByteArray buono = saf();
        const auto sostituisci = [&](const QByteArray &da, const QByteArray &a) { return QByteArray(buono).replace(da, a); };
        QTest::newRow("SAF cut") << QList<QByteArray>{buono.left(buono.indexOf('\n', buono.size() / 2) + 1)} << u"saf"_s << 0.0
                                 << u"il file è troncato: NDAT dichiara 1000 campioni, le righe di dati sono 496"_s;
        QTest::newRow("SAF cut in a row") << QList<QByteArray>{buono.left(buono.lastIndexOf(' '))} << u"saf"_s << 0.0
                                          << u"riga 1011: servono 3 valori per riga, ce ne sono 2"_s;
        QTest::newRow("SAF without SAMP_FREQ") << QList<QByteArray>{sostituisci("SAMP_FREQ = 100\n", "")} << u"saf"_s << 0.0
                                               << u"(SESAME ASCII): manca la chiave SAMP_FREQ nell'intestazione."_s;
        QTest::newRow("SAF rate 0") << QList<QByteArray>{sostituisci("SAMP_FREQ = 100", "SAMP_FREQ = 0")} << u"saf"_s << 0.0
                                    << u"riga 5: la frequenza di campionamento non è positiva («SAMP_FREQ = 0»)"_s;
        QTest::newRow("SAF letter in a number") << QList<QByteArray>{sostituisci("\n0.000 0.000 0.000\n", "\n0.000 0.0O0 0.000\n")}
                                                << u"saf"_s << 0.0 << u"riga 12: numero non leggibile («0.000 0.0O0 0.000»)"_s;
        QTest::newRow("SAF two columns") << QList<QByteArray>{sostituisci("\n0.000 0.000 0.000\n", "\n0.000 0.000\n")}
                                         << u"saf"_s << 0.0 << u"riga 12: servono 3 valori per riga, ce ne sono 2"_s;
        QTest::newRow("SAF without ####") << QList<QByteArray>{sostituisci("####", "")} << u"saf"_s << 0.0
                                          << u"riga 11: riga d'intestazione senza «CHIAVE = valore»"_s;
        QTest::newRow("SAF bad start") << QList<QByteArray>{sostituisci("2026 03 12", "2026 02 30")} << u"saf"_s << 0.0
                                       << u"START_TIME non è nella forma"_s;
        QTest::newRow("SAF NDAT too large") << QList<QByteArray>{sostituisci("NDAT = 1000", "NDAT = 900000000")} << u"saf"_s << 0.0
                                            << u"NDAT supera 172800000 campioni"_s;
        QTest::newRow("text without rate") << QList<QByteArray>{testo({})} << u"txt"_s << 0.0
                                           << u"un file di testo non dice la frequenza di campionamento: va indicata"_s;
        QTest::newRow("text two columns") << QList<QByteArray>{QByteArray("1 2\n3 4\n")} << u"txt"_s << frequenza
                                          << u"riga 1: servono 3 colonne (Z, N, E), ce ne sono 2 («1 2»)"_s;
        QTest::newRow("text letter in a number") << QList<QByteArray>{QByteArray("Z N E\n1 2 3\n4 5x 6\n")} << u"txt"_s << frequenza
                                                 << u"riga 3: numero non leggibile («4 5x 6»)"_s;
        QTest::newRow("text nan") << QList<QByteArray>{QByteArray("1 2 3\nnan 5 6\n")} << u"txt"_s << frequenza
                                  << u"riga 2: numero non leggibile"_s;
        QTest::newRow("text header only") << QList<QByteArray>{QByteArray("Z N E\n")} << u"txt"_s << frequenza
                                          << u"nessuna riga di dati"_s;
        QTest::newRow("text binary") << QList<QByteArray>{QByteArray("1 2 3\n\0\0\0", 9)} << u"txt"_s << frequenza
                                     << u"il file è binario, non di testo"_s;
        QTest::newRow("text UTF-16") << QList<QByteArray>{QByteArray("\xFF\xFE" "1\0 \0" "2\0 \0" "3\0\n\0", 14)} << u"txt"_s
                                     << frequenza << u"il file è in codifica UTF-16"_s;
        QTest::newRow("empty") << QList<QByteArray>{QByteArray()} << u"mseed"_s << 0.0 << u"è vuoto"_s;

        Sac corto = sacComponente(0, false);
        corto.valori.resize(10);
        QTest::newRow("SAC cut") << QList<QByteArray>{sac(corto)} << u"sac"_s << 0.0
                                 << u"il file è troncato: NPTS dichiara 1000 campioni, ce ne sono 10"_s;
        QTest::newRow("SAC header cut") << QList<QByteArray>{sac(sacComponente(0, false)).left(400)} << u"sac"_s << 0.0
                                        << u"il file è più corto di un'intestazione SAC (632 byte)"_s;
        Sac versione = sacComponente(0, true);
        versione.nvhdr = 7;
        QTest::newRow("SAC NVHDR 7") << QList<QByteArray>{sac(versione)} << u"sac"_s << 0.0 << u"NVHDR diverso da 6"_s;
        Sac nulla = sacComponente(0, true);
        nulla.delta = 0.0f;
        QTest::newRow("SAC DELTA 0") << QList<QByteArray>{sac(nulla)} << u"sac"_s << 0.0
                                     << u"il passo di campionamento (DELTA) manca o non è positivo"_s;
        Sac enorme = sacComponente(0, false);
        enorme.npts = 200'000'000;
        QTest::newRow("SAC NPTS too large") << QList<QByteArray>{sac(enorme)} << u"sac"_s << 0.0 << u"il file supera 172800000 campioni"_s;
        Sac nan = sacComponente(0, false);
        nan.valori[3] = std::numeric_limits<float>::quiet_NaN();
        QTest::newRow("SAC nan") << QList<QByteArray>{sac(nan)} << u"sac"_s << 0.0 << u"il campione 4 non è un numero"_s;
        QTest::newRow("SAC two components") << QList<QByteArray>{sac(sacComponente(0, false)), sac(sacComponente(1, false))}
                                            << u"sac"_s << 0.0 << u"servono tre componenti (Z, N, E), ma i canali sono 2 (HHZ, HHN)"_s;
        {
            Sac lento = sacComponente(2, false);
            lento.delta = 0.02f;
            QTest::newRow("SAC rates differ")
                << QList<QByteArray>{sac(sacComponente(0, false)), sac(sacComponente(1, false)), sac(lento)} << u"sac"_s << 0.0
                << u"le componenti hanno frequenze di campionamento diverse (HHZ 100 Hz, HHN 100 Hz, HHE 50 Hz)"_s;
            Sac dopo = sacComponente(2, false);
            dopo.b = 20.0f;
            QTest::newRow("SAC no common span")
                << QList<QByteArray>{sac(sacComponente(0, false)), sac(sacComponente(1, false)), sac(dopo)} << u"sac"_s << 0.0
                << u"i tre canali non hanno un intervallo di tempo in comune"_s;
        }
        QTest::newRow("four files") << QList<QByteArray>{saf(), saf(), saf(), saf()} << u"saf"_s << 0.0
                                    << u"tre file con un canale ciascuno, non 4 file"_s;

        const QByteArray ms = miniSeed(treCanali(false), DE_STEIM2);
        QTest::newRow("miniSEED two channels")
            << QList<QByteArray>{miniSeed({treCanali(false)[0], treCanali(false)[2]}, DE_STEIM2)} << u"mseed"_s << 0.0
            << u"servono tre componenti (Z, N, E), ma i canali sono 2 (HHN, HHZ)"_s;
        QTest::newRow("miniSEED cut") << QList<QByteArray>{ms.left(ms.size() - 300)} << u"mseed"_s << 0.0 << u"il file è troncato"_s;
        QTest::newRow("miniSEED with trailing junk") << QList<QByteArray>{ms + QByteArray(600, 'x')} << u"mseed"_s << 0.0
                                                     << u"dati non miniSEED al byte"_s;
        QTest::newRow("miniSEED suffix, not miniSEED") << QList<QByteArray>{QByteArray(1024, 'x')} << u"mseed"_s << 0.0
                                                       << u"record 1: non è un file miniSEED"_s;
        std::vector<Segmento> lento = treCanali(false);
        lento[0].rate = 0.0;
        QTest::newRow("miniSEED rate 0") << QList<QByteArray>{miniSeed(lento, DE_STEIM2)} << u"mseed"_s << 0.0
                                         << u"il canale HHN ha frequenza di campionamento nulla"_s;
        std::vector<Segmento> diverse = treCanali(false);
        diverse[1].rate = 200.0;
        QTest::newRow("miniSEED rates differ") << QList<QByteArray>{miniSeed(diverse, DE_STEIM2)} << u"mseed"_s << 0.0
                                               << u"frequenze di campionamento diverse"_s;
    }

    void fileSbagliati()
    {
        QFETCH(QList<QByteArray>, file);
        QFETCH(QString, suffisso);
        QFETCH(double, frequenzaData);
        QFETCH(QString, errore);

        QStringList percorsi;
        for (const QByteArray &f : file)
            percorsi << scrivi(f, suffisso);
        OpzioniLettura o;
        o.frequenza = frequenzaData;
        const LetturaRegistrazione l = leggiRegistrazione(percorsi, o);
        QVERIFY(!l.registrazione);
        QVERIFY2(l.errore.contains(errore), qPrintable(l.errore));
        QVERIFY2(l.errore.endsWith(u'.') && l.errore.count(u". "_s) == 0, qPrintable(l.errore));
        QVERIFY(l.errore.at(0).isUpper());
    }

    void fileMancante()
    {
        const LetturaRegistrazione l = leggiRegistrazione({m_dir.filePath(u"non-esiste.mseed"_s)}, {});
        QVERIFY(!l.registrazione);
        QVERIFY2(l.errore.startsWith(u"Impossibile aprire il file «"_s), qPrintable(l.errore));
        // Italian to the end, not the system's English reason.
        QVERIFY2(l.errore.endsWith(u"»: il file non esiste."_s), qPrintable(l.errore));
    }
};

QTEST_GUILESS_MAIN(TstRegistrazioni)
#include "tst_registrazioni.moc"
