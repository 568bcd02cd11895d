// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmelaborazionehv.h"

#include "ambiente.h"
#include "dialoghi.h"
#include "disegnomappa.h"
#include "finestre.h"
#include "hv.h"
#include "lettoriregistrazioni.h"
#include "numeri.h"
#include "gruppoparametri.h"
#include "riquadrosesame.h"
#include "vistacurvahv.h"
#include "vistatracce.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QLocale>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The em dash shown in place of any value that is missing or cannot be shown, such as an invalid
// start time, a zero sampling rate, a component not yet assigned or a number that is not finite.
const QString trattino = u"\u2014"_s;
// Index of the tab page that holds the directional view; switching to it, or finishing a
// processing while it is open, starts calcolaMappa().
constexpr int schedaMappa = 1; // the directional view's tab

// A compact text field about ten average characters wide, sized for a sampling rate such as 100 or
// 250 rather than a free text.
QLineEdit *campo(QWidget *genitore, const QString &nome)
{
    auto *c = new QLineEdit(genitore);
    c->setObjectName(nome);
    c->setMaximumWidth(c->fontMetrics().averageCharWidth() * 10);
    return c;
}

// Short form of a number; NaN and infinities, for instance a rate a file did not give, show as the
// dash instead.
QString breve(double v)
{
    return std::isfinite(v) ? numeri::mostraBreve(v) : trattino;
}

// Duration rounded to whole seconds, with hours only from 3600 up. Example: 3725.4 s rounds to
// 3725, giving "1 h 02 min 05 s"; 125 s gives "2 min 05 s".
QString durata(double secondi)
{
    const qint64 s = std::llround(secondi);
    if (s >= 3600)
        return u"%1 h %2 min %3 s"_s.arg(s / 3600).arg(s / 60 % 60, 2, 10, QChar(u'0')).arg(s % 60, 2, 10, QChar(u'0'));
    return u"%1 min %2 s"_s.arg(s / 60).arg(s % 60, 2, 10, QChar(u'0'));
}

} // namespace

