// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmprofilovs.h"

#include "ambiente.h"
#include "catalogo.h"
#include "dialoghi.h"
#include "fileprofilo.h"
#include "graficoprofilo.h"
#include "numeri.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using profilo::Colonna;

namespace {

const QString trattino = u"\u2014"_s;
const QColor sfondoErrore(0xff, 0xd0, 0xd0);
// The Vp read from a model file rides on the Vs cell, for the way back.
constexpr int ruoloVp = Qt::UserRole + 1;

QPushButton *pulsante(QWidget *genitore, const QString &nome, const QString &testo)
{
    auto *b = new QPushButton(testo, genitore);
    b->setObjectName(nome);
    return b;
}

Colonna colonnaProfilo(int c)
{
    return static_cast<Colonna>(c);
}

} // namespace

FrmProfiloVs::FrmProfiloVs(Ambiente &ambiente, QWidget *parent)
    : QWidget(parent, Qt::Window), m_ambiente(ambiente)
{
    setObjectName(u"frmProfiloVs"_s);
    setWindowTitle(u"Profilo Vs"_s);
    setAttribute(Qt::WA_DeleteOnClose);

    m_tblStrati = new QTableWidget(0, NumeroColonne, this);
    m_tblStrati->setObjectName(u"tblStrati"_s);
    m_tblStrati->setHorizontalHeaderLabels({profilo::nomeColonna(Colonna::Spessore), profilo::nomeColonna(Colonna::Vs),
                                            profilo::nomeColonna(Colonna::Gamma), profilo::nomeColonna(Colonna::Smorzamento),
                                            profilo::nomeColonna(Colonna::Litologia)});
    m_tblStrati->horizontalHeader()->setSectionResizeMode(ColLitologia, QHeaderView::Stretch);
    m_tblStrati->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tblStrati->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int c = 0; c < ColLitologia; ++c)
        m_tblStrati->setColumnWidth(c, m_tblStrati->fontMetrics().horizontalAdvance(u"Spessore (m)__"_s));

    m_btnAggiungi = pulsante(this, u"btnAggiungi"_s, u"Aggiungi strato"_s);
    m_btnRimuovi = pulsante(this, u"btnRimuovi"_s, u"Rimuovi strato"_s);
    m_btnSu = pulsante(this, u"btnSu"_s, u"Sposta su"_s);
    m_btnGiu = pulsante(this, u"btnGiu"_s, u"Sposta giù"_s);
    m_btnImporta = pulsante(this, u"btnImporta"_s, u"Importa…"_s);
    m_btnEsporta = pulsante(this, u"btnEsporta"_s, u"Esporta…"_s);
    m_optUsa = new QRadioButton(u"Usa il profilo"_s, this);
    m_optUsa->setObjectName(u"optUsa"_s);
    m_optNonUsare = new QRadioButton(u"Non usare il profilo"_s, this);
    m_optNonUsare->setObjectName(u"optNonUsare"_s);
    m_optNonUsare->setChecked(true);
    auto *gruppo = new QButtonGroup(this);
    gruppo->addButton(m_optUsa);
    gruppo->addButton(m_optNonUsare);

    m_lblErrori = new QLabel(this);
    m_lblErrori->setObjectName(u"lblErrori"_s);
    m_lblErrori->setStyleSheet(u"color: #a00000;"_s);
    m_lblErrori->setWordWrap(true);
    m_lblRisultati = new QLabel(this);
    m_lblRisultati->setObjectName(u"lblRisultati"_s);
    m_lblRisultati->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_picVs = new GraficoProfilo(GraficoProfilo::Tipo::Vs, this);
    m_picVs->setObjectName(u"picVs"_s);
    m_picFunzione = new GraficoProfilo(GraficoProfilo::Tipo::Funzione, this);
    m_picFunzione->setObjectName(u"picFunzione"_s);

    auto *comandi = new QHBoxLayout;
    for (QPushButton *b : {m_btnAggiungi, m_btnRimuovi, m_btnSu, m_btnGiu})
        comandi->addWidget(b);
    comandi->addStretch(1);
    comandi->addWidget(m_btnImporta);
    comandi->addWidget(m_btnEsporta);
    auto *scelta = new QHBoxLayout;
    scelta->addWidget(m_optUsa);
    scelta->addWidget(m_optNonUsare);
    scelta->addStretch(1);

    auto *sinistra = new QVBoxLayout;
    sinistra->addWidget(m_tblStrati, 1);
    sinistra->addLayout(comandi);
    sinistra->addWidget(m_lblErrori);
    sinistra->addWidget(m_lblRisultati);
    sinistra->addLayout(scelta);
    auto *grafici = new QHBoxLayout;
    grafici->addWidget(m_picVs, 2);
    grafici->addWidget(m_picFunzione, 3);
    auto *principale = new QHBoxLayout(this);
    principale->addLayout(sinistra, 5);
    principale->addLayout(grafici, 6);

    connect(m_tblStrati, &QTableWidget::itemChanged, this, [this] {
        if (!m_carica)
            ricalcola(true);
    });
    connect(m_btnAggiungi, &QPushButton::clicked, this, &FrmProfiloVs::btnAggiungi_Click);
    connect(m_btnRimuovi, &QPushButton::clicked, this, &FrmProfiloVs::btnRimuovi_Click);
    connect(m_btnSu, &QPushButton::clicked, this, &FrmProfiloVs::btnSu_Click);
    connect(m_btnGiu, &QPushButton::clicked, this, &FrmProfiloVs::btnGiu_Click);
    connect(m_btnImporta, &QPushButton::clicked, this, &FrmProfiloVs::btnImporta_Click);
    connect(m_btnEsporta, &QPushButton::clicked, this, &FrmProfiloVs::btnEsporta_Click);
    connect(m_optUsa, &QRadioButton::toggled, this, [this] {
        if (!m_carica)
            emit profiloCambiato();
    });

    // A start the user can edit: the main window's default ground, 10 m at 100 m/s over 300 m/s.
    riempi(profilo::dueStrati(10.0f, 100.0f, 300.0f));
    ricalcola(false);
    resize(1180, 500);
}

