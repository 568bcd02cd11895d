// SPDX-License-Identifier: GPL-3.0-or-later
#include "ambiente.h"
#include "dialoghiprogrammati.h"
#include "disegnomappa.h"
#include "finestre.h"
#include "frmelaborazionehv.h"
#include "frmmisure.h"
#include "hv.h"
#include "lettorihv.h"
#include "modo.h"
#include "numeri.h"
#include "lettoriregistrazioni.h"
#include "registrazioneprova.h"
#include "registrazionifabbricato.h"
#include "sacprova.h"
#include "vistacurvahv.h"
#include "vistatracce.h"

#include <QBuffer>
#include <QCheckBox>
#include <QFile>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Builds the whole environment for one test: shared state, scripted dialogs and the window
// registry, an Ambiente over them, and a Misure window on top. Members are initialised in
// declaration order, and each later member uses the ones declared before it, so reordering them
// would pass references to objects not yet built.
struct Prova
{
    StatoCondiviso stato;
    DialoghiProgrammati dialoghi;
    FinestreCaricate finestre;
    Ambiente ambiente{stato, dialoghi, finestre};
    std::unique_ptr<FrmMisure> misure = std::make_unique<FrmMisure>(ambiente);
    // Counts the times Misure announces a change, so tests can show that a cancelled run announced
    // nothing.
    QSignalSpy spia{misure.get(), &FrmMisure::misureCambiate};
    QPointer<FrmElaborazioneHV> finestra;

    // The user clicks "Elabora registrazione…" in the Misure window.
    FrmElaborazioneHV *apri()
    {
        QTest::mouseClick(misure->findChild<QPushButton *>(u"btnElabora"_s), Qt::LeftButton);
        // Takes the last processing window in the registry's order. If the click opened none, the
        // run stops with qFatal.
        for (QWidget *w : finestre.elenco()) {
            if (auto *f = qobject_cast<FrmElaborazioneHV *>(w))
                finestra = f;
        }
        if (!finestra)
            qFatal("no processing window");
        return finestra;
    }
    ~Prova()
    {
        // The processing window is deleted before the Misure window and the environment are
        // destroyed. If the window is already gone, the QPointer is null and the delete does
        // nothing.
        delete finestra.data();
    }

    template<typename T> T *c(const QString &nome) const
    {
        // Looks the control up by name inside the processing window. A missing name stops the run
        // at once instead of leading to a null dereference later.
        T *trovato = finestra->findChild<T *>(nome);
        if (!trovato)
            qFatal("no control %s", qPrintable(nome));
        return trovato;
    }
    void scrivi(const QString &campo, const QString &testo)
    {
        QLineEdit *e = c<QLineEdit>(campo);
        // Selecting all and pressing Delete empties the field, so the keys typed next make up its
        // whole text and go through the same key handling as a user's.
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, testo);
    }
    // "Scegli file…": the files chosen together in one dialog.
    void scegli(const QStringList &percorsi)
    {
        // Queues the paths that the next open-file dialog will return, so one click can choose
        // several files together.
        dialoghi.prossimiFile(percorsi);
        QTest::mouseClick(c<QPushButton>(u"btnScegli"_s), Qt::LeftButton);
    }
    void aggiungi(const QString &percorso) { scegli({percorso}); }
    // "Calcola", and wait for the end.
    bool calcola(bool annulla = false)
    {
        // The spy is created before the click so that even a run that ends at once is caught.
        QSignalSpy fine(finestra.data(), &FrmElaborazioneHV::elaborazioneFinita);
        QTest::mouseClick(c<QPushButton>(u"btnCalcola"_s), Qt::LeftButton);
        if (annulla)
            QTest::mouseClick(c<QPushButton>(u"btnAnnulla"_s), Qt::LeftButton);
        // Waits at most 120 s and returns false on timeout. A cancelled run also emits the signal,
        // so calcola(true) still returns true.
        return fine.wait(120000);
    }
};

} // namespace

class TstFrmElaborazioneHV : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init()
    {
        // Italian locale, so decimal numbers are typed with a comma, such as "3,5" or "0,1".
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
        // The processing's choices are remembered: every test starts from the defaults.
        QSettings().clear();
    }

    void calcoloConAvanzamento();
    void clicSuUnaFinestra();
    void annullaLasciaLeMisure();
    void usaQuestaCurva();
    void treFileInUnPasso_data();
    void treFileInUnPasso();
    void esporta_data();
    void esporta();
    void canaliMalAssegnati();
    void parametriRicordati();
    void comeLaRigaDiComando();
    void vistaDirezionale();