// `parametri` are key/value pairs that ParametriHV::daChiavi turns into processing choices; when
// they cannot be read the group keeps what it shows. The given files are inspected before the
// constructor returns, so the channel table is filled when the window first appears.
FrmElaborazioneHV::FrmElaborazioneHV(Ambiente &ambiente, const QStringList &file,
                                     const QList<std::pair<QString, QString>> &parametri, QWidget *parent)
    : QWidget(parent, Qt::Window), m_ambiente(ambiente)
{
    setObjectName(u"frmElaborazioneHV"_s);
    setWindowTitle(u"Elaborazione H/V"_s);
    setAttribute(Qt::WA_DeleteOnClose);

    // The recording.
    auto *fraRegistrazione = new QGroupBox(u"Registrazione"_s, this);
    fraRegistrazione->setObjectName(u"fraRegistrazione"_s);
    m_btnScegli = new QPushButton(u"Scegli file…"_s, fraRegistrazione);
    m_btnScegli->setObjectName(u"btnScegli"_s);
    m_btnScegli->setToolTip(u"Un file con le tre componenti, o i tre file delle componenti scelti insieme"_s);
    m_btnSvuota = new QPushButton(u"Svuota"_s, fraRegistrazione);
    m_btnSvuota->setObjectName(u"btnSvuota"_s);
    m_lblFile = new QLabel(fraRegistrazione);
    m_lblFile->setObjectName(u"lblFile"_s);
    m_lblFile->setWordWrap(true);
    m_lblFile->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_txtCampionamento = campo(fraRegistrazione, u"txtCampionamento"_s);
    m_txtCampionamento->setToolTip(u"Solo per i file di testo semplice, che non la indicano"_s);
    // Five columns; the fifth holds one combo per row, which btnCalcola_Click reads back by its
    // column index 4.
    m_tblCanali = new QTableWidget(0, 5, fraRegistrazione);
    m_tblCanali->setObjectName(u"tblCanali"_s);
    m_tblCanali->setHorizontalHeaderLabels({u"Canale"_s, u"Campioni/s"_s, u"Inizio (UTC)"_s, u"Durata"_s, u"Componente"_s});
    m_tblCanali->verticalHeader()->hide();
    m_tblCanali->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tblCanali->setSelectionMode(QAbstractItemView::NoSelection);
    m_tblCanali->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_tblCanali->horizontalHeader()->setStretchLastSection(true);
    // No vertical scroll bar: ispeziona fixes the table's height so that every row fits.
    m_tblCanali->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *pulsantiFile = new QHBoxLayout;
    pulsantiFile->addWidget(m_btnScegli);
    pulsantiFile->addWidget(m_btnSvuota);
    pulsantiFile->addStretch(1);
    auto *campionamento = new QHBoxLayout;
    auto *lblCampionamento = new QLabel(u"Campioni/s (file di testo)"_s, fraRegistrazione);
    lblCampionamento->setBuddy(m_txtCampionamento);
    campionamento->addWidget(lblCampionamento);
    campionamento->addWidget(m_txtCampionamento);
    campionamento->addStretch(1);
    auto *registrazione = new QVBoxLayout(fraRegistrazione);
    registrazione->addLayout(pulsantiFile);
    registrazione->addWidget(m_lblFile);
    registrazione->addLayout(campionamento);
    registrazione->addWidget(m_tblCanali);

    // The processing's choices, the same group as the building's window.
    m_parametri = new GruppoParametriHV(this);

    m_btnCalcola = new QPushButton(u"Calcola"_s, this);
    m_btnCalcola->setObjectName(u"btnCalcola"_s);
    m_btnAnnulla = new QPushButton(u"Annulla"_s, this);
    m_btnAnnulla->setObjectName(u"btnAnnulla"_s);
    m_barra = new QProgressBar(this);
    m_barra->setObjectName(u"barAvanzamento"_s);
    m_barra->setRange(0, 100);
    m_barra->setValue(0);
    m_lblEsito = new QLabel(this);
    m_lblEsito->setObjectName(u"lblEsito"_s);
    m_lblEsito->setWordWrap(true);
    auto *calcolo = new QHBoxLayout;
    calcolo->addWidget(m_btnCalcola);
    calcolo->addWidget(m_barra, 1);
    calcolo->addWidget(m_btnAnnulla);

    // Panel for the SESAME check, fed only through mostraSesame.
    m_sesame = new RiquadroSesame(this);

    // The views.
    m_picTracce = new VistaTracce(this);
    m_picTracce->setObjectName(u"picTracce"_s);
    // The curve, and beside it the site's directional view, computed when first looked at.
    m_schede = new QTabWidget(this);
    m_schede->setObjectName(u"tabViste"_s);
    m_picCurva = new VistaCurvaHV(m_schede);
    m_picCurva->setObjectName(u"picCurva"_s);
    m_schede->addTab(m_picCurva, u"Curva H/V"_s);
    auto *paginaMappa = new QWidget(m_schede);
    auto *lblMappa = new QLabel(u"H/V con l'orizzontale ruotata a ogni azimut, in gradi dal nord verso est"_s, paginaMappa);
    lblMappa->setWordWrap(true);
    m_picMappa = new VistaMappaDirezionale(paginaMappa);
    m_picMappa->setObjectName(u"picMappa"_s);
    auto *mappa = new QVBoxLayout(paginaMappa);
    mappa->addWidget(lblMappa);
    mappa->addWidget(m_picMappa, 1);
    m_schede->addTab(paginaMappa, u"Vista direzionale"_s);
    // The splitter gives the traces two parts and the tabs three parts of any extra height;
    // neither pane can be collapsed to nothing.
    auto *viste = new QSplitter(Qt::Vertical, this);
    viste->setObjectName(u"splViste"_s);
    viste->setChildrenCollapsible(false);
    viste->addWidget(m_picTracce);
    viste->addWidget(m_schede);
    viste->setStretchFactor(0, 2);
    viste->setStretchFactor(1, 3);

    m_btnUsa = new QPushButton(u"Usa questa curva"_s, this);
    m_btnUsa->setObjectName(u"btnUsa"_s);
    m_btnEsporta = new QPushButton(u"Esporta curva…"_s, this);
    m_btnEsporta->setObjectName(u"btnEsporta"_s);
    m_btnChiudi = new QPushButton(u"Chiudi"_s, this);
    m_btnChiudi->setObjectName(u"btnChiudi"_s);

    auto *sinistra = new QVBoxLayout;
    sinistra->addWidget(fraRegistrazione);
    sinistra->addWidget(m_parametri);
    sinistra->addLayout(calcolo);
    sinistra->addWidget(m_lblEsito);
    sinistra->addWidget(m_sesame);
    sinistra->addStretch(1);
    // The choices scroll when the screen is too small for them all (a large scale factor).
    auto *pannello = new QWidget(this);
    pannello->setObjectName(u"pnlScelte"_s);
    pannello->setLayout(sinistra);
    sinistra->setContentsMargins(0, 0, 0, 0);
    // Kept in m_scorri so that showEvent can set its minimum width once the window's screen is
    // known.
    auto *scorri = m_scorri = new QScrollArea(this);
    scorri->setObjectName(u"scrScelte"_s);
    scorri->setFrameShape(QFrame::NoFrame);
    scorri->setWidgetResizable(true);
    scorri->setWidget(pannello);
    auto *colonne = new QHBoxLayout;
    colonne->addWidget(scorri, 0);
    colonne->addWidget(viste, 1);
    auto *fondo = new QHBoxLayout;
    fondo->addStretch(1);
    fondo->addWidget(m_btnUsa);
    fondo->addWidget(m_btnEsporta);
    fondo->addWidget(m_btnChiudi);
    auto *tutto = new QVBoxLayout(this);
    tutto->addLayout(colonne, 1);
    tutto->addLayout(fondo);

    connect(m_btnScegli, &QPushButton::clicked, this, &FrmElaborazioneHV::btnScegli_Click);
    connect(m_btnSvuota, &QPushButton::clicked, this, &FrmElaborazioneHV::btnSvuota_Click);
    connect(m_btnCalcola, &QPushButton::clicked, this, &FrmElaborazioneHV::btnCalcola_Click);
    connect(m_btnAnnulla, &QPushButton::clicked, this, &FrmElaborazioneHV::btnAnnulla_Click);
    connect(m_btnUsa, &QPushButton::clicked, this, &FrmElaborazioneHV::btnUsa_Click);
    connect(m_btnEsporta, &QPushButton::clicked, this, &FrmElaborazioneHV::btnEsporta_Click);
    connect(m_btnChiudi, &QPushButton::clicked, this, &QWidget::close);
    // A click on a window of the traces toggles it out of the average or back in, through
    // cambiaFinestra.
    connect(m_picTracce, &VistaTracce::finestraCliccata, this, &FrmElaborazioneHV::cambiaFinestra);
    // calcolaMappa returns at once when a map already exists or there is no good result, so
    // switching tabs back and forth does not compute twice.
    connect(m_schede, &QTabWidget::currentChanged, this, [this] {
        if (m_schede->currentIndex() == schedaMappa)
            calcolaMappa();
    });
    // With files chosen but no channels found, a rate typed afterwards may make plain-text files
    // readable, so the inspection runs again; once channels are known, the field takes effect only
    // at the next inspection or calculation.
    connect(m_txtCampionamento, &QLineEdit::editingFinished, this, [this] {
        if (m_canali.isEmpty() && !m_file.isEmpty())
            ispeziona();
    });

    // A recording processed before comes with its own choices; else the group shows the last ones used.
    if (!parametri.isEmpty()) {
        // Choices that cannot be rebuilt from the keys are ignored silently, leaving the last ones
        // used.
        if (const std::optional<ParametriHV> propri = ParametriHV::daChiavi(parametri))
            m_parametri->mostra(*propri);
    }
    // ispeziona reads m_file, so it must be set first.
    m_file = file;
    ispeziona();
}

