// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmrtfeditor.h"

#include "ambiente.h"
#include "dialoghi.h"
#include "finestre.h"
#include "iconasvg.h"
#include "module_editor_testo.h"
#include "richtextbox.h"
#include "stampante.h"
#include "twips.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {

constexpr int altezzaToolbar = 420; // twips
constexpr int altoTesto = 480;      // twips from the client area's top
constexpr int margineEditor = 360;  // twips, each side: the screen's line width
constexpr int marginePagina = 1440; // twips, each side: one inch on the printed page

const QString filtroRtf = u"file RTF (*.rtf)"_s;
const QString domandaUscita = u"Salvare modifiche prima di uscire?"_s;

} // namespace

// The "pdf" icon is loaded here with the others, but the toolbar shows it only once
// impostaEsportaPdf hands in an exporter.
FrmRtfeditor::FrmRtfeditor(Ambiente &ambiente, const QByteArray &rtfRapporto, QWidget *parent)
    : QMainWindow(parent), m_ambiente(ambiente),
      ImageList1(ImageList::daRisorse({u":/editor/nuovo.svg"_s, u":/editor/apri.svg"_s, u":/editor/salva.svg"_s,
                                       u":/editor/stampa.svg"_s, u":/editor/sinistra.svg"_s, u":/editor/centro.svg"_s,
                                       u":/editor/destra.svg"_s, u":/editor/carattere.svg"_s,
                                       u":/editor/grassetto.svg"_s, u":/editor/sottolineato.svg"_s,
                                       u":/editor/corsivo.svg"_s, u":/editor/colore.svg"_s, u":/editor/esci.svg"_s,
                                       u":/editor/pdf.svg"_s}))
{
    setObjectName(u"frmRtfeditor"_s);
    // The window frees itself once closed. That is why cmdEsci_Click checks a QPointer after
    // calling close().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u"Rapportino"_s);
    setWindowIcon(iconaSvg(u":/icona.svg"_s));

    // The toolbar must exist before impostaEsportaPdf can insert into it, and RichTextBox1 must
    // exist before Form_Load fills it, so the order of these steps matters.
    creaToolbar();
    auto *centro = new QWidget(this);
    setCentralWidget(centro);
    RichTextBox1 = new RichTextBox(centro);
    // The central widget already begins below the toolbar, so only the difference is applied: 480
    // − 420 = 60 twips of gap above the text box.
    RichTextBox1->move(0, twips::px(altoTesto) - twips::px(altezzaToolbar));
    creaPulsantiNascosti();

    // Initial size in twips; centring waits for the first showEvent, once the window has a frame.
    resize(twips::size(10755, 8400));
    Form_Load(rtfRapporto);
}

void FrmRtfeditor::creaToolbar()
{
    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(u"Toolbar1"_s);
    Toolbar1->setMovable(false);
    Toolbar1->setFloatable(false);
    Toolbar1->setContextMenuPolicy(Qt::PreventContextMenu);
    Toolbar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    Toolbar1->setIconSize(QSize(16, 16));
    Toolbar1->setFixedHeight(twips::px(altezzaToolbar));
    addToolBar(Qt::TopToolBarArea, Toolbar1);

    // The action's object name is the key Toolbar1_ButtonClick dispatches on. The third argument
    // picks the icon from ImageList1.
    const auto pulsante = [this](const QString &chiave, const QString &suggerimento, const QString &immagine) {
        QAction *azione = Toolbar1->addAction(ImageList1.picture(immagine), suggerimento);
        azione->setObjectName(chiave);
        return azione;
    };
    // "Nuovo" has neither caption nor tooltip: a QAction would show its text as the tooltip.
    pulsante(u"Nuovo"_s, QString(), u"nuovo"_s);
    pulsante(u"apri"_s, u"Apri"_s, u"apri"_s);
    QAction *salva = pulsante(u"salva"_s, u"Salva"_s, u"salva"_s);
    salva->setStatusTip(u"salva con nome"_s);
    salva->setWhatsThis(u"salva con nome"_s);
    pulsante(u"stampa"_s, u"Stampa"_s, u"stampa"_s);
    Toolbar1->addSeparator();
    pulsante(u"left"_s, u"Allinea a sinistra"_s, u"sinistra"_s);
    pulsante(u"center"_s, u"Centra"_s, u"centro"_s);
    pulsante(u"right"_s, u"Allinea a destra"_s, u"destra"_s);
    pulsante(u"testo"_s, u"Tipo carattere"_s, u"carattere"_s);
    pulsante(u"grassetto"_s, u"Testo grassetto"_s, u"grassetto"_s);
    pulsante(u"sottolineato"_s, u"Testo sottolineato"_s, u"sottolineato"_s);
    pulsante(u"italico"_s, u"Corsivetto"_s, u"corsivo"_s);
    pulsante(u"colore"_s, u"Cambia colore"_s, u"colore"_s);
    // Two zero-width widgets sit between Colore and Esci. Their actions carry the keys
    // "segnaposto" and an empty key, which the dispatcher matches to no command.
    for (const QString &chiave : {u"segnaposto"_s, QString()}) {
        auto *vuoto = new QWidget(Toolbar1);
        vuoto->setFixedWidth(0);
        Toolbar1->addWidget(vuoto)->setObjectName(chiave);
    }
    pulsante(u"esci"_s, u"Esci"_s, u"esci"_s);
    // One dispatcher serves every toolbar action, including the PDF action inserted later, keyed
    // by objectName.
    connect(Toolbar1, &QToolBar::actionTriggered, this, &FrmRtfeditor::Toolbar1_ButtonClick);
}