private:
    QTemporaryDir m_cartella;
    QString m_registrazione;
    QStringList m_sac; // the same recording in three SAC files, as the chooser lists them (E, N, Z)
};

void TstFrmElaborazioneHV::initTestCase()
{
    // The recording is 400 s long with its resonance at 3 Hz. Every test that reads
    // m_registrazione depends on these two numbers.
    QVERIFY(m_cartella.isValid());
    m_registrazione = m_cartella.filePath(u"sito.saf"_s);
    RegistrazioneProva r;
    r.secondi = 400.0;
    r.f0 = 3.0;
    QVERIFY(r.scrivi(m_registrazione));
    // A comma is legal in a path and must not split it.
    const LetturaRegistrazione letta = leggiRegistrazione({m_registrazione}, {});
    QVERIFY2(letta.registrazione, qPrintable(letta.errore));
    for (const QString &c : {u"E"_s, u"N"_s, u"Z"_s})
        m_sac.append(m_cartella.filePath(u"rilievo, punto 3 %1.sac"_s.arg(c)));
    // The SAC files are written in Z, N, E order, while m_sac keeps E, N, Z, the order the chooser
    // lists them in.
    QVERIFY(sacprova::scrivi(*letta.registrazione, {m_sac[2], m_sac[1], m_sac[0]}));
}

void TstFrmElaborazioneHV::calcoloConAvanzamento()
{
    Prova p;
    p.apri();
    p.aggiungi(m_registrazione);
    auto *canali = p.c<QTableWidget>(u"tblCanali"_s);
    QCOMPARE(canali->rowCount(), 3);
    const QStringList codici = {u"Z"_s, u"N"_s, u"E"_s};
    for (int r = 0; r < 3; ++r) {
        QCOMPARE(canali->item(r, 0)->text(), codici.at(r));
        // Each row is checked column by column: code, 100, start time, and length. 400 s is shown
        // as "6 min 40 s", since 6 × 60 + 40 = 400.
        QCOMPARE(canali->item(r, 1)->text(), u"100"_s);
        QCOMPARE(canali->item(r, 2)->text(), u"2026-05-04 10:00:00"_s);
        QCOMPARE(canali->item(r, 3)->text(), u"6 min 40 s"_s);
        // The mapping combo in column 4 starts from each channel's own code.
        QCOMPARE(qobject_cast<QComboBox *>(canali->cellWidget(r, 4))->currentText(), codici.at(r));
    }

    p.scrivi(u"txtFinestra"_s, u"20"_s);
    p.scrivi(u"txtSovrapposizione"_s, u"0"_s);
    QSignalSpy passi(p.finestra.data(), &FrmElaborazioneHV::avanzamento);
    QVERIFY(p.calcola());
    QVERIFY(!passi.isEmpty());
    int prima = -1;
    // Progress values must never decrease, and the last one must be 100.
    for (const auto &passo : passi) {
        QVERIFY(passo.at(0).toInt() >= prima);
        prima = passo.at(0).toInt();
    }
    QCOMPARE(prima, 100);
    QCOMPARE(p.c<QProgressBar>(u"barAvanzamento"_s)->value(), 100);

    const auto &r = p.finestra->risultato();
    QVERIFY(r && r->ok());
    // 400 s hold twenty 20 s windows; the last one, ending on the last sample, may be left.
    QVERIFY(r->finestre.size() >= 19 && r->finestre.size() <= 20);
    QVERIFY(r->picco && std::fabs(r->picco->f0 - 3.0) < 0.5);
    // One light curve per kept window under the mean.
    QCOMPARE(p.c<VistaCurvaHV>(u"picCurva"_s)->dati().curveFinestre.size(), r->finestreValide());
    // Every SESAME criterion can be judged: nw, lw and σf come from the windows.
    auto *sesame = p.c<QTableWidget>(u"tblSesame"_s);
    // All nine rows of the SESAME table must carry a value in column 4, neither empty nor "n.d.".
    for (int riga = 0; riga < 9; ++riga)
        QVERIFY2(sesame->item(riga, 4)->text() != u"n.d."_s && !sesame->item(riga, 4)->text().isEmpty(), qPrintable(QString::number(riga)));
    QVERIFY(p.c<QPushButton>(u"btnUsa"_s)->isEnabled());
    // No dialog the test did not script has appeared.
    QVERIFY(p.dialoghi.inattesi.isEmpty());
}

