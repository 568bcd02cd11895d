// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmbatch.h"

#include "ambiente.h"
#include "dialoghi.h"
#include "finestre.h"
#include "preferenze.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QThread>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString categoriaFile = u"batch"_s;

QPushButton *pulsante(QWidget *genitore, const QString &nome, const QString &testo)
{
    auto *p = new QPushButton(testo, genitore);
    p->setObjectName(nome);
    return p;
}

QLabel *etichetta(QWidget *genitore, const QString &nome, const QString &testo, QWidget *compagno = nullptr)
{
    auto *l = new QLabel(testo, genitore);
    l->setObjectName(nome);
    if (compagno)
        l->setBuddy(compagno);
    return l;
}

// Next to the input: "edifici.csv" -> "edifici_risultati.csv" / "edifici.geojson".
QString accanto(const QString &ingresso, const QString &coda)
{
    const QFileInfo info(ingresso);
    return info.dir().filePath(info.completeBaseName() + coda);
}

} // namespace

FrmBatch::FrmBatch(Ambiente &ambiente, QWidget *parent)
    : QWidget(parent, Qt::Window), m_ambiente(ambiente)
{
    setObjectName(u"frmBatch"_s);
    setWindowTitle(u"Verifica multipla"_s);
    setAttribute(Qt::WA_DeleteOnClose);

    m_txtIngresso = new QLineEdit(this);
    m_txtIngresso->setObjectName(u"txtIngresso"_s);
    m_txtUscita = new QLineEdit(this);
    m_txtUscita->setObjectName(u"txtUscita"_s);
    m_chkGeojson = new QCheckBox(u"Punti in &GeoJSON:"_s, this);
    m_chkGeojson->setObjectName(u"chkGeojson"_s);
    m_txtGeojson = new QLineEdit(this);
    m_txtGeojson->setObjectName(u"txtGeojson"_s);
    m_txtEpsg = new QLineEdit(this);
    m_txtEpsg->setObjectName(u"txtEpsg"_s);
    m_txtEpsg->setPlaceholderText(u"vuoto: longitudine e latitudine (WGS 84)"_s);
    m_cboNorma = new QComboBox(this);
    m_cboNorma->setObjectName(u"cboNorma"_s);
    for (const Norma n : {Norma::NTC2008, Norma::NTC2018})
        m_cboNorma->addItem(norma::nome(n), static_cast<int>(n));
    m_cboNorma->setCurrentIndex(m_cboNorma->findData(static_cast<int>(preferenze::norma())));

    auto *cmdSfogliaIngresso = pulsante(this, u"cmdSfogliaIngresso"_s, u"Sfoglia..."_s);
    auto *cmdSfogliaUscita = pulsante(this, u"cmdSfogliaUscita"_s, u"Sfoglia..."_s);
    auto *cmdSfogliaGeojson = pulsante(this, u"cmdSfogliaGeojson"_s, u"Sfoglia..."_s);
    m_cmdAvvia = pulsante(this, u"cmdAvvia"_s, u"&Avvia"_s);
    m_cmdAvvia->setDefault(true);
    m_cmdAnnulla = pulsante(this, u"cmdAnnulla"_s, u"A&nnulla"_s);
    auto *cmdChiudi = pulsante(this, u"cmdChiudi"_s, u"&Chiudi"_s);

    m_prgAvanzamento = new QProgressBar(this);
    m_prgAvanzamento->setObjectName(u"prgAvanzamento"_s);
    m_prgAvanzamento->setRange(0, 100);
    m_prgAvanzamento->setValue(0);
    m_lblRiepilogo = new QLabel(this);
    m_lblRiepilogo->setObjectName(u"lblRiepilogo"_s);
    m_lblRiepilogo->setWordWrap(true);
    m_lblRiepilogo->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_modello = new QStandardItemModel(this);
    m_modello->setObjectName(u"modelloAnteprima"_s);
    m_tblAnteprima = new QTableView(this);
    m_tblAnteprima->setObjectName(u"tblAnteprima"_s);
    m_tblAnteprima->setModel(m_modello);
    m_tblAnteprima->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tblAnteprima->setAlternatingRowColors(true);
    m_tblAnteprima->verticalHeader()->setDefaultSectionSize(m_tblAnteprima->fontMetrics().height() + 6);

    auto *griglia = new QGridLayout;
    griglia->addWidget(etichetta(this, u"lblIngresso"_s, u"&File da verificare (CSV):"_s, m_txtIngresso), 0, 0);
    griglia->addWidget(m_txtIngresso, 0, 1);
    griglia->addWidget(cmdSfogliaIngresso, 0, 2);
    griglia->addWidget(etichetta(this, u"lblUscita"_s, u"&Risultati (CSV):"_s, m_txtUscita), 1, 0);
    griglia->addWidget(m_txtUscita, 1, 1);
    griglia->addWidget(cmdSfogliaUscita, 1, 2);
    griglia->addWidget(m_chkGeojson, 2, 0);
    griglia->addWidget(m_txtGeojson, 2, 1);
    griglia->addWidget(cmdSfogliaGeojson, 2, 2);
    griglia->addWidget(etichetta(this, u"lblEpsg"_s, u"Codice &EPSG delle coordinate:"_s, m_txtEpsg), 3, 0);
    griglia->addWidget(m_txtEpsg, 3, 1);
    griglia->addWidget(etichetta(this, u"lblNorma"_s, u"N&orma:"_s, m_cboNorma), 4, 0);
    auto *rigaNorma = new QHBoxLayout;
    rigaNorma->addWidget(m_cboNorma);
    rigaNorma->addStretch();
    griglia->addLayout(rigaNorma, 4, 1);
    griglia->setColumnStretch(1, 1);

    auto *pulsanti = new QHBoxLayout;
    pulsanti->addWidget(m_prgAvanzamento, 1);
    pulsanti->addWidget(m_cmdAvvia);
    pulsanti->addWidget(m_cmdAnnulla);
    pulsanti->addWidget(cmdChiudi);

    auto *principale = new QVBoxLayout(this);
    principale->addLayout(griglia);
    principale->addLayout(pulsanti);
    principale->addWidget(m_lblRiepilogo);
    principale->addWidget(m_tblAnteprima, 1);

    connect(cmdSfogliaIngresso, &QPushButton::clicked, this, &FrmBatch::cmdSfogliaIngresso_Click);
    connect(cmdSfogliaUscita, &QPushButton::clicked, this, &FrmBatch::cmdSfogliaUscita_Click);
    connect(cmdSfogliaGeojson, &QPushButton::clicked, this, &FrmBatch::cmdSfogliaGeojson_Click);
    connect(m_cmdAvvia, &QPushButton::clicked, this, &FrmBatch::cmdAvvia_Click);
    connect(m_cmdAnnulla, &QPushButton::clicked, this, &FrmBatch::cmdAnnulla_Click);
    connect(cmdChiudi, &QPushButton::clicked, this, &QWidget::close);
    connect(m_chkGeojson, &QCheckBox::toggled, this, &FrmBatch::abilita);

    resize(860, 560);
    abilita();
}

