// SPDX-License-Identifier: GPL-3.0-or-later
#include "hv.h"
#include "filedati.h"
#include "lettorihv.h"
#include "misurefile.h"
#include "modo.h"
#include "registrazioneprova.h"
#include "scritturahv.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <bit>
#include <cmath>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

bool vicini(double a, double b, double tolleranza = 1e-8)
{
    return std::fabs(a - b) <= tolleranza * std::max(std::fabs(a), std::fabs(b));
}

// Values with more digits than the seven the format promises, so that a writer keeping fewer
// shows up.
EsportazioneHV esempio()
{
    EsportazioneHV e;
    for (int i = 0; i < 50; ++i) {
        const double f = 0.3 * std::pow(1.1, i) + 1.234567891e-4;
        e.curva.frequenze.append(f);
        e.curva.media.append(1.0 + 3.0 / (1.0 + std::pow(std::log(f / 2.345678912), 2) * 20.0));
        e.curva.sigma.append(1.0 + 0.123456789 * (1 + i % 3));
    }
    e.finestre = 27;
    e.f0Media = 2.345678912;
    e.A0 = 4.0123456789;
    e.f0Finestre = 2.298765432;
    e.sigmaF = 0.187654321;
    return e;
}

// One component as SAC: little-endian, evenly sampled, the fields it does not need undefined.
QByteArray sac(const QByteArray &codice, const QList<float> &campioni, double frequenza)
{
    QByteArray out(632, '\0');
    const auto parola = [&out](int indice, quint32 v) { qToLittleEndian(v, out.data() + indice * 4); };
    const auto intero = [&parola](int indice, qint32 v) { parola(indice, static_cast<quint32>(v)); };
    for (int i = 0; i < 70; ++i)
        parola(i, std::bit_cast<quint32>(-12345.0f));
    for (int i = 70; i < 110; ++i)
        intero(i, -12345);
    for (int i = 0; i < 24; ++i)
        std::memcpy(out.data() + 440 + i * 8, "-12345  ", 8);
    parola(0, std::bit_cast<quint32>(static_cast<float>(1.0 / frequenza))); // DELTA
    parola(5, std::bit_cast<quint32>(0.0f));                                // B
    const qint32 inizio[] = {2026, 124, 10, 0, 0, 0}; // NZYEAR, NZJDAY, NZHOUR, NZMIN, NZSEC, NZMSEC
    for (int i = 0; i < 6; ++i)
        intero(70 + i, inizio[i]);
    intero(76, 6);                                   // NVHDR
    intero(79, static_cast<qint32>(campioni.size())); // NPTS
    intero(85, 1);                                   // IFTYPE: a time series
    intero(105, 1);                                  // LEVEN
    std::memcpy(out.data() + 600, codice.leftJustified(8, ' ').constData(), 8); // KCMPNM
    for (float v : campioni) {
        char b[4];
        qToLittleEndian(std::bit_cast<quint32>(v), b);
        out.append(b, 4);
    }
    return out;
}

struct Corsa
{
    int stato = -1;
    QString uscita;
    QString errori;
};

Corsa corri(const QStringList &argomenti)
{
    QBuffer uscita, errori;
    uscita.open(QIODevice::WriteOnly);
    errori.open(QIODevice::WriteOnly);
    Corsa c;
    c.stato = cli::principale(QStringList{u"doppia-risonanza"_s} + argomenti, uscita, errori);
    c.uscita = QString::fromUtf8(uscita.data());
    c.errori = QString::fromUtf8(errori.data());
    return c;
}

} // namespace

class TestHV : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void rilettura_data();
    void rilettura();
    void csv();

    void rigaDiComando_data();
    void rigaDiComando();
    void aiuto();
    void fileDati_data();
    void fileDati();
    void fileDatiVersionePrecedente_data();
    void fileDatiVersionePrecedente();

private:
    QTemporaryDir m_cartella;
    QString m_reg1, m_reg2, m_breve, m_testo, m_treFile;
};