void FrmRtfeditor::creaPulsantiNascosti()
{
    // Each hidden button bears its own name as object name, and clicking it runs the matching
    // command.
    const auto nascosto = [this](const QString &nome, auto gestore) {
        auto *pulsante = new QPushButton(nome, this);
        pulsante->setObjectName(nome);
        pulsante->hide();
        connect(pulsante, &QPushButton::clicked, this, gestore);
        return pulsante;
    };
    cmdApri = nascosto(u"cmdApri"_s, [this] { cmdApri_Click(); });
    cmdSalva = nascosto(u"cmdSalva"_s, [this] { cmdSalva_Click(); });
    cmdStampa = nascosto(u"cmdStampa"_s, [this] { cmdStampa_Click(); });
    cmdEsci = nascosto(u"cmdEsci"_s, [this] { cmdEsci_Click(); });
}

Stampanti &FrmRtfeditor::stampanti() const
{
    // The environment may supply its own printers; when it has none, the system's are used.
    return m_ambiente.stampanti ? *m_ambiente.stampanti : Stampanti::sistema();
}

void FrmRtfeditor::Form_Load(const QByteArray &rtfRapporto)
{
    RichTextBox1->setSelFontName(u"Arial"_s);
    RichTextBox1->setSelFontSize(10.0f);
    // Portrait is set before the line width is computed, because that width is measured against
    // the printer's page.
    stampanti().setOrientamento(QPageLayout::Portrait);
    int larghezzaRiga = 0;
    int altezzaPagina = 0;
    // The editor's 360-twip margins on each side set the text width against the current printer's
    // page.
    ImpostaLarghezzaStampa(RichTextBox1, margineEditor, margineEditor, margineEditor, margineEditor, larghezzaRiga,
                           altezzaPagina, stampanti());
    RichTextBox1->setTextRTF(rtfRapporto);
    // The report is read from its start.
    RichTextBox1->moveCursor(QTextCursor::Start);
    // The freshly loaded report counts as unchanged, so closeEvent does not ask to save it unless
    // the user edits it.
    RichTextBox1->document()->setModified(false);
}

// --- Size and place ---------------------------------------------------------------------------

void FrmRtfeditor::Form_Resize()
{
    if (isMinimized())
        return;
    // From the outer size, frame and title bar included; a side that would come out negative
    // keeps its last size.
    const QSize esterno = frameGeometry().size();
    // Example: an outer frame 10755 twips wide and 8400 tall gives a text box 10455 × 6900 twips.
    const int larghezza = esterno.width() - twips::px(300);
    const int altezza = esterno.height() - twips::px(1500);
    RichTextBox1->resize(larghezza >= 0 ? larghezza : RichTextBox1->width(),
                         altezza >= 0 ? altezza : RichTextBox1->height());
}

void FrmRtfeditor::resizeEvent(QResizeEvent *evento)
{
    QMainWindow::resizeEvent(evento);
    // The base handler runs first; the text box is then refitted to the new outer size.
    Form_Resize();
}

void FrmRtfeditor::moveEvent(QMoveEvent *evento)
{
    // The frame becomes known only once the window manager has framed the window.
    QMainWindow::moveEvent(evento);
    Form_Resize();
}

