// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogo.h"
#include "ingressiprova.h"
#include "numeri.h"
#include "registratori.h"
#include "ricalcola.h"
#include "verificamultipla.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// Everything one batch run produces: the CSV output, the GeoJSON output (empty when none was asked
// for), the summary, and the skipped lines as the listener received them.
struct Esecuzione
{
    QByteArray csv;
    QByteArray geojson;
    batch::Riepilogo riepilogo;
    QStringList scartate; // "line: reason"
};

// A pipe that hands over a few bytes at a time, so records arrive cut anywhere.
class Tubo : public QIODevice
{
public:
    // Opens itself read-only on construction, so batch::verifica gets a device ready to read, as
    // it would a pipe.
    Tubo(QByteArray dati, qint64 pezzo) : m_dati(std::move(dati)), m_pezzo(pezzo) { open(QIODevice::ReadOnly); }
    // Being sequential, the device lets the reader neither seek back nor learn the size in
    // advance; it must work from what each read returns.
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *dati, qint64 massimo) override
    {
        // Hands out the smallest of what was asked, the chunk size and what is left; for example
        // 10 bytes in chunks of 3 arrive as 3, 3, 3, 1 and then 0, which marks the end.
        const qint64 n = std::min({massimo, m_pezzo, static_cast<qint64>(m_dati.size()) - m_letti});
        std::memcpy(dati, m_dati.constData() + m_letti, static_cast<std::size_t>(n));
        m_letti += n;
        return n;
    }
    // Writing is refused with -1.
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_dati;
    qint64 m_pezzo;
    qint64 m_letti = 0;
};

// A chunk of 0 reads the input from a QBuffer, which can seek and knows its size; a positive chunk
// reads it through Tubo instead. Without geojson the GeoJSON device is passed as null, so none is
// written.
Esecuzione esegui(const QByteArray &ingresso, const batch::Opzioni &opzioni = {}, bool geojson = false,
                  qint64 pezzo = 0)
{
    Esecuzione e;
    QBuffer buffer;
    buffer.setData(ingresso);
    buffer.open(QIODevice::ReadOnly);
    Tubo tubo(ingresso, pezzo);
    QIODevice &in = pezzo > 0 ? static_cast<QIODevice &>(tubo) : buffer;
    QBuffer out(&e.csv);
    out.open(QIODevice::WriteOnly);
    QBuffer js(&e.geojson);
    js.open(QIODevice::WriteOnly);
    batch::Notifiche notifiche;
    // Collects each skip as "line: reason", in the order the batch reports them.
    notifiche.scartata = [&e](qint64 riga, const QString &motivo) { e.scartate << u"%1: %2"_s.arg(riga).arg(motivo); };
    // Told to the listener, a skipped line is not logged as well.
    QTest::failOnWarning(QRegularExpression(u"scartata"_s));
    e.riepilogo = batch::verifica(in, out, geojson ? &js : nullptr, opzioni, notifiche);
    return e;
}

// The window's inputs with a rule set.
struct IngressiNorma : IngressiProva
{
    // Defaults to NTC2008; the tests set it to the rule set under check so Ricalcola uses the same
    // one as the batch.
    Norma regola = Norma::NTC2008;
    Norma norma() const override { return regola; }
};

// The five required columns, in the semicolon dialect.
const QByteArray intestazione = "altezza;struttura;profondita;vs1;vs2";
// Columns the batch appends under NTC2008; under NTC2018 Vseq takes the place of Vs30 and
// H_substrato follows it, as the NTC 2018 row shows.
const QByteArray aggiunte2008 = ";T1_s;F1_Hz;Ft_Hz;Vs30;categoria;A_dB;diff_perc;esito;errore";
// H 8 m, other type (C1 0.05), h 10 m, Vs 100 and 300 m/s: the window's start-up example.
const QByteArray riga = "8;altra tipologia;10;100;300";
// The appended cells for riga with a comma decimal; the empty last cell is the error column. They
// agree with 0,2378414 = 0,05 × 8^0,75, 4,204482 = 1/0,2378414, 2,5 = 100/(4 × 10), 180 =
// 30/(10/100 + 20/300), 4,771213 = 10·log10(3) and 68 ≈ (4,204482 − 2,5)/2,5 as a percentage.
const QByteArray calcolato = ";0,2378414;4,204482;2,5;180;C;4,771213;68;NO;";
// The same cells with '.' as the decimal, for runs where the point is detected or forced.
const QByteArray calcolatoPunto = ";0.2378414;4.204482;2.5;180;C;4.771213;68;NO;";

} // namespace

