// SPDX-License-Identifier: GPL-3.0-or-later
// --fabbricato on recordings the test writes: a base of noise and a top floor that resonates at
// fL along the building's axis and at fT across it.

#include "modo.h"

#include "registrazionifabbricato.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <numbers>
#include <random>

using namespace Qt::StringLiterals;

namespace {

using namespace registrazionifabbricato;

// Result of one in-process run: the exit status (-1 until esegui stores what principale returns)
// and everything written to standard output and standard error, as raw bytes.
struct Esito
{
    int stato = -1;
    QByteArray uscita;
    QByteArray errori;
};

// Runs cli::principale with "doppia-risonanza" put before the given arguments. Each buffer is
// opened before the call, and standard output and standard error land in e.uscita and e.errori.
// Standard input is an empty read-only buffer, so any read from it ends at once.
Esito esegui(const QStringList &argomenti)
{
    Esito e;
    QBuffer uscita(&e.uscita);
    uscita.open(QIODevice::WriteOnly);
    QBuffer errori(&e.errori);
    errori.open(QIODevice::WriteOnly);
    QBuffer ingresso;
    ingresso.open(QIODevice::ReadOnly);
    e.stato = cli::principale(QStringList{u"doppia-risonanza"_s} + argomenti, uscita, errori, &ingresso);
    return e;
}

// The rows of a CSV after its header, as fields.
QList<QStringList> righe(const QByteArray &csv, const QByteArray &intestazione)
{
    // Returns an empty list when the first line is not exactly the header, which makes the
    // callers' row-count checks fail. Empty lines are skipped, such as the one after a final
    // newline. Fields are split on every comma, with no quoting.
    QList<QByteArray> r = csv.split('\n');
    if (r.value(0) != intestazione)
        return {};
    QList<QStringList> campi;
    for (qsizetype i = 1; i < r.size(); ++i)
        if (!r[i].isEmpty())
            campi.append(QString::fromUtf8(r[i]).split(u','));
    return campi;
}

} // namespace

// Runs the CLI against recordings that initTestCase writes once into a temporary directory shared
// by every test.
class TstFabbricatoCli : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void frequenze_data();
    void frequenze();
    void senzaRisonanza();
    void mappaDirezionale();
    void errori_data();
    void errori();

private:
    // The folder and everything written under it are removed when the test object is destroyed.
    QTemporaryDir m_cartella;
    // Paths of the three recording folders, each holding sommita.saf and base.saf.
    QString m_risonante, m_piatto, m_soloL;
};

void TstFabbricatoCli::initTestCase()
{
    QVERIFY(m_cartella.isValid());
    m_risonante = m_cartella.filePath(u"risonante"_s);
    m_piatto = m_cartella.filePath(u"piatto"_s);
    m_soloL = m_cartella.filePath(u"soloL"_s);
    for (const QString &c : {m_risonante, m_piatto, m_soloL})
        QVERIFY(QDir().mkpath(c));
    // The second argument matches the axis the tests expect: orientation 30 in frequenze, and
    // azimuth 60 for m_soloL in mappaDirezionale. m_piatto gets zero for both frequencies, and
    // senzaRisonanza expects no clear peak from it.
    QVERIFY(scriviFabbricato(m_risonante, 30.0, 2.5, 4.0));
    QVERIFY(scriviFabbricato(m_piatto, 30.0, 0.0, 0.0));
    QVERIFY(scriviFabbricato(m_soloL, 60.0, 3.0, 0.0));
}

void TstFabbricatoCli::frequenze_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("orientamento");
    QTest::addColumn<bool>("conBase");
    QTest::addColumn<double>("fL");
    QTest::addColumn<double>("fT");

    QTest::newRow("asse giusto, con base, locale italiano") << u"it"_s << u"30"_s << true << 2.5 << 4.0;
    QTest::newRow("asse giusto, solo sommità, locale inglese") << u"en"_s << u"30"_s << false << 2.5 << 4.0;
    // 120 is 30 + 90 and -60 is 30 - 90, so the longitudinal and transverse directions trade
    // frequencies.
    QTest::newRow("asse ruotato di 90°: L e T scambiate") << u"it"_s << u"120"_s << true << 4.0 << 2.5;
    QTest::newRow("asse ruotato di -90°, solo sommità") << u"en"_s << u"-60"_s << false << 4.0 << 2.5;
}