// A worker still running is asked to stop and then joined, so the QThread object is never deleted
// while its thread runs.
FrmElaborazioneHV::~FrmElaborazioneHV()
{
    if (m_thread) {
        m_annulla->store(true);
        m_thread->wait();
        delete m_thread;
    }
}

// Forwards to the choices group: nullopt when a choice is not valid, with the reason written into
// `errore`.
std::optional<ParametriHV> FrmElaborazioneHV::parametri(QString *errore) const
{
    return m_parametri->parametri(errore);
}

// Warning box through the shared Dialoghi, so the message is shown the same way as the program's
// other messages.
void FrmElaborazioneHV::errore(const QString &testo)
{
    Messaggio m;
    m.testo = testo;
    m.icona = QMessageBox::Warning;
    m_ambiente.dialoghi.messaggio(this, m);
}

void FrmElaborazioneHV::btnScegli_Click()
{
    Dialoghi &dialoghi = m_ambiente.dialoghi;
    RichiestaFile richiesta;
    richiesta.titolo = u"Registrazione da elaborare"_s;
    richiesta.categoria = u"registrazioni"_s;
    richiesta.cartella = dialoghi.cartellaRecente(richiesta.categoria);
    richiesta.filtri = QStringList{u"Registrazioni (*.mseed *.miniseed *.ms *.sac *.saf *.txt *.dat *.asc)"_s,
                                   u"Tutti i file (*)"_s};
    // An empty list means the dialog was cancelled; the current recording and its results stay.
    const RispostaPiuFile risposta = dialoghi.apriPiuFile(this, richiesta);
    if (risposta.percorsi.isEmpty())
        return;
    // The whole recording in one step, so a choice replaces the one before: adding to it would
    // mix a file of one recording with those of another.
    m_file = risposta.percorsi;
    ispeziona();
}