void TstFrmElaborazioneHV::clicSuUnaFinestra()
{
    Prova p;
    p.apri();
    p.aggiungi(m_registrazione);
    p.scrivi(u"txtFinestra"_s, u"20"_s);
    QVERIFY(p.calcola());
    // The window is enlarged and its events processed so the trace view is laid out wide enough
    // for a window's band to be clicked.
    p.finestra->resize(1200, 800);
    QCoreApplication::processEvents();
    const auto &r = p.finestra->risultato();
    const int tenute = r->finestreValide();
    const double f0 = r->f0Medio;
    // The mean curve is copied by value, so it can later be compared against the recomputed one.
    const QList<double> media = r->curva.media;
    auto *tracce = p.c<VistaTracce>(u"picTracce"_s);
    const QRectF banda = tracce->rettangoloFinestra(4);
    QVERIFY(banda.width() > 2.0);

    // A click on window 4's band excludes it: one window fewer is kept, one light curve fewer is
    // drawn, and the mean changes.
    QTest::mouseClick(tracce, Qt::LeftButton, {}, banda.center().toPoint());
    QCOMPARE(r->finestre[4].stato, StatoFinestra::EsclusaUtente);
    QCOMPARE(r->finestreValide(), tenute - 1);
    QCOMPARE(p.c<VistaCurvaHV>(u"picCurva"_s)->dati().curveFinestre.size(), tenute - 1);
    QVERIFY(r->curva.media != media);

    // A second click on the same band restores the window, and with it the same mean f0 and the
    // same mean curve as before.
    QTest::mouseClick(tracce, Qt::LeftButton, {}, banda.center().toPoint());
    QCOMPARE(r->finestre[4].stato, StatoFinestra::Valida);
    QCOMPARE(r->finestreValide(), tenute);
    QCOMPARE(r->f0Medio, f0);
    QCOMPARE(r->curva.media, media);
}

void TstFrmElaborazioneHV::annullaLasciaLeMisure()
{
    Prova p;
    // The Misure window holds an f0 typed by hand.
    p.misure->findChild<QCheckBox *>(u"chkManuale"_s)->setChecked(true);
    QLineEdit *f0 = p.misure->findChild<QLineEdit *>(u"txtF0"_s);
    QTest::keyClicks(f0, u"2,5"_s);
    const Misure prima = p.misure->misure();
    const qsizetype annunci = p.spia.size();
    QVERIFY(prima.f0);

    p.apri();
    p.aggiungi(m_registrazione);
    p.scrivi(u"txtFinestra"_s, u"20"_s);
    // Cancel is clicked right after Calcola. The run leaves no result and the window stays ready
    // for a new Calcola.
    QVERIFY(p.calcola(true));
    QVERIFY(!p.finestra->risultato());
    QCOMPARE(p.c<QLabel>(u"lblEsito"_s)->text(), u"Elaborazione annullata."_s);
    QVERIFY(!p.c<QPushButton>(u"btnUsa"_s)->isEnabled());
    QVERIFY(p.c<QPushButton>(u"btnCalcola"_s)->isEnabled());
    p.finestra->close();
    // Closing deletes the window later, so QTRY_VERIFY waits for the QPointer to become null.
    QTRY_VERIFY(!p.finestra);
    QCOMPARE(p.misure->misure(), prima);
    QCOMPARE(p.spia.size(), annunci);
}