void FrmRtfeditor::showEvent(QShowEvent *evento)
{
    QMainWindow::showEvent(evento);
    // Centre only on the first show; later shows, such as restoring from minimised, keep the
    // user's placement.
    if (!m_centrata) {
        m_centrata = true;
        ::centraSulloSchermo(this);
    }
    Form_Resize();
}


// --- Toolbar ----------------------------------------------------------------------------------

void FrmRtfeditor::Toolbar1_ButtonClick(QAction *pulsante)
{
    // A null action yields an empty key, which matches no command.
    const QString chiave = pulsante ? pulsante->objectName() : QString();
    // Every formatting command is one undo step.
    const auto formato = [this](auto modifica) {
        // The cursor is made only to open an edit block on the document, so every change the
        // lambda makes through RichTextBox1 becomes a single undo step.
        QTextCursor passo(RichTextBox1->document());
        passo.beginEditBlock();
        modifica();
        passo.endEditBlock();
    };
    if (chiave == u"Nuovo")
        nuovo();
    else if (chiave == u"apri")
        cmdApri_Click();
    else if (chiave == u"salva")
        cmdSalva_Click();
    else if (chiave == u"stampa")
        cmdStampa_Click();
    else if (chiave == u"pdf" && m_esportaPdf)
        m_esportaPdf(this, RichTextBox1->document());
    else if (chiave == u"left")
        RichTextBox1->setSelAlignment(0);
    else if (chiave == u"center")
        RichTextBox1->setSelAlignment(2);
    else if (chiave == u"right")
        RichTextBox1->setSelAlignment(1);
    else if (chiave == u"testo")
        cambiaCarattere();
    // A mixed selection reads as "not on": the click turns it all on.
    else if (chiave == u"grassetto")
        formato([this] { RichTextBox1->setSelBold(!RichTextBox1->selBold().value_or(false)); });
    else if (chiave == u"sottolineato")
        formato([this] { RichTextBox1->setSelUnderline(!RichTextBox1->selUnderline().value_or(false)); });
    else if (chiave == u"italico")
        formato([this] { RichTextBox1->setSelItalic(!RichTextBox1->selItalic().value_or(false)); });
    else if (chiave == u"colore")
        cambiaColore();
    else if (chiave == u"esci")
        cmdEsci_Click();
}

void FrmRtfeditor::nuovo()
{
    // The default answer is No, so pressing Enter keeps the text.
    Messaggio domanda;
    domanda.testo = u"Stai aprendo un documento nuovo. Questa operazione cancellerà definitivamente il documento "
                    u"precedente (ma non un eventuale contenuto di appunti). Sei sicuro?"_s;
    domanda.titolo = u"Attenzione!"_s;
    domanda.icona = QMessageBox::Critical;
    domanda.pulsanti = QMessageBox::Yes | QMessageBox::No;
    domanda.predefinito = QMessageBox::No;
    if (m_ambiente.dialoghi.messaggio(this, domanda) != QMessageBox::Yes)
        return;
    // Select all and delete, so that Undo brings the text back.
    QTextCursor tutto(RichTextBox1->document());
    tutto.beginEditBlock();
    tutto.select(QTextCursor::Document);
    tutto.removeSelectedText();
    tutto.endEditBlock();
    // The view's cursor is moved onto the emptied document, so typing starts there.
    RichTextBox1->setTextCursor(tutto);
}