// Clearing runs the inspection too, which empties the table, drops any result and map, and through
// mostraRisultato disables Calcola.
void FrmElaborazioneHV::btnSvuota_Click()
{
    m_file.clear();
    ispeziona();
}

// Re-reads the headers of the chosen files and fills the channel table with one component combo
// per channel. Any recording, result and map computed before are discarded, since they belong to
// the earlier choice.
void FrmElaborazioneHV::ispeziona()
{
    m_canali.clear();
    m_tblCanali->setRowCount(0);
    QStringList nomi;
    for (const QString &f : m_file)
        nomi.append(QFileInfo(f).fileName());
    m_lblFile->setText(nomi.isEmpty() ? u"Nessun file scelto"_s : nomi.join(u", "_s));
    m_lblFile->setToolTip(QDir::toNativeSeparators(m_file.join(u'\n')));
    if (!m_file.isEmpty()) {
        OpzioniLettura o;
        // An empty or unreadable field passes 0 as the rate.
        o.frequenza = leggiDoppio(m_txtCampionamento->text()).value_or(0.0);
        const IspezioneRegistrazione ispezione = ispezionaRegistrazione(m_file, o);
        // The inspection's error, if any, replaces the status text; the channels it returned are
        // kept either way.
        if (!ispezione.errore.isEmpty())
            m_lblEsito->setText(ispezione.errore);
        else
            m_lblEsito->clear();
        m_canali = ispezione.canali;
    }

    // Each channel mapped by its code; three channels none of whose codes says it, in order.
    QList<std::optional<Componente>> mappa;
    for (const Canale &c : m_canali)
        mappa.append(componenteDaCodice(c.codice));
    // Fallback: exactly three channels, none of them recognised by its code, are taken as Z, N and
    // E in file order. With two or four unknown channels, every combo starts on the dash.
    if (m_canali.size() == 3 && std::none_of(mappa.cbegin(), mappa.cend(), [](const auto &c) { return c.has_value(); }))
        mappa = {Componente::Z, Componente::N, Componente::E};
    m_tblCanali->setRowCount(static_cast<int>(m_canali.size()));
    for (int r = 0; r < m_canali.size(); ++r) {
        const Canale &c = m_canali.at(r);
        // Puts a text cell into row r, always vertically centred, left-aligned unless told
        // otherwise.
        const auto voce = [&](int colonna, const QString &testo, Qt::Alignment allineamento = Qt::AlignLeft) {
            auto *v = new QTableWidgetItem(testo);
            v->setTextAlignment(allineamento | Qt::AlignVCenter);
            m_tblCanali->setItem(r, colonna, v);
        };
        voce(0, c.codice);
        voce(1, breve(c.frequenza), Qt::AlignRight);
        voce(2, c.inizio.isValid() ? c.inizio.toUTC().toString(u"yyyy-MM-dd HH:mm:ss"_s) : trattino);
        // Duration is samples divided by rate, e.g. 360000 samples at 100 Hz gives 3600 s, shown
        // as "1 h 00 min 00 s"; a zero rate shows the dash instead of dividing by zero.
        voce(3, c.frequenza > 0.0 ? durata(static_cast<double>(c.campioni) / c.frequenza) : trattino, Qt::AlignRight);
        auto *combo = new QComboBox(m_tblCanali);
        combo->setObjectName(u"cmbComponente%1"_s.arg(r));
        // Combo index is the component's value plus one, with 0 for the dash; btnCalcola_Click
        // subtracts the one again, so the order Z, N, E here must match Componente's values 0, 1,
        // 2.
        combo->addItems({trattino, u"Z"_s, u"N"_s, u"E"_s});
        if (mappa.at(r))
            combo->setCurrentIndex(static_cast<int>(*mappa.at(r)) + 1);
        m_tblCanali->setCellWidget(r, 4, combo);
    }
    m_tblCanali->resizeColumnsToContents();
    m_tblCanali->resizeRowsToContents();
    // As tall as its rows, three at least, so that it never scrolls on its own.
    const int righe = std::max(3, m_tblCanali->rowCount());
    // Row height comes from the first row after resizing, or the header's default when the table
    // is empty. Example: header 24 px and rows 22 px give 24 + 3 × 22 plus both frame widths for
    // up to three rows.
    const int altezzaRiga = m_tblCanali->rowCount() > 0 ? m_tblCanali->rowHeight(0) : m_tblCanali->verticalHeader()->defaultSectionSize();
    m_tblCanali->setFixedHeight(m_tblCanali->horizontalHeader()->sizeHint().height() + righe * altezzaRiga
                                + 2 * m_tblCanali->frameWidth());
    // The old results are dropped here, before mostraRisultato redraws the empty views and updates
    // the buttons.
    m_registrazione.reset();
    m_risultato.reset();
    m_mappa.reset();
    m_picTracce->setRegistrazione(nullptr);
    mostraRisultato();
}