void TstFrmElaborazioneHV::usaQuestaCurva()
{
    Prova p;
    p.apri();
    p.aggiungi(m_registrazione);
    p.scrivi(u"txtFinestra"_s, u"25"_s);
    p.scrivi(u"txtSovrapposizione"_s, u"20"_s);
    QVERIFY(p.calcola());
    // The result is copied before Usa is clicked, so the comparisons below do not depend on the
    // window's copy.
    const RisultatoHV r = *p.finestra->risultato();
    QTest::mouseClick(p.c<QPushButton>(u"btnUsa"_s), Qt::LeftButton);

    QCOMPARE(p.spia.size(), 1);
    const Misure &m = p.misure->misure();
    QCOMPARE(m.fileRegistrazione, QStringList{m_registrazione});
    QVERIFY(m.fileCurva.isEmpty());
    QVERIFY(m.curva && m.curva->frequenze == r.curva.frequenze && m.curva->media == r.curva.media);
    // f0, σf and A0 are passed to Misure in single precision through numeri::aSingola.
    QCOMPARE(m.f0, numeri::aSingola(r.f0Medio));
    QCOMPARE(m.sigmaF, numeri::aSingola(r.sigmaF));
    QCOMPARE(m.A0, numeri::aSingola(r.picco->A0));
    QCOMPARE(m.nw, r.finestreValide());
    QCOMPARE(m.lw, 25.0f);
    // The processing parameters travel to Misure as keys, and they must read back to the 25 s
    // window and 20% overlap that were typed.
    const auto parametri = ParametriHV::daChiavi(m.parametriHV);
    QVERIFY(parametri);
    QCOMPARE(parametri->lunghezzaFinestra, 25.0);
    QCOMPARE(parametri->sovrapposizione, 20.0);
    QVERIFY(p.misure->verifica());
    QCOMPARE(p.misure->findChild<QLabel *>(u"lblFile"_s)->text(), u"Registrazione: sito.saf"_s);
    QCOMPARE(p.misure->findChild<QLabel *>(u"lblFinestre"_s)->text(), u"Finestre (nw): %1"_s.arg(r.finestreValide()));
}

void TstFrmElaborazioneHV::treFileInUnPasso_data()
{
    QTest::addColumn<bool>("primaUnAltro");
    QTest::newRow("tre SAC scelti insieme") << false;
    // Adding to what was there would mix two recordings.
    QTest::newRow("la scelta sostituisce la registrazione di prima") << true;
}

// A recording in one file per component is chosen in one step and processed as one.
void TstFrmElaborazioneHV::treFileInUnPasso()
{
    QFETCH(bool, primaUnAltro);
    Prova p;
    p.apri();
    // In the second row a SAF file is chosen first. Choosing the three SAC files must then replace
    // it, so file() equals m_sac exactly.
    if (primaUnAltro)
        p.aggiungi(m_registrazione);
    p.scegli(m_sac);
    // The count of open-file dialogs is 2 when a file was chosen first and 1 when it was not.
    QCOMPARE(p.dialoghi.richiesteApri.size(), primaUnAltro ? 2 : 1);
    QCOMPARE(p.finestra->file(), m_sac);
    auto *canali = p.c<QTableWidget>(u"tblCanali"_s);
    QCOMPARE(canali->rowCount(), 3);
    // Listed as chosen, each mapped by its own code.
    const QStringList codici = {u"HHE"_s, u"HHN"_s, u"HHZ"_s}, componenti = {u"E"_s, u"N"_s, u"Z"_s};
    for (int r = 0; r < 3; ++r) {
        QCOMPARE(canali->item(r, 0)->text(), codici.at(r));
        QCOMPARE(canali->item(r, 2)->text(), u"2026-05-04 10:00:00"_s);
        QCOMPARE(qobject_cast<QComboBox *>(canali->cellWidget(r, 4))->currentText(), componenti.at(r));
    }
    // The names are joined with ", " even though each name contains a comma itself.
    QCOMPARE(p.c<QLabel>(u"lblFile"_s)->text(), u"rilievo, punto 3 E.sac, rilievo, punto 3 N.sac, rilievo, punto 3 Z.sac"_s);
    // For looking at it: DR_CATTURA=prefix saves the window with the three files listed.
    if (const QString cattura = qEnvironmentVariable("DR_CATTURA"); !cattura.isEmpty() && !primaUnAltro) {
        p.finestra->resize(p.finestra->sizeHint().expandedTo(QSize(1200, 800)));
        QTest::qWait(200);
        QVERIFY(p.finestra->grab().save(cattura + u"-tre-file.png"_s));
    }

    p.scrivi(u"txtFinestra"_s, u"25"_s);
    QVERIFY(p.calcola());
    const auto &r = p.finestra->risultato();
    QVERIFY2(r && r->ok(), r ? qPrintable(r->errore) : "no result");
    QVERIFY(r->picco && std::fabs(r->picco->f0 - 3.0) < 0.5);
    QTest::mouseClick(p.c<QPushButton>(u"btnUsa"_s), Qt::LeftButton);
    QCOMPARE(p.misure->misure().fileRegistrazione, m_sac);
    QCOMPARE(p.misure->findChild<QLabel *>(u"lblFile"_s)->text(),
             u"Registrazione: rilievo, punto 3 E.sac, rilievo, punto 3 N.sac, rilievo, punto 3 Z.sac"_s);
    QVERIFY(p.dialoghi.inattesi.isEmpty());
}