void TestHV::initTestCase()
{
    QVERIFY(m_cartella.isValid());
    m_reg1 = m_cartella.filePath(u"stazione1.saf"_s);
    m_reg2 = m_cartella.filePath(u"stazione2.saf"_s);
    m_breve = m_cartella.filePath(u"breve.saf"_s);
    RegistrazioneProva a;
    a.secondi = 400.0;
    QVERIFY(a.scrivi(m_reg1));
    RegistrazioneProva b = a;
    b.f0 = 5.0;
    b.seme = 11;
    QVERIFY(b.scrivi(m_reg2));
    RegistrazioneProva c = a;
    c.secondi = 15.0;
    QVERIFY(c.scrivi(m_breve));
    // The same as plain text columns: the rate comes from the command line.
    QByteArray saf = a.saf();
    m_testo = m_cartella.filePath(u"stazione1.txt"_s);
    QFile t(m_testo);
    QVERIFY(t.open(QIODevice::WriteOnly));
    t.write("Z N E\n" + saf.mid(saf.indexOf("####\n") + 5));
    t.close();
    // And as three SAC files of one component each, named together as "z,n,e".
    QStringList tre;
    QList<QList<float>> colonne(3);
    const QList<QByteArray> righe = saf.mid(saf.indexOf("####\n") + 5).split('\n');
    for (const QByteArray &riga : righe) {
        const QList<QByteArray> valori = riga.split(' ');
        for (qsizetype k = 0; k < 3 && valori.size() == 3; ++k)
            colonne[k].append(valori.at(k).toFloat());
    }
    for (const QByteArray &codice : {"HHZ"_ba, "HHN"_ba, "HHE"_ba}) {
        tre.append(m_cartella.filePath(u"tre_%1.sac"_s.arg(QString::fromLatin1(codice.right(1).toLower()))));
        QFile f(tre.last());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(sac(codice, colonne.at(tre.size() - 1), a.frequenza));
    }
    m_treFile = hv::nomeDi(tre);
}

void TestHV::rilettura_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("conSigma");
    QTest::addColumn<double>("sigmaF");

    QTest::newRow("italiano, con σA") << QLocale(QLocale::Italian, QLocale::Italy) << true << 0.187654321;
    QTest::newRow("C, con σA") << QLocale::c() << true << 0.187654321;
    QTest::newRow("senza σA: minimo e massimo uguali alla media") << QLocale(QLocale::Italian, QLocale::Italy) << false << 0.187654321;
    QTest::newRow("σf nullo, una finestra sola") << QLocale(QLocale::Italian, QLocale::Italy) << true << 0.0;
    QTest::newRow("σf oltre f0: f0 dalla curva media") << QLocale(QLocale::Italian, QLocale::Italy) << true << 3.0;
}

void TestHV::rilettura()
{
    QFETCH(QLocale, locale);
    QFETCH(bool, conSigma);
    QFETCH(double, sigmaF);
    QLocale::setDefault(locale);

    EsportazioneHV e = esempio();
    e.sigmaF = sigmaF;
    if (!conSigma)
        e.curva.sigma.clear();
    const QByteArray testo = testoGeopsy(e);
    QVERIFY(!testo.contains(','));

    LettoreGeopsy lettore;
    CurvaHV letta;
    QVERIFY2(lettore.parse(QByteArrayView(testo), letta), qPrintable(lettore.errorString()));
    QCOMPARE(lettorePer(testo.left(4096), u"hv"_s)->nome(), lettore.nome());
    QCOMPARE(letta.size(), e.curva.size());
    for (qsizetype i = 0; i < letta.size(); ++i) {
        QVERIFY2(vicini(letta.frequenze.at(i), e.curva.frequenze.at(i)), qPrintable(QString::number(i)));
        QVERIFY2(vicini(letta.media.at(i), e.curva.media.at(i)), qPrintable(QString::number(i)));
        if (conSigma)
            QVERIFY2(vicini(letta.sigma.at(i), e.curva.sigma.at(i)), qPrintable(QString::number(i)));
        else
            QVERIFY(!letta.haSigma() || letta.sigma.at(i) == 1.0);
    }
    QCOMPARE(letta.finestre, e.finestre);
    QVERIFY(letta.A0 && vicini(*letta.A0, *e.A0));
    QVERIFY(letta.f0 && letta.sigmaF0.has_value() == (sigmaF < *e.f0Finestre));
    if (sigmaF < *e.f0Finestre) {
        QVERIFY(vicini(*letta.f0, *e.f0Finestre));
        QVERIFY(std::fabs(*letta.sigmaF0 - sigmaF) < 1e-8);
    } else {
        QVERIFY(vicini(*letta.f0, *e.f0Media));
    }
    QLocale::setDefault(QLocale::c());
}