void FrmElaborazioneHV::btnCalcola_Click()
{
    // Only one worker at a time, whether it is a processing or a map.
    if (m_thread)
        return;
    if (m_file.isEmpty()) {
        errore(u"Scegliere prima la registrazione da elaborare."_s);
        return;
    }
    QString motivo;
    const std::optional<ParametriHV> p = parametri(&motivo);
    if (!p) {
        errore(motivo);
        return;
    }
    OpzioniLettura o;
    o.frequenza = leggiDoppio(m_txtCampionamento->text()).value_or(0.0);
    // The mapping the combos show, when it names one channel for each component.
    std::map<int, Componente> assegnazione;
    // How many rows chose Z, N and E respectively; rows left on the dash count for none.
    std::array<int, 3> quanti{};
    for (int r = 0; r < m_tblCanali->rowCount(); ++r) {
        const auto *combo = qobject_cast<QComboBox *>(m_tblCanali->cellWidget(r, 4));
        if (combo && combo->currentIndex() > 0) {
            assegnazione[r] = static_cast<Componente>(combo->currentIndex() - 1);
            ++quanti[static_cast<size_t>(combo->currentIndex() - 1)];
        }
    }
    // The one-per-component rule applies only when channels were inspected. For example, rows set
    // to Z, N, N and the dash give {1, 2, 0} and are refused. With no channels known, the reading
    // gets no assignment and has to decide by itself.
    if (!m_canali.isEmpty()) {
        if (quanti != std::array<int, 3>{1, 1, 1}) {
            errore(u"Serve un canale per ciascuna componente: Z, N ed E."_s);
            return;
        }
        o.assegnazione = assegnazione;
    }
    // The choices are remembered only after they have passed every check above.
    m_parametri->ricorda();

    // A fresh flag for each run, held by shared_ptr so the worker keeps it alive even after the
    // window resets m_annulla.
    m_annulla = std::make_shared<std::atomic<bool>>(false);
    // Written only by the worker and read only after it has finished, in concludi; sharing it
    // avoids any lock.
    auto esito = std::make_shared<Esito>();
    const QStringList file = m_file;
    const ParametriHV parametriHV = *p;
    const auto annulla = m_annulla;
    // QPointer lets the worker's progress calls find out whether the window still exists.
    QPointer<FrmElaborazioneHV> finestra(this);
    // The worker captures only copies and shared pointers, never `this`, so it touches no member
    // of the window.
    m_thread = QThread::create([esito, file, o, parametriHV, annulla, finestra] {
        LetturaRegistrazione letta = leggiRegistrazione(file, o);
        // A failed read stores its error and ends the thread; concludi reports it.
        if (!letta.registrazione) {
            esito->errore = letta.errore;
            return;
        }
        esito->avvisi = letta.avvisi;
        // The recording becomes shared and const so that the traces view and a later map
        // calculation can use it without copying.
        auto registrazione = std::make_shared<const Registrazione>(std::move(*letta.registrazione));
        esito->registrazione = registrazione;
        ControlloElaborazione controllo;
        controllo.annullato = [annulla] { return annulla->load(); };
        controllo.avanzamento = avanzamentoPer(finestra);
        esito->risultato = elaboraHV(*registrazione, parametriHV, controllo);
    });
    // finished is emitted from the worker's thread; with `this` as the context object, the lambda
    // runs queued on the window's thread.
    connect(m_thread, &QThread::finished, this, [this, esito] { concludi(esito); });
    m_barra->setValue(0);
    m_lblEsito->setText(u"Elaborazione in corso…"_s);
    m_thread->start();
    // While m_thread is set, everything except Annulla is disabled.
    aggiornaStato();
}

