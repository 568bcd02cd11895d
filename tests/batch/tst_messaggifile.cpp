// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesicuro.h"
#include "verificamultipla.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <unistd.h>

using namespace Qt::StringLiterals;

// A file that cannot be read or written is told in Italian from start to end: Qt's own text is
// the system's English strerror.
class TstMessaggiFile : public QObject
{
    Q_OBJECT

private slots:
    // Messages are checked with the Italian locale as the default.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    void verificaFile_data()
    {
        // "@" is replaced with the temporary folder's path in the input, the output and the
        // expected message before the call.
        QTest::addColumn<QString>("ingresso"); // "@": the temporary folder
        // "-" writes to the device passed to verificaFile instead of a file.
        QTest::addColumn<QString>("uscita");
        QTest::addColumn<bool>("comeUtente"); // needs a user other than root
        QTest::addColumn<QString>("italiano");
        // The errno whose system text, as strerror gives it, must not appear in the message.
        QTest::addColumn<int>("errnoInglese");
        QTest::newRow("file mancante") << u"@/manca.csv"_s << u"-"_s << false
                                       << u"Impossibile aprire @/manca.csv: il file non esiste"_s << ENOENT;
        QTest::newRow("cartella come ingresso") << u"@"_s << u"-"_s << false
                                                << u"Impossibile aprire @: è una cartella, non un file"_s << EISDIR;
        QTest::newRow("file non leggibile") << u"@/chiuso.csv"_s << u"-"_s << true
                                            << u"Impossibile aprire @/chiuso.csv: permesso negato"_s << EACCES;
        QTest::newRow("scrittura in una cartella mancante")
            << u"@/edifici.csv"_s << u"@/manca/risultati.csv"_s << false
            << u"Impossibile scrivere @/manca/risultati.csv: la cartella non esiste"_s << ENOENT;
        QTest::newRow("cartella come uscita") << u"@/edifici.csv"_s << u"@/sotto"_s << false
                                              << u"Impossibile scrivere @/sotto: è una cartella, non un file"_s << EISDIR;
        QTest::newRow("scrittura in una cartella chiusa")
            << u"@/edifici.csv"_s << u"@/chiusa/risultati.csv"_s << true
            << u"Impossibile scrivere @/chiusa/risultati.csv: permesso negato"_s << EACCES;
    }
    void verificaFile()
    {
        QFETCH(QString, ingresso);
        QFETCH(QString, uscita);
        QFETCH(bool, comeUtente);
        QFETCH(QString, italiano);
        QFETCH(int, errnoInglese);
        // Rows that depend on permission bits are skipped for root, which ignores them.
        if (comeUtente && ::geteuid() == 0)
            QSKIP("root reads and writes whatever the permissions");
        QTemporaryDir cartella;
        QDir radice(cartella.path());
        // "sotto" is an existing folder used as an output path. "chiusa" is then left without
        // write permission, so no file can be created in it.
        QVERIFY(radice.mkdir(u"sotto"_s));
        QVERIFY(radice.mkdir(u"chiusa"_s));
        for (const QString &nome : {u"edifici.csv"_s, u"chiuso.csv"_s}) {
            QFile file(cartella.filePath(nome));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Both files hold a header and one data row.
            file.write("altezza;struttura;profondita;vs1;vs2\n8;altra tipologia;10;100;300\n");
        }
        // With only owner write, opening chiuso.csv for reading fails with EACCES.
        QVERIFY(QFile::setPermissions(cartella.filePath(u"chiuso.csv"_s), QFileDevice::WriteOwner));
        // With read and search but no write, "chiusa" can be listed but takes no new file.
        QVERIFY(QFile::setPermissions(cartella.filePath(u"chiusa"_s), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        ingresso.replace(u"@"_s, cartella.path());
        uscita.replace(u"@"_s, cartella.path());
        italiano.replace(u"@"_s, cartella.path());

        QByteArray standard;
        QBuffer uscitaStandard(&standard);
        uscitaStandard.open(QIODevice::WriteOnly);
        const batch::Riepilogo r = batch::verificaFile({ingresso, uscita, {}}, {}, {}, nullptr, &uscitaStandard);
        // Write permission on "chiusa" is given back before any check can end the test early.
        QFile::setPermissions(cartella.filePath(u"chiusa"_s), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Input and output failures alike end in state 2, with the Italian message in errore.
        QCOMPARE(r.stato(), 2);
        QCOMPARE(r.errore, italiano);
        // The message must not carry the system's English text, compared without regard to case,
        // e.g. as a suffix after the Italian reason.
        QVERIFY2(!r.errore.contains(QString::fromLocal8Bit(std::strerror(errnoInglese)), Qt::CaseInsensitive),
                 qPrintable(r.errore));
    }

    // /dev/full fails every write with ENOSPC, as a full disk does.
    void discoPieno()
    {
        QFile pieno(u"/dev/full"_s);
        // Unbuffered, each write reaches the device at once, so ENOSPC shows up at the write call
        // itself.
        if (!pieno.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            QSKIP("no /dev/full here");
        QTemporaryDir cartella;
        const QString ingresso = cartella.filePath(u"edifici.csv"_s);
        QFile file(ingresso);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("altezza;struttura;profondita;vs1;vs2\n8;altra tipologia;10;100;300\n");
        file.close();
        // The input reads normally; the failure comes only from writing the results to /dev/full.
        const batch::Riepilogo r = batch::verificaFile({ingresso, u"-"_s, {}}, {}, {}, nullptr, &pieno);
        QCOMPARE(r.stato(), 2);
        QCOMPARE(r.errore, u"Scrittura non riuscita: spazio su disco esaurito"_s);
        QVERIFY2(!r.errore.contains(QString::fromLocal8Bit(std::strerror(ENOSPC)), Qt::CaseInsensitive),
                 qPrintable(r.errore));
    }

    // The safe write, used by every export of the window.
    void scritturaSicura_data()
    {
        QTest::addColumn<QString>("percorso");
        QTest::addColumn<QString>("italiano");
        QTest::addColumn<int>("errnoInglese");
        // scriviFileSicuro gives back the reason alone, without the "Impossibile scrivere <path>:"
        // prefix that verificaFile adds, or nothing on success.
        QTest::newRow("cartella mancante") << u"@/manca/relazione.pdf"_s << u"la cartella non esiste"_s << ENOENT;
        // Writing to the temporary folder's own path fails because it is a folder.
        QTest::newRow("una cartella") << u"@"_s << u"è una cartella, non un file"_s << EISDIR;
    }
    void scritturaSicura()
    {
        QFETCH(QString, percorso);
        QFETCH(QString, italiano);
        QFETCH(int, errnoInglese);
        QTemporaryDir cartella;
        percorso.replace(u"@"_s, cartella.path());
        const std::optional<QString> motivo = scriviFileSicuro(percorso, "dati");
        QVERIFY(motivo);
        QCOMPARE(*motivo, italiano);
        QVERIFY(!motivo->contains(QString::fromLocal8Bit(std::strerror(errnoInglese)), Qt::CaseInsensitive));
    }
};

QTEST_GUILESS_MAIN(TstMessaggiFile)
#include "tst_messaggifile.moc"
