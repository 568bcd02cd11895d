// SPDX-License-Identifier: GPL-3.0-or-later
#include "ambiente.h"
#include "dialoghiprogrammati.h"
#include "fileprofilo.h"
#include "finestre.h"
#include "frmprofilovs.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct Banco
{
    StatoCondiviso stato;
    DialoghiProgrammati dialoghi;
    FinestreCaricate finestre;
    Ambiente ambiente{stato, dialoghi, finestre};
    // QPointer is reset to null if the window is destroyed elsewhere, and deleting a null pointer
    // does nothing, so the destructor below cannot delete it twice.
    QPointer<FrmProfiloVs> finestra = new FrmProfiloVs(ambiente);
    ~Banco() { delete finestra.data(); }

    QTableWidget *tabella() const { return finestra->findChild<QTableWidget *>(u"tblStrati"_s); }
    QString errori() const { return finestra->findChild<QLabel *>(u"lblErrori"_s)->text(); }
    QString risultati() const { return finestra->findChild<QLabel *>(u"lblRisultati"_s)->text(); }
    // Edits the item's text directly, as the user would type into the cell; the item must already
    // exist.
    void scrivi(int riga, int colonna, const QString &testo) const { tabella()->item(riga, colonna)->setText(testo); }
    void premi(const QString &nome) const { finestra->findChild<QPushButton *>(nome)->click(); }
};

// Two 10 m layers at 150 and 300 m/s over a 900 m/s half-space; the table shows three rows, the
// half-space last. Vs,30 = 30 / (10/150 + 10/300 + 10/900) = 30 / 0.1111 = 270 m/s.
profilo::Profilo treStrati()
{
    profilo::Profilo p;
    for (const auto &[h, vs] : {std::pair(10.0, 150.0), std::pair(10.0, 300.0)}) {
        profilo::Strato s;
        s.spessore = h;
        s.vs = vs;
        p.strati.append(s);
    }
    p.semispazio.vs = 900.0;
    return p;
}

} // namespace

class TestFrmProfiloVs : public QObject
{
    Q_OBJECT

private slots:
    void init() { QLocale::setDefault(QLocale(u"it_IT"_s)); }
    // Returns to the C locale after each test so no Italian formatting leaks into whatever runs
    // next.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void celleErrate_data();
    void celleErrate();
    void righe();
    void usaProfilo();
    void importaEsporta();
    void importaRifiutato();
};

// A bad cell is marked and named, and no result or drawing outlives it.
void TestFrmProfiloVs::celleErrate_data()
{
    QTest::addColumn<int>("riga");
    QTest::addColumn<int>("colonna");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QString>("messaggio");

    // Row 2 is the half-space, so its errors read "Strato 3"; 50,5 is above the 50 % limit, and
    // "10 m" fails because the unit is not stripped.
    QTest::newRow("letters in Vs") << 0 << int(FrmProfiloVs::ColVs) << u"abc"_s << u"Strato 1, Vs (m/s): non è un numero"_s;
    QTest::newRow("unit typed after the number") << 1 << int(FrmProfiloVs::ColSpessore) << u"10 m"_s << u"Strato 2, Spessore (m): non è un numero"_s;
    QTest::newRow("empty unit weight") << 1 << int(FrmProfiloVs::ColGamma) << QString() << u"Strato 2, γ (kN/m³): non è un numero"_s;
    QTest::newRow("zero thickness") << 0 << int(FrmProfiloVs::ColSpessore) << u"0"_s << u"Strato 1, Spessore (m): lo spessore deve essere un numero maggiore di 0"_s;
    QTest::newRow("damping 50,5") << 1 << int(FrmProfiloVs::ColSmorzamento) << u"50,5"_s << u"Strato 2, ξ (%): lo smorzamento deve essere compreso tra 0 e 50 %"_s;
    QTest::newRow("negative half-space Vs") << 2 << int(FrmProfiloVs::ColVs) << u"-900"_s << u"Strato 3, Vs (m/s): la velocità Vs deve essere un numero maggiore di 0"_s;
}

