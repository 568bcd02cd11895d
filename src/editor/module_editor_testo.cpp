// SPDX-License-Identifier: GPL-3.0-or-later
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
#include <QTextDocumentFragment>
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

std::optional<QString> StampaRtf(RichTextBox *box, int leftMargin, int topMargin, int rightMargin, int bottomMargin)
{
    return StampaRtf(box, leftMargin, topMargin, rightMargin, bottomMargin, Stampanti::sistema());
}

std::optional<QString> StampaRtf(RichTextBox *box, int leftMargin, int topMargin, int rightMargin, int bottomMargin,
                                 Stampanti &stampanti)
{
    if (!box)
        return std::nullopt;
    // Whatever goes wrong must not take the editor down with it, nor pass unseen.
    try {
        const std::unique_ptr<QPrinter> stampante = stampanti.crea();
        if (!stampante)
            return u"nessuna stampante disponibile"_s;
        if (!stampaDocumento(*box->document(), *stampante, QMargins(leftMargin, topMargin, rightMargin, bottomMargin)))
            return u"la stampante non ha accettato il lavoro"_s;
    } catch (const std::exception &e) {
        return u"errore imprevisto (%1)"_s.arg(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return u"errore imprevisto"_s;
    }
    return std::nullopt;
}

namespace {

struct Riga
{
    qreal alto;
    qreal basso;
    QTextBlock blocco;
    int linea; // its index in the block's layout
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
            elenco.push_back({alto + riga.y(), alto + riga.y() + riga.height(), blocco, i});
        }
    }
    std::stable_sort(elenco.begin(), elenco.end(), [](const Riga &a, const Riga &b) { return a.alto < b.alto; });
    return elenco;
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

// A page starts with a line as if the text before it were gone: its paragraph becomes the
// first of the document, which Qt puts at the top with no space above, and, cut in the
// middle, loses its first-line indent, which belongs to the page before. Only the line's
// own offset from where its paragraph starts stays: a fixed or minimum line height moves a
// line up or down within its slot. This is that offset, measured on the line alone.
qreal cimaDaPrima(const QTextDocument &copia, const Riga &riga)
{
    const QTextBlockFormat formato = riga.blocco.blockFormat();
    const int tipo = formato.lineHeightType();
    if (tipo != QTextBlockFormat::FixedHeight && tipo != QTextBlockFormat::MinimumHeight)
        return 0;
    const QTextLine linea = riga.blocco.layout()->lineAt(riga.linea);
    QTextCursor sorgente(const_cast<QTextDocument *>(&copia));
    sorgente.setPosition(riga.blocco.position() + linea.textStart());
    sorgente.setPosition(riga.blocco.position() + linea.textStart() + linea.textLength(), QTextCursor::KeepAnchor);

    QTextDocument sola;
    sola.setUndoRedoEnabled(false);
    sola.setDefaultFont(copia.defaultFont());
    sola.setDefaultTextOption(copia.defaultTextOption());
    sola.setUseDesignMetrics(copia.useDesignMetrics());
    sola.setDocumentMargin(0);
    QTextCursor cursore(&sola);
    cursore.insertFragment(sorgente.selection());
    // After the text: a fragment brings a paragraph format of its own.
    QTextBlockFormat senzaRientro = formato;
    if (riga.linea > 0)
        senzaRientro.setTextIndent(0);
    cursore.setBlockFormat(senzaRientro);
    cursore.setBlockCharFormat(riga.blocco.charFormat());
    sola.documentLayout()->setPaintDevice(copia.documentLayout()->paintDevice());
    sola.setTextWidth(copia.textWidth());
    const QTextBlock blocco = sola.firstBlock();
    const qreal alto = sola.documentLayout()->blockBoundingRect(blocco).top();
    return blocco.layout()->lineCount() > 0 ? alto + blocco.layout()->lineAt(0).y() : 0;
}

// What Qt's document layout draws of a copy that begins with the line `prima`, within
// `clip`: per paragraph, the lines from the last one wholly above the clip to the last one
// starting in it, and nothing of a paragraph wholly outside it. A paragraph of the copy
// ends where the text does, so nothing before `prima` is drawn.
void disegnaRighe(QPainter &pittore, const Riga &prima, const QRectF &clip)
{
    for (QTextBlock blocco = prima.blocco; blocco.isValid(); blocco = blocco.next()) {
        const QTextLayout *layout = blocco.layout();
        if (!layout || !blocco.isVisible())
            continue;
        const QPointF origine = layout->position();
        const int da = blocco == prima.blocco ? prima.linea : 0;
        int primaDisegnata = da;
        int fine = layout->lineCount();
        bool sopra = true; // the paragraph lies wholly above the clip
        for (int i = da; i < layout->lineCount(); ++i) {
            const QRectF r = layout->lineAt(i).rect().translated(origine);
            if (r.top() > clip.bottom()) {
                fine = i;
                sopra = false;
                break;
            }
            if (r.bottom() < clip.top()) {
                primaDisegnata = i;
                continue;
            }
            sopra = false;
        }
        // A paragraph that starts below the clip: so do the rest.
        if (fine == da && da < layout->lineCount())
            break;
        if (sopra)
            continue;
        for (int i = primaDisegnata; i < fine; ++i)
            layout->lineAt(i).draw(&pittore, origine);
    }
}

// Whether the copy is text that Qt draws line by line only: no tables, no list bullets, no
// paragraph backgrounds or rules.
bool soloRighe(const QTextDocument &copia)
{
    if (!copia.rootFrame()->childFrames().isEmpty())
        return false;
    for (QTextBlock blocco = copia.begin(); blocco.isValid(); blocco = blocco.next()) {
        const QTextBlockFormat formato = blocco.blockFormat();
        if (blocco.textList() || formato.hasProperty(QTextFormat::BackgroundBrush)
            || formato.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth))
            return false;
    }
    return true;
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

    // Laid out once, at the text's width in the printer's pixels, in one long column. The
    // indents are scaled before there is a layout, so that no paragraph is laid out twice.
    const std::unique_ptr<QTextDocument> copia(documento.clone());
    copia->setUndoRedoEnabled(false);
    scalaRientri(*copia, stampante.logicalDpiX());
    copia->documentLayout()->setPaintDevice(&stampante);
    copia->setDocumentMargin(0);
    copia->setTextWidth(testo.width());
    const std::vector<Riga> elenco = righe(*copia);
    // Tables cannot be cut through: a copy with any moves down its one column instead, and
    // so does one with paragraph decorations that only Qt's own drawing knows.
    const bool tagliabile = soloRighe(*copia);

    QAbstractTextDocumentLayout::PaintContext contesto;
    contesto.palette.setColor(QPalette::Text, Qt::black);
    bool riuscito = true;
    // The page's first line, and the page's top in the copy: a page that starts with a line
    // is laid out as if the text above were gone, which only moves that line and those after
    // it up, all alike.
    auto inizio = elenco.begin();
    qreal cima = 0;
    for (int pagina = 0;; ++pagina) {
        auto prima = std::find_if(inizio, elenco.end(), [cima](const Riga &r) { return r.alto >= cima - 0.5; });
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
        // Only the page's lines: a PDF keeps the text a painter's clip hides. The clip stays
        // clear of the line below.
        const qreal scarto = piuBassa / 4;
        pittore.save();
        pittore.translate(testo.left(), testo.top() - cima);
        pittore.setClipRect(QRectF(-testo.left(), cima, carta.width(), testo.height()));
        // Sideways the paper's width, for glyphs that overhang the margin.
        const QRectF taglio(-testo.left(), cima + scarto, carta.width(), fondo - cima - 2 * scarto);
        if (tagliabile) {
            pittore.setPen(Qt::black);
            disegnaRighe(pittore, *inizio, taglio);
        } else {
            // Qt draws every line the clip touches, and the last one of a paragraph wholly
            // above it too.
            contesto.clip = taglio;
            copia->documentLayout()->draw(&pittore, contesto);
        }
        pittore.restore();
        if (dopo == elenco.end())
            break;
        if (tagliabile) {
            inizio = dopo;
            cima = dopo->alto - cimaDaPrima(*copia, *dopo);
        } else {
            inizio = prima;
            cima = dopo->alto;
        }
    }
    return pittore.end() && riuscito;
}