FrmBatch::~FrmBatch()
{
    if (m_lavoro) {
        m_annulla = true;
        m_lavoro->wait();
    }
}

bool FrmBatch::inCorso() const
{
    return m_lavoro && !m_lavoro->isFinished();
}

void FrmBatch::abilita()
{
    const bool libero = !inCorso();
    for (QWidget *w : std::initializer_list<QWidget *>{m_txtIngresso, m_txtUscita, m_chkGeojson, m_txtEpsg, m_cboNorma,
                                                       m_cmdAvvia, findChild<QPushButton *>(u"cmdSfogliaIngresso"_s),
                                                       findChild<QPushButton *>(u"cmdSfogliaUscita"_s)})
        w->setEnabled(libero);
    m_txtGeojson->setEnabled(libero && m_chkGeojson->isChecked());
    findChild<QPushButton *>(u"cmdSfogliaGeojson"_s)->setEnabled(libero && m_chkGeojson->isChecked());
    m_cmdAnnulla->setEnabled(!libero);
}

void FrmBatch::cmdSfogliaIngresso_Click()
{
    Dialoghi &dialoghi = m_ambiente.dialoghi;
    RichiestaFile richiesta;
    richiesta.titolo = u"Scegli il file da verificare"_s;
    richiesta.cartella = dialoghi.cartellaRecente(categoriaFile);
    richiesta.filtri = QStringList{u"File CSV (*.csv *.txt)"_s, u"Tutti i file (*)"_s};
    richiesta.categoria = categoriaFile;
    const RispostaFile risposta = dialoghi.apriFile(this, richiesta);
    if (risposta.percorso.isEmpty())
        return;
    m_txtIngresso->setText(QDir::toNativeSeparators(risposta.percorso));
    // The results go next to the table unless the user chose otherwise.
    if (m_txtUscita->text().isEmpty())
        m_txtUscita->setText(QDir::toNativeSeparators(accanto(risposta.percorso, u"_risultati.csv"_s)));
    if (m_txtGeojson->text().isEmpty())
        m_txtGeojson->setText(QDir::toNativeSeparators(accanto(risposta.percorso, u".geojson"_s)));
}