void TestFrmProfiloVs::celleErrate()
{
    QFETCH(int, riga);
    QFETCH(int, colonna);
    QFETCH(QString, testo);
    QFETCH(QString, messaggio);

    Banco b;
    b.finestra->setProfilo(treStrati(), false);
    QVERIFY(b.finestra->profilo());
    QVERIFY(b.risultati().contains(u"Vs,30 = 270 m/s"_s));
    // The spy starts after setProfilo, so only the bad edit is counted: one emission, with
    // profilo() now empty.
    QSignalSpy cambi(b.finestra.data(), &FrmProfiloVs::profiloCambiato);
    // The cell's text is saved, so that writing it back must restore exactly treStrati().
    const QString prima = b.tabella()->item(riga, colonna)->text();

    b.scrivi(riga, colonna, testo);
    QCOMPARE(b.errori(), messaggio);
    QVERIFY(!b.finestra->profilo());
    QVERIFY(b.finestra->funzione().vuota());
    // Neither the 270 nor any other old result may remain once a cell is bad.
    QVERIFY2(!b.risultati().contains(u"270"_s), qPrintable(b.risultati()));
    QCOMPARE(b.tabella()->item(riga, colonna)->toolTip().isEmpty(), false);
    QVERIFY(b.tabella()->item(riga, colonna)->background().style() != Qt::NoBrush);
    QCOMPARE(cambi.count(), 1);

    // Put right, everything comes back.
    b.scrivi(riga, colonna, prima);
    QVERIFY(b.errori().isEmpty());
    QVERIFY(b.finestra->profilo());
    QCOMPARE(*b.finestra->profilo(), treStrati());
    QVERIFY(b.risultati().contains(u"Vs,30 = 270 m/s"_s));
    QCOMPARE(b.tabella()->item(riga, colonna)->background().style(), Qt::NoBrush);
}

void TestFrmProfiloVs::righe()
{
    Banco b;
    b.finestra->setProfilo(treStrati(), false);
    QTableWidget *t = b.tabella();
    // Moving the second layer up makes an inversion: S2 under NTC 2008.
    t->setCurrentCell(1, FrmProfiloVs::ColVs);
    b.premi(u"btnSu"_s);
    QCOMPARE(b.finestra->profilo()->strati.at(0).vs, 300.0);
    QCOMPARE(t->currentRow(), 0);
    QVERIFY2(b.risultati().contains(u"Categoria (NTC 2008): S2"_s), qPrintable(b.risultati()));
    b.premi(u"btnGiu"_s);
    QCOMPARE(*b.finestra->profilo(), treStrati());
    // The half-space stays last: it neither moves nor goes.
    t->setCurrentCell(2, FrmProfiloVs::ColVs);
    b.premi(u"btnSu"_s);
    b.premi(u"btnRimuovi"_s);
    QCOMPARE(*b.finestra->profilo(), treStrati());
    // A layer added above the half-space, then removed.
    t->setCurrentCell(1, FrmProfiloVs::ColVs);
    // The new layer goes above the half-space, which moves to row 3 with the ∞ header; removing
    // then takes out the added layer.
    b.premi(u"btnAggiungi"_s);
    QCOMPARE(b.finestra->profilo()->strati.size(), 3);
    QCOMPARE(t->verticalHeaderItem(3)->text(), u"∞"_s);
    b.premi(u"btnRimuovi"_s);
    QCOMPARE(*b.finestra->profilo(), treStrati());
    // The last layer above the half-space cannot go.
    t->setCurrentCell(0, 0);
    b.premi(u"btnRimuovi"_s);
    QCOMPARE(b.finestra->profilo()->strati.size(), 1);
    QVERIFY(!b.finestra->findChild<QPushButton *>(u"btnRimuovi"_s)->isEnabled());
}