void TestHV::csv()
{
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    const EsportazioneHV e = esempio();
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(u"curva.csv"_s);
    QVERIFY(!salvaCurvaHV(percorso, e, FormatoHV::Csv));
    const LetturaCurvaHV letta = leggiCurvaHV(percorso);
    QVERIFY2(letta.curva, qPrintable(letta.errore));
    QCOMPARE(letta.curva->size(), e.curva.size());
    for (qsizetype i = 0; i < e.curva.size(); ++i) {
        QVERIFY(vicini(letta.curva->media.at(i), e.curva.media.at(i)));
        QVERIFY(vicini(letta.curva->sigma.at(i), e.curva.sigma.at(i)));
    }
    QLocale::setDefault(QLocale::c());
}

void TestHV::rigaDiComando_data()
{
    QTest::addColumn<QStringList>("argomenti");
    QTest::addColumn<int>("stato");
    QTest::addColumn<int>("righe");        // lines on stdout
    QTest::addColumn<QStringList>("curve"); // files written under the output, read back
    QTest::addColumn<QString>("errore");   // a piece of stderr; empty: stderr stays empty

    const QString uno = u"@1"_s, due = u"@2"_s, breve = u"@breve"_s, testo = u"@testo"_s, tre = u"@tre"_s, out = u"@out/"_s;
    QTest::newRow("una registrazione in un file .hv")
        << QStringList{u"--hv"_s, uno, u"--output"_s, out + u"curva.hv"_s, u"--finestra"_s, u"20"_s} << 0 << 1
        << QStringList{u"curva.hv"_s} << QString();
    QTest::newRow("due registrazioni in una cartella, una curva ciascuna")
        << QStringList{u"--hv"_s, uno, due, u"--output"_s, out + u"curve"_s, u"--finestra=20"_s, u"--sovrapposizione"_s, u"50"_s}
        << 0 << 2 << QStringList{u"curve/stazione1.hv"_s, u"curve/stazione2.hv"_s} << QString();
    QTest::newRow("csv chiesto dal formato, decimale con la virgola")
        << QStringList{u"--hv"_s, uno, u"--output"_s, out + u"curva.txt"_s, u"--formato"_s, u"csv"_s, u"--finestra"_s, u"20,0"_s,
                       u"--orizzontale"_s, u"geometrica"_s, u"--antitrigger"_s, u"1,30,0.2,4"_s, u"--rifiuto-frequenza"_s, u"2"_s}
        << 0 << 1 << QStringList{u"curva.txt"_s} << QString();
    QTest::newRow("testo semplice con il campionamento indicato")
        << QStringList{u"--hv"_s, testo, u"--campionamento"_s, u"100"_s, u"--output"_s, out + u"t.hv"_s, u"--finestra"_s, u"20"_s,
                       u"--orizzontale"_s, u"30"_s, u"--picco"_s, u"1,10"_s}
        << 0 << 1 << QStringList{u"t.hv"_s} << QString();
    QTest::newRow("una registrazione in tre file, uniti da virgole, e una in uno")
        << QStringList{u"--hv"_s, tre, uno, u"--output"_s, out + u"curve"_s, u"--finestra"_s, u"20"_s}
        << 0 << 2 << QStringList{u"curve/tre_z.hv"_s, u"curve/stazione1.hv"_s} << QString();
    QTest::newRow("un'opzione tra due --hv: due registrazioni")
        << QStringList{u"--hv"_s, uno, u"--finestra"_s, u"20"_s, u"--hv"_s, due, u"--output"_s, out + u"curve"_s} << 0 << 2
        << QStringList{u"curve/stazione1.hv"_s, u"curve/stazione2.hv"_s} << QString();
    QTest::newRow("una registrazione dopo un'altra opzione: inattesa")
        << QStringList{u"--hv"_s, uno, u"--finestra"_s, u"20"_s, due, u"--output"_s, out + u"curve"_s} << 2 << 0 << QStringList()
        << u"Argomento inatteso: "_s + due;
    QTest::newRow("--hv senza registrazione")
        << QStringList{u"--hv"_s, u"--output"_s, out + u"x.hv"_s} << 2 << 0 << QStringList() << u"Manca il valore dopo --hv"_s;
    QTest::newRow("seconda registrazione senza nome")
        << QStringList{u"--hv"_s, uno, u","_s, u"--output"_s, out + u"x.hv"_s} << 2 << 0 << QStringList()
        << u"--hv vuole il nome di una registrazione"_s;
    QTest::newRow("un modo alla volta")
        << QStringList{u"--hv"_s, uno, u"--output"_s, out + u"x.hv"_s, u"--profilo"_s, u"p.csv"_s} << 2 << 0 << QStringList()
        << u"Un modo alla volta: --hv oppure --profilo"_s;
    QTest::newRow("testo semplice senza campionamento: rifiutata")
        << QStringList{u"--hv"_s, testo, u"--output"_s, out + u"t.hv"_s} << 1 << 0 << QStringList() << u"frequenza di campionamento"_s;
    QTest::newRow("una registrazione mancante tra due: l'altra elaborata")
        << QStringList{u"--hv"_s, u"@nessuna.saf"_s, uno, u"--output"_s, out + u"c"_s, u"--finestra"_s, u"20"_s} << 1 << 1
        << QStringList{u"c/stazione1.hv"_s} << u"nessuna.saf"_s;
    QTest::newRow("registrazione più breve di una finestra: rifiutata")
        << QStringList{u"--hv"_s, breve, u"--output"_s, out + u"b.hv"_s, u"--finestra"_s, u"20"_s} << 1 << 0 << QStringList()
        << u"breve.saf"_s;
    QTest::newRow("cartella di destinazione inesistente: errore di scrittura")
        << QStringList{u"--hv"_s, uno, u"--output"_s, out + u"manca/curva.hv"_s, u"--finestra"_s, u"20"_s} << 2 << 0
        << QStringList() << u"non riesco a scrivere"_s;
    QTest::newRow("senza --output") << QStringList{u"--hv"_s, uno} << 2 << 0 << QStringList()
                                    << u"Manca --output con il file o la cartella delle curve"_s;
    QTest::newRow("opzione sconosciuta")
        << QStringList{u"--hv"_s, uno, u"--output"_s, out + u"x.hv"_s, u"--finestre"_s, u"20"_s} << 2 << 0 << QStringList()
        << u"Opzione sconosciuta: --finestre"_s;
    QTest::newRow("antitrigger con tre valori")
        << QStringList{u"--hv"_s, uno, u"--output"_s, out + u"x.hv"_s, u"--antitrigger"_s, u"1,30,0.2"_s} << 2 << 0
        << QStringList() << u"--antitrigger vuole"_s;
    QTest::newRow("finestra negativa") << QStringList{u"--hv"_s, uno, u"--output"_s, out + u"x.hv"_s, u"--finestra"_s, u"-5"_s}
                                       << 2 << 0 << QStringList() << u"--finestra vuole un numero positivo"_s;
    QTest::newRow("fmax sotto fmin")
        << QStringList{u"--hv"_s, uno, u"--output"_s, out + u"x.hv"_s, u"--fmin"_s, u"10"_s, u"--fmax"_s, u"5"_s} << 2 << 0
        << QStringList() << u"--fmax deve superare --fmin"_s;
    QTest::newRow("formato sconosciuto")
        << QStringList{u"--hv"_s, uno, u"--output"_s, out + u"x.hv"_s, u"--formato"_s, u"xls"_s} << 2 << 0 << QStringList()
        << u"--formato vuole"_s;
    QTest::newRow("valore mancante in fondo") << QStringList{u"--hv"_s, uno, u"--output"_s} << 2 << 0 << QStringList()
                                              << u"Manca il valore dopo --output"_s;
}