void FrmBatch::cmdSfogliaUscita_Click()
{
    scegliDoveSalvare(m_txtUscita, u"Salva i risultati"_s, {u"File CSV (*.csv)"_s});
}

void FrmBatch::cmdSfogliaGeojson_Click()
{
    scegliDoveSalvare(m_txtGeojson, u"Salva i punti in GeoJSON"_s, {u"GeoJSON (*.geojson *.json)"_s});
}

void FrmBatch::scegliDoveSalvare(QLineEdit *campo, const QString &titolo, const QStringList &filtri)
{
    Dialoghi &dialoghi = m_ambiente.dialoghi;
    RichiestaFile richiesta;
    richiesta.titolo = titolo;
    richiesta.cartella = dialoghi.cartellaRecente(categoriaFile);
    richiesta.nomeProposto = QFileInfo(campo->text()).fileName();
    richiesta.filtri = filtri;
    richiesta.categoria = categoriaFile;
    const RispostaFile risposta = dialoghi.salvaFile(this, richiesta);
    if (!risposta.percorso.isEmpty())
        campo->setText(QDir::toNativeSeparators(risposta.percorso));
}

void FrmBatch::errore(const QString &testo)
{
    Messaggio m;
    m.testo = testo;
    m.icona = QMessageBox::Warning;
    m.pulsanti = QMessageBox::Ok;
    m_ambiente.dialoghi.messaggio(this, m);
}

void FrmBatch::cmdAvvia_Click()
{
    if (inCorso())
        return;
    batch::Percorsi percorsi;
    percorsi.ingresso = QDir::fromNativeSeparators(m_txtIngresso->text().trimmed());
    percorsi.uscita = QDir::fromNativeSeparators(m_txtUscita->text().trimmed());
    if (m_chkGeojson->isChecked())
        percorsi.geojson = QDir::fromNativeSeparators(m_txtGeojson->text().trimmed());
    if (percorsi.ingresso.isEmpty()) {
        errore(u"Scegliere il file da verificare."_s);
        return;
    }
    if (percorsi.uscita.isEmpty() || (m_chkGeojson->isChecked() && percorsi.geojson.isEmpty())) {
        errore(u"Scegliere dove scrivere i risultati."_s);
        return;
    }
    // QFileInfo's own comparison takes any two missing files for one.
    const QFileInfo infoIngresso(percorsi.ingresso);
    const QFileInfo infoUscita(percorsi.uscita);
    if (infoIngresso.absoluteFilePath() == infoUscita.absoluteFilePath()
        || (infoIngresso.exists() && infoUscita.exists() && infoIngresso == infoUscita)) {
        errore(u"Il file dei risultati non può essere quello da verificare."_s);
        return;
    }
    batch::Opzioni opzioni;
    opzioni.norma = static_cast<Norma>(m_cboNorma->currentData().toInt());
    opzioni.righeAnteprima = righeAnteprima;
    const QString epsg = m_txtEpsg->text().trimmed();
    if (m_chkGeojson->isChecked() && !epsg.isEmpty()) {
        bool ok = false;
        const int codice = epsg.toInt(&ok);
        if (!ok || codice <= 0) {
            errore(u"Codice EPSG non valido: %1"_s.arg(epsg));
            return;
        }
        opzioni.epsg = codice;
    }
    m_ambiente.dialoghi.ricordaFile(percorsi.ingresso, categoriaFile);

    m_modello->clear();
    m_lblRiepilogo->setStyleSheet(QString());
    m_lblRiepilogo->setText(u"Verifica in corso..."_s);
    m_prgAvanzamento->setRange(0, 100);
    m_prgAvanzamento->setValue(0);
    m_annulla = false;

    m_lavoro.reset(QThread::create([this, percorsi, opzioni] {
        batch::Notifiche notifiche;
        notifiche.annulla = &m_annulla;
        notifiche.avanzamento = [this](const batch::Avanzamento &a) {
            QMetaObject::invokeMethod(this, [this, a] { avanzamento(a); }, Qt::QueuedConnection);
        };
        m_riepilogo = batch::verificaFile(percorsi, opzioni, notifiche);
    }));
    m_lavoro->setObjectName(u"lavoroVerificaMultipla"_s);
    connect(m_lavoro.get(), &QThread::finished, this, &FrmBatch::fine);
    m_lavoro->start();
    abilita();
}

