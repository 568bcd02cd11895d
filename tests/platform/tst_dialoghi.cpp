// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialoghiprogrammati.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Where the file choosers start. HOME points at a folder of the test's own, so that the
// Documents folder can be there or not.
class TestDialoghi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cartellaIniziale_data();
    void cartellaIniziale();

private:
    QTemporaryDir m_casa;
    QByteArray m_homePrima;
};

void TestDialoghi::initTestCase()
{
    QVERIFY(m_casa.isValid());
    m_homePrima = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(m_casa.path()));
    // The Documents folder is then $HOME/Documents, with no user-dirs.dirs to move it.
    qunsetenv("XDG_CONFIG_HOME");
    QVERIFY(QDir::homePath() == m_casa.path());
}

void TestDialoghi::cleanupTestCase()
{
    qputenv("HOME", m_homePrima);
}

void TestDialoghi::cartellaIniziale_data()
{
    QTest::addColumn<bool>("documenti");
    QTest::addColumn<QString>("ricordata");  // a file chosen before, relative to home; empty: none
    QTest::addColumn<bool>("ricordataEsiste");
    QTest::addColumn<QString>("nome");       // the name the chooser proposes
    QTest::addColumn<QString>("cartella");   // expected, relative to home
    QTest::addColumn<QString>("percorso");   // what the chooser is given, relative to home

    QTest::newRow("no Documents folder: home")
        << false << QString() << false << QString() << QString() << QString();
    QTest::newRow("no Documents folder, a proposed name: home with the name")
        << false << QString() << false << u"dati.tqs"_s << QString() << u"dati.tqs"_s;
    QTest::newRow("Documents folder")
        << true << QString() << false << QString() << u"Documents"_s << u"Documents"_s;
    QTest::newRow("the folder of the last file")
        << true << u"lavori/dati.tqs"_s << true << u"dati.tqs"_s << u"lavori"_s << u"lavori/dati.tqs"_s;
    QTest::newRow("the last file's folder is gone, no Documents: home")
        << false << u"lavori/dati.tqs"_s << false << u"dati.tqs"_s << QString() << u"dati.tqs"_s;
}

void TestDialoghi::cartellaIniziale()
{
    QFETCH(bool, documenti);
    QFETCH(QString, ricordata);
    QFETCH(bool, ricordataEsiste);
    QFETCH(QString, nome);
    QFETCH(QString, cartella);
    QFETCH(QString, percorso);

    QDir casa(m_casa.path());
    QVERIFY(QDir(casa.filePath(u"Documents"_s)).removeRecursively());
    QVERIFY(QDir(casa.filePath(u"lavori"_s)).removeRecursively());
    if (documenti)
        QVERIFY(casa.mkdir(u"Documents"_s));
    if (ricordataEsiste)
        QVERIFY(casa.mkpath(QFileInfo(ricordata).path()));

    DialoghiProgrammati dialoghi;
    if (!ricordata.isEmpty())
        dialoghi.ricordaFile(casa.filePath(ricordata));

    const QString attesa = QDir::cleanPath(casa.filePath(cartella));
    QCOMPARE(dialoghi.cartellaRecente(), attesa);

    RichiestaFile richiesta;
    richiesta.cartella = ricordata.isEmpty() ? QDir(casa.filePath(u"Documents"_s)).path()
                                             : casa.filePath(QFileInfo(ricordata).path());
    richiesta.nomeProposto = nome;
    QCOMPARE(QDir::cleanPath(Dialoghi::percorsoIniziale(richiesta)), QDir::cleanPath(casa.filePath(percorso)));
}

QTEST_GUILESS_MAIN(TestDialoghi)
#include "tst_dialoghi.moc"