void TestHV::rigaDiComando()
{
    QFETCH(QStringList, argomenti);
    QFETCH(int, stato);
    QFETCH(int, righe);
    QFETCH(QStringList, curve);
    QFETCH(QString, errore);
    // Italian locale on purpose: nothing written may take a decimal comma from it.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));

    QTemporaryDir uscite;
    for (QString &a : argomenti) {
        a.replace(u"@out/"_s, uscite.path() + u'/');
        if (a == u"@1"_s)
            a = m_reg1;
        else if (a == u"@2"_s)
            a = m_reg2;
        else if (a == u"@breve"_s)
            a = m_breve;
        else if (a == u"@testo"_s)
            a = m_testo;
        else if (a == u"@tre"_s)
            a = m_treFile;
        else if (a.startsWith(u'@'))
            a = m_cartella.filePath(a.mid(1));
    }
    errore.replace(u"@2"_s, m_reg2);
    const Corsa c = corri(argomenti);
    QVERIFY2(c.stato == stato, qPrintable(c.errori));
    const QStringList linee = c.uscita.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(linee.size(), righe);
    if (errore.isEmpty())
        QVERIFY2(c.errori.isEmpty(), qPrintable(c.errori));
    else
        QVERIFY2(c.errori.contains(errore), qPrintable(c.errori));
    if (stato == 2)
        QVERIFY(c.errori.contains(u"doppia-risonanza: "_s));

    // Each line: the recording, the windows, f0 and A0, f0 from windows ± σf, SESAME counts;
    // numbers with a point, the peak where the recording has its resonance.
    static const QRegularExpression forma(
        uR"(^[^\t]+\tfinestre (\d+)/(\d+)\tf0 ([0-9.]+) Hz\tA0 ([0-9.]+)\tf0 finestre [0-9.]+ ± [0-9.]+ Hz\tSESAME affidabilità [0-3]/3 chiarezza [0-6]/6$)"_s);
    for (const QString &l : linee) {
        const auto m = forma.match(l);
        QVERIFY2(m.hasMatch(), qPrintable(l));
        QVERIFY(m.captured(1).toInt() > 0 && m.captured(1).toInt() <= m.captured(2).toInt());
        const double f0 = m.captured(3).toDouble();
        const double atteso = l.contains(u"stazione2"_s) ? 5.0 : 2.0;
        QVERIFY2(std::fabs(f0 - atteso) < 0.25 * atteso, qPrintable(l));
        QVERIFY(m.captured(4).toDouble() > 1.5);
    }
    for (const QString &nome : curve) {
        const LetturaCurvaHV letta = leggiCurvaHV(QDir(uscite.path()).filePath(nome));
        QVERIFY2(letta.curva, qPrintable(letta.errore));
        QCOMPARE(letta.curva->size(), 2048);
        QVERIFY(letta.curva->haSigma());
    }
    QLocale::setDefault(QLocale::c());
}