void FrmRtfeditor::cambiaCarattere()
{
    // The chooser starts from the selection's first character (or what is typed next), with
    // what the document's default font supplies where the text sets nothing.
    QTextCursor cursore = RichTextBox1->textCursor();
    QTextCharFormat attuale = RichTextBox1->currentCharFormat();
    if (cursore.hasSelection()) {
        QTextCursor primo(RichTextBox1->document());
        // QTextCursor::charFormat returns the format of the character before the position, hence
        // the + 1. For example, a selection starting at 5 reads from position 6, which is
        // character 5, the first one selected.
        primo.setPosition(cursore.selectionStart() + 1);
        attuale = primo.charFormat();
    }
    // resolve fills whatever the text leaves unset from the document's default font, so the
    // comparisons below match what the chooser was shown.
    const QFont iniziale = attuale.font().resolve(RichTextBox1->document()->defaultFont());
    const std::optional<QFont> scelto = m_ambiente.dialoghi.scegliCarattere(this, iniziale);
    if (!scelto)
        return;
    // Only what the user changed, so that a mixed selection keeps the rest of its formats. One
    // merge, one undo step: separate ones in an edit block would undo alike, but Qt then puts
    // the cursor back at the sum of their lengths, past the end.
    QTextCharFormat formato;
    if (scelto->family() != iniziale.family())
        formato.setFontFamilies(QStringList{scelto->family()});
    // pointSizeF is −1 when a font is sized in pixels, so only a positive point size is applied.
    if (scelto->pointSizeF() > 0 && scelto->pointSizeF() != iniziale.pointSizeF())
        formato.setFontPointSize(scelto->pointSizeF());
    if (scelto->bold() != iniziale.bold())
        formato.setFontWeight(scelto->bold() ? QFont::Bold : QFont::Normal);
    if (scelto->italic() != iniziale.italic())
        formato.setFontItalic(scelto->italic());
    if (scelto->underline() != iniziale.underline())
        formato.setFontUnderline(scelto->underline());
    if (scelto->strikeOut() != iniziale.strikeOut())
        formato.setFontStrikeOut(scelto->strikeOut());
    // When nothing changed, nothing is merged and no empty undo step is recorded.
    if (!formato.properties().isEmpty())
        RichTextBox1->mergeCurrentCharFormat(formato);
}

void FrmRtfeditor::cambiaColore()
{
    // The chooser starts from the selection's colour; cancelling leaves the text as it was.
    const std::optional<QColor> scelto = m_ambiente.dialoghi.scegliColore(this, RichTextBox1->selColor());
    if (scelto)
        RichTextBox1->setSelColor(*scelto);
}

// --- Files ------------------------------------------------------------------------------------

RichiestaFile FrmRtfeditor::richiestaRtf(const QString &titolo) const
{
    RichiestaFile richiesta;
    richiesta.titolo = titolo;
    richiesta.cartella = m_ambiente.dialoghi.cartellaRecente();
    // The last name opened or saved is proposed again, in both the open and the save chooser.
    richiesta.nomeProposto = m_nomeFile;
    richiesta.filtri = QStringList{filtroRtf};
    richiesta.chiediSovrascrittura = true;
    return richiesta;
}

void FrmRtfeditor::erroreFile(const QString &testo)
{
    Messaggio errore;
    errore.testo = testo;
    errore.icona = QMessageBox::Critical;
    errore.pulsanti = QMessageBox::Ok;
    m_ambiente.dialoghi.messaggio(this, errore);
}

void FrmRtfeditor::cmdApri_Click()
{
    const RispostaFile risposta = m_ambiente.dialoghi.apriFile(this, richiestaRtf(u"Apri"_s));
    // An empty path means the chooser was cancelled.
    if (risposta.percorso.isEmpty())
        return;
    // The name is taken before loading, so a load that fails still changes the proposed name.
    m_nomeFile = QFileInfo(risposta.percorso).fileName();
    QString motivo;
    if (!RichTextBox1->loadFile(risposta.percorso, &motivo)) {
        erroreFile(motivo);
        return;
    }
    // Like Form_Load: a newly opened file starts at its top and counts as unchanged.
    RichTextBox1->moveCursor(QTextCursor::Start);
    RichTextBox1->document()->setModified(false);
}

bool FrmRtfeditor::cmdSalva_Click()
{
    const RispostaFile risposta = m_ambiente.dialoghi.salvaFile(this, richiestaRtf(u"Salva con nome"_s));
    if (risposta.percorso.isEmpty())
        return false;
    const std::optional<QString> scelto = m_ambiente.dialoghi.conEstensione(this, risposta.percorso, u"rtf"_s);
    // No path from the extension check stops the save as if it were cancelled.
    if (!scelto)
        return false;
    const QString &percorso = *scelto;
    m_nomeFile = QFileInfo(percorso).fileName();
    QString motivo;
    if (!RichTextBox1->saveFile(percorso, &motivo)) {
        erroreFile(motivo);
        return false;
    }
    // The modified flag is cleared only after a successful write, so after a failed save closing
    // still asks.
    RichTextBox1->document()->setModified(false);
    return true;
}

