// SPDX-License-Identifier: GPL-3.0-or-later
#include "ambiente.h"
#include "dialoghiprogrammati.h"
#include "finestre.h"
#include "frmbatch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <string>

using namespace Qt::StringLiterals;

namespace {

// A table of `righe` buildings, all of them computable.
bool scriviTabella(const QString &percorso, int righe)
{
    // Writes a semicolon-separated header and rows with decimal commas and CRLF endings. It
    // returns false if the file cannot be opened, otherwise whether the last write wrote all its
    // bytes.
    QFile file(percorso);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    std::string testo = "id;altezza;struttura;profondita;vs1;vs2;x;y\r\n";
    for (int i = 0; i < righe; ++i) {
        // Row i=0 gives id 0, altezza "5,5" (5 + 0 % 30, then ",5"), profondita 3 and vs1 150. The
        // moduli keep every column within a fixed range however many rows are asked for.
        testo += std::to_string(i) + ";" + std::to_string(5 + i % 30) + ",5;calcestruzzo armato;"
                 + std::to_string(3 + i % 25) + ";" + std::to_string(150 + i % 300) + ";800;12,5;41,9\r\n";
        // Flushing once the buffer passes 1 MiB (1 << 20 bytes) keeps memory bounded for the
        // three-million-row table the cancellation test writes.
        if (testo.size() > (1 << 20)) {
            file.write(testo.data(), static_cast<qint64>(testo.size()));
            testo.clear();
        }
    }
    return file.write(testo.data(), static_cast<qint64>(testo.size())) == static_cast<qint64>(testo.size());
}

// Builds one batch window on a fresh environment and registers it with the loaded windows, so the
// destructor deletes it along with any other window registered there.
struct Finestra
{
    StatoCondiviso stato;
    DialoghiProgrammati dialoghi;
    FinestreCaricate finestre;
    // Declared after the three members it is given, so those exist when it is built.
    Ambiente ambiente{stato, dialoghi, finestre};
    QPointer<FrmBatch> finestra;

    Finestra()
    {
        finestra = new FrmBatch(ambiente);
        finestre.registra(finestra);
        finestra->show();
    }
    ~Finestra() { qDeleteAll(finestre.elenco()); }

    // Looks a control up by object name among the window's children; the tests rely on controls
    // having names, which the last test checks.
    template<typename T> T *controllo(const QString &nome) const { return finestra->findChild<T *>(nome); }
    void clic(const QString &nome) const { QTest::mouseClick(controllo<QPushButton>(nome), Qt::LeftButton); }
};

} // namespace

class TstFrmBatch : public QObject
{
    Q_OBJECT

private slots:
    // The Italian locale reads and shows numbers with a decimal comma, which the table's "5,5" and
    // the expected "0,2693601" assume.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    // Choose the table, run, and read the counts and the first rows; the bar ends full.
    void verificaCompleta()
    {
        QTemporaryDir cartella;
        const QString ingresso = cartella.filePath(u"edifici.csv"_s);
        QVERIFY(scriviTabella(ingresso, 5000));
        Finestra f;
        // The scripted dialog answers the browse click with this path. The window then proposes a
        // results file in the same folder, named after the input with "_risultati" added.
        f.dialoghi.prossimoFile(ingresso);
        f.clic(u"cmdSfogliaIngresso"_s);
        const QString uscita = cartella.filePath(u"edifici_risultati.csv"_s);
        QCOMPARE(QDir::fromNativeSeparators(f.controllo<QLineEdit>(u"txtUscita"_s)->text()), uscita);
        f.controllo<QCheckBox>(u"chkGeojson"_s)->setChecked(true);
        f.controllo<QComboBox>(u"cboNorma"_s)->setCurrentIndex(1);

        QSignalSpy terminata(f.finestra.data(), &FrmBatch::terminata);
        auto *barra = f.controllo<QProgressBar>(u"prgAvanzamento"_s);
        f.clic(u"cmdAvvia"_s);
        // The run may already be over when the click returns, so either state is accepted.
        QVERIFY(f.finestra->inCorso() || terminata.size() == 1);
        // wait returns false if the signal came before waiting began, hence the second check.
        QVERIFY(terminata.wait(30000) || terminata.size() == 1);
        QCOMPARE(barra->value(), 100);
        QVERIFY(f.controllo<QPushButton>(u"cmdAvvia"_s)->isEnabled());
        QVERIFY(!f.controllo<QPushButton>(u"cmdAnnulla"_s)->isEnabled());
        QVERIFY(QFile::exists(uscita));
        QVERIFY(QFile::exists(cartella.filePath(u"edifici.geojson"_s)));

        const QString riepilogo = f.controllo<QLabel>(u"lblRiepilogo"_s)->text();
        QVERIFY2(riepilogo.startsWith(u"Righe: 5000  SI: "_s), qPrintable(riepilogo));
        const auto *modello = qobject_cast<QStandardItemModel *>(f.controllo<QTableView>(u"tblAnteprima"_s)->model());
        // Only righeAnteprima rows are previewed, although 5000 were processed.
        QCOMPARE(modello->rowCount(), FrmBatch::righeAnteprima);
        QCOMPARE(modello->horizontalHeaderItem(0)->text(), u"id"_s);
        // Column 11's header depends on the rule set picked at index 1 of cboNorma.
        QCOMPARE(modello->horizontalHeaderItem(11)->text(), u"Vseq"_s); // the rule set chosen
        QCOMPARE(modello->item(0, 8)->text(), u"0,2693601"_s); // T1 = 0,075 * 5,5^0,75
        QVERIFY(f.dialoghi.inattesi.isEmpty());
    }