void TestHV::aiuto()
{
    const Corsa c = corri({u"--hv"_s, u"--help"_s});
    QCOMPARE(c.stato, 0);
    QVERIFY(c.errori.isEmpty());
    QVERIFY(c.uscita.startsWith(u"Uso: "_s));
    QVERIFY(c.uscita.contains(u"\n     doppia-risonanza --hv REGISTRAZIONE [...] --output FILE|CARTELLA"_s));
    for (const QString &opzione : {u"--output FILE|CARTELLA"_s, u"--finestra S"_s, u"--sovrapposizione P"_s, u"--tukey A"_s,
                                   u"--ko B"_s, u"--fmin HZ"_s, u"--fmax HZ"_s, u"--punti N"_s,
                                   u"--orizzontale quadratica|geometrica|AZIMUT_GRADI"_s, u"--antitrigger STA,LTA,MIN,MAX"_s,
                                   u"--rifiuto-frequenza N"_s, u"--picco FMIN,FMAX"_s, u"--formato hv|csv"_s})
        QVERIFY2(c.uscita.contains(u"\n  "_s + opzione + u' '), qPrintable(opzione));
}

void TestHV::fileDati_data()
{
    QTest::addColumn<QStringList>("nomi");
    QTest::addColumn<bool>("manca");

    QTest::newRow("un file") << QStringList{u"reg0.sac"_s} << false;
    QTest::newRow("tre file, uno per riga") << QStringList{u"reg0.sac"_s, u"reg1.sac"_s, u"reg2.sac"_s} << false;
    QTest::newRow("registrazione sparita: valori salvati e avviso")
        << QStringList{u"reg0.sac"_s, u"reg1.sac"_s, u"reg2.sac"_s} << true;
    // A comma is legal in a path: joined by commas it came back as two files.
    QTest::newRow("un file con la virgola nel nome") << QStringList{u"rilievo, punto 3.sac"_s} << false;
    QTest::newRow("tre file con la virgola nel nome")
        << QStringList{u"rilievo, punto 3 Z.sac"_s, u"rilievo, punto 3 N.sac"_s, u"rilievo, punto 3 E.sac"_s} << false;
}