FrmProfiloVs::~FrmProfiloVs() = default;

int FrmProfiloVs::righeStrati() const
{
    return m_tblStrati->rowCount() - 1;
}

void FrmProfiloVs::impostaRiga(int riga, const profilo::Strato &s, bool semispazio)
{
    auto numero = [](double v) { return numeri::mostra(v); };
    auto *spessore = new QTableWidgetItem(semispazio ? u"semispazio"_s : numero(s.spessore));
    if (semispazio) {
        spessore->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        spessore->setForeground(QColor(0x60, 0x60, 0x60));
    }
    m_tblStrati->setItem(riga, ColSpessore, spessore);
    auto *vs = new QTableWidgetItem(numero(s.vs));
    if (s.vp)
        vs->setData(ruoloVp, *s.vp);
    m_tblStrati->setItem(riga, ColVs, vs);
    m_tblStrati->setItem(riga, ColGamma, new QTableWidgetItem(numero(s.gamma)));
    m_tblStrati->setItem(riga, ColSmorzamento, new QTableWidgetItem(numero(s.smorzamento)));

    auto *litologia = new QComboBox(m_tblStrati);
    litologia->setObjectName(u"cmbLitologia"_s);
    litologia->addItem(QString());
    litologia->addItems(catalogo::nomi());
    litologia->setEditable(true);
    litologia->setCurrentText(s.litologia);
    connect(litologia, &QComboBox::currentTextChanged, this, [this] {
        if (!m_carica)
            ricalcola(true);
    });
    m_tblStrati->setCellWidget(riga, ColLitologia, litologia);
}

void FrmProfiloVs::numeraRighe()
{
    // Layers from 1, the half-space as ∞.
    QStringList intestazioni;
    for (int i = 0; i < righeStrati(); ++i)
        intestazioni.append(QString::number(i + 1));
    intestazioni.append(u"∞"_s);
    m_tblStrati->setVerticalHeaderLabels(intestazioni);
}

void FrmProfiloVs::riempi(const profilo::Profilo &p)
{
    const bool prima = m_carica;
    m_carica = true;
    m_tblStrati->setRowCount(0);
    m_tblStrati->setRowCount(static_cast<int>(p.strati.size()) + 1);
    for (int i = 0; i < p.strati.size(); ++i)
        impostaRiga(i, p.strati.at(i), false);
    impostaRiga(static_cast<int>(p.strati.size()), p.semispazio, true);
    numeraRighe();
    m_carica = prima;
}

void FrmProfiloVs::setProfilo(const profilo::Profilo &p, bool usa)
{
    m_carica = true;
    riempi(p);
    (usa ? m_optUsa : m_optNonUsare)->setChecked(true);
    m_carica = false;
    ricalcola(false);
}

bool FrmProfiloVs::usaProfilo() const
{
    return m_optUsa->isChecked();
}

void FrmProfiloVs::setNorma(Norma norma)
{
    m_norma = norma;
    ricalcola(false);
}