// Returns a progress callback that is safe to call from the worker: each percentage is posted to
// the window's thread, where it moves the bar and is re-emitted as avanzamento().
std::function<void(int)> FrmElaborazioneHV::avanzamentoPer(QPointer<FrmElaborazioneHV> finestra)
{
    return [finestra](int percento) {
        // Queued to the window's thread; dropped once the window is gone.
        if (finestra) {
            // The window is checked again on arrival, since it may have been destroyed between the
            // post and its delivery.
            QMetaObject::invokeMethod(finestra, [finestra, percento] {
                if (finestra) {
                    finestra->m_barra->setValue(percento);
                    emit finestra->avanzamento(percento);
                }
            }, Qt::QueuedConnection);
        }
    };
}

void FrmElaborazioneHV::calcolaMappa()
{
    // Nothing to do while a worker runs, when the map already exists, or without a successful
    // result, since its recording and choices are the input.
    if (m_thread || m_mappa || !m_registrazione || !m_risultato || !m_risultato->ok())
        return;
    m_annulla = std::make_shared<std::atomic<bool>>(false);
    auto esito = std::make_shared<MappaDirezionale>();
    const std::shared_ptr<const Registrazione> registrazione = m_registrazione;
    // Uses the choices of the result on display, not the group's current ones, so the map matches
    // the curve shown beside it.
    const ParametriHV parametriHV = m_risultato->parametri;
    const auto annulla = m_annulla;
    QPointer<FrmElaborazioneHV> finestra(this);
    // The N and E spectra of each window once, every azimuth from them: no transform per azimuth.
    m_thread = QThread::create([esito, registrazione, parametriHV, annulla, finestra] {
        ControlloElaborazione controllo;
        controllo.annullato = [annulla] { return annulla->load(); };
        controllo.avanzamento = avanzamentoPer(finestra);
        *esito = mappaDirezionale(*registrazione, parametriHV, 5.0, controllo);
    });
    connect(m_thread, &QThread::finished, this, [this, esito] { concludiMappa(esito); });
    m_barra->setValue(0);
    m_lblEsito->setText(u"Calcolo della vista direzionale in corso…"_s);
    m_thread->start();
    aggiornaStato();
}

void FrmElaborazioneHV::concludiMappa(const std::shared_ptr<MappaDirezionale> &esito)
{
    // finished comes just before the thread ends, so wait returns promptly. The QThread is then
    // deleted and cleared, so aggiornaStato sees no worker running.
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
    // Cancelled if either the worker says so or the flag was set, even when the computation
    // completed regardless.
    const bool annullata = esito->annullato || (m_annulla && m_annulla->load());
    m_annulla.reset();
    if (!annullata && esito->ok())
        m_mappa = std::move(*esito);
    m_barra->setValue(m_mappa ? 100 : 0);
    // mostraRisultato rewrites the status label with the window counts, so the cancel and error
    // messages below must come after it.
    mostraRisultato();
    if (annullata)
        m_lblEsito->setText(u"Vista direzionale annullata."_s);
    else if (!esito->ok())
        m_lblEsito->setText(esito->errore);
    emit elaborazioneFinita();
}

// Only sets the flag: the worker polls it through controllo.annullato, and concludi or
// concludiMappa does the rest when it stops.
void FrmElaborazioneHV::btnAnnulla_Click()
{
    if (m_annulla)
        m_annulla->store(true);
}

