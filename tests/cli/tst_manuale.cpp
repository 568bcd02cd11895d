// SPDX-License-Identifier: GPL-3.0-or-later
#include "modo.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QString aiuto()
{
    QByteArray testo;
    QBuffer uscita(&testo);
    uscita.open(QIODevice::WriteOnly);
    QBuffer errori;
    errori.open(QIODevice::WriteOnly);
    if (cli::principale({u"doppia-risonanza"_s, u"--help"_s}, uscita, errori) != 0)
        return {};
    return QString::fromUtf8(testo);
}

QString manuale()
{
    QFile file(QStringLiteral(DR_MANUALE));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The options --help lists: each on a line of its own, indented by two blanks ("  -o, --output FILE").
QSet<QString> opzioniAiuto(const QString &testo)
{
    QSet<QString> opzioni;
    static const QRegularExpression riga(u"^  (-[^ ,]+(?:, -[^ ,]+)*)"_s, QRegularExpression::MultilineOption);
    for (auto it = riga.globalMatch(testo); it.hasNext();) {
        for (QString nome : it.next().captured(1).split(u", "_s))
            opzioni.insert(nome.remove(u','));
    }
    return opzioni;
}

// The options of the manual page: the bold words of a .TP tag that start with a minus.
QSet<QString> opzioniManuale(const QString &testo)
{
    QSet<QString> opzioni;
    const QStringList righe = testo.split(u'\n');
    static const QRegularExpression grassetto(u"\\\\fB(\\\\-[^\\\\]*(?:\\\\-[^\\\\]*)*)\\\\fR"_s);
    for (qsizetype i = 0; i + 1 < righe.size(); ++i) {
        if (righe.at(i) != u".TP"_s)
            continue;
        for (auto it = grassetto.globalMatch(righe.at(i + 1)); it.hasNext();)
            opzioni.insert(it.next().captured(1).replace(u"\\-"_s, u"-"_s));
    }
    return opzioni;
}

} // namespace

class TstManuale : public QObject
{
    Q_OBJECT

private slots:
    // Each option --help prints is in the manual page, and the other way round.
    void stesseOpzioni_data()
    {
        QTest::addColumn<QString>("opzione");
        QTest::addColumn<bool>("nelManuale"); // where it was found: the other text must have it
        const QSet<QString> daAiuto = opzioniAiuto(aiuto());
        const QSet<QString> daManuale = opzioniManuale(manuale());
        // A text read as empty would pass every row: a missing one is a row of its own.
        for (const QString &attesa : {u"--batch"_s, u"--output"_s, u"-o"_s, u"--help"_s, u"--version"_s}) {
            if (!daAiuto.contains(attesa))
                QTest::newRow(qPrintable(u"--help senza "_s + attesa)) << QString() << false;
            if (!daManuale.contains(attesa))
                QTest::newRow(qPrintable(u"manuale senza "_s + attesa)) << QString() << true;
        }
        for (const QString &o : daAiuto)
            QTest::newRow(qPrintable(u"--help: "_s + o)) << o << false;
        for (const QString &o : daManuale)
            QTest::newRow(qPrintable(u"manuale: "_s + o)) << o << true;
    }
    void stesseOpzioni()
    {
        QFETCH(QString, opzione);
        QFETCH(bool, nelManuale);
        QVERIFY2(!opzione.isEmpty(), "an option every text has was not read from it");
        if (nelManuale)
            QVERIFY2(opzioniAiuto(aiuto()).contains(opzione), qPrintable(opzione + u" manca in --help"_s));
        else
            QVERIFY2(opzioniManuale(manuale()).contains(opzione), qPrintable(opzione + u" manca nel manuale"_s));
    }

    // groff and man find nothing to warn about (lintian runs the second).
    void troffSenzaAvvisi_data()
    {
        QTest::addColumn<QString>("programma");
        QTest::addColumn<QStringList>("argomenti");
        QTest::newRow("groff") << u"groff"_s << QStringList{u"-man"_s, u"-Tutf8"_s, u"-ww"_s, u"-z"_s, u"" DR_MANUALE ""_s};
        QTest::newRow("man --warnings")
            << u"man"_s
            << QStringList{u"--warnings"_s, u"-E"_s, u"UTF-8"_s, u"-l"_s, u"-Tutf8"_s, u"-Z"_s, u"" DR_MANUALE ""_s};
    }
    void troffSenzaAvvisi()
    {
        QFETCH(QString, programma);
        QFETCH(QStringList, argomenti);
        if (QStandardPaths::findExecutable(programma).isEmpty())
            QSKIP("not installed");
        QProcess processo;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
        ambiente.insert(u"MANROFFSEQ"_s, QString());
        ambiente.insert(u"MANWIDTH"_s, u"80"_s);
        processo.setProcessEnvironment(ambiente);
        processo.start(programma, argomenti);
        QVERIFY(processo.waitForFinished(60000));
        QCOMPARE(processo.exitCode(), 0);
        const QByteArray avvisi = processo.readAllStandardError();
        QVERIFY2(avvisi.isEmpty(), avvisi.constData());
    }
};

QTEST_GUILESS_MAIN(TstManuale)
#include "tst_manuale.moc"