void FrmProfiloVs::ricalcola(bool annuncia)
{
    const bool prima = m_carica;
    m_carica = true; // colouring cells changes items
    profilo::Profilo p;
    QList<profilo::Difetto> difetti;
    const int n = righeStrati();
    for (int r = 0; r <= n; ++r) {
        const bool semispazio = r == n;
        profilo::Strato s;
        for (int c = semispazio ? ColVs : ColSpessore; c < ColLitologia; ++c) {
            QTableWidgetItem *cella = m_tblStrati->item(r, c);
            const auto v = numeri::leggi(cella ? cella->text() : QString());
            if (!v) {
                difetti.append({r, colonnaProfilo(c), u"non è un numero"_s});
                continue;
            }
            switch (c) {
            case ColSpessore: s.spessore = *v; break;
            case ColVs: s.vs = *v; break;
            case ColGamma: s.gamma = *v; break;
            default: s.smorzamento = *v; break;
            }
        }
        if (auto *vs = m_tblStrati->item(r, ColVs); vs && vs->data(ruoloVp).isValid())
            s.vp = vs->data(ruoloVp).toDouble();
        if (auto *lito = qobject_cast<QComboBox *>(m_tblStrati->cellWidget(r, ColLitologia)))
            s.litologia = lito->currentText().trimmed();
        if (semispazio)
            p.semispazio = s;
        else
            p.strati.append(s);
    }
    // The range checks of the values that did read as numbers.
    for (const profilo::Difetto &d : profilo::difetti(p)) {
        const bool giaNonNumero = std::any_of(difetti.cbegin(), difetti.cend(), [&](const profilo::Difetto &x) {
            return x.riga == d.riga && x.colonna == d.colonna;
        });
        if (!giaNonNumero)
            difetti.append(d);
    }
    std::sort(difetti.begin(), difetti.end(), [](const profilo::Difetto &a, const profilo::Difetto &b) {
        return std::pair(a.riga, int(a.colonna)) < std::pair(b.riga, int(b.colonna));
    });

    for (int r = 0; r <= n; ++r) {
        for (int c = 0; c < ColLitologia; ++c) {
            QTableWidgetItem *cella = m_tblStrati->item(r, c);
            if (!cella)
                continue;
            const auto d = std::find_if(difetti.cbegin(), difetti.cend(), [&](const profilo::Difetto &x) {
                return x.riga == r && int(x.colonna) == c;
            });
            const bool errata = d != difetti.cend() && !(r == n && c == ColSpessore);
            cella->setBackground(errata ? QBrush(sfondoErrore) : QBrush());
            cella->setToolTip(errata ? d->testo : QString());
        }
    }
    m_carica = prima;

    if (!difetti.isEmpty()) {
        m_profilo.reset();
        m_funzione = {};
        m_lblErrori->setText(profilo::descrivi(difetti));
        m_lblErrori->setVisible(true);
        m_lblRisultati->setText(u"Vs,30 = %1   Vs,eq = %1   Categoria: %1   f (tempi di percorso) = %1   f0 = %1"_s.arg(trattino));
        m_picVs->svuota();
        m_picFunzione->svuota();
    } else {
        m_profilo = p;
        m_funzione = profilo::funzioneTrasferimento(p);
        const profilo::Velocita v = profilo::velocita(p, m_norma);
        m_lblErrori->clear();
        m_lblErrori->setVisible(false);
        QString picco = trattino;
        if (!m_funzione.picchi.isEmpty()) {
            const profilo::Picco &f0 = m_funzione.picchi.first();
            picco = u"%1 Hz (A0 = %2)"_s.arg(numeri::mostraBreve(f0.frequenza), numeri::mostraBreve(f0.ampiezza));
        }
        m_lblRisultati->setText(u"Vs,30 = %1 m/s   Vs,eq = %2 m/s (H = %3 m)   Categoria (%4): %5\n"
                                "f (tempi di percorso) = %6 Hz   f0 (funzione di trasferimento) = %7"_s
                                    .arg(numeri::mostra(v.vs30), numeri::mostra(v.vsEq), numeri::mostra(v.profonditaH),
                                         norma::nome(m_norma), v.categoria.ok() ? v.categoria.chiave : trattino,
                                         numeri::mostraBreve(profilo::frequenzaPercorso(p)), picco));
        m_picVs->setProfilo(p);
        m_picFunzione->setFunzione(m_funzione);
    }
    m_btnRimuovi->setEnabled(n > 1);
    if (annuncia)
        emit profiloCambiato();
}

void FrmProfiloVs::btnAggiungi_Click()
{
    // Below the selected layer, or above the half-space; a copy of the layer above it.
    int riga = m_tblStrati->currentRow();
    const int n = righeStrati();
    if (riga < 0 || riga >= n)
        riga = n - 1;
    profilo::Strato s;
    if (riga >= 0) {
        s.spessore = 5.0;
        if (const auto v = numeri::leggi(m_tblStrati->item(riga, ColVs)->text()))
            s.vs = *v;
    }
    if (!(s.vs > 0.0))
        s.vs = 200.0;
    if (s.spessore <= 0.0)
        s.spessore = 5.0;
    m_carica = true;
    m_tblStrati->insertRow(riga + 1);
    impostaRiga(riga + 1, s, false);
    m_carica = false;
    numeraRighe();
    m_tblStrati->setCurrentCell(riga + 1, ColSpessore);
    ricalcola(true);
}

