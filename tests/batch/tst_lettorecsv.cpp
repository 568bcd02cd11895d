// SPDX-License-Identifier: GPL-3.0-or-later
#include "lettorecsv.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Each discarded row becomes "row: reason", e.g. "5: 1 campi invece di 2", so the whole list is
// checked in one QCOMPARE.
QStringList scartate(const batch::TabellaCsv &t)
{
    QStringList righe;
    for (const batch::RigaScartata &s : t.scartate)
        righe << u"%1: %2"_s.arg(s.riga).arg(s.motivo);
    return righe;
}

} // namespace

// A small CSV file read whole, as an importer reads it: header and rows as text.
class TstLettoreCsv : public QObject
{
    Q_OBJECT

private slots:
    // The Italian locale becomes the default before any test runs.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    void tabella_data()
    {
        QTest::addColumn<QByteArray>("ingresso");
        QTest::addColumn<QStringList>("intestazione");
        QTest::addColumn<QList<QStringList>>("righe");
        QTest::addColumn<QStringList>("scartate");
        // The separator the reader chose from the input, not one passed to it.
        QTest::addColumn<char>("separatore");
        QTest::addColumn<QString>("errore");

        // Quotes let a field hold the separator and a newline, and a doubled quote stands for one
        // quote. CR LF ends a row like LF.
        QTest::newRow("virgolette, separatore e a capo in un campo, CR LF")
            << "nome;note\r\n\"a;b\";\"riga1\nriga2\"\r\n\"dice \"\"ciao\"\"\";x\r\n"_ba
            << QStringList{u"nome"_s, u"note"_s}
            << QList<QStringList>{{u"a;b"_s, u"riga1\nriga2"_s}, {u"dice \"ciao\""_s, u"x"_s}}
            << QStringList() << ';' << QString();
        // The UTF-8 BOM must not end up in the first header name. A comma is detected as the
        // separator, and a last row with no newline is still read.
        QTest::newRow("BOM e virgola, ultima riga senza a capo")
            << "\xEF\xBB\xBFprofondita,vs\n10,180\n12,200"_ba << QStringList{u"profondita"_s, u"vs"_s}
            << QList<QStringList>{{u"10"_s, u"180"_s}, {u"12"_s, u"200"_s}} << QStringList() << ',' << QString();
        QTest::newRow("tabulazione")
            << "a\tb\n1\t2\n"_ba << QStringList{u"a"_s, u"b"_s} << QList<QStringList>{{u"1"_s, u"2"_s}}
            << QStringList() << '\t' << QString();
        // Counting from the header as 1: row 3 is empty and row 4 ";" holds only empty fields, so
        // both are skipped silently. Row 5 "3" has one field against two in the header and is
        // discarded with its row number, while row 6 is kept.
        QTest::newRow("righe vuote ignorate, campi in numero sbagliato scartati")
            << "a;b\n1;2\n\n;\n3\n4;5\n"_ba << QStringList{u"a"_s, u"b"_s}
            << QList<QStringList>{{u"1"_s, u"2"_s}, {u"4"_s, u"5"_s}} << QStringList{u"5: 1 campi invece di 2"_s}
            << ';' << QString();
        // A stray character after a closing quote costs only row 2; reading resumes at row 3.
        QTest::newRow("testo dopo le virgolette: la riga dopo è letta")
            << "a;b\n\"1\"x;2\n3;4\n"_ba << QStringList{u"a"_s, u"b"_s} << QList<QStringList>{{u"3"_s, u"4"_s}}
            << QStringList{u"2: testo dopo le virgolette di chiusura di un campo"_s} << ';' << QString();
        // An opening quote with no closing one runs to the end of the input, so row 2 is discarded
        // and no row is left.
        QTest::newRow("virgolette non chiuse alla fine")
            << "a;b\n1;\"2\n"_ba << QStringList{u"a"_s, u"b"_s} << QList<QStringList>()
            << QStringList{u"2: virgolette non chiuse"_s} << ';' << QString();
        // The input is not valid UTF-8, and the test expects it read as Windows-1252.
        QTest::newRow("Windows-1252") << "citt\xE0;b\n1;2\n"_ba << QStringList{u"città"_s, u"b"_s}
                                      << QList<QStringList>{{u"1"_s, u"2"_s}} << QStringList() << ';' << QString();
        // Empty input is an error, not an empty table.
        QTest::newRow("vuoto") << QByteArray() << QStringList() << QList<QStringList>() << QStringList() << ';'
                               << u"Il file è vuoto: manca la riga di intestazione"_s;
        // A fault in the header makes the whole table an error, while the same fault in a data row
        // only discards that row.
        QTest::newRow("intestazione illeggibile")
            << "\"a\"b;c\n1;2\n"_ba << QStringList() << QList<QStringList>() << QStringList() << ';'
            << u"Riga di intestazione non leggibile: testo dopo le virgolette di chiusura di un campo"_s;
    }
    void tabella()
    {
        QFETCH(QByteArray, ingresso);
        QFETCH(QStringList, intestazione);
        QFETCH(QList<QStringList>, righe);
        QFETCH(QStringList, scartate);
        QFETCH(char, separatore);
        QFETCH(QString, errore);
        QBuffer buffer(&ingresso);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        const batch::TabellaCsv t = batch::leggiTabellaCsv(buffer);
        QCOMPARE(t.errore, errore);
        // ok() must agree with an empty errore; on an error the remaining fields are not checked.
        QCOMPARE(t.ok(), errore.isEmpty());
        if (!t.ok())
            return;
        QCOMPARE(t.intestazione, intestazione);
        QCOMPARE(t.righe, righe);
        QCOMPARE(::scartate(t), scartate);
        QCOMPARE(t.dialetto.separatore, separatore);
    }

