// SPDX-License-Identifier: GPL-3.0-or-later
#include "fileprofilo.h"

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace profilo;

Q_DECLARE_METATYPE(profilo::Profilo)

namespace {

// The helper fills thickness, Vs, unit weight, damping and lithology, and leaves every other field
// of Strato as its default. It gives a unit weight of 19, a damping of 2 and no lithology unless
// they are passed.
Strato strato(double h, double vs, double gamma = 19.0, double xi = 2.0, const QString &litologia = {})
{
    Strato s;
    s.spessore = h;
    s.vs = vs;
    s.gamma = gamma;
    s.smorzamento = xi;
    s.litologia = litologia;
    return s;
}

// The sample profile has three layers over a half-space of thickness 0. The second layer's
// lithology holds both ';' and quotes so that CSV quoting is exercised, and the third layer has no
// lithology.
Profilo esempio()
{
    Profilo p;
    p.strati = {strato(2.5, 140.0, 17.5, 4.0, u"Argilla limosa"_s), strato(7.25, 260.0, 18.6, 3.0, u"Sabbia; ghiaia \"fine\""_s),
                strato(12.0, 410.0, 19.0, 2.0)};
    // A thickness of 0 is what both readers require of the half-space.
    p.semispazio = strato(0.0, 900.0, 21.5, 0.5, u"Calcare"_s);
    return p;
}

} // namespace