void FrmBatch::cmdAnnulla_Click()
{
    m_annulla = true;
    m_lblRiepilogo->setText(u"Annullamento in corso..."_s);
}

void FrmBatch::avanzamento(const batch::Avanzamento &a)
{
    if (!inCorso())
        return; // a late notice of a finished run
    if (a.byteTotali > 0)
        m_prgAvanzamento->setValue(static_cast<int>(100 * a.byteLetti / a.byteTotali));
    const double alSecondo = a.secondi > 0.0 ? static_cast<double>(a.righe) / a.secondi : 0.0;
    m_lblRiepilogo->setText(u"Verifica in corso: %1 righe (%2 righe/s)"_s.arg(a.righe).arg(static_cast<qint64>(alSecondo)));
}

void FrmBatch::fine()
{
    const batch::Riepilogo r = m_riepilogo;
    m_lavoro->wait(); // "finished" comes just before the thread ends
    m_lavoro.reset();
    abilita();
    if (r.annullato) {
        m_prgAvanzamento->setValue(0);
        m_lblRiepilogo->setText(u"Verifica annullata: nessun file scritto."_s);
        emit terminata();
        return;
    }
    if (!r.errore.isEmpty()) {
        m_prgAvanzamento->setValue(0);
        m_lblRiepilogo->setStyleSheet(u"color: #b00000;"_s);
        m_lblRiepilogo->setText(r.errore);
        errore(r.errore);
        emit terminata();
        return;
    }
    m_prgAvanzamento->setValue(100);
    m_lblRiepilogo->setText(r.testo() + u"\nFile letto come: "_s + r.dialetto.descrizione()
                            + (r.anteprima.size() < r.righe ? u"; qui sotto le prime %1 righe dei risultati."_s.arg(r.anteprima.size())
                                                             : QString()));
    m_modello->setHorizontalHeaderLabels(r.intestazione);
    for (const QStringList &riga : r.anteprima) {
        QList<QStandardItem *> celle;
        for (const QString &valore : riga) {
            auto *cella = new QStandardItem(valore.simplified());
            cella->setToolTip(valore);
            celle << cella;
        }
        m_modello->appendRow(celle);
    }
    m_tblAnteprima->resizeColumnsToContents();
    emit terminata();
}

void FrmBatch::closeEvent(QCloseEvent *evento)
{
    // A run in progress stops and leaves no file; the window waits for it, briefly.
    if (m_lavoro) {
        m_annulla = true;
        m_lavoro->wait();
    }
    QWidget::closeEvent(evento);
}

void FrmBatch::showEvent(QShowEvent *evento)
{
    QWidget::showEvent(evento);
    if (!m_centrata) {
        m_centrata = true;
        // Room for the preview, but within the screen (a small one, or a large scale factor).
        if (const QScreen *schermo = screen()) {
            const QRect area = schermo->availableGeometry();
            resize(std::min(width(), area.width() * 9 / 10), std::min(height(), area.height() * 9 / 10));
        }
        ::centraSulloSchermo(this);
    }
}
