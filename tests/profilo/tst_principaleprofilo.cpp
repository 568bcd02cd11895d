// SPDX-License-Identifier: GPL-3.0-or-later
#include "modo.h"

#include <QBuffer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;

// Each row calls cli::principale in this process with an argument list and captures standard
// output and standard error in QBuffers. The input files are written once, in initTestCase, into a
// directory that lasts as long as the test object.
class TestPrincipaleProfilo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { QLocale::setDefault(QLocale(u"it_IT"_s)); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void riga_data();
    void riga();
    void funzioneSuFile();

private:
    // The directory is a member, so the files written in initTestCase stay available to every
    // later slot.
    QTemporaryDir cartella;
    QString percorso(const QString &nome) const { return cartella.filePath(nome); }
};

void TestPrincipaleProfilo::initTestCase()
{
    QVERIFY(cartella.isValid());
    auto scrivi = [this](const QString &nome, const QByteArray &testo) {
        QFile f(percorso(nome));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(testo), testo.size());
    };
    // 10 m at 150 and 10 m at 300 over 900: Vs,30 270, Vs,eq 200 over 20 m; 1/(4 (10/150 + 10/300)) = 2,5 Hz.
    scrivi(u"tre.csv"_s, "spessore;vs;gamma;smorzamento\n10;150;18;3\n10;300;19;2\n0;900;21;1\n");
    // This is the profile of tre.csv in the text model, with Vp equal to twice Vs. Density × 9.81
    // / 1000 gives back the unit weights, for example 1834.862385 × 9.81 / 1000 = 18.
    scrivi(u"tre.txt"_s, "3\n10 300 150 1834.862385\n10 600 300 1936.799185\n0 1800 900 2140.672783\n");
    scrivi(u"rotto.csv"_s, "spessore;vs\n10;zero\n0;900\n");
    // A damping of 70 % is above the 50 % the reader accepts.
    scrivi(u"smorzato.csv"_s, "spessore;vs;smorzamento\n10;150;70\n0;900;1\n");
}

// Each row: the arguments, the exit status, what the standard output must start with, the message.
void TestPrincipaleProfilo::riga_data()
{
    QTest::addColumn<QStringList>("argomenti");
    QTest::addColumn<int>("stato");
    QTest::addColumn<QString>("uscita");
    QTest::addColumn<QString>("errori");

    const QString tre = percorso(u"tre.csv"_s);
    // The expected prefix stops at "f0=" because the slot checks f0's digits separately, within a
    // tolerance.
    const QString righe2008 = u"vs30=270\nvseq=200\nh_substrato=20\ncategoria=E\nf_percorso=2.5\nf0="_s;
    QTest::newRow("csv, default rule set") << QStringList{u"dr"_s, u"--profilo"_s, tre} << 0 << righe2008 << QString();
    // These rows check that "--profilo=PATH" works as well as a separate value, and that the rule
    // set name is matched in either case.
    QTest::newRow("csv, NTC 2008 with =") << QStringList{u"dr"_s, u"--profilo="_s + tre, u"--norma=ntc2008"_s} << 0 << righe2008 << QString();
    QTest::newRow("model text, NTC 2018") << QStringList{u"dr"_s, u"--profilo"_s, percorso(u"tre.txt"_s), u"--norma"_s, u"NTC2018"_s} << 0
                                          << u"vs30=270\nvseq=200\nh_substrato=20\ncategoria=E\nf_percorso=2.5\nf0="_s << QString();
    QTest::newRow("help") << QStringList{u"dr"_s, u"--profilo"_s, tre, u"--help"_s} << 0 << u"Uso: "_s << QString();
    // Usage errors and input/output errors exit with 2, refused file contents exit with 1, and
    // success exits with 0.
    QTest::newRow("no mode") << QStringList{u"dr"_s} << 2 << QString()
                             << u"doppia-risonanza: Manca il modo: --batch, --hv, --fabbricato, --profilo\nUsare --help per l'elenco delle opzioni.\n"_s;
    QTest::newRow("two modes") << QStringList{u"dr"_s, u"--profilo"_s, tre, u"--batch"_s, tre} << 2 << QString()
                               << u"doppia-risonanza: Un modo alla volta: --profilo oppure --batch\nUsare --help per l'elenco delle opzioni.\n"_s;
    QTest::newRow("another mode's option") << QStringList{u"dr"_s, u"--profilo"_s, tre, u"--geojson"_s, tre} << 2 << QString()
                                           << u"doppia-risonanza: Opzione sconosciuta: --geojson\nUsare --help per l'elenco delle opzioni.\n"_s;
    QTest::newRow("unknown rule set") << QStringList{u"dr"_s, u"--profilo"_s, tre, u"--norma"_s, u"2018"_s} << 2 << QString()
                                      << u"doppia-risonanza: Norma non riconosciuta: 2018 (NTC2008 o NTC2018)\nUsare --help per l'elenco delle opzioni.\n"_s;
    QTest::newRow("value missing") << QStringList{u"dr"_s, u"--profilo"_s} << 2 << QString()
                                   << u"doppia-risonanza: Manca il valore dopo --profilo\nUsare --help per l'elenco delle opzioni.\n"_s;
    QTest::newRow("output over the profile") << QStringList{u"dr"_s, u"--profilo"_s, tre, u"--output"_s, tre} << 2 << QString()
                                             << u"doppia-risonanza: Il file della funzione di trasferimento non può essere quello del profilo\nUsare --help per l'elenco delle opzioni.\n"_s;
    QTest::newRow("missing file: I/O error") << QStringList{u"dr"_s, u"--profilo"_s, percorso(u"manca.csv"_s)} << 2 << QString()
                                             << u"doppia-risonanza: Impossibile aprire il file manca.csv: No such file or directory.\n"_s;
    QTest::newRow("bad number: refused") << QStringList{u"dr"_s, u"--profilo"_s, percorso(u"rotto.csv"_s)} << 1 << QString()
                                         << u"doppia-risonanza: Riga 2, colonna «vs»: «zero» non è un numero.\n"_s;
    QTest::newRow("damping out of range: refused") << QStringList{u"dr"_s, u"--profilo"_s, percorso(u"smorzato.csv"_s)} << 1 << QString()
                                                   << u"doppia-risonanza: Riga 2: lo smorzamento deve essere compreso tra 0 e 50 %.\n"_s;
}