void TstFrmElaborazioneHV::esporta_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("filtro");
    QTest::addColumn<bool>("intestazione"); // f0, σf, A0 and nw travel with the curve

    QTest::newRow("Geopsy .hv") << u"curva.hv"_s << u"Curva H/V Geopsy (*.hv)"_s << true;
    // A name without an extension, saved with the .hv filter, must be written with ".hv" added.
    QTest::newRow("nome senza estensione, filtro .hv") << u"curva"_s << u"Curva H/V Geopsy (*.hv)"_s << true;
    QTest::newRow("CSV") << u"curva.csv"_s << u"CSV (*.csv)"_s << false;
}

void TstFrmElaborazioneHV::esporta()
{
    QFETCH(QString, nome);
    QFETCH(QString, filtro);
    QFETCH(bool, intestazione);
    Prova p;
    p.apri();
    p.aggiungi(m_registrazione);
    p.scrivi(u"txtFinestra"_s, u"20"_s);
    QVERIFY(p.calcola());
    const RisultatoHV &r = *p.finestra->risultato();

    QTemporaryDir uscite;
    p.dialoghi.prossimoFile(uscite.filePath(nome), filtro);
    QTest::mouseClick(p.c<QPushButton>(u"btnEsporta"_s), Qt::LeftButton);
    // No message was shown, so the export went through without an error.
    QVERIFY(p.dialoghi.messaggi.isEmpty());
    const QString scritto = nome.contains(u'.') ? uscite.filePath(nome) : uscite.filePath(nome + u".hv"_s);
    const LetturaCurvaHV letta = leggiCurvaHV(scritto);
    QVERIFY2(letta.curva, qPrintable(letta.errore));
    const CurvaHV &c = *letta.curva;
    QCOMPARE(c.size(), r.curva.size());
    // A relative tolerance of 1e-8 of the expected value. When the expected value is 0, this
    // requires exact equality.
    const auto vicini = [](double a, double b) { return std::fabs(a - b) <= 1e-8 * std::fabs(b); };
    for (qsizetype i = 0; i < c.size(); ++i) {
        QVERIFY(vicini(c.frequenze.at(i), r.curva.frequenze.at(i)));
        QVERIFY(vicini(c.media.at(i), r.curva.media.at(i)));
        QVERIFY(vicini(c.sigma.at(i), r.curva.sigma.at(i)));
    }
    if (intestazione) {
        QCOMPARE(c.finestre, r.finestreValide());
        QVERIFY(c.f0 && vicini(*c.f0, r.f0Medio));
        // σf is compared with an absolute tolerance instead.
        QVERIFY(c.sigmaF0 && std::fabs(*c.sigmaF0 - r.sigmaF) < 1e-8);
        QVERIFY(c.A0 && vicini(*c.A0, r.picco->A0));
    }
}

void TstFrmElaborazioneHV::canaliMalAssegnati()
{
    Prova p;
    p.apri();
    p.aggiungi(m_registrazione);
    auto *canali = p.c<QTableWidget>(u"tblCanali"_s);
    qobject_cast<QComboBox *>(canali->cellWidget(2, 4))->setCurrentIndex(1); // E taken as a second Z
    // The helper calcola is not used here, because a refused run is not expected to emit
    // elaborazioneFinita.
    QTest::mouseClick(p.c<QPushButton>(u"btnCalcola"_s), Qt::LeftButton);
    // The run is refused with exactly one message, nothing starts, and no result is left.
    QCOMPARE(p.dialoghi.messaggi.size(), 1);
    QCOMPARE(p.dialoghi.messaggi.first().testo, u"Serve un canale per ciascuna componente: Z, N ed E."_s);
    QVERIFY(!p.finestra->inCorso());
    QVERIFY(!p.finestra->risultato());
}