void FrmElaborazioneHV::concludi(const std::shared_ptr<Esito> &esito)
{
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
    // The order of checks matters: a read error first, then cancellation, then a failed
    // processing; only what is left is a success.
    if (!esito->errore.isEmpty()) {
        m_lblEsito->setText(esito->errore);
        m_barra->setValue(0);
    } else if (esito->risultato.annullato || (m_annulla && m_annulla->load())) {
        // What was shown before stays.
        m_lblEsito->setText(u"Elaborazione annullata."_s);
        m_barra->setValue(0);
    } else if (!esito->risultato.ok()) {
        m_lblEsito->setText(esito->risultato.errore);
        m_barra->setValue(0);
    } else {
        // Only a success replaces the recording and the result; any old map belonged to the old
        // result, so it is dropped.
        m_registrazione = esito->registrazione;
        m_risultato = std::move(esito->risultato);
        m_mappa.reset();
        m_picTracce->setRegistrazione(m_registrazione);
        // Fills the bar and emits avanzamento(100) once, in case the last progress post stopped
        // short of 100.
        if (m_barra->value() != 100) {
            m_barra->setValue(100);
            emit avanzamento(100);
        }
        QString testo = u"Elaborazione conclusa."_s;
        for (const QString &avviso : esito->avvisi)
            testo += u' ' + avviso;
        m_lblEsito->setText(testo);
    }
    m_annulla.reset();
    mostraRisultato();
    emit elaborazioneFinita();
    // With the directional tab open, the map follows at once; calcolaMappa does nothing after a
    // failed or cancelled run.
    if (m_schede->currentIndex() == schedaMappa)
        calcolaMappa();
}

// Toggles a window between excluded by the user and valid: any state other than EsclusaUtente
// becomes EsclusaUtente on the first click, and Valida on the next. Out-of-range indices and
// clicks during a run are ignored.
void FrmElaborazioneHV::cambiaFinestra(int indice)
{
    if (!m_risultato || indice < 0 || indice >= static_cast<int>(m_risultato->finestre.size()) || m_thread)
        return;
    FinestraHV &f = m_risultato->finestre[static_cast<size_t>(indice)];
    f.stato = f.stato == StatoFinestra::EsclusaUtente ? StatoFinestra::Valida : StatoFinestra::EsclusaUtente;
    // The averages are recomputed from the windows still kept, in place on m_risultato.
    ricalcolaHV(*m_risultato);
    mostraRisultato();
}

void FrmElaborazioneHV::mostraRisultato()
{
    DatiHV dati;
    std::optional<VerificaSesame> verifica;
    if (m_risultato && m_risultato->ok()) {
        const RisultatoHV &r = *m_risultato;
        m_picTracce->setFinestre(r.finestre, r.campioniFinestra);
        // Per-window curves are drawn only for valid windows, so an excluded window disappears
        // from the plot.
        if (r.curva.size() > 0) {
            dati.curva = r.curva;
            for (qsizetype i = 0; i < static_cast<qsizetype>(r.finestre.size()); ++i) {
                if (r.finestre[static_cast<size_t>(i)].stato == StatoFinestra::Valida) {
                    const auto curva = r.curvaFinestra(i);
                    dati.curveFinestre.append(QList<double>(curva.begin(), curva.end()));
                }
            }
        }
        // f0 prefers the mean of the per-window peaks with its spread; otherwise it falls back to
        // the peak of the average curve, shown without a sigma.
        if (r.f0Medio > 0.0) {
            dati.f0 = r.f0Medio;
            dati.sigmaF = r.sigmaF;
        } else if (r.picco) {
            dati.f0 = r.picco->f0;
        }
        verifica = hv::sesameDi(r);
        // Discarded windows are all windows minus the valid ones, e.g. 40 windows with 34 valid
        // gives "Finestre: 34 tenute su 40 (6 scartate)".
        const int rifiutate = static_cast<int>(r.finestre.size()) - r.finestreValide();
        QString t = u"Finestre: %1 tenute su %2"_s.arg(r.finestreValide()).arg(r.finestre.size());
        if (rifiutate > 0)
            t += u" (%1 scartate)"_s.arg(rifiutate);
        if (r.picco)
            t += u"; curva media: f0 = %1 Hz, A0 = %2"_s.arg(breve(r.picco->f0), breve(r.picco->A0));
        if (r.f0Medio > 0.0)
            t += u"; finestre: f0 = %1 ± %2 Hz"_s.arg(breve(r.f0Medio), breve(r.sigmaF));
        m_lblEsito->setText(t);
    } else {
        m_picTracce->setFinestre({}, 0);
    }
    m_picCurva->setDati(dati);
    DatiMappa mappa;
    if (m_mappa) {
        mappa.frequenze = m_mappa->frequenze;
        mappa.azimut = m_mappa->azimut;
        mappa.valori = m_mappa->valori;
    }
    m_picMappa->setDati(mappa);
    mostraSesame(verifica);
    aggiornaStato();
}