void FrmRtfeditor::impostaEsportaPdf(EsportaPdf esporta)
{
    // The action is added only on the first non-empty exporter; later calls replace just the
    // callback. Clearing the exporter leaves the action in place, and the dispatcher then ignores
    // it.
    const bool nuovo = !m_esportaPdf;
    m_esportaPdf = std::move(esporta);
    if (!nuovo || !m_esportaPdf)
        return;
    // Beside Stampa: the other way the report leaves the program.
    QAction *stampa = Toolbar1->findChild<QAction *>(u"stampa"_s, Qt::FindDirectChildrenOnly);
    const QList<QAction *> azioni = Toolbar1->actions();
    // Example: with Stampa at index 3, dopo is 4 and PDF goes before the separator. If Stampa were
    // last, insertAction receives nullptr and appends. If Stampa were missing, indexOf gives −1
    // and PDF goes first.
    const qsizetype dopo = azioni.indexOf(stampa) + 1;
    auto *pdf = new QAction(ImageList1.picture(u"pdf"_s), u"Esporta relazione PDF\u2026"_s, Toolbar1);
    pdf->setObjectName(u"pdf"_s);
    Toolbar1->insertAction(dopo < azioni.size() ? azioni.at(dopo) : nullptr, pdf);
}

void FrmRtfeditor::cmdStampa_Click()
{
    Stampanti &sistema = stampanti();
    if (sistema.disponibile()) {
        // A returned reason means printing failed; nothing returned means success.
        if (const auto motivo = StampaRtf(RichTextBox1, marginePagina, marginePagina, marginePagina, marginePagina, sistema))
            erroreFile(u"Stampa non riuscita: %1"_s.arg(*motivo));
        return;
    }
    // No printer installed: the same pages, on the same paper, into a PDF file.
    RichiestaFile richiesta;
    richiesta.titolo = u"Nessuna stampante installata: salva la stampa come PDF"_s;
    richiesta.cartella = m_ambiente.dialoghi.cartellaRecente();
    richiesta.nomeProposto = u"rapportino.pdf"_s;
    richiesta.filtri = QStringList{u"PDF (*.pdf)"_s};
    richiesta.chiediSovrascrittura = true;
    const RispostaFile risposta = m_ambiente.dialoghi.salvaFile(this, richiesta);
    if (risposta.percorso.isEmpty())
        return;
    // The PDF takes the system printer's paper format and orientation, so its pages match what
    // would have been printed.
    StampantiPdf pdf(risposta.percorso, sistema.formato());
    pdf.setOrientamento(sistema.orientamento());
    const std::unique_ptr<QPrinter> stampante = pdf.crea();
    // Same one-inch margins as the printed page.
    if (!stampaDocumento(*RichTextBox1->document(), *stampante,
                         QMargins(marginePagina, marginePagina, marginePagina, marginePagina)))
        erroreFile(u"Impossibile salvare la stampa nel file «%1»."_s.arg(QDir::toNativeSeparators(risposta.percorso)));
}

// --- Closing ----------------------------------------------------------------------------------

bool FrmRtfeditor::chiediSeSalvare()
{
    Messaggio domanda;
    domanda.testo = domandaUscita;
    domanda.icona = QMessageBox::Warning;
    domanda.pulsanti = QMessageBox::Yes | QMessageBox::No;
    // Yes is the default, so pressing Enter saves.
    domanda.predefinito = QMessageBox::Yes;
    switch (m_ambiente.dialoghi.messaggio(this, domanda)) {
    case QMessageBox::Yes:
        // Closing goes ahead only if the file was actually written; a cancelled or failed save
        // keeps the window open.
        return cmdSalva_Click();
    case QMessageBox::No:
        return true;
    default:
        // Neither answer (the box closed some other way): keep the text.
        return false;
    }
}

void FrmRtfeditor::cmdEsci_Click()
{
    // Asked whenever there is text, changed or not; formatting alone is no text.
    if (!RichTextBox1->text().isEmpty() && !chiediSeSalvare())
        return;
    // The guard lets the flag be reset only if the window survives close(). A later close from the
    // frame then asks again.
    QPointer<FrmRtfeditor> finestra(this);
    // Set before close() so that closeEvent does not repeat the question just answered.
    m_uscitaScelta = true;
    close();
    if (finestra)
        m_uscitaScelta = false;
}

void FrmRtfeditor::closeEvent(QCloseEvent *evento)
{
    // Closing from the frame asks only when the document was modified. Esci asks whenever there is
    // text, even unchanged text.
    if (!m_uscitaScelta && RichTextBox1->document()->isModified() && !chiediSeSalvare()) {
        evento->ignore();
        return;
    }
    QMainWindow::closeEvent(evento);
}