    // Cancelled half-way, the run writes nothing: no results, no temporary file.
    void annullaAMeta()
    {
        QTemporaryDir cartella;
        const QString ingresso = cartella.filePath(u"edifici.csv"_s);
        // Three million rows make the run last long enough to cancel it mid-way.
        QVERIFY(scriviTabella(ingresso, 3000000));
        Finestra f;
        f.controllo<QLineEdit>(u"txtIngresso"_s)->setText(ingresso);
        const QString uscita = cartella.filePath(u"risultati.csv"_s);
        f.controllo<QLineEdit>(u"txtUscita"_s)->setText(uscita);
        QSignalSpy terminata(f.finestra.data(), &FrmBatch::terminata);
        auto *barra = f.controllo<QProgressBar>(u"prgAvanzamento"_s);
        f.clic(u"cmdAvvia"_s);
        // The window answers while the work goes on; cancel once some of it is done.
        QTRY_VERIFY_WITH_TIMEOUT(barra->value() > 0 || terminata.size() > 0, 30000);
        QVERIFY2(terminata.isEmpty(), "the run ended before it could be cancelled");
        QVERIFY(f.controllo<QPushButton>(u"cmdAnnulla"_s)->isEnabled());
        f.clic(u"cmdAnnulla"_s);
        QVERIFY(terminata.wait(30000));
        QCOMPARE(f.controllo<QLabel>(u"lblRiepilogo"_s)->text(), u"Verifica annullata: nessun file scritto."_s);
        QVERIFY(!QFile::exists(uscita));
        // The input is the only file left, so neither the results nor any temporary file remain.
        QCOMPARE(QDir(cartella.path()).entryList(QDir::Files), QStringList{u"edifici.csv"_s});
    }

    void erroriPrimaDiAvviare_data()
    {
        QTest::addColumn<QString>("ingresso");
        QTest::addColumn<QString>("uscita");
        QTest::addColumn<QString>("messaggio");
        // Each row leaves one field wrong and expects exactly one message and no run started.
        QTest::newRow("senza ingresso") << QString() << u"r.csv"_s << u"Scegliere il file da verificare."_s;
        QTest::newRow("senza uscita") << u"e.csv"_s << QString() << u"Scegliere dove scrivere i risultati."_s;
        QTest::newRow("uscita uguale all'ingresso") << u"e.csv"_s << u"e.csv"_s
                                                    << u"Il file dei risultati non può essere quello da verificare."_s;
    }
    void erroriPrimaDiAvviare()
    {
        QFETCH(QString, ingresso);
        QFETCH(QString, uscita);
        QFETCH(QString, messaggio);
        Finestra f;
        f.controllo<QLineEdit>(u"txtIngresso"_s)->setText(ingresso);
        f.controllo<QLineEdit>(u"txtUscita"_s)->setText(uscita);
        f.clic(u"cmdAvvia"_s);
        QVERIFY(!f.finestra->inCorso());
        QCOMPARE(f.dialoghi.messaggi.size(), 1);
        QCOMPARE(f.dialoghi.messaggi.first().testo, messaggio);
    }

    // A file the batch cannot read is told to the user, and the window is ready again.
    void fileIllegibile()
    {
        QTemporaryDir cartella;
        Finestra f;
        f.controllo<QLineEdit>(u"txtIngresso"_s)->setText(cartella.filePath(u"manca.csv"_s));
        f.controllo<QLineEdit>(u"txtUscita"_s)->setText(cartella.filePath(u"r.csv"_s));
        QSignalSpy terminata(f.finestra.data(), &FrmBatch::terminata);
        f.clic(u"cmdAvvia"_s);
        // The failure to open is reported from the run itself, so the test waits for terminata as
        // a normal run would.
        QVERIFY(terminata.wait(10000) || terminata.size() == 1);
        QCOMPARE(f.dialoghi.messaggi.size(), 1);
        QVERIFY(f.dialoghi.messaggi.first().testo.startsWith(u"Impossibile aprire "_s));
        QVERIFY(f.controllo<QPushButton>(u"cmdAvvia"_s)->isEnabled());
    }

    void ogniControlloHaUnNome()
    {
        Finestra f;
        // Widgets a combo box creates for itself have no name and are exempted through their
        // combo-box parent.
        for (const QWidget *w : f.finestra->findChildren<QWidget *>()) {
            if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QPushButton *>(w) || qobject_cast<const QComboBox *>(w)
                || qobject_cast<const QCheckBox *>(w) || qobject_cast<const QProgressBar *>(w) || qobject_cast<const QTableView *>(w))
                QVERIFY2(!w->objectName().isEmpty() || qobject_cast<const QComboBox *>(w->parentWidget()),
                         w->metaObject()->className());
        }
    }
};

QTEST_MAIN(TstFrmBatch)
#include "tst_frmbatch.moc"