void FrmProfiloVs::btnRimuovi_Click()
{
    const int riga = m_tblStrati->currentRow();
    if (riga < 0 || riga >= righeStrati() || righeStrati() <= 1)
        return;
    m_carica = true;
    m_tblStrati->removeRow(riga);
    m_carica = false;
    numeraRighe();
    ricalcola(true);
}

void FrmProfiloVs::scambia(int a, int b)
{
    m_carica = true;
    for (int c = 0; c < ColLitologia; ++c) {
        QTableWidgetItem *x = m_tblStrati->takeItem(a, c);
        QTableWidgetItem *y = m_tblStrati->takeItem(b, c);
        m_tblStrati->setItem(a, c, y);
        m_tblStrati->setItem(b, c, x);
    }
    auto *la = qobject_cast<QComboBox *>(m_tblStrati->cellWidget(a, ColLitologia));
    auto *lb = qobject_cast<QComboBox *>(m_tblStrati->cellWidget(b, ColLitologia));
    const QString ta = la->currentText();
    la->setCurrentText(lb->currentText());
    lb->setCurrentText(ta);
    m_carica = false;
    ricalcola(true);
}

void FrmProfiloVs::btnSu_Click()
{
    const int riga = m_tblStrati->currentRow();
    if (riga <= 0 || riga >= righeStrati())
        return;
    scambia(riga, riga - 1);
    m_tblStrati->setCurrentCell(riga - 1, m_tblStrati->currentColumn());
}

void FrmProfiloVs::btnGiu_Click()
{
    const int riga = m_tblStrati->currentRow();
    if (riga < 0 || riga + 1 >= righeStrati())
        return;
    scambia(riga, riga + 1);
    m_tblStrati->setCurrentCell(riga + 1, m_tblStrati->currentColumn());
}

void FrmProfiloVs::btnImporta_Click()
{
    Dialoghi &dialoghi = m_ambiente.dialoghi;
    RichiestaFile richiesta;
    richiesta.titolo = u"Importa profilo Vs"_s;
    richiesta.categoria = u"profili"_s;
    richiesta.cartella = dialoghi.cartellaRecente(richiesta.categoria);
    richiesta.filtri = QStringList{u"Profili (*.csv *.txt)"_s, u"Tutti i file (*)"_s};
    const RispostaFile risposta = dialoghi.apriFile(this, richiesta);
    if (risposta.percorso.isEmpty())
        return;
    const profilo::LetturaProfilo l = profilo::leggiFile(risposta.percorso);
    if (!l.ok()) {
        Messaggio errore;
        errore.testo = l.errore;
        errore.icona = QMessageBox::Critical;
        dialoghi.messaggio(this, errore);
        return;
    }
    dialoghi.ricordaFile(risposta.percorso, richiesta.categoria);
    riempi(l.profilo);
    ricalcola(true);
}

void FrmProfiloVs::btnEsporta_Click()
{
    Dialoghi &dialoghi = m_ambiente.dialoghi;
    if (!m_profilo) {
        Messaggio errore;
        errore.testo = u"Il profilo ha valori non validi e non può essere esportato:\n"_s + m_lblErrori->text();
        errore.icona = QMessageBox::Warning;
        dialoghi.messaggio(this, errore);
        return;
    }
    RichiestaFile richiesta;
    richiesta.titolo = u"Esporta profilo Vs"_s;
    richiesta.categoria = u"profili"_s;
    richiesta.cartella = dialoghi.cartellaRecente(richiesta.categoria);
    richiesta.nomeProposto = u"profilo.csv"_s;
    richiesta.filtri = QStringList{u"Profilo CSV (*.csv)"_s, u"Modello a strati (*.txt)"_s};
    const RispostaFile risposta = dialoghi.salvaFile(this, richiesta);
    if (risposta.percorso.isEmpty())
        return;
    QString percorso = risposta.percorso;
    if (QFileInfo(percorso).suffix().isEmpty()) {
        const auto conEstensione =
            dialoghi.conEstensione(this, percorso, risposta.filtroScelto.contains(u"*.txt"_s) ? u"txt"_s : u"csv"_s);
        if (!conEstensione)
            return;
        percorso = *conEstensione;
    }
    if (const auto errore = profilo::salvaFile(percorso, *m_profilo)) {
        Messaggio m;
        m.testo = *errore;
        m.icona = QMessageBox::Critical;
        dialoghi.messaggio(this, m);
        return;
    }
    dialoghi.ricordaFile(percorso, richiesta.categoria);
}