void TestFrmProfiloVs::usaProfilo()
{
    Banco b;
    // The second argument sets the profile as in use; clicking optNonUsare turns that off and
    // emits once.
    b.finestra->setProfilo(treStrati(), true);
    QVERIFY(b.finestra->usaProfilo());
    QSignalSpy cambi(b.finestra.data(), &FrmProfiloVs::profiloCambiato);
    b.finestra->findChild<QRadioButton *>(u"optNonUsare"_s)->click();
    QVERIFY(!b.finestra->usaProfilo());
    QCOMPARE(cambi.count(), 1);
    // Changing the standard updates the shown category but emits nothing, so the count stays at 1.
    b.finestra->setNorma(Norma::NTC2018);
    QVERIFY2(b.risultati().contains(u"Categoria (NTC 2018): E"_s), qPrintable(b.risultati()));
    QCOMPARE(cambi.count(), 1); // shown, not announced
}

void TestFrmProfiloVs::importaEsporta()
{
    QTemporaryDir cartella;
    QVERIFY(cartella.isValid());
    Banco b;
    profilo::Profilo p = treStrati();
    p.strati[0].litologia = u"Argilla"_s;
    p.strati[1].vp = 650.0;
    b.finestra->setProfilo(p, false);

    const QString csv = cartella.filePath(u"p.csv"_s);
    // The path and filter are what the scripted save dialog returns; reading the file back must
    // give the profile with the lithology and Vp set above.
    b.dialoghi.prossimoFile(csv, u"Profilo CSV (*.csv)"_s);
    b.premi(u"btnEsporta"_s);
    const profilo::LetturaProfilo letto = profilo::leggiFile(csv);
    QVERIFY2(letto.ok(), qPrintable(letto.errore));
    QCOMPARE(letto.profilo, p);

    // A name without suffix takes the chosen format's.
    const QString senza = cartella.filePath(u"modello"_s);
    // With no suffix, the chosen filter's extension is added: "modello" is saved as "modello.txt".
    b.dialoghi.prossimoFile(senza, u"Modello a strati (*.txt)"_s);
    b.premi(u"btnEsporta"_s);
    QVERIFY(QFile::exists(senza + u".txt"_s));

    // A second bench imports the CSV, checking that an exported file reads back into an equal
    // profile; tuttoConsumato checks that every queued dialog answer was used.
    Banco altro;
    altro.dialoghi.prossimoFile(csv);
    altro.premi(u"btnImporta"_s);
    QCOMPARE(*altro.finestra->profilo(), p);
    QVERIFY(b.dialoghi.messaggi.isEmpty());
    QVERIFY(altro.dialoghi.tuttoConsumato());
}

// A refused file changes nothing and says why; a profile with a bad cell is not exported.
void TestFrmProfiloVs::importaRifiutato()
{
    QTemporaryDir cartella;
    QVERIFY(cartella.isValid());
    const QString rotto = cartella.filePath(u"rotto.csv"_s);
    QFile f(rotto);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("spessore;vs\n5;100\n4;800\n");
    f.close();

    Banco b;
    b.finestra->setProfilo(treStrati(), false);
    b.dialoghi.prossimoFile(rotto);
    b.premi(u"btnImporta"_s);
    QCOMPARE(b.dialoghi.messaggi.size(), 1);
    QCOMPARE(b.dialoghi.messaggi.at(0).testo, u"Riga 3: l'ultima riga è il semispazio e deve avere spessore 0 o vuoto."_s);
    QCOMPARE(*b.finestra->profilo(), treStrati());

    // With a bad cell, the export shows the cell's error and never asks for a save path.
    b.scrivi(0, FrmProfiloVs::ColVs, u"x"_s);
    b.premi(u"btnEsporta"_s);
    QCOMPARE(b.dialoghi.messaggi.size(), 2);
    QVERIFY(b.dialoghi.messaggi.at(1).testo.contains(u"Strato 1, Vs (m/s): non è un numero"_s));
    QVERIFY(b.dialoghi.richiesteSalva.isEmpty());
}

QTEST_MAIN(TestFrmProfiloVs)
#include "tst_frmprofilovs.moc"