class TstVerificaMultipla : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    void fileCsv_data()
    {
        // Each row gives the input, the exact expected output, the skipped lines as reported, the
        // count of rows with an error, the rule set (0 NTC2008, 1 NTC2018) and a forced decimal,
        // where '\0' leaves it to detection.
        QTest::addColumn<QByteArray>("ingresso");
        QTest::addColumn<QByteArray>("atteso");
        QTest::addColumn<QStringList>("scartate");
        QTest::addColumn<int>("conErrore");
        QTest::addColumn<int>("norma");
        QTest::addColumn<char>("decimaleImposto");

        const QByteArray ok = "\r\n";
        // Separator, decimal and line ending are detected from the input and kept in the output,
        // while input cells such as "8,0" pass through exactly as typed.
        QTest::newRow("punto e virgola, decimale virgola, CR LF")
            << "id;altezza;struttura;profondita;vs1;vs2\r\n1;8,0;altra tipologia;10;100;300\r\n"_ba
            << "id;altezza;struttura;profondita;vs1;vs2" + aggiunte2008 + "\r\n1;8,0;altra tipologia;10;100;300" + calcolato + "\r\n"
            << QStringList() << 0 << 0 << '\0';
        QTest::newRow("virgola, decimale punto, LF")
            << "altezza,struttura,profondita,vs1,vs2\n8.0,altra tipologia,10,100,300\n"_ba
            << "altezza,struttura,profondita,vs1,vs2,T1_s,F1_Hz,Ft_Hz,Vs30,categoria,A_dB,diff_perc,esito,errore\n"
               "8.0,altra tipologia,10,100,300,0.2378414,4.204482,2.5,180,C,4.771213,68,NO,\n"_ba
            << QStringList() << 0 << 0 << '\0';
        // With ',' as separator and decimals in quotes, the computed decimals that contain a comma
        // are quoted as well, while integers such as 180 and 68 are not.
        QTest::newRow("virgola con decimali virgola tra virgolette")
            << "altezza,struttura,profondita,vs1,vs2\n\"8,0\",altra tipologia,\"10,0\",100,300\n"_ba
            << "altezza,struttura,profondita,vs1,vs2,T1_s,F1_Hz,Ft_Hz,Vs30,categoria,A_dB,diff_perc,esito,errore\n"
               "\"8,0\",altra tipologia,\"10,0\",100,300,\"0,2378414\",\"4,204482\",\"2,5\",180,C,\"4,771213\",68,NO,\n"_ba
            << QStringList() << 0 << 0 << '\0';
        QTest::newRow("tabulazione, decimale punto")
            << "altezza\tstruttura\tprofondita\tvs1\tvs2\n8\taltra tipologia\t10.0\t100\t300\n"_ba
            << "altezza\tstruttura\tprofondita\tvs1\tvs2\tT1_s\tF1_Hz\tFt_Hz\tVs30\tcategoria\tA_dB\tdiff_perc\tesito\terrore\n"
               "8\taltra tipologia\t10.0\t100\t300\t0.2378414\t4.204482\t2.5\t180\tC\t4.771213\t68\tNO\t\n"_ba
            << QStringList() << 0 << 0 << '\0';
        QTest::newRow("tabulazione, decimale virgola")
            << "altezza\tstruttura\tprofondita\tvs1\tvs2\n8\taltra tipologia\t10,0\t100\t300\n"_ba
            << "altezza\tstruttura\tprofondita\tvs1\tvs2\tT1_s\tF1_Hz\tFt_Hz\tVs30\tcategoria\tA_dB\tdiff_perc\tesito\terrore\n"
               "8\taltra tipologia\t10,0\t100\t300\t0,2378414\t4,204482\t2,5\t180\tC\t4,771213\t68\tNO\t\n"_ba
            << QStringList() << 0 << 0 << '\0';
        // riga holds no decimals to detect a separator from, so the forced '.' alone sets the
        // output to calcolatoPunto.
        QTest::newRow("decimale imposto")
            << intestazione + "\n" + riga + "\n"
            << intestazione + aggiunte2008 + "\n" + riga + calcolatoPunto + "\n"
            << QStringList() << 0 << 0 << '.';
        // The byte order mark and the unknown "località" column come through unchanged at the
        // start of the output.
        QTest::newRow("UTF-8 con BOM")
            << "\xEF\xBB\xBFlocalità;" + intestazione + "\nForlì;" + riga + "\n"
            << "\xEF\xBB\xBFlocalità;" + intestazione + aggiunte2008 + "\nForlì;" + riga + calcolato + "\n"
            << QStringList() << 0 << 0 << '\0';
        // Bytes that are not valid UTF-8 pass through, and the reason is written in the same
        // single-byte encoding, à and the guillemets included; profondita 0 makes this the one row
        // with an error.
        QTest::newRow("Windows-1252")
            << "localit\xE0;" + intestazione + "\nForl\xEC;8;altra tipologia;0;100;300\n"
            << "localit\xE0;" + intestazione + aggiunte2008
                   + "\nForl\xEC;8;altra tipologia;0;100;300;;;;;;;;n.d.;Profondit\xE0 del piano di separazione non "
                     "valida: deve essere maggiore di 0 (colonna profondita, valore \xAB" "0\xBB)\n"
            << QStringList() << 1 << 0 << '\0';
        QTest::newRow("campi tra virgolette con separatori e a capo")
            << "nota;" + intestazione + "\r\n\"via Roma; 5\r\nscala \"\"B\"\"\";8;\"altra tipologia\";10;100;300\r\n1;2\r\n"
            << "nota;" + intestazione + aggiunte2008 + "\r\n\"via Roma; 5\r\nscala \"\"B\"\"\";8;\"altra tipologia\";10;100;300"
                   + calcolato + "\r\n"
            << QStringList{u"4: 2 campi invece di 6"_s} << 0 << 0 << '\0';
        // Columns the batch does not know stay where they were, the empty trailing one included,
        // and the computed columns follow all of them.
        QTest::newRow("colonne sconosciute passate al loro posto")
            << "codice;altezza;zona;struttura;profondita;vs1;vs2;nota\nA1;8;Z3;altra tipologia;10;100;300;\n"_ba
            << "codice;altezza;zona;struttura;profondita;vs1;vs2;nota" + aggiunte2008
                   + "\nA1;8;Z3;altra tipologia;10;100;300;" + calcolato + "\n"
            << QStringList() << 0 << 0 << '\0';
        // A numeric c1 column can replace struttura; 0,05 gives the same results as "altra
        // tipologia".
        QTest::newRow("c1 al posto della struttura")
            << "altezza;c1;profondita;vs1;vs2\n8;0,05;10;100;300\n"_ba
            << "altezza;c1;profondita;vs1;vs2" + aggiunte2008 + "\n8;0,05;10;100;300" + calcolato + "\n"
            << QStringList() << 0 << 0 << '\0';
        // When both are present a filled c1 decides, even against "acciaio"; an empty c1 falls
        // back to the structure name.
        QTest::newRow("c1 vince sulla struttura; vuota vale la struttura")
            << "altezza;struttura;c1;profondita;vs1;vs2\n8;acciaio;0,05;10;100;300\n8;altra tipologia;;10;100;300\n"_ba
            << "altezza;struttura;c1;profondita;vs1;vs2" + aggiunte2008 + "\n8;acciaio;0,05;10;100;300" + calcolato
                   + "\n8;altra tipologia;;10;100;300" + calcolato + "\n"
            << QStringList() << 0 << 0 << '\0';
        // With c1 = 0 the null period is reported, even on the second row where profondita "abc"
        // is unreadable as well, and the reason names the c1 column.
        QTest::newRow("c1 nullo: il motivo nomina c1, anche prima di una profondità illeggibile")
            << "altezza;c1;profondita;vs1;vs2\n8;0;10;100;300\n8;0;abc;100;300\n"_ba
            << "altezza;c1;profondita;vs1;vs2" + aggiunte2008
                   + "\n8;0;10;100;300;;;;;;;;n.d.;Periodo T1 nullo (altezza o C1 pari a 0): F1 non calcolabile "
                     "(colonna c1, valore «0»)"
                     "\n8;0;abc;100;300;;;;;;;;n.d.;Periodo T1 nullo (altezza o C1 pari a 0): F1 non calcolabile "
                     "(colonna c1, valore «0»)\n"
            << QStringList() << 2 << 0 << '\0';
        // Column names match in English and without regard to case, as does the structure value;
        // the header's own spelling is kept in the output.
        QTest::newRow("nomi inglesi e maiuscole")
            << "Height;Structure;Depth;VS1;Vs2\n8;Altra Tipologia;10;100;300\n"_ba
            << "Height;Structure;Depth;VS1;Vs2" + aggiunte2008 + "\n8;Altra Tipologia;10;100;300" + calcolato + "\n"
            << QStringList() << 0 << 0 << '\0';
        // Quoted header names are recognised, and a last record without a line end still gets its
        // computed cells and the file's CR LF.
        QTest::newRow("intestazione tra virgolette, ultima riga senza a capo")
            << "\"altezza\";\"struttura\";\"profondita\";\"vs1\";\"vs2\"\r\n" + riga
            << "\"altezza\";\"struttura\";\"profondita\";\"vs1\";\"vs2\"" + aggiunte2008 + "\r\n" + riga + calcolato + "\r\n"
            << QStringList() << 0 << 0 << '\0';
        // Each unreadable or unknown value gives n.d., empty computed cells and a reason naming
        // the column and echoing the value between guillemets; an empty vs2 shows as «».
        QTest::newRow("numeri non validi")
            << intestazione + "\n8;altra tipologia;10;abc;300\nalto;altra tipologia;10;100;300\n8;altra tipologia;dieci;100;300\n"
                              "8;altra tipologia;10;100;\n8;legno;10;100;300\n"
            << intestazione + aggiunte2008
                   + "\n8;altra tipologia;10;abc;300;;;;;;;;n.d.;Vs del I strato non valida (colonna vs1, valore «abc»)"
                     "\nalto;altra tipologia;10;100;300;;;;;;;;n.d.;Altezza non valida (colonna altezza, valore «alto»)"
                     "\n8;altra tipologia;dieci;100;300;;;;;;;;n.d.;Profondità del piano di separazione non valida "
                     "(colonna profondita, valore «dieci»)"
                     "\n8;altra tipologia;10;100;;;;;;;;;n.d.;Vs del II strato non valida (colonna vs2, valore «»)"
                     "\n8;legno;10;100;300;;;;;;;;n.d.;Struttura non riconosciuta: acciaio, calcestruzzo armato o altra "
                     "tipologia (colonna struttura, valore «legno»)\n"
            << QStringList() << 5 << 0 << '\0';
        // Zero or negative depth and velocities get the "maggiore di 0" reason; a zero height
        // instead gets the null-period reason, naming the altezza column.
        QTest::newRow("profondità e velocità nulle o negative")
            << intestazione + "\n8;altra tipologia;0;100;300\n8;altra tipologia;-2;100;300\n8;altra tipologia;10;0;300\n"
                              "8;altra tipologia;10;-100;300\n8;altra tipologia;10;100;-300\n0;altra tipologia;10;100;300\n"
            << intestazione + aggiunte2008
                   + "\n8;altra tipologia;0;100;300;;;;;;;;n.d.;Profondità del piano di separazione non valida: deve essere "
                     "maggiore di 0 (colonna profondita, valore «0»)"
                     "\n8;altra tipologia;-2;100;300;;;;;;;;n.d.;Profondità del piano di separazione non valida: deve essere "
                     "maggiore di 0 (colonna profondita, valore «-2»)"
                     "\n8;altra tipologia;10;0;300;;;;;;;;n.d.;Vs del I strato non valida: deve essere maggiore di 0 "
                     "(colonna vs1, valore «0»)"
                     "\n8;altra tipologia;10;-100;300;;;;;;;;n.d.;Vs del I strato non valida: deve essere maggiore di 0 "
                     "(colonna vs1, valore «-100»)"
                     "\n8;altra tipologia;10;100;-300;;;;;;;;n.d.;Vs del II strato non valida: deve essere maggiore di 0 "
                     "(colonna vs2, valore «-300»)"
                     "\n0;altra tipologia;10;100;300;;;;;;;;n.d.;Periodo T1 nullo (altezza o C1 pari a 0): F1 non "
                     "calcolabile (colonna altezza, valore «0»)\n"
            << QStringList() << 6 << 0 << '\0';
        QTest::newRow("riga vuota, riga di campi vuoti, riga corta, virgolette non chiuse")
            << intestazione + "\n" + riga + "\n\n;;;;\n1;2\n8;\"altra tipologia;10;100;300\n" + riga + "\n"
            << intestazione + aggiunte2008 + "\n" + riga + calcolato + "\n" + riga + calcolato + "\n"
            << QStringList{u"5: 2 campi invece di 5"_s, u"6: virgolette non chiuse"_s} << 0 << 0 << '\0';
        // Text after a field's closing quote skips the whole line, with its own reason.
        QTest::newRow("testo dopo le virgolette di chiusura")
            << intestazione + "\n8;\"altra\" tipologia;10;100;300\n" + riga + "\n"
            << intestazione + aggiunte2008 + "\n" + riga + calcolato + "\n"
            << QStringList{u"2: testo dopo le virgolette di chiusura di un campo"_s} << 0 << 0 << '\0';
        // With vs1 300 above vs2 100 there is no Ft, no percentage and the verdict is n.d., yet no
        // error and no count in conErrore; Vs30 128,5714 agrees with 30/(10/300 + 20/100), and
        // A_dB turns negative.
        QTest::newRow("inversione di velocità: nessun esito e nessun errore")
            << intestazione + "\n8;altra tipologia;10;300;100\n"
            << intestazione + aggiunte2008 + "\n8;altra tipologia;10;300;100;0,2378414;4,204482;;128,5714;S2;-4,771213;;n.d.;\n"
            << QStringList() << 0 << 0 << '\0';
        // Under NTC2018 the extra cells are Vseq and H_substrato, 30 and 10 here; the second row's
        // 200 and 900 m/s give category E and SI.
        QTest::newRow("NTC 2018")
            << intestazione + "\n" + riga + "\n8;altra tipologia;10;200;900\n"
            << intestazione + ";T1_s;F1_Hz;Ft_Hz;Vseq;H_substrato;categoria;A_dB;diff_perc;esito;errore\n" + riga
                   + ";0,2378414;4,204482;2,5;180;30;C;4,771213;68;NO;\n"
                     "8;altra tipologia;10;200;900;0,2378414;4,204482;5;200;10;E;6,532125;19;SI;\n"
            << QStringList() << 0 << 1 << '\0';
        // A measured f0 of 3 with σ 1,5 replaces Ft in the comparison; 40 agrees with (4,204482 −
        // 3)/3 as a percentage, and the verdict becomes incerto. Empty f0 and σ keep the estimate;
        // f0 0 is an error.
        QTest::newRow("f0 misurata: incerto nella banda di sigma; vuota: la stima")
            << intestazione + ";f0;sigma_f0\n" + riga + ";3;1,5\n" + riga + ";;\n" + riga + ";0;\n"
            << intestazione + ";f0;sigma_f0" + aggiunte2008 + "\n" + riga + ";3;1,5;0,2378414;4,204482;3;180;C;4,771213;40;incerto;\n"
                   + riga + ";;" + calcolato + "\n" + riga
                   + ";0;;;;;;;;;n.d.;f0 non valida: deve essere maggiore di 0 (colonna f0, valore «0»)\n"
            << QStringList() << 1 << 0 << '\0';
        // A measured building frequency of 2,6 leaves F1_Hz at the estimate but gives 4 ≈ (2,6 −
        // 2,5)/2,5 as a percentage and a SI verdict.
        QTest::newRow("f1 misurata del fabbricato")
            << intestazione + ";f1_misurata\n" + riga + ";2,6\n"
            << intestazione + ";f1_misurata" + aggiunte2008 + "\n" + riga + ";2,6;0,2378414;4,204482;2,5;180;C;4,771213;4;SI;\n"
            << QStringList() << 0 << 0 << '\0';
        // σf belongs to a measured f0: without one, the building is compared with Ft as it stands.
        QTest::newRow("sigma_f0 senza f0: nessuna banda sulla stima")
            << intestazione + ";sigma_f0;f1_misurata\n" + riga + ";1,5;2,6\n"
            << intestazione + ";sigma_f0;f1_misurata" + aggiunte2008 + "\n" + riga
                   + ";1,5;2,6;0,2378414;4,204482;2,5;180;C;4,771213;4;SI;\n"
            << QStringList() << 0 << 0 << '\0';
        // σ 0 is accepted and gives no band: with f0 3 the verdict is SI rather than incerto.
        QTest::newRow("sigma_f0 nulla: valida, nessuna banda")
            << intestazione + ";f0;sigma_f0\n" + riga + ";3;0\n"
            << intestazione + ";f0;sigma_f0" + aggiunte2008 + "\n" + riga + ";3;0;0,2378414;4,204482;3;180;C;4,771213;40;SI;\n"
            << QStringList() << 0 << 0 << '\0';
        // With altezza and height both present, the first column's 8 is used and the 99 passes
        // through untouched.
        QTest::newRow("due colonne per l'altezza: vale la prima")
            << intestazione + ";height\n" + riga + ";99\n"
            << intestazione + ";height" + aggiunte2008 + "\n" + riga + ";99" + calcolato + "\n"
            << QStringList() << 0 << 0 << '\0';
    }
    // Runs each row from a QBuffer and again through a three-byte pipe, expecting identical output
    // and skips.
    void fileCsv()
    {
        QFETCH(QByteArray, ingresso);
        QFETCH(QByteArray, atteso);
        QFETCH(QStringList, scartate);
        QFETCH(int, conErrore);
        QFETCH(int, norma);
        QFETCH(char, decimaleImposto);

        batch::Opzioni opzioni;
        opzioni.norma = norma ? Norma::NTC2018 : Norma::NTC2008;
        // Only a nonzero decimal overrides the dialect; '\0' keeps detection.
        if (decimaleImposto)
            opzioni.dialetto.decimale = decimaleImposto;
        const Esecuzione e = esegui(ingresso, opzioni);
        QVERIFY2(e.riepilogo.errore.isEmpty(), qPrintable(e.riepilogo.errore));
        QCOMPARE(e.csv, atteso);
        QCOMPARE(e.scartate, scartate);
        QCOMPARE(e.riepilogo.scartate, scartate.size());
        QCOMPARE(e.riepilogo.conErrore, conErrore);
        // Records counted: output line ends less the header's, less the one line end that lives
        // inside the quoted "scala" field in the row that has it, since count('\n') sees that one
        // too.
        QCOMPARE(e.riepilogo.righe, atteso.count('\n') - 1 - ingresso.count("\r\nscala"));

        // The same through a pipe that delivers three bytes at a time.
        const Esecuzione tubo = esegui(ingresso, opzioni, false, 3);
        QCOMPARE(tubo.csv, atteso);
        QCOMPARE(tubo.scartate, scartate);
    }

    // Records cut anywhere by the reads of a pipe give the same results as from a file.
    void tuboAPezzi_data()
    {
        QTest::addColumn<qint64>("pezzo");
        QTest::newRow("un byte") << qint64(1);
        QTest::newRow("tre byte") << qint64(3);
        QTest::newRow("4093 byte") << qint64(4093);
    }
    // Builds 300 pairs, a two-line quoted record and a plain one whose profondita i % 7 is 0 every
    // seventh time, and adds "1;2" at i = 0, 50, … 250 for six skips: 600 computed records, which
    // every chunk size must reproduce exactly.
    void tuboAPezzi()
    {
        QFETCH(qint64, pezzo);
        QByteArray ingresso = "nota;" + intestazione + "\r\n";
        for (int i = 0; i < 300; ++i) {
            ingresso += "\"via Roma; " + QByteArray::number(i) + "\r\nscala \"\"B\"\"\";" + riga + "\r\n";
            ingresso += "x;8;altra tipologia;" + QByteArray::number(i % 7) + ";100;300\r\n";
            if (i % 50 == 0)
                ingresso += "1;2\r\n";
        }
        const Esecuzione file = esegui(ingresso);
        const Esecuzione tubo = esegui(ingresso, {}, false, pezzo);
        QCOMPARE(tubo.csv, file.csv);
        QCOMPARE(tubo.scartate, file.scartate);
        QCOMPARE(file.riepilogo.righe, 600);
        QCOMPARE(file.scartate.size(), 6);
    }

    // A line far longer than the read buffer, from an unclosed quote, costs one line, not the file.
    void virgoletteApertePerMegabyte()
    {
        QByteArray ingresso = intestazione + "\n8;\"altra tipologia;10;100;300\n";
        for (int i = 0; i < 40000; ++i)
            ingresso += riga + "\n";
        const Esecuzione e = esegui(ingresso);
        QCOMPARE(e.scartate, QStringList{u"2: riga più lunga di 1048576 byte o virgolette non chiuse"_s});
        QCOMPARE(e.riepilogo.righe, 40000);
        QVERIFY(e.csv.endsWith(QByteArray(riga + calcolato + "\n")));
    }

    void erroriDiIntestazione_data()
    {
        QTest::addColumn<QByteArray>("ingresso");
        QTest::addColumn<QString>("errore");
        // An empty input and a header lacking columns both stop the run before any row; the
        // message lists what is missing and what was read, along with the detected dialect.
        QTest::newRow("file vuoto") << QByteArray() << u"Il file è vuoto: manca la riga di intestazione"_s;
        QTest::newRow("colonne mancanti") << "altezza;vs1\n8;100\n"_ba
                                          << u"Colonne mancanti nell'intestazione: struttura (o c1), profondita, vs2 "
                                             u"(lette: altezza, vs1; dialetto: separatore ;, decimale ',', UTF-8, LF)"_s;
    }
    void erroriDiIntestazione()
    {
        QFETCH(QByteArray, ingresso);
        QFETCH(QString, errore);
        const Esecuzione e = esegui(ingresso);
        QCOMPARE(e.riepilogo.errore, errore);
        // stato() is 2 for both of these stopped runs.
        QCOMPARE(e.riepilogo.stato(), 2);
    }

    void geojson()
    {
        // Three rows: full coordinates, an empty x, and coordinates with an unreadable profondita.
        const QByteArray ingresso = "id;x;y;" + intestazione + "\n1;12,4964;41,9028;" + riga + "\n2;;41,9;" + riga
                                    + "\n3;1500000;5000000;8;altra tipologia;abc;100;300\n";
        batch::Opzioni opzioni;
        // With EPSG 3003 the collection carries a named crs, and the first row's coordinates come
        // out as they were read.
        opzioni.epsg = 3003;
        const Esecuzione e = esegui(ingresso, opzioni, true);
        QVERIFY2(e.riepilogo.errore.isEmpty(), qPrintable(e.riepilogo.errore));
        QJsonParseError errore;
        const QJsonDocument documento = QJsonDocument::fromJson(e.geojson, &errore);
        QCOMPARE(errore.error, QJsonParseError::NoError);
        const QJsonObject radice = documento.object();
        QCOMPARE(radice.value(u"type"_s).toString(), u"FeatureCollection"_s);
        QCOMPARE(radice.value(u"crs"_s).toObject().value(u"properties"_s).toObject().value(u"name"_s).toString(),
                 u"urn:ogc:def:crs:EPSG::3003"_s);
        const QJsonArray elementi = radice.value(u"features"_s).toArray();
        QCOMPARE(elementi.size(), 3);
        const QJsonObject primo = elementi.at(0).toObject();
        QCOMPARE(primo.value(u"geometry"_s).toObject().value(u"coordinates"_s).toArray(), (QJsonArray{12.4964, 41.9028}));
        const QJsonObject proprieta = primo.value(u"properties"_s).toObject();
        // id stays a string, while F1_Hz and diff_perc come out as JSON numbers.
        QCOMPARE(proprieta.value(u"id"_s).toString(), u"1"_s);
        QCOMPARE(proprieta.value(u"struttura"_s).toString(), u"altra tipologia"_s);
        QCOMPARE(proprieta.value(u"F1_Hz"_s).toDouble(), 4.204482);
        QCOMPARE(proprieta.value(u"diff_perc"_s).toInt(), 68);
        QCOMPARE(proprieta.value(u"esito"_s).toString(), u"NO"_s);
        QVERIFY(elementi.at(1).toObject().value(u"geometry"_s).isNull()); // no x: no point
        const QJsonObject terzo = elementi.at(2).toObject().value(u"properties"_s).toObject();
        // A row with an error still becomes a feature, with its computed properties null and the
        // reason in errore.
        QVERIFY(terzo.value(u"T1_s"_s).isNull());
        QCOMPARE(terzo.value(u"errore"_s).toString(),
                 u"Profondità del piano di separazione non valida (colonna profondita, valore «abc»)"_s);
    }

    // Without a reference system stated the file is plain RFC 7946 (longitude, latitude).
    void geojsonSenzaEpsgEWindows1252()
    {
        // With no epsg set there is no crs member, and the Windows-1252 header and cell arrive as
        // proper text in the JSON key and value.
        const QByteArray ingresso = "localit\xE0;x;y;" + intestazione + "\nForl\xEC;12;44;" + riga + "\n";
        const Esecuzione e = esegui(ingresso, {}, true);
        const QJsonObject radice = QJsonDocument::fromJson(e.geojson).object();
        QVERIFY(!radice.contains(u"crs"_s));
        const QJsonArray elementi = radice.value(u"features"_s).toArray();
        QCOMPARE(elementi.size(), 1);
        QCOMPARE(elementi.at(0).toObject().value(u"properties"_s).toObject().value(u"località"_s).toString(), u"Forlì"_s);
    }

    // A run that fails leaves the previous results as they were.
    void uscitaEsistenteIntattaSeFallisce()
    {
        // The input lacks columns, so the header check fails; the output path already holds
        // "vecchio" beforehand.
        QTemporaryDir cartella;
        const QString percorsoIngresso = cartella.filePath(u"edifici.csv"_s);
        const QString percorsoUscita = cartella.filePath(u"risultati.csv"_s);
        QFile file(percorsoIngresso);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("altezza;vs1\n8;100\n");
        file.close();
        QFile vecchio(percorsoUscita);
        QVERIFY(vecchio.open(QIODevice::WriteOnly));
        vecchio.write("vecchio");
        vecchio.close();
        // The third member of the paths and the options are left at their defaults.
        const batch::Riepilogo r = batch::verificaFile({percorsoIngresso, percorsoUscita, {}}, {});
        QCOMPARE(r.stato(), 2);
        QVERIFY(vecchio.open(QIODevice::ReadOnly));
        QCOMPARE(vecchio.readAll(), "vecchio"_ba);
        // Only the input and the old output remain in the folder.
        QCOMPARE(QDir(cartella.path()).entryList(QDir::Files).size(), 2); // no temporary left behind
    }

    // 1,000 generated buildings, each checked against the window's own recompute (its report
    // and status panels), under both rule sets.
    void comeLaFinestra_data()
    {
        QTest::addColumn<int>("norma");
        QTest::newRow("NTC 2008") << 0;
        QTest::newRow("NTC 2018") << 1;
    }
    void comeLaFinestra()
    {
        // Builds 1000 buildings both as CSV and as the window's inputs from the same texts, runs
        // the batch once, then recomputes each building with Ricalcola and compares every cell
        // with the report and the panels.
        QFETCH(int, norma);
        const Norma regola = norma ? Norma::NTC2018 : Norma::NTC2008;
        // Typed as a spreadsheet writes them: no thousands separator.
        QLocale it(QLocale::Italian, QLocale::Italy);
        it.setNumberOptions(QLocale::OmitGroupSeparator);
        QRandomGenerator caso(1000 + norma);
        // A random value in [minimo, massimo) written with 0 to 3 decimals, Italian comma and no
        // grouping.
        auto numero = [&](double minimo, double massimo) {
            const double v = minimo + caso.generateDouble() * (massimo - minimo);
            return it.toString(v, 'f', caso.bounded(0, 4));
        };
        // One velocity in 20 each is zero, negative, unreadable or exactly 800; the rest fall
        // between 40 and 1600.
        auto velocita = [&]() -> QString {
            switch (caso.bounded(0, 20)) {
            case 0:
                return u"0"_s;
            case 1:
                return u"-150"_s;
            case 2:
                return u"12a"_s;
            case 3:
                return u"800"_s;
            default:
                return numero(40, 1600);
            }
        };
        struct Edificio
        {
            IngressiNorma ingressi;
            QString altezza;
        };
        QList<Edificio> edifici;
        QByteArray csv = "id;altezza;struttura;profondita;vs1;vs2\n";
        for (int i = 0; i < 1000; ++i) {
            Edificio e;
            e.ingressi.regola = regola;
            // One height in 50 is "0", which must give the null-period error.
            e.altezza = caso.bounded(0, 50) == 0 ? u"0"_s : numero(2, 60);
            // Dereferenced without a check, because the text was formatted with the same locale
            // it.
            e.ingressi.altezzaH = *numeri::leggi(e.altezza, it);
            // One of the first three structure names at random; c1 is then looked up from that
            // name.
            e.ingressi.struttura = tipologie::nomi().at(caso.bounded(0, 3));
            e.ingressi.c1 = *tipologie::c1(e.ingressi.struttura);
            if (caso.bounded(0, 3) == 0) {
                // A stiffening ground whose frequency falls among the buildings': both verdicts.
                e.ingressi.prof = numero(3, 40);
                e.ingressi.vs = numero(120, 450);
                e.ingressi.vs1 = numero(500, 1200);
            } else {
                const int p = caso.bounded(0, 30);
                // p of 0, 1 and 2 give a zero, a negative and an unreadable depth, one chance in
                // 30 each.
                e.ingressi.prof = p == 0 ? u"0"_s : p == 1 ? u"-3"_s : p == 2 ? u"x"_s : numero(0.5, 60);
                e.ingressi.vs = velocita();
                // One in ten copies the first velocity into the second, giving a homogeneous
                // ground.
                e.ingressi.vs1 = caso.bounded(0, 10) == 0 ? e.ingressi.vs : velocita(); // some homogeneous grounds
            }
            // Column order matches the header: ingressi.vs goes to vs1 and ingressi.vs1 to vs2.
            csv += QString(u"%1;%2;%3;%4;%5;%6\n"_s)
                       .arg(i)
                       .arg(e.altezza, e.ingressi.struttura, e.ingressi.prof, e.ingressi.vs, e.ingressi.vs1)
                       .toUtf8();
            edifici.append(e);
        }
        batch::Opzioni opzioni;
        opzioni.norma = regola;
        const Esecuzione risultato = esegui(csv, opzioni);
        QVERIFY2(risultato.riepilogo.errore.isEmpty(), qPrintable(risultato.riepilogo.errore));
        const QList<QByteArray> righe = risultato.csv.split('\n');
        // The split yields an empty piece after the final line end, hence 1002 for 1000 rows.
        QCOMPARE(righe.size(), 1002); // header, rows, the last line end

        const QRegularExpression reT1(u"Periodo T1= (\\S+) s"_s);
        const QRegularExpression reV(u"Vs,(?:30|eq)=(\\S+) m/s"_s);
        const QRegularExpression reCategoria(u"categoria di sottosuolo \\[(\\w+)\\]"_s);
        const QRegularExpression reA(u"picco di risonanza=(\\S+) dB"_s);
        const QRegularExpression reColonna(u"^ \\(colonna \\w+, valore «[^»]*»\\)$"_s);
        int errori = 0;
        for (int i = 0; i < edifici.size(); ++i) {
            const Edificio &e = edifici.at(i);
            BoxProva box;
            PannelliProva pannelli;
            // The date is fixed so the report text is the same on every run; a returned message
            // means the window refused the inputs.
            const auto fallito = Ricalcola(e.ingressi, box, pannelli, QDateTime(QDate(2026, 12, 17), QTime(6, 0)));
            const QStringList campi = QString::fromUtf8(righe.at(i + 1)).split(u';');
            // The six input columns come first; computed cells start at index 6 in the order T1,
            // F1, Ft, Vs, H under NTC2018, category, A, diff, verdict and error, so e2018 shifts
            // everything after Vs by one.
            const int base = 6;
            const QString contesto = QString::fromUtf8(righe.at(i + 1));
            const int e2018 = regola == Norma::NTC2018 ? 1 : 0;
            const QString esitoBatch = campi.at(base + 7 + e2018);
            const QString erroreBatch = campi.at(base + 8 + e2018);
            if (fallito) {
                ++errori;
                // The batch reason must begin with the window's message and either equal it or add
                // exactly one " (colonna …, valore «…»)" suffix.
                QVERIFY2(erroreBatch.startsWith(*fallito), qPrintable(contesto + u" / "_s + *fallito));
                QVERIFY2(reColonna.match(erroreBatch.mid(fallito->size())).hasMatch() || erroreBatch == *fallito,
                         qPrintable(contesto));
                QCOMPARE(esitoBatch, u"n.d."_s);
                // Every computed cell before the verdict must be empty.
                for (int c = base; c < base + 7 + e2018; ++c)
                    QVERIFY2(campi.at(c).isEmpty(), qPrintable(contesto));
                continue;
            }
            const QString &rapporto = box.testo;
            QVERIFY2(erroreBatch.isEmpty(), qPrintable(contesto));
            QCOMPARE(campi.at(base), reT1.match(rapporto).captured(1));
            QCOMPARE(u"F1="_s + campi.at(base + 1) + u" Hz"_s, pannelli.testi[1]);
            // An empty Ft cell must correspond to the panel's "Ft=n.d.".
            QCOMPARE(campi.at(base + 2).isEmpty() ? u"Ft=n.d."_s : u"Ft="_s + campi.at(base + 2) + u" Hz"_s, pannelli.testi[2]);
            QCOMPARE(campi.at(base + 3), reV.match(rapporto).captured(1));
            if (e2018) {
                // The report names the substrate's depth by the typed text; H is its number, at most 30.
                const QString H = campi.at(base + 4);
                // When the report says the substrate lies beyond 30 m the cell is 30; otherwise it
                // is the typed depth capped at 30, written by numeri::mostra.
                if (rapporto.contains(u"substrato oltre 30 m (H=30 m)"_s))
                    QCOMPARE(H, u"30"_s);
                else
                    QCOMPARE(H, numeri::mostra(std::min(*numeri::leggi(e.ingressi.prof), 30.0f)));
            }
            QCOMPARE(campi.at(base + 4 + e2018), reCategoria.match(rapporto).captured(1));
            QCOMPARE(campi.at(base + 5 + e2018), reA.match(rapporto).captured(1));
            const QString diff = campi.at(base + 6 + e2018);
            QCOMPARE(diff.isEmpty() ? u"diff.=n.d."_s : u"diff.="_s + diff + u" %"_s, pannelli.testi[3]);
            QCOMPARE(u"doppia risonanza: "_s + esitoBatch, pannelli.testi[4]);
        }
        // The batch's error count must equal the number of buildings the window refused.
        QCOMPARE(risultato.riepilogo.conErrore, errori);
        // The generator must reach every path: errors, normal checks, both verdicts.
        QVERIFY(errori > 50);
        QVERIFY(risultato.riepilogo.si > 50);
        QVERIFY(risultato.riepilogo.no > 50);
    }
};

QTEST_GUILESS_MAIN(TstVerificaMultipla)
#include "tst_verificamultipla.moc"