    void colonnaPerNome_data()
    {
        QTest::addColumn<QStringList>("nomi");
        QTest::addColumn<int>("colonna");
        // The header " VS " matches "vs", so names are compared after trimming and without regard
        // to case.
        QTest::newRow("maiuscole e spazi") << QStringList{u"vs"_s} << 1;
        // Any of the given names can match: "profondita" fails on the accent, and "profondità"
        // finds column 2.
        QTest::newRow("il secondo nome") << QStringList{u"profondita"_s, u"profondità"_s} << 2;
        // "id" matches both column 0 and "ID" in column 3; the first is returned.
        QTest::newRow("la prima delle uguali") << QStringList{u"id"_s} << 0;
        // No match gives -1.
        QTest::newRow("assente") << QStringList{u"x"_s} << -1;
    }
    void colonnaPerNome()
    {
        QFETCH(QStringList, nomi);
        QFETCH(int, colonna);
        QByteArray dati = "id; VS ;Profondità;ID\n1;2;3;4\n";
        QBuffer buffer(&dati);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        const batch::TabellaCsv t = batch::leggiTabellaCsv(buffer);
        QCOMPARE(t.colonna(nomi), colonna);
    }

    void file()
    {
        QTemporaryDir cartella;
        const QString percorso = cartella.filePath(u"profilo.csv"_s);
        // A missing file comes back as a table whose errore names the path; no exception is
        // thrown.
        const batch::TabellaCsv mancante = batch::leggiFileCsv(percorso);
        QCOMPARE(mancante.errore, u"Impossibile aprire %1: il file non esiste"_s.arg(percorso));
        QFile scritto(percorso);
        QVERIFY(scritto.open(QIODevice::WriteOnly));
        scritto.write("profondita;vs\n0,5;120\n");
        scritto.close();
        const batch::TabellaCsv t = batch::leggiFileCsv(percorso);
        QVERIFY2(t.ok(), qPrintable(t.errore));
        // The value stays as the text "0,5"; only the dialect reports the comma as the decimal
        // mark.
        QCOMPARE(t.righe, (QList<QStringList>{{u"0,5"_s, u"120"_s}}));
        QCOMPARE(t.dialetto.decimale, ',');
    }
};

QTEST_GUILESS_MAIN(TstLettoreCsv)
#include "tst_lettorecsv.moc"