// init sets the default locale to Italian before every slot, and cleanup puts back C afterwards.
// Each slot therefore runs under a locale whose decimal separator is a comma, and no slot passes
// its locale on to the next.
class TestFileProfilo : public QObject
{
    Q_OBJECT

private slots:
    void init() { QLocale::setDefault(QLocale(u"it_IT"_s)); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void csvAndata_data();
    void csvAndata();
    void modelloAndata();
    void csvDialetti_data();
    void csvDialetti();
    void fileRifiutati_data();
    void fileRifiutati();
    void suDisco_data();
    void suDisco();
    void erroriDiDisco();
};

void TestFileProfilo::csvAndata_data()
{
    // The separator is stored as an int and cast back to char when the CSV is written.
    QTest::addColumn<int>("separatore");
    QTest::addColumn<QLocale>("locale");

    // The rows cross two separators with a locale that writes a decimal comma and one that writes
    // a decimal point.
    QTest::newRow("semicolon, Italian locale") << int(';') << QLocale(u"it_IT"_s);
    QTest::newRow("comma, Italian locale") << int(',') << QLocale(u"it_IT"_s);
    QTest::newRow("semicolon, locale writing a point") << int(';') << QLocale(u"en_US"_s);
    QTest::newRow("comma, locale writing a point") << int(',') << QLocale(u"en_US"_s);
}

// Every field comes back exactly, the lithology with its separator and quotes too, whatever the
// user's locale.
void TestFileProfilo::csvAndata()
{
    QFETCH(int, separatore);
    QFETCH(QLocale, locale);
    // This overrides the locale set by init for this row only, and cleanup restores C afterwards.
    QLocale::setDefault(locale);

    Profilo p = esempio();
    p.strati[1].gamma = 1900.0 * gravita / 1000.0; // not a short decimal
    const QByteArray testo = scriviCsv(p, static_cast<char>(separatore));
    const LetturaProfilo l = leggiCsv(testo);
    QVERIFY2(l.ok(), qPrintable(l.errore));
    // Exact equality of doubles requires the writer to emit enough digits for every value to read
    // back bit for bit.
    QCOMPARE(l.profilo, p);
    // Writing the profile that was read must give the very same bytes as the first write.
    QCOMPARE(scriviCsv(l.profilo, static_cast<char>(separatore)), testo);
}

// The model text: text, profile, text is the same text; profile, text, profile keeps everything the
// format has room for (ξ and the lithology take the defaults).
void TestFileProfilo::modelloAndata()
{
    // The first line counts the rows, half-space included. Each row gives thickness, Vp, Vs and
    // density. The first layer's density of 1800 becomes 1800 × gravita / 1000, checked below as
    // 17.658.
    const QByteArray testo = "4\n2.5 300 140 1800\n7.25 520 260 1900\n12 800 410 2000\n0 1700 900 2300\n";
    const LetturaProfilo l = leggiModello(testo);
    QVERIFY2(l.ok(), qPrintable(l.errore));
    // Four rows give three layers plus the half-space.
    QCOMPARE(l.profilo.strati.size(), 3);
    QCOMPARE(l.profilo.strati[1].vs, 260.0);
    QCOMPARE(l.profilo.strati[1].vp, std::optional<double>(520.0));
    QVERIFY(std::fabs(l.profilo.strati[0].gamma - 17.658) < 1e-12);
    QCOMPARE(l.profilo.semispazio.vs, 900.0);
    // Writing the read profile back must reproduce the input text byte for byte, including numbers
    // written as "7.25" and "12".
    QCOMPARE(scriviModello(l.profilo), testo);

    const Profilo p = esempio();
    const LetturaProfilo indietro = leggiModello(scriviModello(p));
    QVERIFY2(indietro.ok(), qPrintable(indietro.errore));
    QCOMPARE(indietro.profilo.strati.size(), p.strati.size());
    // The loop runs up to and including size(), so the last pass compares the half-space.
    for (int i = 0; i <= p.strati.size(); ++i) {
        const Strato &a = i < p.strati.size() ? p.strati[i] : p.semispazio;
        const Strato &b = i < p.strati.size() ? indietro.profilo.strati[i] : indietro.profilo.semispazio;
        QCOMPARE(b.spessore, a.spessore);
        QCOMPARE(b.vs, a.vs);
        // After the round trip, Vp must be twice each original layer's Vs.
        QCOMPARE(b.vp, std::optional<double>(2.0 * a.vs));
        // The unit weight is written as a density and read back through gravita, so it is compared
        // with a relative tolerance rather than exactly.
        QVERIFY(std::fabs(b.gamma - a.gamma) < 1e-9 * a.gamma);
        // The model format has no room for damping or lithology, so they come back as the default
        // and as empty.
        QCOMPARE(b.smorzamento, smorzamentoPredefinito);
        QVERIFY(b.litologia.isEmpty());
    }
}

// What spreadsheets and other programs write, each read into the same two-layer profile.
void TestFileProfilo::csvDialetti_data()
{
    QTest::addColumn<QByteArray>("contenuto");
    QTest::addColumn<double>("gamma");
    QTest::addColumn<double>("xi");
    QTest::addColumn<QString>("litologia");

    // This row has a UTF-8 BOM, CR LF line ends, decimal commas, and a half-space row whose
    // thickness is left empty.
    QTest::newRow("semicolon, decimal comma, CR LF, BOM")
        << QByteArray("\xEF\xBB\xBFspessore;vs;gamma;smorzamento;litologia\r\n12,5;180,5;18;3;Limo\r\n;650;21;1;\r\n") << 18.0 << 3.0 << u"Limo"_s;
    QTest::newRow("comma, decimal point")
        << QByteArray("spessore,vs,gamma,smorzamento,litologia\n12.5,180.5,18,3,Limo\n0,650,21,1,\n") << 18.0 << 3.0 << u"Limo"_s;
    QTest::newRow("tab, English names with units")
        << QByteArray("Thickness (m)\tVs (m/s)\tUnit_weight [kN/m3]\tDamping (%)\tLithology\n12.5\t180.5\t18\t3\tLimo\n0\t650\t21\t1\t\n")
        << 18.0 << 3.0 << u"Limo"_s;
    // The headers differ in case and order, an unknown column is skipped, and the missing gamma
    // and damping columns take the defaults.
    QTest::newRow("columns in another order, unknown column ignored")
        << QByteArray("note;VS;Spessore\nprimo;180,5;12,5\nroccia;650;\n") << gammaPredefinito << smorzamentoPredefinito << QString();
    QTest::newRow("empty gamma and damping take the defaults")
        << QByteArray("spessore;vs;gamma;smorzamento\n12,5;180,5;;\n0;650;;\n") << gammaPredefinito << smorzamentoPredefinito << QString();
    // The single byte E8 is not valid UTF-8 and must be read as è, with lines ended by a lone CR.
    QTest::newRow("Windows-1252 lithology, CR only")
        << QByteArray("spessore;vs;litologia\r12,5;180,5;Argilla \xE8 limo\r0;650;\r") << gammaPredefinito << smorzamentoPredefinito
        << u"Argilla è limo"_s;
    QTest::newRow("quoted lithology holding the separator")
        << QByteArray("spessore;vs;litologia\n12,5;180,5;\"Limo; sabbia\"\n0;650;\n") << gammaPredefinito << smorzamentoPredefinito
        << u"Limo; sabbia"_s;
    QTest::newRow("blank lines around")
        << QByteArray("\n\nspessore;vs\n\n12,5;180,5\n0;650\n\n") << gammaPredefinito << smorzamentoPredefinito << QString();
}

void TestFileProfilo::csvDialetti()
{
    QFETCH(QByteArray, contenuto);
    QFETCH(double, gamma);
    QFETCH(double, xi);
    QFETCH(QString, litologia);

    // Every row must yield one layer 12.5 thick at Vs 180.5 over a half-space at 650 with
    // thickness 0, even when the half-space row leaves its thickness empty.
    const LetturaProfilo l = leggiCsv(contenuto);
    QVERIFY2(l.ok(), qPrintable(l.errore));
    QCOMPARE(l.profilo.strati.size(), 1);
    QCOMPARE(l.profilo.strati[0].spessore, 12.5);
    QCOMPARE(l.profilo.strati[0].vs, 180.5);
    QCOMPARE(l.profilo.strati[0].gamma, gamma);
    QCOMPARE(l.profilo.strati[0].smorzamento, xi);
    QCOMPARE(l.profilo.strati[0].litologia, litologia);
    QCOMPARE(l.profilo.semispazio.vs, 650.0);
    QCOMPARE(l.profilo.semispazio.spessore, 0.0);
}

// Bad files: each refused whole with its message and its line.
void TestFileProfilo::fileRifiutati_data()
{
    QTest::addColumn<bool>("csv");
    QTest::addColumn<QByteArray>("contenuto");
    QTest::addColumn<QString>("errore");
    // A line of 0 marks errors that belong to the whole file rather than to one line.
    QTest::addColumn<int>("riga");

    QTest::newRow("csv: empty") << true << QByteArray("\n \n") << u"Il file è vuoto."_s << 0;
    QTest::newRow("csv: header only") << true << QByteArray("spessore;vs\n") << u"Il file non ha righe di strati dopo l'intestazione."_s << 0;
    QTest::newRow("csv: no vs column") << true << QByteArray("spessore;velocita\n1;2\n0;3\n") << u"Riga 1: manca la colonna «vs» nell'intestazione."_s << 1;
    QTest::newRow("csv: vs twice") << true << QByteArray("spessore;vs;Vs (m/s)\n") << u"Riga 1: la colonna «vs» compare due volte."_s << 1;
    QTest::newRow("csv: not a number") << true << QByteArray("spessore;vs\n5;1a0\n0;800\n") << u"Riga 2, colonna «vs»: «1a0» non è un numero."_s << 2;
    // A thousands grouping mark is refused as not a number, not read as 1200.5.
    QTest::newRow("csv: grouping is not a number") << true << QByteArray("spessore;vs\n5;1.200,5\n0;800\n") << u"Riga 2, colonna «vs»: «1.200,5» non è un numero."_s << 2;
    QTest::newRow("csv: line counted after blank lines before the header") << true << QByteArray("\n \nspessore;vs\n5;abc\n0;800\n") << u"Riga 4, colonna «vs»: «abc» non è un numero."_s << 4;
    QTest::newRow("csv: short row before a bad value") << true << QByteArray("spessore;vs;gamma\n5\n4;x;18\n0;800;20\n") << u"Riga 2: 1 campi invece di 3."_s << 2;
    QTest::newRow("csv: too many fields") << true << QByteArray("spessore;vs\n5;100;3\n0;800\n") << u"Riga 2: 3 campi invece di 2."_s << 2;
    QTest::newRow("csv: missing vs") << true << QByteArray("spessore;vs\n5;\n0;800\n") << u"Riga 2: manca il valore di «vs»."_s << 2;
    QTest::newRow("csv: half-space with a thickness") << true << QByteArray("spessore;vs\n5;100\n4;800\n") << u"Riga 3: l'ultima riga è il semispazio e deve avere spessore 0 o vuoto."_s << 3;
    QTest::newRow("csv: layer without thickness") << true << QByteArray("spessore;vs\n;100\n5;200\n0;800\n") << u"Riga 2: manca lo spessore; solo l'ultima riga (il semispazio) ne è priva."_s << 2;
    QTest::newRow("csv: half-space alone") << true << QByteArray("spessore;vs\n0;800\n") << u"Il profilo non ha strati sopra il semispazio."_s << 0;
    QTest::newRow("csv: damping 60 %") << true << QByteArray("spessore;vs;smorzamento\n5;100;2\n8;200;60\n0;800;1\n") << u"Riga 3: lo smorzamento deve essere compreso tra 0 e 50 %."_s << 3;
    QTest::newRow("csv: negative thickness") << true << QByteArray("spessore;vs\n-5;100\n0;800\n") << u"Riga 2: lo spessore deve essere un numero maggiore di 0."_s << 2;
    QTest::newRow("csv: zero half-space Vs") << true << QByteArray("spessore;vs\n5;100\n\n0;0\n") << u"Riga 4: la velocità Vs deve essere un numero maggiore di 0."_s << 4;
    // One byte over dimensioneMassimaFile is refused by size alone, whatever the content.
    QTest::newRow("csv: too large") << true << QByteArray(dimensioneMassimaFile + 1, 'x') << u"Il file è troppo grande per un profilo (più di 1 MB)."_s << 0;
    QTest::newRow("model: first line not a count") << false << QByteArray("due\n5 200 100 1800\n0 1600 800 2200\n") << u"Riga 1: la prima riga deve dare il numero di strati, semispazio compreso (da 2 a 1001), non «due»."_s << 1;
    // The count must lie between 2 and 1001, and 1 falls below that range.
    QTest::newRow("model: count of one") << false << QByteArray("1\n0 1600 800 2200\n") << u"Riga 1: la prima riga deve dare il numero di strati, semispazio compreso (da 2 a 1001), non «1»."_s << 1;
    QTest::newRow("model: fewer rows than announced") << false << QByteArray("3\n5 200 100 1800\n0 1600 800 2200\n") << u"Il file annuncia 3 strati ma ne contiene 2."_s << 0;
    QTest::newRow("model: more rows than announced") << false << QByteArray("2\n5 200 100 1800\n0 1600 800 2200\n0 1 1 1\n") << u"Riga 4: il file annuncia 2 strati ma ne contiene di più."_s << 4;
    QTest::newRow("model: three values") << false << QByteArray("2\n5 200 100\n0 1600 800 2200\n") << u"Riga 2: attesi 4 valori (spessore Vp Vs densità), trovati 3."_s << 2;
    QTest::newRow("model: decimal comma") << false << QByteArray("2\n5 200 100,5 1800\n0 1600 800 2200\n") << u"Riga 2: «100,5» non è un numero."_s << 2;
    QTest::newRow("model: zero density") << false << QByteArray("2\n5 200 100 0\n0 1600 800 2200\n") << u"Riga 2: la densità deve essere un numero maggiore di 0."_s << 2;
    QTest::newRow("model: half-space with a thickness") << false << QByteArray("2\n5 200 100 1800\n10 1600 800 2200\n") << u"Riga 3: l'ultimo strato è il semispazio e deve avere spessore 0."_s << 3;
    QTest::newRow("model: zero Vs") << false << QByteArray("2\n5 200 0 1800\n0 1600 800 2200\n") << u"Riga 2: la velocità Vs deve essere un numero maggiore di 0."_s << 2;
}

void TestFileProfilo::fileRifiutati()
{
    QFETCH(bool, csv);
    QFETCH(QByteArray, contenuto);
    QFETCH(QString, errore);
    QFETCH(int, riga);

    // The same table drives both readers, chosen by the csv column.
    const LetturaProfilo l = csv ? leggiCsv(contenuto) : leggiModello(contenuto);
    QCOMPARE(l.errore, errore);
    QCOMPARE(l.riga, riga);
    QVERIFY(l.profilo.vuoto()); // nothing half-read leaks out
}

void TestFileProfilo::suDisco_data()
{
    QTest::addColumn<QString>("nome");
    QTest::newRow("csv") << u"profilo.csv"_s;
    QTest::newRow("csv, upper-case suffix") << u"PROFILO.CSV"_s;
    QTest::newRow("model text") << u"modello.txt"_s;
}

void TestFileProfilo::suDisco()
{
    QFETCH(QString, nome);
    // The temporary directory and the files in it are deleted when the object goes out of scope.
    QTemporaryDir cartella;
    QVERIFY(cartella.isValid());
    const QString percorso = cartella.filePath(nome);
    Profilo p = esempio();
    // For the text model, the profile is first reduced to what that format can hold. The lithology
    // is cleared, damping is set to the default, the unit weight comes from a density of 2000, and
    // Vp is set explicitly.
    if (!nome.endsWith(u".csv"_s, Qt::CaseInsensitive)) {
        for (Strato &s : p.strati) {
            s.litologia.clear();
            s.smorzamento = smorzamentoPredefinito;
            s.gamma = 2000.0 * gravita / 1000.0;
            s.vp = 3.0 * s.vs;
        }
        p.semispazio = strato(0.0, 900.0, 2000.0 * gravita / 1000.0);
        p.semispazio.vp = 1800.0;
    }
    // salvaFile returns std::nullopt on success, or a message on failure. The PROFILO.CSV row
    // shows that an upper-case suffix gives the same round trip as a lower-case one.
    QCOMPARE(salvaFile(percorso, p), std::nullopt);
    const LetturaProfilo l = leggiFile(percorso);
    QVERIFY2(l.ok(), qPrintable(l.errore));
    QCOMPARE(l.profilo.strati.size(), p.strati.size());
    // The profiles are compared as CSV text rather than with ==, so values only have to agree to
    // the digits the writer emits.
    QCOMPARE(scriviCsv(l.profilo), scriviCsv(p));
}

void TestFileProfilo::erroriDiDisco()
{
    QTemporaryDir cartella;
    QVERIFY(cartella.isValid());
    const LetturaProfilo l = leggiFile(cartella.filePath(u"manca.csv"_s));
    // The message names only the file, not the whole path, followed by the system's reason.
    QVERIFY2(l.errore.startsWith(u"Impossibile aprire il file manca.csv: "_s), qPrintable(l.errore));
    // The parent folders do not exist, so the write cannot succeed.
    const auto errore = salvaFile(cartella.filePath(u"non/esiste/p.csv"_s), esempio());
    QVERIFY(errore);
    QVERIFY2(errore->startsWith(u"Impossibile scrivere il file p.csv: "_s), qPrintable(*errore));
}

// QTEST_GUILESS_MAIN creates only a QCoreApplication, because no widget is used.
QTEST_GUILESS_MAIN(TestFileProfilo)
#include "tst_fileprofilo.moc"
