// SPDX-License-Identifier: GPL-3.0-or-later
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

using namespace Qt::StringLiterals;

// The program started where there is no graphical desktop says so in one line and ends with
// status 1, rather than aborting inside Qt.
class TestAvvio : public QObject
{
    Q_OBJECT

private slots:
    void senzaDesktop_data();
    void senzaDesktop();
};

void TestAvvio::senzaDesktop_data()
{
    QTest::addColumn<QStringList>("vuote"); // variables set but empty

    QTest::newRow("no display variables") << QStringList();
    QTest::newRow("display variables empty") << QStringList{u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s};
}

void TestAvvio::senzaDesktop()
{
    QFETCH(QStringList, vuote);

    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    for (const QString &nome : {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s})
        ambiente.remove(nome);
    for (const QString &nome : vuote)
        ambiente.insert(nome, QString());
    QProcess programma;
    programma.setProcessEnvironment(ambiente);
    programma.start(QStringLiteral(DR_PROGRAMMA), {});
    QVERIFY(programma.waitForStarted());
    QVERIFY(programma.waitForFinished(30000));

    QCOMPARE(programma.exitStatus(), QProcess::NormalExit);
    QCOMPARE(programma.exitCode(), 1);
    QCOMPARE(programma.readAllStandardOutput(), QByteArray());
    const QString errore = QString::fromUtf8(programma.readAllStandardError());
    QVERIFY2(errore.endsWith(u'\n') && errore.count(u'\n') == 1, qPrintable(errore));
    QVERIFY2(errore.contains(u"serve un desktop grafico"_s), qPrintable(errore));
}

QTEST_GUILESS_MAIN(TestAvvio)
#include "tst_avvio.moc"