void TstFrmElaborazioneHV::parametriRicordati()
{
    {
        // The first window runs once with these choices and is destroyed at the end of the block.
        // The second window, opened in a new Prova, must load the same choices.
        Prova p;
        p.apri();
        p.aggiungi(m_registrazione);
        p.scrivi(u"txtFinestra"_s, u"40"_s);
        p.scrivi(u"txtBanda"_s, u"30"_s);
        p.c<QCheckBox>(u"chkAntitrigger"_s)->setChecked(true);
        p.scrivi(u"txtStaLtaMax"_s, u"3,5"_s);
        QVERIFY(p.calcola());
    }
    Prova p;
    p.apri();
    const auto letti = p.finestra->parametri();
    QVERIFY(letti);
    QCOMPARE(letti->lunghezzaFinestra, 40.0);
    QCOMPARE(letti->banda, 30.0);
    QVERIFY(letti->antitrigger);
    QCOMPARE(letti->staLtaMax, 3.5);
    // The remembered 3.5 is shown back in the locale's format, with a comma.
    QCOMPARE(p.c<QLineEdit>(u"txtStaLtaMax"_s)->text(), u"3,5"_s);
}

// The window and --hv read the same choices to the same numbers and write the same file.
void TstFrmElaborazioneHV::comeLaRigaDiComando()
{
    Prova p;
    p.apri();
    p.aggiungi(m_registrazione);
    const QList<std::pair<QString, QString>> campi = {
        {u"txtFinestra"_s, u"20"_s}, {u"txtSovrapposizione"_s, u"10"_s}, {u"txtTukey"_s, u"0,1"_s},
        {u"txtBanda"_s, u"40"_s},    {u"txtFMin"_s, u"0,3"_s},           {u"txtFMax"_s, u"40"_s},
        {u"txtPunti"_s, u"2048"_s},  {u"txtPiccoMin"_s, u"0,5"_s},       {u"txtPiccoMax"_s, u"20"_s},
        {u"txtSta"_s, u"0,7"_s},     {u"txtLta"_s, u"30"_s},             {u"txtStaLtaMin"_s, u"0,2"_s},
        {u"txtStaLtaMax"_s, u"2,5"_s},
    };
    // The anti-trigger first: its fields take typing only while it is on.
    p.c<QCheckBox>(u"chkAntitrigger"_s)->setChecked(true);
    for (const auto &[campo, testo] : campi)
        p.scrivi(campo, testo);
    // The horizontal combination and the rejection option are fixed by hand, since the command
    // line below does not pass them.
    p.c<QComboBox>(u"cmbOrizzontale"_s)->setCurrentIndex(0);
    p.c<QCheckBox>(u"chkRifiuto"_s)->setChecked(false);
    QVERIFY(p.calcola());
    QTemporaryDir uscite;
    const QString finestra = uscite.filePath(u"finestra.hv"_s);
    p.dialoghi.prossimoFile(finestra, u"Curva H/V Geopsy (*.hv)"_s);
    QTest::mouseClick(p.c<QPushButton>(u"btnEsporta"_s), Qt::LeftButton);

    const QString riga = uscite.filePath(u"riga.hv"_s);
    QBuffer uscita, errori;
    uscita.open(QIODevice::WriteOnly);
    errori.open(QIODevice::WriteOnly);
    // The command line passes only the window, the overlap and the four anti-trigger numbers,
    // written with points. The other fields typed above must equal the values --hv uses without
    // them, or the two files differ.
    const int stato = cli::principale({u"doppia-risonanza"_s, u"--hv"_s, m_registrazione, u"--output"_s, riga, u"--finestra"_s,
                                       u"20"_s, u"--sovrapposizione"_s, u"10"_s, u"--antitrigger"_s, u"0.7,30,0.2,2.5"_s},
                                      uscita, errori);
    // The error stream's text is shown if the command line fails.
    QVERIFY2(stato == 0, errori.data().constData());
    QFile a(finestra), b(riga);
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    const QByteArray testoFinestra = a.readAll();
    QVERIFY(!testoFinestra.isEmpty());
    // The two files must match byte for byte.
    QCOMPARE(testoFinestra, b.readAll());
}

