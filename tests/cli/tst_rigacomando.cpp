// SPDX-License-Identifier: GPL-3.0-or-later
#include "modo.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// Header of the input CSV, fields separated by semicolons; flussiStandard expects the output
// header to be this line with aggiunte2008 appended.
const QByteArray intestazione = "altezza;struttura;profondita;vs1;vs2";
// Columns that follow the input columns in the output when the norm is NTC2008, in the order of
// the values in calcolato.
const QByteArray aggiunte2008 = ";T1_s;F1_Hz;Ft_Hz;Vs30;categoria;A_dB;diff_perc;esito;errore";
// H 8 m, other type (C1 0.05), h 10 m, Vs 100 and 300 m/s: the window's start-up example.
const QByteArray riga = "8;altra tipologia;10;100;300";
// What the output row gains for riga under NTC2008: T1 0.2378414 = 0.05 × 8^0.75, F1 = 1/T1, Ft
// 2.5 = 100 / (4 × 10), Vs30 180, category C, amplitude 4.771213 = 10·log10(300/100), and
// difference 68 = (4.204482 − 2.5) / 2.5 × 100 rounded. The verdict is NO and the error field is
// empty. The numbers use the decimal comma, matching the start-up rows of tst_calcoli.
const QByteArray calcolato = ";0,2378414;4,204482;2,5;180;C;4,771213;68;NO;";

// The outcome of one in-process run: the returned exit status and whatever was written to the two
// output streams.
struct Esito
{
    // Stays -1 only if cli::principale is never reached, so a test can't mistake an unset status
    // for 0.
    int stato = -1;
    QByteArray uscita;
    QByteArray errori;
};

// Runs cli::principale as the program would be run, but with QBuffers for standard output, error
// and input; the input is empty unless given.
Esito esegui(const QStringList &argomenti, const QByteArray &standardInput = {})
{
    Esito e;
    QBuffer uscita(&e.uscita);
    uscita.open(QIODevice::WriteOnly);
    QBuffer errori(&e.errori);
    errori.open(QIODevice::WriteOnly);
    QBuffer ingresso;
    ingresso.setData(standardInput);
    ingresso.open(QIODevice::ReadOnly);
    // The program name goes first because cli::principale reads the list like argv, with the
    // program at index 0.
    e.stato = cli::principale(QStringList{u"doppia-risonanza"_s} + argomenti, uscita, errori, &ingresso);
    return e;
}

} // namespace

