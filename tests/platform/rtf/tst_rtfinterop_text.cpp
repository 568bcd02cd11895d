// SPDX-License-Identifier: GPL-3.0-or-later
// Text compared with LibreOffice: our reader against LibreOffice's reading of each corpus file,
// and LibreOffice's reading of our writer's output against the document we wrote. One
// LibreOffice run converts everything to text.
#include "rtfreader.h"
#include "rtfwriter.h"
#include "rtftestsupport.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

using namespace Qt::StringLiterals;

// initTestCase converts every input to text in one LibreOffice run; each test row then compares
// one converted file with text kept from our side.
class TestRtfInteropText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readerMatchesLibreOffice_data();
    void readerMatchesLibreOffice();
    void writerOutputReadsTheSameInLibreOffice_data();
    void writerOutputReadsTheSameInLibreOffice();

private:
    QString libreOfficeText(const QString &rtfName) const;

    QTemporaryDir m_dir;
    // Keyed by the plain corpus name.
    QHash<QString, QString> m_ours;    // corpus file -> our reader's text
    // Keyed by the written_ file name; it also holds "written_report.rtf", which has no corpus
    // original.
    QHash<QString, QString> m_written; // written file -> text of the document we wrote
};

// soffice missing skips the whole class. Each corpus file is saved unchanged and as our writer's
// output; the text of the parsed document is recorded for both before anything is converted.
void TestRtfInteropText::initTestCase()
{
    if (rtftest::sofficePath().isEmpty())
        QSKIP("LibreOffice (soffice) is not installed: the interoperability checks need it.");
    QVERIFY(m_dir.isValid());
    const QString in = m_dir.filePath(u"in"_s);
    const QString out = m_dir.filePath(u"out"_s);
    QVERIFY(QDir().mkpath(in) && QDir().mkpath(out));

    QStringList inputs;
    const auto save = [&](const QString &name, const QByteArray &data) {
        QFile f(in + u'/' + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(data), data.size());
        inputs.append(f.fileName());
    };
    for (const QString &name : rtftest::corpusFiles()) {
        const QByteArray data = rtftest::readFile(rtftest::dataDir() + u'/' + name);
        save(name, data);
        QTextDocument doc;
        QVERIFY2(rtf::fromRtf(&doc, data), qPrintable(name));
        m_ours.insert(name, rtftest::blockText(doc));
        save(u"written_"_s + name, rtf::toRtf(doc));
        // The writer is checked against the document it was given, so a text difference here lies
        // in writing or in LibreOffice's reading, not in our reader.
        m_written.insert(u"written_"_s + name, rtftest::blockText(doc));
    }
    QTextDocument report;
    rtftest::buildReport(report);
    save(u"written_report.rtf"_s, rtf::toRtf(report));
    m_written.insert(u"written_report.rtf"_s, rtftest::blockText(report));

    QString log;
    // "txt:Text (encoded):UTF8" makes LibreOffice write UTF-8 text to out/<base name>.txt.
    QVERIFY2(rtftest::convertWithLibreOffice(m_dir.path(), u"txt:Text (encoded):UTF8"_s, inputs, out, &log),
             qPrintable(log));
}

QString TestRtfInteropText::libreOfficeText(const QString &rtfName) const
{
    // completeBaseName drops only the last suffix, so "written_x.rtf" becomes out/written_x.txt.
    const QString txt = m_dir.filePath(u"out/"_s + QFileInfo(rtfName).completeBaseName() + u".txt"_s);
    return QString::fromUtf8(rtftest::readFile(txt));
}

void TestRtfInteropText::readerMatchesLibreOffice_data()
{
    QTest::addColumn<QString>("file");
    for (const QString &name : rtftest::corpusFiles())
        QTest::newRow(qPrintable(name)) << name;
}

void TestRtfInteropText::readerMatchesLibreOffice()
{
    QFETCH(QString, file);
    // An empty result fails the check below instead of being compared.
    const QString libreOffice = libreOfficeText(file);
    QVERIFY2(!libreOffice.isEmpty(), "LibreOffice wrote no text");
    // Both sides are normalised before comparison; firstDifference returns an empty string when
    // they agree and otherwise a description, which becomes the failure message.
    const QString diff = rtftest::firstDifference(rtftest::normaliseText(m_ours.value(file)),
                                                  rtftest::normaliseText(libreOffice));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TestRtfInteropText::writerOutputReadsTheSameInLibreOffice_data()
{
    QTest::addColumn<QString>("file");
    // QHash keys come in no fixed order, so sorting gives stable row names and a stable order.
    QStringList names = m_written.keys();
    names.sort();
    for (const QString &name : std::as_const(names))
        QTest::newRow(qPrintable(name)) << name;
}

void TestRtfInteropText::writerOutputReadsTheSameInLibreOffice()
{
    QFETCH(QString, file);
    const QString libreOffice = libreOfficeText(file);
    QVERIFY2(!libreOffice.isEmpty(), "LibreOffice wrote no text");
    const QString diff = rtftest::firstDifference(rtftest::normaliseText(m_written.value(file)),
                                                  rtftest::normaliseText(libreOffice));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

QTEST_MAIN(TestRtfInteropText)
#include "tst_rtfinterop_text.moc"