void TestPrincipaleProfilo::riga()
{
    QFETCH(QStringList, argomenti);
    QFETCH(int, stato);
    QFETCH(QString, uscita);
    QFETCH(QString, errori);

    QBuffer out, err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    // The return value of principale is the exit status.
    QCOMPARE(cli::principale(argomenti, out, err), stato);
    const QString scritto = QString::fromUtf8(out.data());
    // An empty expected prefix matches any output, as in the error rows.
    QVERIFY2(scritto.startsWith(uscita), qPrintable(scritto));
    QCOMPARE(QString::fromUtf8(err.data()), errori);
    // The help text also names the option of another argument and is not a list of keys, so the
    // branch returns early.
    if (argomenti.contains(u"--help"_s)) {
        // The mode's usage comes from its table.
        QVERIFY(scritto.contains(u"doppia-risonanza --profilo PROFILO.csv|PROFILO.txt [opzioni]"_s));
        QVERIFY(scritto.contains(u"--output FUNZIONE.csv"_s));
        return;
    }
    if (stato == 0 && !argomenti.contains(u"--help"_s)) {
        // Eleven keys, numbers with a point whatever the locale.
        const QStringList righe = scritto.trimmed().split(u'\n');
        QCOMPARE(righe.size(), 11);
        QVERIFY(!scritto.contains(u','));
        // The fundamental of these two layers lies near 3 Hz, above the travel-time 2,5 Hz.
        QVERIFY2(righe.at(5).startsWith(u"f0="_s), qPrintable(righe.at(5)));
        QVERIFY2(std::abs(righe.at(5).mid(3).toDouble() - 3.0) < 0.01, qPrintable(righe.at(5)));
    }
}

void TestPrincipaleProfilo::funzioneSuFile()
{
    const QString destinazione = percorso(u"funzione.csv"_s);
    QBuffer out, err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    // "-o" is the short form of --output.
    QCOMPARE(cli::principale({u"dr"_s, u"--profilo"_s, percorso(u"tre.csv"_s), u"-o"_s, destinazione}, out, err), 0);
    QFile f(destinazione);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> righe = f.readAll().trimmed().split('\n');
    // There are 2049 lines: the header plus 2048 frequency rows, running from 0.1 to 50 Hz.
    QCOMPARE(righe.size(), 2049);
    QCOMPARE(righe.first(), QByteArray("f_Hz,ampiezza"));
    // At 0.1 Hz the amplitude must begin with "1.".
    QVERIFY2(righe.at(1).startsWith("0.1,1."), righe.at(1).constData());
    QVERIFY2(righe.last().startsWith("50,"), righe.last().constData());

    // A destination folder that does not exist gives exit status 2 and a message about writing the
    // file.
    QCOMPARE(cli::principale({u"dr"_s, u"--profilo"_s, percorso(u"tre.csv"_s), u"-o"_s, percorso(u"no/dir/f.csv"_s)}, out, err), 2);
    QVERIFY(QString::fromUtf8(err.data()).startsWith(u"doppia-risonanza: Impossibile scrivere il file "_s));
}

QTEST_GUILESS_MAIN(TestPrincipaleProfilo)
#include "tst_principaleprofilo.moc"
