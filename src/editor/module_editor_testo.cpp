#include "module_editor_testo.h"

#include "richtextbox.h"
#include "stampante.h"
#include "twips.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

void ImpostaLarghezzaStampa(RichTextBox *box, int leftMargin, int rightMargin, int topMargin, int bottomMargin,
                            int &lineWidth, int &pageHeight)
{
    ImpostaLarghezzaStampa(box, leftMargin, rightMargin, topMargin, bottomMargin, lineWidth, pageHeight,
                           Stampanti::sistema());
}

void ImpostaLarghezzaStampa(RichTextBox *box, int leftMargin, int rightMargin, int topMargin, int bottomMargin,
                            int &lineWidth, int &pageHeight, Stampanti &stampanti)
{
    const QSize carta = stampanti.cartaInTwips();
    lineWidth = carta.width() - leftMargin - rightMargin;
    pageHeight = carta.height() - topMargin - bottomMargin;
    if (!box)
        return;
    // Glyph advances unhinted, as on the printer, so that the screen breaks where the page does.
    box->document()->setUseDesignMetrics(true);
    const int larghezza = twips::px(lineWidth);
    if (larghezza > 0) {
        box->setLineWrapMode(QTextEdit::FixedPixelWidth);
        box->setLineWrapColumnOrWidth(larghezza);
    } else {
        box->setLineWrapMode(QTextEdit::WidgetWidth);
    }
}

void StampaRtf(RichTextBox *box, int leftMargin, int topMargin, int rightMargin, int bottomMargin)
{
    StampaRtf(box, leftMargin, topMargin, rightMargin, bottomMargin, Stampanti::sistema());
}

void StampaRtf(RichTextBox *box, int leftMargin, int topMargin, int rightMargin, int bottomMargin,
               Stampanti &stampanti)
{
    if (!box)
        return;
    try {
        const std::unique_ptr<QPrinter> stampante = stampanti.crea();
        if (stampante)
            stampaDocumento(*box->document(), *stampante, QMargins(leftMargin, topMargin, rightMargin, bottomMargin));
    } catch (...) {
        // Printing is a courtesy: whatever goes wrong must not take the editor down with it.
    }
}

namespace {

struct Riga
{
    qreal alto;
    qreal basso;
    int inizio; // position of its first character
};

// Every line of the laid-out copy, top to bottom, in the copy's coordinates.
std::vector<Riga> righe(const QTextDocument &copia)
{
    std::vector<Riga> elenco;
    const QAbstractTextDocumentLayout *impaginazione = copia.documentLayout();
    for (QTextBlock blocco = copia.begin(); blocco.isValid(); blocco = blocco.next()) {
        const QTextLayout *layout = blocco.layout();
        if (!layout)
            continue;
        // Lines are placed relative to their block; the block's rectangle counts its frames.
        const qreal alto = impaginazione->blockBoundingRect(blocco).top();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine riga = layout->lineAt(i);
            elenco.push_back({alto + riga.y(), alto + riga.y() + riga.height(), blocco.position() + riga.textStart()});
        }
    }
    std::stable_sort(elenco.begin(), elenco.end(), [](const Riga &a, const Riga &b) { return a.alto < b.alto; });
    return elenco;
}

// Removes the text before `posizione`, so that the copy starts with the line found there. Its
// paragraph keeps its format (Qt keeps the one where a removal ends); cut in the middle, it
// loses its first-line indent, which belongs to the page before.
void tagliaFinoA(QTextDocument &copia, int posizione)
{
    const bool aMeta = posizione != copia.findBlock(posizione).position();
    QTextCursor taglio(&copia);
    taglio.setPosition(posizione, QTextCursor::KeepAnchor);
    taglio.removeSelectedText();
    if (aMeta) {
        QTextBlockFormat formato = taglio.blockFormat();
        formato.setTextIndent(0);
        taglio.setBlockFormat(formato);
    }
    // Qt leaves the remaining lines unlaid after this removal; marking them dirty lays them out.
    copia.markContentsDirty(0, copia.characterCount());
}