// The site's directional view: computed off the GUI thread when its tab is first shown, from the
// recording already read; it finds the one direction that resonates.
void TstFrmElaborazioneHV::vistaDirezionale()
{
    // Only the direction at 60° from N resonates, at 3 Hz.
    const QString cartella = m_cartella.filePath(u"direzione"_s);
    QVERIFY(QDir().mkpath(cartella));
    // A building recording whose only resonant direction is at 60° and 3 Hz.
    QVERIFY(registrazionifabbricato::scriviFabbricato(cartella, 60.0, 3.0, 0.0));
    Prova p;
    p.apri();
    p.finestra->show();
    p.aggiungi(cartella + u"/sommita.saf"_s);
    p.scrivi(u"txtFinestra"_s, u"30"_s);
    p.scrivi(u"txtPunti"_s, u"300"_s);
    QVERIFY(p.calcola());
    const auto &r = p.finestra->risultato();
    QVERIFY(r && r->ok());
    // Nothing is computed for a view not looked at.
    QVERIFY(!p.finestra->mappa());
    auto *vista = p.c<VistaMappaDirezionale>(u"picMappa"_s);
    QVERIFY(vista->dati().valori.empty());

    QSignalSpy fine(p.finestra.data(), &FrmElaborazioneHV::elaborazioneFinita);
    // Showing the map tab is what starts the computation: the window reports a run in progress,
    // Cancel is enabled, and the end is signalled again.
    p.c<QTabWidget>(u"tabViste"_s)->setCurrentIndex(1);
    QVERIFY(p.finestra->inCorso());
    QVERIFY(p.c<QPushButton>(u"btnAnnulla"_s)->isEnabled());
    QVERIFY(fine.wait(120000));
    const auto &m = p.finestra->mappa();
    QVERIFY2(m && m->ok(), m ? qPrintable(m->errore) : "no map");
    // 36 azimuths ending at 175°, and 36 × 300 values, one for each azimuth at each of the 300
    // frequency points typed into txtPunti.
    QCOMPARE(m->azimut.size(), 36);
    QCOMPARE(m->azimut.last(), 175.0);
    QCOMPARE(m->frequenze, r->frequenze);
    QCOMPARE(m->valori.size(), size_t(36 * 300));
    QVERIFY(vista->isVisible());
    QCOMPARE(vista->dati().valori, m->valori);
    QVERIFY(!vista->dati().direzioneL); // no building's axes on the ground
    QCOMPARE(p.c<QProgressBar>(u"barAvanzamento"_s)->value(), 100);
    // q is the index of the first frequency at or above 3 Hz. The loop then finds the azimuths
    // with the largest and the smallest value at that frequency.
    const qsizetype q = std::lower_bound(m->frequenze.begin(), m->frequenze.end(), 3.0) - m->frequenze.begin();
    qsizetype massimo = 0, minimo = 0;
    for (qsizetype a = 1; a < m->azimut.size(); ++a) {
        if (m->valore(a, q) > m->valore(massimo, q))
            massimo = a;
        if (m->valore(a, q) < m->valore(minimo, q))
            minimo = a;
    }
    QCOMPARE(m->azimut[massimo], 60.0);
    // The weakest azimuth, 150°, lies 90° from the resonant 60°.
    QCOMPARE(m->azimut[minimo], 150.0);
    // For looking at it: DR_CATTURA=prefix saves the window with the map shown.
    if (const QString cattura = qEnvironmentVariable("DR_CATTURA"); !cattura.isEmpty()) {
        p.finestra->resize(p.finestra->sizeHint().expandedTo(QSize(1200, 800)));
        QTest::qWait(200);
        QVERIFY(p.finestra->grab().save(cattura + u"-mappa.png"_s));
    }

    // Another recording forgets the view; with the tab shown the next run computes it again.
    QTest::mouseClick(p.c<QPushButton>(u"btnSvuota"_s), Qt::LeftButton);
    p.aggiungi(m_registrazione);
    QVERIFY(!p.finestra->mappa());
    QVERIFY(vista->dati().valori.empty());
    p.scrivi(u"txtFinestra"_s, u"20"_s);
    QVERIFY(p.calcola());
    // calcola waits only for the H/V run. Because the map tab is still shown, a second run
    // computes the map, and this wait is for its end.
    QVERIFY(fine.wait(120000));
    QVERIFY(p.finestra->mappa() && p.finestra->mappa()->ok());
    QCOMPARE(p.finestra->mappa()->frequenze, p.finestra->risultato()->frequenze);
    QVERIFY(p.dialoghi.inattesi.isEmpty());
}

QTEST_MAIN(TstFrmElaborazioneHV)
#include "tst_frmelaborazionehv.moc"