void TstFabbricatoCli::frequenze()
{
    QFETCH(QString, locale);
    QFETCH(QString, orientamento);
    QFETCH(bool, conBase);
    QFETCH(double, fL);
    QFETCH(double, fT);
    QLocale::setDefault(locale == u"it"_s ? QLocale(QLocale::Italian, QLocale::Italy) : QLocale(QLocale::English));

    const QString risultati = m_cartella.filePath(u"risultati.csv"_s);
    // Removes the file left by the previous data row, so a stale file cannot pass.
    QFile::remove(risultati);
    QStringList argomenti{u"--fabbricato"_s, u"--sommita"_s, m_risonante + u"/sommita.saf"_s, u"--orientamento"_s,
                          orientamento, u"--punti"_s, u"400"_s, u"--output"_s, risultati};
    if (conBase)
        argomenti << u"--base"_s << m_risonante + u"/base.saf"_s;
    const Esito e = esegui(argomenti);
    QVERIFY2(e.stato == 0, e.errori.constData());

    QFile f(risultati);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QList<QStringList> r = righe(f.readAll(), "direzione,metodo,f_Hz,ampiezza,scelta");
    // With a base each direction has two rows (hvsr_sommita and rapporto_sommita_base), and
    // without one it has only hvsr_sommita. That gives 2×2 or 2×1 rows.
    QCOMPARE(r.size(), conBase ? 4 : 2);
    // Within two FFT bins (1/60 Hz) and the smoothing's pull.
    for (const QStringList &riga : r) {
        QCOMPARE(riga.size(), 5);
        const double atteso = riga[0] == u"longitudinale"_s ? fL : fT;
        QVERIFY(riga[0] == u"longitudinale"_s || riga[0] == u"trasversale"_s);
        QVERIFY(riga[1] == u"hvsr_sommita"_s || (conBase && riga[1] == u"rapporto_sommita_base"_s));
        bool ok = false;
        const double f0 = riga[2].toDouble(&ok);
        // For example, with atteso 2.5 the bound is 0.025 + 0.0333 ≈ 0.058 Hz, and with 4.0 it is
        // 0.04 + 0.0333 ≈ 0.073 Hz.
        QVERIFY2(ok && std::abs(f0 - atteso) < 0.01 * atteso + 2.0 / 60.0,
                 qPrintable(riga.join(u',') + u" invece di %1 Hz"_s.arg(atteso)));
        // A peak chosen automatically must rise to at least twice the background.
        QVERIFY(riga[3].toDouble() >= 2.0);
        QCOMPARE(riga[4], u"automatica"_s);
    }

    // Standard output: one line per direction, with the method that gave it.
    const QList<QByteArray> linee = e.uscita.trimmed().split('\n');
    QCOMPARE(linee.size(), 2);
    // Takes the number between the prefix and " Hz". For "Frequenza longitudinale: 2.50 Hz (HVSR
    // in sommità)" it gives 2.5. A missing prefix returns -1, which fails the comparison.
    const auto frequenza = [](const QByteArray &linea, const QByteArray &nome) {
        const QByteArray inizio = "Frequenza " + nome + ": ";
        if (!linea.startsWith(inizio))
            return -1.0;
        return linea.mid(inizio.size(), linea.indexOf(" Hz") - inizio.size()).toDouble();
    };
    QVERIFY2(std::abs(frequenza(linee[0], "longitudinale") - fL) < 0.01 * fL + 2.0 / 60.0, linee[0].constData());
    QVERIFY2(std::abs(frequenza(linee[1], "trasversale") - fT) < 0.01 * fT + 2.0 / 60.0, linee[1].constData());
    // The expected endings are UTF-8 byte strings, because "sommità" is not ASCII and is compared
    // byte for byte.
    const QByteArray metodo = conBase ? "(rapporto spettrale sommità/base da registrazioni simultanee)"
                                      : "(HVSR in sommità)";
    QVERIFY2(linee[0].endsWith(metodo) && linee[1].endsWith(metodo), e.uscita.constData());
}

void TstFabbricatoCli::senzaRisonanza()
{
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    const Esito e = esegui({u"--fabbricato"_s, u"--sommita"_s, m_piatto + u"/sommita.saf"_s, u"--base"_s,
                            m_piatto + u"/base.saf"_s, u"--punti"_s, u"300"_s, u"--output"_s, u"-"_s});
    // Status 1 means no clear peak was found. The CSV is still written, with four rows whose f_Hz
    // and ampiezza fields are empty.
    QCOMPARE(e.stato, 1);
    const QList<QStringList> r = righe(e.uscita, "direzione,metodo,f_Hz,ampiezza,scelta");
    QCOMPARE(r.size(), 4);
    for (const QStringList &riga : r)
        QVERIFY2(riga.size() == 5 && riga[2].isEmpty() && riga[3].isEmpty(), qPrintable(riga.join(u',')));
    // With the CSV on standard output the two lines go to standard error.
    QVERIFY2(e.errori.contains("Frequenza longitudinale: nessun picco chiaro"), e.errori.constData());
    QVERIFY(e.errori.contains("Frequenza trasversale: nessun picco chiaro"));
}