// Qt brings a paragraph's spacing above and below to the printer's resolution, but leaves its
// side margins and first-line indent in pixels: at 1200 dpi they would shrink twelvefold.
void scalaRientri(QTextDocument &copia, int dpiStampante)
{
    const QScreen *schermo = QGuiApplication::primaryScreen();
    const qreal dpiSchermo = schermo ? schermo->logicalDotsPerInchX() : 96.0;
    const qreal scala = dpiStampante / (dpiSchermo > 0 ? dpiSchermo : 96.0);
    for (QTextBlock blocco = copia.begin(); blocco.isValid(); blocco = blocco.next()) {
        QTextBlockFormat formato = blocco.blockFormat();
        if (formato.leftMargin() == 0 && formato.rightMargin() == 0 && formato.textIndent() == 0)
            continue;
        formato.setLeftMargin(formato.leftMargin() * scala);
        formato.setRightMargin(formato.rightMargin() * scala);
        formato.setTextIndent(formato.textIndent() * scala);
        QTextCursor(blocco).setBlockFormat(formato);
    }
}

} // namespace

bool stampaDocumento(const QTextDocument &documento, QPrinter &stampante, const QMargins &marginiTwips)
{
    const double risoluzione = stampante.resolution();
    // Text cannot go beyond the paper's edges.
    const auto inPunti = [risoluzione](int twips) { return std::max(0, twips) * risoluzione / 1440.0; };

    // The text rectangle measured from the paper's edges, then moved to where the painter's
    // origin is: the paper's corner on a full-page printer, else the printable area's corner.
    const QRectF carta = stampante.paperRect(QPrinter::DevicePixel);
    QRectF testo(inPunti(marginiTwips.left()), inPunti(marginiTwips.top()),
                 carta.width() - inPunti(marginiTwips.left()) - inPunti(marginiTwips.right()),
                 carta.height() - inPunti(marginiTwips.top()) - inPunti(marginiTwips.bottom()));
    if (!stampante.fullPage())
        testo.translate(carta.topLeft() - stampante.pageRect(QPrinter::DevicePixel).topLeft());

    if (stampante.docName().isEmpty())
        stampante.setDocName(u"Rapportino"_s);
    QPainter pittore;
    if (!pittore.begin(&stampante))
        return false;
    // Margins that leave no room: the job still has its one (blank) page.
    if (testo.width() < 1 || testo.height() < 1)
        return pittore.end();

    // Laid out at the text's width in the printer's pixels, in one long column.
    const std::unique_ptr<QTextDocument> copia(documento.clone());
    copia->setUndoRedoEnabled(false);
    copia->documentLayout()->setPaintDevice(&stampante);
    copia->setDocumentMargin(0);
    copia->setTextWidth(testo.width());
    scalaRientri(*copia, stampante.logicalDpiX());
    // Tables cannot be cut through: a copy with any keeps its text and moves down instead.
    const bool tagliabile = copia->rootFrame()->childFrames().isEmpty();

    QAbstractTextDocumentLayout::PaintContext contesto;
    contesto.palette.setColor(QPalette::Text, Qt::black);
    bool riuscito = true;
    qreal cima = 0; // the page's top in the copy
    for (int pagina = 0;; ++pagina) {
        const std::vector<Riga> elenco = righe(*copia);
        auto prima = std::find_if(elenco.begin(), elenco.end(), [cima](const Riga &r) { return r.alto >= cima - 0.5; });
        if (prima == elenco.end())
            break;
        // The page takes the lines that fit whole; one that takes none ends the job.
        auto dopo = prima;
        qreal fondo = cima;
        while (dopo != elenco.end() && dopo->basso - cima <= testo.height() + 0.5) {
            fondo = std::max(fondo, dopo->basso);
            ++dopo;
        }
        if (dopo == prima)
            break;
        if (pagina > 0 && !stampante.newPage()) {
            riuscito = false;
            break;
        }
        qreal piuBassa = testo.height();
        for (auto r = prima; r != dopo; ++r)
            piuBassa = std::min(piuBassa, r->basso - r->alto);
        // Qt draws every line the clip touches, and the last one of a paragraph wholly above it
        // too; a PDF keeps the text a painter's clip hides. So the lines above are cut away
        // and the clip stays clear of the line below.
        const qreal scarto = piuBassa / 4;
        pittore.save();
        pittore.translate(testo.left(), testo.top() - cima);
        pittore.setClipRect(QRectF(-testo.left(), cima, carta.width(), testo.height()));
        // Sideways the paper's width, for glyphs that overhang the margin.
        contesto.clip = QRectF(-testo.left(), cima + scarto, carta.width(), fondo - cima - 2 * scarto);
        copia->documentLayout()->draw(&pittore, contesto);
        pittore.restore();
        if (dopo == elenco.end())
            break;
        if (tagliabile) {
            tagliaFinoA(*copia, dopo->inizio);
            cima = 0;
        } else {
            cima = dopo->alto;
        }
    }
    return pittore.end() && riuscito;
}