void FrmElaborazioneHV::mostraSesame(const std::optional<VerificaSesame> &v)
{
    m_sesame->mostra(v, u"verifica SESAME: serve una curva con un picco nell'intervallo"_s);
}

// The buttons follow m_thread and the data: Svuota and Calcola need files, while Usa and Esporta
// need a finished result whose curve is not empty.
void FrmElaborazioneHV::aggiornaStato()
{
    const bool libero = m_thread == nullptr;
    const bool curva = libero && m_risultato && m_risultato->ok() && m_risultato->curva.size() > 0;
    m_btnScegli->setEnabled(libero);
    m_btnSvuota->setEnabled(libero && !m_file.isEmpty());
    m_btnCalcola->setEnabled(libero && !m_file.isEmpty());
    m_btnAnnulla->setEnabled(!libero);
    m_btnUsa->setEnabled(curva);
    m_btnEsporta->setEnabled(curva);
}

void FrmElaborazioneHV::btnUsa_Click()
{
    if (!m_risultato || !m_risultato->ok())
        return;
    // The choices travel as key/value pairs, the same form that ParametriHV::daChiavi reads in the
    // constructor.
    emit curvaScelta(hv::curvaDi(*m_risultato), m_file, m_risultato->parametri.chiavi());
}

void FrmElaborazioneHV::btnEsporta_Click()
{
    if (!m_risultato || !m_risultato->ok())
        return;
    Dialoghi &dialoghi = m_ambiente.dialoghi;
    RichiestaFile richiesta;
    richiesta.titolo = u"Esporta curva H/V"_s;
    richiesta.categoria = u"curvehv"_s;
    richiesta.cartella = dialoghi.cartellaRecente(richiesta.categoria);
    richiesta.nomeProposto = m_file.isEmpty() ? QString() : QFileInfo(m_file.first()).completeBaseName() + u".hv"_s;
    const QString filtroHV = u"Curva H/V Geopsy (*.hv)"_s;
    const QString filtroCsv = u"CSV (*.csv)"_s;
    richiesta.filtri = QStringList{filtroHV, filtroCsv};
    const RispostaFile risposta = dialoghi.salvaFile(this, richiesta);
    if (risposta.percorso.isEmpty())
        return;
    // The chosen filter decides the format. When the dialog reports none, a .csv suffix in any
    // case picks CSV, and anything else picks the Geopsy .hv format.
    const bool csv = risposta.filtroScelto == filtroCsv
                     || (risposta.filtroScelto.isEmpty() && QFileInfo(risposta.percorso).suffix().compare(u"csv"_s, Qt::CaseInsensitive) == 0);
    // An empty answer ends the export without writing anything.
    const std::optional<QString> percorso = dialoghi.conEstensione(this, risposta.percorso, csv ? u"csv"_s : u"hv"_s);
    if (!percorso)
        return;
    // salvaCurvaHV returns a reason only on failure; nothing returned means the file was written.
    if (const auto motivo = salvaCurvaHV(*percorso, hv::esportazioneDi(*m_risultato), csv ? FormatoHV::Csv : FormatoHV::Geopsy)) {
        Messaggio m;
        m.testo = u"Impossibile scrivere «%1»: %2"_s.arg(QDir::toNativeSeparators(*percorso), *motivo);
        m.icona = QMessageBox::Critical;
        dialoghi.messaggio(this, m);
        return;
    }
    // Only a file actually written is remembered for the category's recent folder.
    dialoghi.ricordaFile(*percorso, richiesta.categoria);
}

void FrmElaborazioneHV::closeEvent(QCloseEvent *evento)
{
    // A running processing is stopped; the window waits for it before it goes.
    if (m_thread) {
        m_annulla->store(true);
        m_thread->wait();
    }
    QWidget::closeEvent(evento);
}

void FrmElaborazioneHV::showEvent(QShowEvent *evento)
{
    QWidget::showEvent(evento);
    // Only the first show sizes and centres the window; later shows leave it where the user put
    // it.
    if (!m_centrata) {
        m_centrata = true;
        // The choices whole on a usual screen; on a small one (a large scale factor) at most
        // half of it, scrolled.
        const int intere = m_scorri->widget()->minimumSizeHint().width() + m_scorri->verticalScrollBar()->sizeHint().width();
        m_scorri->setMinimumWidth(screen() ? std::min(intere, screen()->availableGeometry().width() / 2) : intere);
        ::centraSulloSchermo(this);
    }
}