void TstFabbricatoCli::mappaDirezionale()
{
    QLocale::setDefault(QLocale(QLocale::English));
    // "-" sends the directional map to standard output. Status 1 is also accepted, because only
    // the map's content is checked here.
    const Esito e = esegui({u"--fabbricato"_s, u"--sommita"_s, m_soloL + u"/sommita.saf"_s, u"--punti"_s, u"200"_s,
                            u"--direzionale"_s, u"-"_s});
    QVERIFY2(e.stato == 0 || e.stato == 1, e.errori.constData());
    const QList<QStringList> r = righe(e.uscita, "azimut,f_Hz,ampiezza");
    // 36 azimuths from 0 to 175 in steps of 5, each with one row per requested point (200).
    QCOMPARE(r.size(), 36 * 200);
    QCOMPARE(r.first()[0], u"0"_s);
    QCOMPARE(r.last()[0], u"175"_s);
    double massimo = 0.0, azimut = -1.0, frequenza = 0.0;
    for (const QStringList &riga : r) {
        QCOMPARE(riga.size(), 3);
        // The strict comparison keeps the first row on ties. m_soloL resonates only along its axis
        // at 60, so the maximum is expected there near 3 Hz.
        if (riga[2].toDouble() > massimo) {
            massimo = riga[2].toDouble();
            azimut = riga[0].toDouble();
            frequenza = riga[1].toDouble();
        }
    }
    QCOMPARE(azimut, 60.0);
    QVERIFY2(std::abs(frequenza - 3.0) < 0.1, qPrintable(QString::number(frequenza)));
}

void TstFabbricatoCli::errori_data()
{
    QTest::addColumn<QStringList>("argomenti");
    QTest::addColumn<int>("stato");
    QTest::addColumn<QByteArray>("messaggio");

    // Status 2 marks rejected arguments or an unreadable recording, and status 1 marks a failure
    // during the analysis. Each row is checked only for a fragment of standard error.
    QTest::newRow("manca la sommità") << QStringList{u"--fabbricato"_s} << 2
                                      << QByteArray("Manca --sommita con la registrazione all'ultimo piano");
    QTest::newRow("orientamento non numerico")
        << QStringList{u"--fabbricato"_s, u"--sommita"_s, u"x.saf"_s, u"--orientamento"_s, u"nord"_s} << 2
        << QByteArray("Orientamento non valido: nord");
    QTest::newRow("intervallo del picco rovesciato")
        << QStringList{u"--fabbricato"_s, u"--sommita"_s, u"x.saf"_s, u"--picco"_s, u"5,1"_s} << 2
        << QByteArray("Intervallo del picco non valido: 5,1");
    // For an absent file, the row checks only that the message names the file.
    QTest::newRow("registrazione che non c'è")
        << QStringList{u"--fabbricato"_s, u"--sommita"_s, u"/non/esiste/sommita.saf"_s} << 2 << QByteArray("sommita.saf");
    QTest::newRow("finestra più lunga della registrazione")
        << QStringList{u"--fabbricato"_s, u"--sommita"_s, u"RISONANTE/sommita.saf"_s, u"--finestra"_s, u"1000"_s}
        << 1 << QByteArray("doppia-risonanza: ");
}

void TstFabbricatoCli::errori()
{
    QFETCH(QStringList, argomenti);
    QFETCH(int, stato);
    QFETCH(QByteArray, messaggio);
    // "RISONANTE" is a placeholder replaced by the real folder, so the long-window row reads an
    // existing recording and fails in the analysis rather than on loading.
    argomenti.replaceInStrings(u"RISONANTE"_s, m_risonante);
    const Esito e = esegui(argomenti);
    QCOMPARE(e.stato, stato);
    QVERIFY2(e.errori.contains(messaggio), e.errori.constData());
    // No error case may print anything on standard output.
    QVERIFY(e.uscita.isEmpty());
}

// Runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TstFabbricatoCli)
#include "tst_fabbricatocli.moc"