// The recording and its processing's choices go through the data file as key=value lines; the
// recording itself is not copied.
void TestHV::fileDati()
{
    QFETCH(QStringList, nomi);
    QFETCH(bool, manca);
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    QTemporaryDir cartella;
    QStringList percorsi;
    for (const QString &nome : nomi) {
        percorsi.append(cartella.filePath(nome));
        QFile f(percorsi.last());
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    ParametriHV parametri;
    parametri.lunghezzaFinestra = 25.5;
    parametri.antitrigger = true;
    parametri.staLtaMax = 3.25;
    parametri.orizzontale = Orizzontale::Azimut;
    parametri.azimut = 30.0;
    Misure m;
    m.f0 = 2.5f;
    m.sigmaF = 0.25f;
    m.A0 = 4.0f;
    m.nw = 18;
    m.lw = 25.5f;
    m.fileRegistrazione = percorsi;
    m.parametriHV = parametri.chiavi();

    const QList<filedati::Voce> voci = misurefile::voci(m);
    const auto chiave = [&voci](const QString &nome) {
        for (const filedati::Voce &v : voci) {
            if (v.chiave == nome)
                return v.valore;
        }
        return QString();
    };
    QCOMPARE(chiave(u"hv_finestra"_s), u"25.5"_s);
    QCOMPARE(chiave(u"hv_stalta_max"_s), u"3.25"_s);
    // One path per line, escaped as every text is; one file writes its path as it always did.
    QCOMPARE(chiave(u"file_registrazione"_s), percorsi.join(u"\\n"_s));
    QVERIFY(chiave(u"file_curva"_s).isEmpty());

    const QString dati = cartella.filePath(u"progetto.dat"_s);
    QFile f(dati);
    QVERIFY(f.open(QIODevice::WriteOnly));
    const QByteArray scritto = filedati::componi({u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s}, voci);
    f.write(scritto);
    f.close();
    if (percorsi.size() == 1)
        QVERIFY(scritto.contains(QByteArray("\r\nfile_registrazione=" + percorsi.first().toUtf8() + "\r\n")));
    if (manca)
        QVERIFY(QFile::remove(percorsi.at(1)));

    const filedati::Lettura letta = filedati::leggi(dati, false);
    QVERIFY2(letta.errore.isEmpty(), qPrintable(letta.errore));
    const misurefile::Apertura aperta = misurefile::daVoci(letta.voci);
    QCOMPARE(aperta.misure.fileRegistrazione, percorsi);
    QCOMPARE(ParametriHV::daChiavi(aperta.misure.parametriHV), std::optional<ParametriHV>(parametri));
    QCOMPARE(aperta.misure.f0, m.f0);
    QCOMPARE(aperta.misure.nw, m.nw);
    QVERIFY(!aperta.misure.curva);
    QCOMPARE(aperta.avviso.isEmpty(), !manca);
    if (manca)
        QVERIFY(aperta.avviso.contains(QFileInfo(percorsi.at(1)).fileName()));
    QLocale::setDefault(QLocale::c());
}

void TestHV::fileDatiVersionePrecedente_data()
{
    // The stored value ("%1" the folder), the files that exist, the paths read.
    QTest::addColumn<QString>("valore");
    QTest::addColumn<QStringList>("esistono");
    QTest::addColumn<QStringList>("attesi");

    const QStringList abc = {u"%1/a.sac"_s, u"%1/b.sac"_s, u"%1/c.sac"_s};
    QTest::newRow("tre file uniti da virgole") << u"%1/a.sac,%1/b.sac,%1/c.sac"_s << abc << abc;
    QTest::newRow("virgole con spazi intorno") << u"%1/a.sac, %1/b.sac ,%1/c.sac"_s << abc << abc;
    QTest::newRow("uniti da virgole, file spariti") << u"%1/a.sac,%1/b.sac,%1/c.sac"_s << QStringList{} << abc;
    QTest::newRow("un file esistente con la virgola nel nome")
        << u"%1/rilievo, punto 3.sac"_s << QStringList{u"%1/rilievo, punto 3.sac"_s} << QStringList{u"%1/rilievo, punto 3.sac"_s};
    // Nothing tells it from an older value then: it is read as one.
    QTest::newRow("un file sparito con la virgola nel nome: letto come valore vecchio")
        << u"%1/rilievo, punto 3.sac"_s << QStringList{} << QStringList{u"%1/rilievo"_s, u"punto 3.sac"_s};
    QTest::newRow("una riga per file: le virgole restano")
        << u"%1/x, 1.sac\\n%1/x, 2.sac\\n%1/x, 3.sac"_s << QStringList{}
        << QStringList{u"%1/x, 1.sac"_s, u"%1/x, 2.sac"_s, u"%1/x, 3.sac"_s};
}

// Files of the previous version joined the recording's paths by commas: they still open.
void TestHV::fileDatiVersionePrecedente()
{
    QFETCH(QString, valore);
    QFETCH(QStringList, esistono);
    QFETCH(QStringList, attesi);
    QTemporaryDir cartella;
    for (const QString &e : esistono) {
        QFile f(e.arg(cartella.path()));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const QString dati = cartella.filePath(u"vecchio.dat"_s);
    QFile f(dati);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\nf0=2.5\r\nfile_registrazione=" + valore.arg(cartella.path()).toUtf8()
            + "\r\n");
    f.close();
    const filedati::Lettura letta = filedati::leggi(dati, false);
    QVERIFY2(letta.errore.isEmpty(), qPrintable(letta.errore));
    const misurefile::Apertura aperta = misurefile::daVoci(letta.voci);
    QStringList percorsi;
    for (const QString &a : attesi)
        percorsi.append(a.arg(cartella.path()));
    QCOMPARE(aperta.misure.fileRegistrazione, percorsi);
    QCOMPARE(aperta.misure.f0, 2.5f);
    QCOMPARE(aperta.avviso.isEmpty(), esistono.size() == attesi.size());
}

QTEST_GUILESS_MAIN(TestHV)
#include "tst_hv.moc"