// Checks the command-line front end through cli::principale, cli::richiesto and cli::leggi: exit
// statuses, usage messages, standard streams and parsing of multi-value options.
class TstRigaComando : public QObject
{
    Q_OBJECT

private slots:
    // Set once for the whole test case; the expected values in calcolato are written with the
    // Italian decimal comma.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    // Each row gives extra options, the file content, the expected exit status and whether the
    // results file must exist. Status 0 means every row was verified, 1 means some row was not
    // verified or was discarded, and 2 means an error that writes no results.
    void statoDiUscita_data()
    {
        QTest::addColumn<QStringList>("opzioni");
        QTest::addColumn<QByteArray>("ingresso");
        QTest::addColumn<int>("stato");
        QTest::addColumn<bool>("risultato");
        // A header plus the start-up row, which is verified; the other rows add to it or replace
        // it.
        const QByteArray buono = intestazione + "\n" + riga + "\n";
        QTest::newRow("tutte le righe verificate") << QStringList() << buono << 0 << true;
        // A first-layer velocity of 0 fails that row's calculation: status 1, but the results file
        // is still written.
        QTest::newRow("una riga non verificata") << QStringList() << buono + "8;altra tipologia;10;0;300\n" << 1 << true;
        // A row with only two fields is discarded, which also gives status 1 with a results file.
        QTest::newRow("una riga scartata") << QStringList() << buono + "8;1\n" << 1 << true;
        // First layer faster than the second (300 over 100): the row counts as verified even
        // without a verdict, so the status is 0.
        QTest::newRow("inversione: verificata senza esito") << QStringList() << intestazione + "\n8;acciaio;10;300;100\n" << 0 << true;
        // The extra f0 and sigma_f0 columns are accepted; a sigma_f0 of 0 still leaves the row
        // verified.
        QTest::newRow("sigma_f0 nulla: verificata")
            << QStringList() << intestazione + ";f0;sigma_f0\n" + riga + ";3;0\n" << 0 << true;
        // A header lacking required columns stops the run before any output file is created.
        QTest::newRow("colonna mancante") << QStringList() << "altezza;vs1\n8;100\n"_ba << 2 << false;
        QTest::newRow("norma sconosciuta") << QStringList{u"--norma"_s, u"NTC2030"_s} << buono << 2 << false;
        // The "=" form works, and the norm name is matched with a space and in lower case.
        QTest::newRow("norma NTC 2018") << QStringList{u"--norma=ntc 2018"_s} << buono << 0 << true;
        QTest::newRow("opzione sconosciuta") << QStringList{u"--veloce"_s} << buono << 2 << false;
        QTest::newRow("valore mancante") << QStringList{u"--epsg"_s} << buono << 2 << false;
        QTest::newRow("EPSG non valido") << QStringList{u"--epsg"_s, u"abc"_s} << buono << 2 << false;
        // Forcing a comma separator on a semicolon file is an error with status 2, not a file of
        // discarded rows.
        QTest::newRow("separatore forzato sbagliato") << QStringList{u"--separatore"_s, u","_s} << buono << 2 << false;
        // "@" is replaced below by the temporary folder, so the GeoJSON path is writable; it still
        // fails because the input has no coordinates.
        QTest::newRow("GeoJSON senza coordinate") << QStringList{u"--geojson"_s, u"@/punti.geojson"_s} << buono << 2 << false;
    }
    void statoDiUscita()
    {
        QFETCH(QStringList, opzioni);
        QFETCH(QByteArray, ingresso);
        QFETCH(int, stato);
        QFETCH(bool, risultato);
        // A fresh folder per row, so a results file left by an earlier row can't satisfy the
        // QFile::exists check.
        QTemporaryDir cartella;
        const QString percorsoIngresso = cartella.filePath(u"edifici.csv"_s);
        const QString percorsoUscita = cartella.filePath(u"risultati.csv"_s);
        QFile file(percorsoIngresso);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ingresso);
        file.close();
        // Only options can carry "@"; the input and output paths are already absolute.
        for (QString &o : opzioni)
            o.replace(u"@"_s, cartella.path());
        QBuffer uscita;
        uscita.open(QIODevice::WriteOnly);
        QBuffer errori;
        errori.open(QIODevice::WriteOnly);
        // The row's options come after --output, so they are read last.
        const QStringList argomenti = QStringList{u"doppia-risonanza"_s, u"--batch"_s, percorsoIngresso, u"--output"_s, percorsoUscita} + opzioni;
        QCOMPARE(cli::principale(argomenti, uscita, errori), stato);
        QCOMPARE(QFile::exists(percorsoUscita), risultato);
        // Statuses 0 and 1 end with a summary containing "Righe: " on the error stream; status 2
        // gives a message prefixed with the program name.
        if (stato < 2)
            QVERIFY2(errori.data().contains("Righe: "), errori.data());
        else
            QVERIFY2(errori.data().startsWith("doppia-risonanza: "), errori.data());
    }

    // Runs with no files on disk: help and version must work on their own and after a mode's
    // arguments, and missing or conflicting arguments must give status 2.
    void usoSenzaFile_data()
    {
        QTest::addColumn<QStringList>("argomenti");
        QTest::addColumn<int>("stato");
        QTest::addColumn<QByteArray>("inizioUscita");
        QTest::newRow("aiuto") << QStringList{u"--help"_s} << 0 << "Uso: doppia-risonanza --batch INGRESSO --output USCITA"_ba;
        QTest::newRow("versione") << QStringList{u"--version"_s} << 0 << "doppia-risonanza 1."_ba;
        // --hv with no recordings yet does not stop --help from being honoured.
        QTest::newRow("aiuto dopo --hv") << QStringList{u"--hv"_s, u"--help"_s} << 0
                                         << "Uso: doppia-risonanza --batch INGRESSO --output USCITA"_ba;
        QTest::newRow("versione dopo le registrazioni di --hv")
            << QStringList{u"--hv"_s, u"a.saf"_s, u"b.saf"_s, u"--version"_s} << 0 << "doppia-risonanza 1."_ba;
        // An empty QByteArray as the expected start accepts any output, including none.
        QTest::newRow("senza ingresso") << QStringList{u"--output"_s, u"x.csv"_s} << 2 << QByteArray();
        QTest::newRow("senza uscita") << QStringList{u"--batch"_s, u"x.csv"_s} << 2 << QByteArray();
        // The folder does not exist, so opening the input fails and gives status 2 even though the
        // output is "-".
        QTest::newRow("ingresso inesistente") << QStringList{u"--batch"_s, u"/nessuna/cartella/x.csv"_s, u"-o"_s, u"-"_s} << 2 << QByteArray();
        // Results and GeoJSON can't both go to standard output.
        QTest::newRow("due uscite sullo standard output")
            << QStringList{u"--batch"_s, u"-"_s, u"-o"_s, u"-"_s, u"--geojson"_s, u"-"_s} << 2 << QByteArray();
    }
    // Shares esegui with the other tests, so standard input is an empty buffer here.
    void usoSenzaFile()
    {
        QFETCH(QStringList, argomenti);
        QFETCH(int, stato);
        QFETCH(QByteArray, inizioUscita);
        const Esito e = esegui(argomenti);
        QCOMPARE(e.stato, stato);
        QVERIFY(e.uscita.startsWith(inizioUscita));
        // A usage error ends with the "Usare --help" hint; a file error carries only the prefixed
        // message.
        if (stato == 2)
            QVERIFY2(e.errori.contains("Usare --help") || e.errori.startsWith("doppia-risonanza: "), e.errori);
    }

    // A public office asks under which licence the program is: --version says it.
    void versioneNominaLaLicenza()
    {
        // Runs in-process, so this checks the text cli::principale writes, not an installed
        // binary.
        const Esito e = esegui({u"--version"_s});
        QCOMPARE(e.stato, 0);
        QVERIFY2(e.uscita.contains("GPL versione 3 o successiva"), e.uscita);
    }

    // The exact message of a usage error, as the batch gave it before the modes had a table.
    void messaggiDiUso_data()
    {
        // Only the specific message is given per row; messaggiDiUso adds the prefix and the hint
        // line.
        QTest::addColumn<QStringList>("argomenti");
        QTest::addColumn<QString>("messaggio");
        // --output belongs to more than one mode: the mode itself is what is missing.
        QTest::newRow("senza ingresso") << QStringList{u"--output"_s, u"x.csv"_s} << u"--output va con un modo: --batch, --hv, --fabbricato, --profilo"_s;
        // --epsg belongs only to --batch, so the mode that is missing can be named.
        QTest::newRow("senza ingresso, con un'opzione del solo --batch")
            << QStringList{u"--output"_s, u"x.csv"_s, u"--epsg"_s, u"4326"_s} << u"Manca --batch con il file da verificare"_s;
        // The same inference from --geojson alone, with no --output at all.
        QTest::newRow("senza ingresso, con un'opzione del solo --batch (--geojson)")
            << QStringList{u"--geojson"_s, u"x.json"_s} << u"Manca --batch con il file da verificare"_s;
        QTest::newRow("senza uscita") << QStringList{u"--batch"_s, u"x.csv"_s}
                                      << u"Manca --output con il file dei risultati (\"-\" per lo standard output)"_s;
        // With "--veloce=3" the message names only the part before "=".
        QTest::newRow("opzione sconosciuta col valore") << QStringList{u"--batch"_s, u"x"_s, u"--veloce=3"_s}
                                                        << u"Opzione sconosciuta: --veloce"_s;
        // A bare word after the input file's value is not taken as a second input.
        QTest::newRow("argomento inatteso") << QStringList{u"--batch"_s, u"x"_s, u"altro"_s} << u"Argomento inatteso: altro"_s;
        // -o as the last argument: the short name is what the message repeats.
        QTest::newRow("valore mancante dopo -o") << QStringList{u"--batch"_s, u"x"_s, u"-o"_s} << u"Manca il valore dopo -o"_s;
        // Values are checked as they come: the first bad one is named, before a missing option.
        QTest::newRow("prima il valore sbagliato")
            << QStringList{u"--norma"_s, u"NTC2030"_s, u"--separatore"_s, u"x"_s}
            << u"Norma non riconosciuta: NTC2030 (NTC2008 o NTC2018)"_s;
        // The input and output are compared by path text as given: the same "a.csv" twice is
        // rejected.
        QTest::newRow("uscita uguale all'ingresso") << QStringList{u"--batch"_s, u"a.csv"_s, u"-o"_s, u"a.csv"_s}
                                                    << u"Il file dei risultati non può essere quello da verificare"_s;
        // "virgola" for the field separator and "," for the decimal separator are the same
        // character, so they are rejected.
        QTest::newRow("separatori uguali")
            << QStringList{u"--batch"_s, u"a.csv"_s, u"-o"_s, u"-"_s, u"--separatore=virgola"_s, u"--decimale"_s, u","_s}
            << u"Il separatore dei campi e quello decimale devono essere diversi"_s;
        // --hv needs at least one recording before the next option.
        QTest::newRow("--hv senza registrazione prima di un'opzione")
            << QStringList{u"--hv"_s, u"--output"_s, u"x"_s} << u"Manca il valore dopo --hv"_s;
        // Recordings are taken only in the run straight after --hv; after --finestra 20 has its
        // value, c.saf is a stray argument.
        QTest::newRow("--hv: una registrazione dopo un'altra opzione")
            << QStringList{u"--hv"_s, u"a.saf"_s, u"b.saf"_s, u"--finestra"_s, u"20"_s, u"c.saf"_s, u"--output"_s, u"x"_s}
            << u"Argomento inatteso: c.saf"_s;
        // An unknown option in the middle of the recordings is reported before b.saf is looked at.
        QTest::newRow("--hv: opzione sconosciuta tra le registrazioni")
            << QStringList{u"--hv"_s, u"a.saf"_s, u"--veloce"_s, u"b.saf"_s} << u"Opzione sconosciuta: --veloce"_s;
        // A value-taking option at the very end is reported by its own name, not by --hv.
        QTest::newRow("--hv: valore mancante in fondo")
            << QStringList{u"--hv"_s, u"a.saf"_s, u"--output"_s} << u"Manca il valore dopo --output"_s;
        // --picco is checked by the --hv mode: 20 is not below 1, and the message quotes the value
        // as given.
        QTest::newRow("--hv: valore controllato da --hv")
            << QStringList{u"--hv"_s, u"a.saf"_s, u"--output"_s, u"x"_s, u"--picco"_s, u"20,1"_s}
            << u"--picco vuole FMIN,FMAX con 0 < FMIN < FMAX (per esempio 0.5,20), non «20,1»"_s;
        // A repeated option keeps its last value, so the second -o turns "-" into the input file
        // itself.
        QTest::newRow("l'ultimo valore vince")
            << QStringList{u"--batch"_s, u"a.csv"_s, u"-o"_s, u"-"_s, u"-o"_s, u"a.csv"_s}
            << u"Il file dei risultati non può essere quello da verificare"_s;
    }
    // Compares the whole error stream, so any extra line or a different hint wording fails.
    void messaggiDiUso()
    {
        QFETCH(QStringList, argomenti);
        QFETCH(QString, messaggio);
        const Esito e = esegui(argomenti);
        QCOMPARE(e.stato, 2);
        QCOMPARE(QString::fromUtf8(e.errori),
                 u"doppia-risonanza: "_s + messaggio + u"\nUsare --help per l'elenco delle opzioni.\n"_s);
    }

    // "-" reads standard input and writes standard output.
    void flussiStandard()
    {
        // "-" as input and as output: the CSV is fed through the standard input buffer and the
        // results come back on the output buffer.
        const Esito e = esegui({u"--batch"_s, u"-"_s, u"--output"_s, u"-"_s, u"--norma"_s, u"NTC2008"_s},
                               intestazione + "\n" + riga + "\n");
        QCOMPARE(e.stato, 0);
        // The output is the input header and row, each extended by the NTC2008 columns and values.
        QCOMPARE(e.uscita, intestazione + aggiunte2008 + "\n" + riga + calcolato + "\n");
        // No progress line when the error stream is not a terminal.
        QVERIFY(!e.errori.contains('\r'));
    }

    // A file message is Italian to its end (tests/batch/tst_messaggifile has each case).
    void fileMancante()
    {
        // A path in an empty temporary folder is sure not to exist.
        QTemporaryDir cartella;
        const QString manca = cartella.filePath(u"manca.csv"_s);
        const Esito e = esegui({u"--batch"_s, manca, u"--output"_s, u"-"_s});
        QCOMPARE(e.stato, 2);
        // The reason is an Italian phrase written by the program itself.
        QCOMPARE(QString::fromUtf8(e.errori), u"doppia-risonanza: Impossibile aprire %1: il file non esiste\n"_s.arg(manca));
        // The C library's own text for ENOENT must not be added, since its language follows the
        // system locale.
        QVERIFY(!e.errori.contains(std::strerror(ENOENT)));
    }

    // Only a mode, --help or --version leaves the window aside: a data file opens in it.
    void richiesto_data()
    {
        // true means the program must run as a command line; false means the window opens.
        QTest::addColumn<QStringList>("argomenti");
        QTest::addColumn<bool>("rigaDiComando");
        // No arguments at all: the window.
        QTest::newRow("niente") << QStringList() << false;
        // A lone data file is opened in the window.
        QTest::newRow("un file dati") << QStringList{u"progetto.tqs"_s} << false;
        QTest::newRow("batch") << QStringList{u"--batch"_s, u"x.csv"_s} << true;
        QTest::newRow("batch con =") << QStringList{u"--batch=x.csv"_s} << true;
        QTest::newRow("aiuto breve") << QStringList{u"-h"_s} << true;
        // --version anywhere wins, even after a data file.
        QTest::newRow("versione dopo un file") << QStringList{u"progetto.tqs"_s, u"--version"_s} << true;
        QTest::newRow("hv con più registrazioni") << QStringList{u"--hv"_s, u"a.saf"_s, u"b.saf"_s} << true;
        // Options meant for Qt, such as -platform, leave the window in charge.
        QTest::newRow("un'opzione di Qt") << QStringList{u"-platform"_s, u"offscreen"_s} << false;
    }
    // Builds a C argv from local 8-bit bytes, as main would receive it. The pointers point into
    // the byte list, which stays unchanged until the call.
    void richiesto()
    {
        QFETCH(QStringList, argomenti);
        QFETCH(bool, rigaDiComando);
        QList<QByteArray> byte{"doppia-risonanza"};
        for (const QString &a : argomenti)
            byte << a.toLocal8Bit();
        QList<const char *> argv;
        for (const QByteArray &b : byte)
            argv << b.constData();
        QCOMPARE(cli::richiesto(static_cast<int>(argv.size()), argv.constData()), rigaDiComando);
    }

    // An option taking more values (--hv): every argument up to the next option, however often
    // it is given; the other options as usual.
    void piuValori_data()
    {
        // registrazioni is the list every --hv value must add up to; output is the single --output
        // value.
        QTest::addColumn<QStringList>("argomenti");
        QTest::addColumn<QStringList>("registrazioni");
        QTest::addColumn<QString>("output");
        QTest::newRow("una registrazione") << QStringList{u"--hv"_s, u"a"_s, u"--output"_s, u"d"_s} << QStringList{u"a"_s} << u"d"_s;
        QTest::newRow("due registrazioni, poi la cartella")
            << QStringList{u"--hv"_s, u"a"_s, u"b"_s, u"--output"_s, u"d"_s} << QStringList{u"a"_s, u"b"_s} << u"d"_s;
        // Commas inside an argument are not split: "z,n,e" is one recording.
        QTest::newRow("tre file uniti da virgole: una registrazione")
            << QStringList{u"--hv"_s, u"z,n,e"_s, u"--output"_s, u"d"_s} << QStringList{u"z,n,e"_s} << u"d"_s;
        // A second --hv adds to the first one's values instead of replacing them.
        QTest::newRow("--hv ripetuta dopo un'altra opzione")
            << QStringList{u"--hv"_s, u"a"_s, u"--finestra"_s, u"20"_s, u"--hv"_s, u"b"_s, u"c"_s, u"--output"_s, u"d"_s}
            << QStringList{u"a"_s, u"b"_s, u"c"_s} << u"d"_s;
        // "--hv=a" still takes the following bare arguments, here b, as more recordings.
        QTest::newRow("con l'uguale") << QStringList{u"--output=d"_s, u"--hv=a"_s, u"b"_s} << QStringList{u"a"_s, u"b"_s} << u"d"_s;
        // A lone "-" does not end the run of values.
        QTest::newRow("il trattino solo è un valore")
            << QStringList{u"--hv"_s, u"a"_s, u"-"_s, u"--output"_s, u"d"_s} << QStringList{u"a"_s, u"-"_s} << u"d"_s;
        // The argument right after --output is its value even when it starts with "--".
        QTest::newRow("l'uscita che sembra un'opzione resta un valore")
            << QStringList{u"--hv"_s, u"a"_s, u"--output"_s, u"--x"_s} << QStringList{u"a"_s} << u"--x"_s;
    }
    // Picks the --hv mode from the table by name and calls cli::leggi on it directly, to test
    // parsing without running anything.
    void piuValori()
    {
        QFETCH(QStringList, argomenti);
        QFETCH(QStringList, registrazioni);
        QFETCH(QString, output);
        const cli::Modo *hv = nullptr;
        for (const cli::Modo *m : cli::modi()) {
            if (m->nome == u"--hv"_s)
                hv = m;
        }
        // A mode table without --hv fails here instead of crashing on a null mode.
        QVERIFY(hv);
        const cli::Lettura l = cli::leggi(hv, QStringList{u"doppia-risonanza"_s} + argomenti);
        // errore is an optional message; it is printed when set, to show why parsing failed.
        QVERIFY2(!l.errore, qPrintable(l.errore.value_or(QString())));
        QCOMPARE(l.valoriDi(u"--hv"_s), registrazioni);
        QCOMPARE(l.valore(u"--output"_s), output);
        // An option that was never given reads as an empty string.
        QCOMPARE(l.valore(u"--finestra"_s), argomenti.contains(u"--finestra"_s) ? u"20"_s : QString());
    }

    // The help lists every mode's usage and options, made from the tables.
    void aiutoDaiModi()
    {
        // The help is compared with the same tables cli::leggi uses, so a new option or mode must
        // appear in it.
        const Esito e = esegui({u"--help"_s});
        QCOMPARE(e.stato, 0);
        const QString aiuto = QString::fromUtf8(e.uscita);
        for (const cli::Modo *modo : cli::modi()) {
            QVERIFY2(aiuto.contains(u"doppia-risonanza "_s + modo->uso), qPrintable(modo->nome));
            // Every mode's option table starts with the mode option itself.
            QCOMPARE(modo->opzioni.front().nome, modo->nome);
            for (const cli::Opzione &o : modo->opzioni)
                QVERIFY2(aiuto.contains(u"  "_s + (o.breve.isEmpty() ? QString() : o.breve + u", "_s) + o.nome), qPrintable(o.nome));
        }
        // No help line may exceed 80 characters.
        for (const QString &riga : aiuto.split(u'\n'))
            QVERIFY2(riga.size() <= 80, qPrintable(riga));
    }
};

// A core application only, so no display is needed.
QTEST_GUILESS_MAIN(TstRigaComando)
#include "tst_rigacomando.moc"
