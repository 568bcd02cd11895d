// SPDX-License-Identifier: GPL-3.0-or-later
#include "relazionepdf.h"

#include "configurazione.h"
#include "disegnoprofilo.h"
#include "dispositivoopaco.h"
#include "filesicuro.h"
#include "informazioni.h"
#include "numeri.h"
#include "profilo.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextObjectInterface>
#include <QTextTable>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The page is laid out at the screen's resolution: the charts' render functions think in
// screen pixels, and the PDF writer maps them to points.
constexpr int risoluzione = 96;
// Margin in millimetres on all four sides of the A4 page; componiPdf turns the printable rectangle
// that is left into pixels at `risoluzione`.
constexpr qreal margineMm = 20.0;
// The text layout gets the page height minus this value, so body text stops 30 px above the
// printable area's bottom and disegnaPiede draws in the strip that is left.
constexpr qreal altezzaPiede = 30.0; // px, the footer inside the bottom margin's edge

// The comparison chart's logical size, that of the chart window's drawing area.
const QSize superficieGrafico(425, 337);
// Extra height in px reserved under the scaled comparison chart for the one-line legend that
// OggettiGrafici::drawObject draws there.
constexpr qreal altezzaLegenda = 28.0;
// Heights in px of the H/V and profile figures; their width is always the page width.
constexpr qreal altezzaHV = 340.0;
constexpr qreal altezzaProfilo = 300.0;

// Used by carattere both as the single family and as the one-entry family list.
const QString famiglia = u"Liberation Sans"_s;

const QColor rosso(190, 0, 0);
const QColor verde(0, 125, 0);
const QColor grigio(110, 110, 110);
const QColor ambra(175, 100, 0);
const QColor bordo(150, 150, 150);
const QColor sfondoIntestazione(232, 236, 242);

// Sets the family both ways so the family list holds only this family; a point size and an
// optional bold weight complete the font.
QFont carattere(qreal punti, bool grassetto = false)
{
    QFont f(famiglia);
    f.setFamilies({famiglia});
    f.setPointSizeF(punti);
    f.setBold(grassetto);
    return f;
}

// An H/V curve as a figure of the report: the chart window's drawing with a lighter grid, through
// an opaque device so that the PDF keeps no transparency.
void disegnaCurvaNelPdf(QPainter &p, const QRectF &r, const DatiHV &dati)
{
    // Only the grid colour and font differ from the default style; everything else comes from
    // StileGrafico's defaults.
    StileGrafico stile;
    stile.griglia = QColor(210, 210, 210);
    stile.carattere = carattere(8.0);
    // `q` is declared after `opaco`, so C++ destroys it first and painting on the device ends
    // before the device itself goes away.
    DispositivoOpaco opaco(p, r.toAlignedRect().size());
    QPainter q(&opaco);
    disegnaCurvaHV(q, r, dati, stile);
}

// --- Texts ---------------------------------------------------------------------------------------

struct Testi
{
    // The one locale every formatter below passes to numeri, so all numbers and dates in the
    // report share it.
    QLocale locale;

    // Short forwarders that fix the locale, so section builders format a value in one call.
    QString num(float v) const { return numeri::mostra(v, locale); }
    QString intero(int v) const { return numeri::mostraIntero(v, locale); }
    // Four significant digits, for what the surveys give (SESAME values, f0, σf).
    QString breve(double v) const { return std::isfinite(v) ? numeri::mostraBreve(v, locale) : u"\u2013"_s; }
    // The measured f0 with its deviation when there is one: "1,25 ± 0,1 Hz".
    QString f0(const MisureSperimentali &m) const
    {
        // Precondition: m.f0 holds a value; both callers (tabellaIngressi and tabellaRisultati)
        // check it before calling.
        QString testo = breve(*m.f0);
        if (m.sigmaF0)
            testo += u" \u00B1 "_s + breve(*m.sigmaF0);
        return testo + u" Hz"_s;
    }
    // A quantity that is not ok() prints "n.d." with no unit; otherwise the value is followed by a
    // space and the unit, e.g. "0,42 s".
    QString grandezza(const Grandezza &g, const QString &unita) const
    {
        return g.ok() ? num(g.valore) + u' ' + unita : u"n.d."_s;
    }
    // The date's form comes from numeri::data with the report's locale.
    QString data(const QDate &d) const { return numeri::data(d, locale); }
};

// The technician as the report signs: title and name ("Dott. Geol. Mario Rossi").
QString firma(const DatiProgetto &p)
{
    // Each part is trimmed, joined with a space, then trimmed again: an empty title leaves a
    // leading space that the last trim removes, and two empty parts give an empty string, which
    // drops the title-block row and the author metadata.
    return QStringList{p.qualificaTecnico.trimmed(), p.tecnico.trimmed()}.join(u' ').trimmed();
}

// Possible double resonance (Si) is red, excluded (No) green, uncertain amber; NonDisponibile, and
// any value the switch does not list, falls through to grey.
QColor coloreVerdetto(Verdetto v)
{
    switch (v) {
    case Verdetto::Si:
        return rosso;
    case Verdetto::No:
        return verde;
    case Verdetto::Incerto:
        return ambra;
    case Verdetto::NonDisponibile:
        break;
    }
    return grigio;
}

// Texts match the colours of coloreVerdetto; anything not listed in the switch gets the "not
// available" text.
QString spiegazioneVerdetto(Verdetto v)
{
    switch (v) {
    case Verdetto::Si:
        return u"differenza \u2264 50 %: possibile doppia risonanza"_s;
    case Verdetto::No:
        return u"differenza > 50 %: doppia risonanza ragionevolmente esclusa"_s;
    case Verdetto::Incerto:
        return u"entro f0 \u00B1 \u03C3f la differenza comprende la soglia del 50 %"_s;
    case Verdetto::NonDisponibile:
        break;
    }
    return u"verifica non disponibile"_s;
}

// Trasversale and any unlisted value reach the final return, so the transverse label is the
// fallback.
QString nomeFonte(Confronto::Fonte f)
{
    switch (f) {
    case Confronto::Fonte::Stimata:
        return u"F1 stimata"_s;
    case Confronto::Fonte::Longitudinale:
        return u"F misurata, direzione longitudinale"_s;
    case Confronto::Fonte::Trasversale:
        break;
    }
    return u"F misurata, direzione trasversale"_s;
}

// Returns the category text without a leading bracketed tag and colon, e.g. "[X]: text" becomes
// "text"; text without that prefix is returned as it is.
QString testoCategoria(const Classificazione &c)
{
    // Static, so the pattern is compiled once and shared across calls.
    static const QRegularExpression prefisso(u"^\\[[^\\]]*\\]\\s*:\\s*"_s);
    QString t = c.testo;
    t.remove(prefisso);
    return t;
}

QString riferimentoNorma(Norma n)
{
    // Only NTC2018 is tested; every other value is labelled as NTC 2008.
    return n == Norma::NTC2018 ? u"NTC 2018 (D.M. 17/01/2018)"_s : u"NTC 2008 (D.M. 14/01/2008)"_s;
}

// --- Tables --------------------------------------------------------------------------------------

struct Pezzo
{
    // A run of text inside a cell with its own character format; an empty format inherits the
    // cell's.
    QString testo;
    QTextCharFormat formato;
};

// A table cell: its runs are inserted one after the other into the same cell; an invalid `sfondo`
// leaves the background untouched.
struct Cella
{
    QList<Pezzo> pezzi;
    QColor sfondo;

    Cella() = default;
    // Implicit on purpose, so plain strings can stand in row initialiser lists such as
    // {u"Grandezza"_s, u"Valore"_s}.
    Cella(const QString &testo) : pezzi{{testo, {}}} {} // NOLINT: a plain text is a cell
    Cella(QList<Pezzo> p, QColor s = {}) : pezzi(std::move(p)), sfondo(s) {}
};

using Riga = QList<Cella>;

// A two-column row of plain label and value, with no formatting.
Riga coppia(const QString &voce, const QString &valore)
{
    return {Cella(voce), Cella(valore)};
}

// Each argument sets its property only when given (true, valid colour, size above zero), so unset
// properties keep inheriting from the document.
QTextCharFormat formato(bool grassetto, const QColor &colore = {}, qreal punti = 0.0, bool corsivo = false)
{
    QTextCharFormat f;
    if (grassetto)
        f.setFontWeight(QFont::Bold);
    if (colore.isValid())
        f.setForeground(colore);
    if (punti > 0.0)
        f.setFontPointSize(punti);
    if (corsivo)
        f.setFontItalic(true);
    return f;
}

// Builds the coloured verdict cell: optional leading text, the verdict word bold at 11 pt, then
// two spaces and either `dopo` or the standard explanation, all in the verdict's colour.
Cella cellaVerdetto(Verdetto v, const QString &prima = QString(), const QString &dopo = QString())
{
    QList<Pezzo> pezzi;
    if (!prima.isEmpty())
        pezzi.append({prima, {}});
    pezzi.append({verifica::parola(v), formato(true, coloreVerdetto(v), 11.0)});
    pezzi.append({u"  "_s + (dopo.isEmpty() ? spiegazioneVerdetto(v) : dopo), formato(false, coloreVerdetto(v))});
    QColor sfondo = coloreVerdetto(v);
    // Blends 12% of the verdict colour with 88% white: red (190,0,0) gives about (247,224,224), a
    // pale tint that keeps the coloured text readable.
    sfondo = QColor::fromRgbF(0.88f + 0.12f * sfondo.redF(), 0.88f + 0.12f * sfondo.greenF(),
                              0.88f + 0.12f * sfondo.blueF());
    return {pezzi, sfondo};
}

// The number of widths fixes the column count and each width is a percentage of the page; cells
// past that count are dropped and short rows leave empty cells; an empty row list inserts nothing.
void inserisciTabella(QTextCursor &c, const QList<Riga> &righe, const QList<qreal> &larghezze, bool intestazione)
{
    if (righe.isEmpty())
        return;
    QTextTableFormat f;
    f.setBorder(0.6);
    f.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    f.setBorderBrush(bordo);
    f.setBorderCollapse(true);
    f.setCellPadding(3.5);
    f.setCellSpacing(0);
    f.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    QList<QTextLength> colonne;
    for (qreal l : larghezze)
        colonne.append(QTextLength(QTextLength::PercentageLength, l));
    f.setColumnWidthConstraints(colonne);
    // Qt repeats a header row at the top of each page the table spans.
    if (intestazione)
        f.setHeaderRowCount(1);
    f.setTopMargin(4);
    f.setBottomMargin(4);

    // insertTable leaves the cursor in the first cell, so each cell is filled through its own
    // cursor below.
    QTextTable *tabella = c.insertTable(static_cast<int>(righe.size()), static_cast<int>(larghezze.size()), f);
    for (int r = 0; r < righe.size(); ++r) {
        for (int k = 0; k < righe.at(r).size() && k < larghezze.size(); ++k) {
            const Cella &cella = righe.at(r).at(k);
            QTextTableCell t = tabella->cellAt(r, k);
            QTextCharFormat fc = t.format();
            // The header background wins over a cell's own `sfondo` in the first row.
            if (intestazione && r == 0)
                fc.setBackground(sfondoIntestazione);
            else if (cella.sfondo.isValid())
                fc.setBackground(cella.sfondo);
            t.setFormat(fc);
            QTextCursor dentro = t.firstCursorPosition();
            for (const Pezzo &p : cella.pezzi) {
                QTextCharFormat fp = p.formato;
                if (intestazione && r == 0)
                    fp.setFontWeight(QFont::Bold);
                // Line ends in a text (the notes) become line breaks within the cell.
                QString testo = p.testo;
                // "a\r\nb" first becomes "a\nb", then "a" + LineSeparator + "b": a soft break that
                // keeps the cell's text in a single block.
                testo.replace(u"\r\n"_s, u"\n"_s).replace(u'\n', QChar::LineSeparator);
                dentro.insertText(testo, fp);
            }
        }
    }
    // Moves the cursor past the table; without it the next block would go into the first cell.
    c.movePosition(QTextCursor::End);
}

// With `nuovaPagina` the heading always starts a new page and drops its top margin, since it then
// sits at the top of the page.
void titoloSezione(QTextCursor &c, const QString &testo, bool nuovaPagina = false)
{
    QTextBlockFormat b;
    b.setTopMargin(nuovaPagina ? 0 : 14);
    b.setBottomMargin(4);
    b.setPageBreakPolicy(nuovaPagina ? QTextFormat::PageBreak_AlwaysBefore : QTextFormat::PageBreak_Auto);
    // A heading never ends a page alone.
    b.setNonBreakableLines(true);
    // The heading's blue bold 12.5 pt format is set on the new block, so the text inserted next
    // takes it.
    c.insertBlock(b, formato(true, QColor(20, 40, 90), 12.5));
    c.insertText(testo);
}

// The format goes both into the new block's character format and onto the text, so the whole
// paragraph shares it.
void paragrafo(QTextCursor &c, const QString &testo, const QTextCharFormat &f = {},
               Qt::Alignment allineamento = Qt::AlignLeft)
{
    QTextBlockFormat b;
    b.setAlignment(allineamento);
    b.setTopMargin(3);
    c.insertBlock(b, f);
    c.insertText(testo, f);
}

// --- The charts, drawn by the screen's render functions inside the text --------------------------

enum TipoOggetto { OggettoConfronto = QTextFormat::UserObject + 1, OggettoCurvaHV, OggettoProfilo };

// The profile's two drawings, from the figures the check was given: the layers as the table
// lists them and the transfer function computed again from them, its peaks those the table quotes.
struct FigureProfilo
{
    // The layers down to the last one, which is kept apart as the half-space.
    profilo::Profilo strati;
    profilo::FunzioneTrasferimento funzione;
};

// Needs at least two entries (one layer plus the half-space); with fewer, or no profile, it
// returns nothing and the profile figure stays blank. With three entries, two become layers and
// the last the half-space.
std::optional<FigureProfilo> figureProfilo(const std::optional<ProfiloVerifica> &verifica)
{
    if (!verifica || verifica->strati.size() < 2)
        return std::nullopt;
    FigureProfilo f;
    for (qsizetype i = 0; i < verifica->strati.size(); ++i) {
        const StratoProfiloVerifica &v = verifica->strati.at(i);
        profilo::Strato s;
        s.spessore = v.spessore;
        s.vs = v.vs;
        s.gamma = v.gamma;
        s.smorzamento = v.smorzamento;
        s.litologia = v.litologia;
        if (i + 1 < verifica->strati.size())
            f.strati.strati.append(s);
        else
            f.strati.semispazio = s;
    }
    f.funzione = profilo::funzioneTrasferimento(f.strati);
    // The computed peaks are dropped and replaced by the check's own, so the figure marks the same
    // peaks the table lists; an empty function keeps no peaks at all.
    f.funzione.picchi.clear();
    if (!f.funzione.vuota()) {
        for (const PiccoProfilo &k : verifica->picchi)
            f.funzione.picchi.append({k.frequenza, k.ampiezza});
    }
    return f;
}

// One handler for all three chart objects: the text layout asks intrinsicSize to reserve room,
// then calls drawObject with the rectangle it placed the object in.
class OggettiGrafici : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    // Keeps a reference to the report data, which must outlive the document's drawing; the profile
    // figures are built once here, not on every draw.
    explicit OggettiGrafici(const DatiRelazione &dati) : m_dati(dati), m_profilo(figureProfilo(dati.risultato.profilo)) {}

    // H/V and profile figures take the full page width; the comparison chart is scaled to fit,
    // with the legend's height added.
    QSizeF intrinsicSize(QTextDocument *doc, int, const QTextFormat &f) override
    {
        const qreal larghezza = doc->pageSize().width();
        if (f.objectType() == OggettoCurvaHV)
            return {larghezza, altezzaHV};
        if (f.objectType() == OggettoProfilo)
            return {larghezza, altezzaProfilo};
        // For a 170 mm wide area (about 642.5 px at 96 dpi) the scale is min(1.3, 642.5/425 ≈
        // 1.51) = 1.3, giving 552.5 × (438.1 + 28) px.
        const qreal scala = scalaConfronto(larghezza);
        return {superficieGrafico.width() * scala, superficieGrafico.height() * scala + altezzaLegenda};
    }

    void drawObject(QPainter *p, const QRectF &r, QTextDocument *, int, const QTextFormat &f) override
    {
        if (f.objectType() == OggettoCurvaHV) {
            // With no H/V data the reserved area is left empty.
            if (m_dati.hv)
                disegnaCurvaNelPdf(*p, r, *m_dati.hv);
            return;
        }
        if (f.objectType() == OggettoProfilo) {
            if (!m_profilo)
                return;
            // Side by side in the window's proportions: Vs and depth narrower, the function wider.
            DispositivoOpaco opaco(*p, r.toAlignedRect().size());
            QPainter q(&opaco);
            q.setFont(carattere(8.0));
            // 40% of the width goes to the Vs column and 60% to the transfer function, with a 12
            // px gap split between the two rectangles.
            const qreal larghezzaVs = r.width() * 0.4;
            disegnoprofilo::disegnaVs(q, QRectF(r.left(), r.top(), larghezzaVs - 6.0, r.height()), m_profilo->strati);
            disegnoprofilo::disegnaFunzione(q, QRectF(r.left() + larghezzaVs + 6.0, r.top(), r.width() - larghezzaVs - 6.0, r.height()),
                                            m_profilo->funzione);
            return;
        }
        // The scale is read back from the rectangle the layout gave, which is the width
        // intrinsicSize returned, so it equals scalaConfronto.
        const qreal scala = r.width() / superficieGrafico.width();
        StileGrafico stile;
        stile.griglia = QColor(200, 200, 200);
        QFont lettere = carattere(8.0);
        // At scale 1.3 the 11 px letters come out at about 14.3 px.
        lettere.setPixelSize(11); // the screen's 8.25 pt at 96 dpi; the scale enlarges it
        stile.carattere = lettere;
        disegnaGrafico(*p, superficieGrafico, m_dati.grafico, stile, r.topLeft(), scala);

        // The legend, as the chart window shows it beneath the drawing.
        p->save();
        p->setFont(carattere(8.5));
        // The legend row starts 8 px below the scaled chart; its 10 px squares end 18 px below it,
        // inside the 28 px altezzaLegenda reserves.
        const qreal y = r.top() + superficieGrafico.height() * scala + 8.0;
        const qreal lato = 10.0;
        // Each entry is an outlined coloured square with its label 5 px to the right; the second
        // entry starts at half the width.
        const auto voce = [&](qreal x, const QColor &colore, const QString &testo) {
            p->setPen(QPen(Qt::black, 0.6));
            p->setBrush(colore);
            p->drawRect(QRectF(x, y, lato, lato));
            p->setPen(Qt::black);
            p->drawText(QPointF(x + lato + 5.0, y + lato - 1.0), testo);
        };
        voce(r.left() + 4.0, QColor(0, 0, 255), u"F1 - Frequenza risonanza fabbricato"_s);
        voce(r.left() + r.width() / 2.0 + 4.0, QColor(255, 0, 0), u"Ft Frequenza risonanza terreno"_s);
        p->restore();
    }

    // Capped at 1.3 so on a wide page the chart does not grow beyond that scale.
    static qreal scalaConfronto(qreal larghezza) { return std::min(1.3, larghezza / superficieGrafico.width()); }

private:
    // A reference: the caller's DatiRelazione must stay alive while the document is drawn.
    const DatiRelazione &m_dati;
    std::optional<FigureProfilo> m_profilo;
};

// A centred block holding one object-replacement character whose format's object type picks the
// handler registered for it.
void inserisciOggetto(QTextCursor &c, TipoOggetto tipo)
{
    QTextBlockFormat b;
    b.setAlignment(Qt::AlignHCenter);
    b.setTopMargin(6);
    b.setBottomMargin(4);
    c.insertBlock(b);
    QTextCharFormat f;
    f.setObjectType(tipo);
    c.insertText(QString(QChar::ObjectReplacementCharacter), f);
}

// --- The document --------------------------------------------------------------------------------

void bloccoTitolo(QTextCursor &c, const DatiRelazione &d, const Testi &t)
{
    // Sets the format of the block the cursor is already in (the document's first, empty block),
    // so the title adds no empty paragraph above it.
    QTextBlockFormat b;
    b.setAlignment(Qt::AlignHCenter);
    b.setBottomMargin(10);
    c.setBlockFormat(b);
    c.insertText(QString::fromUtf16(relazione::titolo), formato(true, QColor(20, 40, 90), 16.0));

    const DatiProgetto &p = d.progetto;
    QList<Riga> righe;
    // Blank values skip their row entirely, so the table lists only the fields that were filled
    // in.
    const auto aggiungi = [&](const QString &voce, const QString &valore) {
        if (!valore.trimmed().isEmpty())
            righe.append({Cella({{voce, formato(true)}}), Cella(valore.trimmed())});
    };
    aggiungi(u"Committente"_s, p.committente);
    aggiungi(u"Località / indirizzo"_s, p.localita);
    aggiungi(u"Comune"_s, p.comune);
    aggiungi(u"Coordinate"_s, p.coordinate);
    aggiungi(u"Tecnico"_s, firma(p));
    aggiungi(u"Data"_s, t.data(d.data));
    aggiungi(u"Norma di riferimento"_s, riferimentoNorma(d.norma));
    aggiungi(u"Note"_s, p.note);
    // No header row: labels are bold runs in the first column.
    inserisciTabella(c, righe, {28, 72}, false);
}

void tabellaIngressi(QTextCursor &c, const DatiRelazione &d, const Testi &t)
{
    titoloSezione(c, u"Dati di ingresso"_s);
    const TestiRapporto &x = d.testi;
    // The first row is the header, which inserisciTabella shades and makes bold because
    // `intestazione` is true.
    QList<Riga> righe = {
        coppia(u"Grandezza"_s, u"Valore"_s),
        coppia(u"Altezza del fabbricato H"_s, t.num(x.altezza) + u" m"_s),
        coppia(u"Tipologia strutturale"_s, x.struttura.trimmed()),
        coppia(u"Coefficiente C1"_s, t.num(d.c1)),
        coppia(u"Profondità del piano di separazione h"_s, x.profondita.trimmed() + u" m"_s),
        coppia(u"Strato 1 (da 0 a h): litologia e Vs"_s, x.litoStrato1.trimmed() + u", Vs = "_s + x.vsStrato1.trimmed() + u" m/s"_s),
        coppia(u"Strato 2 (oltre h): litologia e Vs"_s, x.litoStrato2.trimmed() + u", Vs = "_s + x.vsStrato2.trimmed() + u" m/s"_s),
    };
    const MisureSperimentali &m = d.misure;
    // Details of the H/V survey appear only when f0 was measured; the file name, A0 and window
    // count are each added only when present.
    if (m.f0) {
        righe.append(coppia(u"Frequenza del terreno misurata f0 (H/V)"_s, t.f0(m)));
        if (!m.fileCurva.isEmpty())
            righe.append(coppia(u"Curva H/V"_s, QFileInfo(m.fileCurva).fileName()));
        if (m.A0)
            righe.append(coppia(u"Ampiezza del picco H/V A0"_s, t.breve(*m.A0)));
        if (m.finestre)
            righe.append(coppia(u"Finestre di misura"_s, t.intero(*m.finestre)));
    }
    // Measured building frequencies appear independently of f0, one row per direction that has
    // one.
    if (m.f1Longitudinale)
        righe.append(coppia(u"Frequenza misurata del fabbricato, longitudinale"_s, t.breve(*m.f1Longitudinale) + u" Hz"_s));
    if (m.f1Trasversale)
        righe.append(coppia(u"Frequenza misurata del fabbricato, trasversale"_s, t.breve(*m.f1Trasversale) + u" Hz"_s));
    inserisciTabella(c, righe, {45, 55}, true);
}

void tabellaRisultati(QTextCursor &c, const DatiRelazione &d, const Testi &t)
{
    titoloSezione(c, u"Risultati della verifica"_s);
    const RisultatoVerifica &r = d.risultato;
    // Header row; the plain strings become cells through Cella's implicit constructor.
    QList<Riga> righe = {{u"Grandezza"_s, u"Valore"_s}};
    righe.append(coppia(u"Periodo proprio del fabbricato T1 = C1\u00B7H^0,75"_s, t.grandezza(r.T1, u"s"_s)));
    righe.append(coppia(u"Frequenza del fabbricato F1 = 1/T1"_s, t.grandezza(r.F1, u"Hz"_s)));
    // Under a profile Ft and A are the transfer function's, not the two layers' formulas.
    const QString voceFt = r.profilo ? u"Frequenza del terreno Ft (profilo a "_s + t.intero(r.profilo->numeroStrati())
                                           + u" strati, funzione di trasferimento)"_s
                                     : u"Frequenza del terreno Ft = Vs1/(4\u00B7h)"_s;
    righe.append(coppia(voceFt, t.grandezza(r.Ft, u"Hz"_s)));
    if (d.misure.f0)
        righe.append(coppia(u"Frequenza del terreno misurata f0"_s, t.f0(d.misure)));

    const Classificazione &k = r.categoria;
    // Equivalent velocities are shown when the check succeeded or a category key exists, and only
    // when above zero.
    const bool classificata = r.ok() || !k.chiave.isEmpty();
    if (d.norma == Norma::NTC2018) {
        // NTC 2018 also reports the depth H used for Vs,eq; NTC 2008 only Vs,30.
        righe.append({u"Velocità equivalente Vs,eq (NTC 2018)"_s,
                      classificata && k.vsEquivalente > 0.0f
                          ? t.num(k.vsEquivalente) + u" m/s, H = "_s + t.num(k.profonditaH) + u" m"_s
                          : u"n.d."_s});
    } else {
        righe.append({u"Velocità equivalente Vs,30 (NTC 2008)"_s,
                      classificata && k.vsEquivalente > 0.0f ? t.num(k.vsEquivalente) + u" m/s"_s : u"n.d."_s});
    }
    // With a key the cell shows it bold followed by a smaller description without its bracketed
    // prefix; otherwise "n.d.".
    if (!k.chiave.isEmpty()) {
        righe.append({Cella(u"Categoria di sottosuolo"_s),
                      Cella({{k.chiave, formato(true)}, {u" \u2013 "_s + testoCategoria(k), formato(false, {}, 8.5)}})});
    } else {
        righe.append(coppia(u"Categoria di sottosuolo"_s, u"n.d."_s));
    }
    righe.append(coppia(r.profilo ? u"Ampiezza del picco A = 20\u00B7log10 dell'amplificazione del primo picco"_s
                                  : u"Ampiezza del picco A = 10\u00B7log10(Vs2/Vs1)"_s,
                        t.grandezza(r.A, u"dB"_s)));
    // The percentage is optional; a missing one prints "n.d.".
    righe.append({u"Differenza percentuale tra Ft e F1"_s,
                  r.differenza ? t.intero(*r.differenza) + u" %"_s : u"n.d."_s});
    // The estimated-values verdict always has a row, even when it is not available (grey).
    righe.append({Cella({{u"Doppia risonanza (valori stimati)"_s, formato(true)}}), cellaVerdetto(r.verdetto)});

    // One extra verdict row per comparison that used measured values; comparisons without them are
    // skipped.
    for (const Confronto &cf : r.confronti) {
        if (!cf.misurato())
            continue;
        const QString terreno = cf.terrenoMisurato ? u"f0 misurata"_s : u"Ft stimata"_s;
        QString valori = nomeFonte(cf.fonte) + u" = "_s + t.breve(cf.fabbricato) + u" Hz, "_s + terreno + u" = "_s +
                         t.breve(cf.terreno) + u" Hz; differenza "_s + t.intero(cf.differenza) + u" %"_s;
        // The range is added only when the minimum and maximum differences differ.
        if (cf.differenzaMinima != cf.differenzaMassima)
            valori += u" (da "_s + t.intero(cf.differenzaMinima) + u" a "_s + t.intero(cf.differenzaMassima) + u" %)"_s;
        valori += u": "_s;
        // An error text takes precedence; a building frequency below the ground's extends the
        // standard explanation; otherwise `nota` stays empty and cellaVerdetto uses the standard
        // one.
        QString nota;
        if (!cf.errore.isEmpty())
            nota = cf.errore;
        else if (cf.sottoTerreno)
            nota = spiegazioneVerdetto(cf.verdetto) + u"; frequenza del fabbricato inferiore a quella del terreno"_s;
        righe.append({Cella({{u"Doppia risonanza con misure sperimentali"_s, formato(true)}}),
                      cellaVerdetto(cf.verdetto, valori, nota)});
    }
    inserisciTabella(c, righe, {45, 55}, true);

    // On a failed check a red paragraph with the error follows the table.
    if (!r.ok())
        paragrafo(c, u"Verifica non completata: "_s + r.errore, formato(false, rosso));
}

// Null or whitespace-only text adds nothing, not even the heading.
void testoRelazione(QTextCursor &c, const QTextDocument *rapporto)
{
    if (!rapporto || rapporto->toPlainText().trimmed().isEmpty())
        return;
    titoloSezione(c, u"Relazione"_s, true);
    QTextBlockFormat b;
    b.setTopMargin(4);
    // An empty character format, so the heading's blue bold format does not carry over into the
    // inserted text.
    c.insertBlock(b, QTextCharFormat());
    // Copies the whole source document with its formatting into the report at the cursor.
    c.insertFragment(QTextDocumentFragment(rapporto));
    // Leaves the cursor after the inserted fragment, so the next section follows it.
    c.movePosition(QTextCursor::End);
}

// The comparison chart always appears; the H/V curve only with H/V data, and the SESAME table only
// with both.
void sezioneGrafici(QTextCursor &c, const DatiRelazione &d, const Testi &t)
{
    titoloSezione(c, u"Comparazione visiva delle frequenze"_s, true);
    inserisciOggetto(c, OggettoConfronto);
    // The note explains the y axis differently for a layered profile and for the two-layer
    // formulas.
    const QString terreno = d.risultato.profilo
                                ? u"per il terreno l'amplificazione in dB del primo picco della funzione di trasferimento "
                                  u"del profilo"_s
                                : u"per il terreno il rapporto in dB tra le velocità dei due strati"_s;
    paragrafo(c,
              u"I dati significativi del grafico sono quelli sull'asse delle ascisse (frequenze di risonanza). "
              u"Le grandezze sull'asse delle ordinate sono puramente orientative: "_s + terreno +
                  u", per il fabbricato il valore 10\u00B7log(H/2,8)."_s,
              formato(false, grigio, 8.5, true));

    if (!d.hv)
        return;
    titoloSezione(c, u"Curva H/V"_s, true);
    inserisciOggetto(c, OggettoCurvaHV);
    if (!d.sesame)
        return;
    const VerificaSesame &s = *d.sesame;
    titoloSezione(c, u"Criteri SESAME (2004)"_s);
    QList<Riga> righe = {{u"Criterio"_s, u"Valore"_s, u"Soglia"_s, u"Esito"_s}};
    // Adds one row per criterion: numbered condition, value, threshold and a bold outcome coloured
    // green, red or grey.
    const auto riga = [&](const QString &gruppo, int i, const CriterioSesame &k) {
        QString esito = u"non valutabile"_s;
        QColor colore = grigio;
        if (k.esito == EsitoCriterio::Soddisfatto) {
            esito = u"soddisfatto"_s;
            colore = verde;
        } else if (k.esito == EsitoCriterio::NonSoddisfatto) {
            esito = u"non soddisfatto"_s;
            colore = rosso;
        }
        righe.append({Cella(gruppo + u' ' + QString::number(i) + u") "_s + k.condizione), Cella(t.breve(k.valore)),
                      Cella(t.breve(k.soglia)), Cella({{esito, formato(true, colore)}})});
    };
    // Fixed counts: three reliability criteria and six clarity criteria are read, so both lists
    // must hold at least that many.
    for (int i = 0; i < 3; ++i)
        riga(u"Affidabilità"_s, i + 1, s.affidabilita.at(static_cast<size_t>(i)));
    for (int i = 0; i < 6; ++i)
        riga(u"Chiarezza"_s, i + 1, s.chiarezza.at(static_cast<size_t>(i)));
    inserisciTabella(c, righe, {52, 16, 16, 16}, true);
    // Bold summary line joining the two group summaries.
    paragrafo(c, s.sintesiAffidabilita() + u"; "_s + s.sintesiChiarezza(), formato(true));
}

// The layered profile the check took its ground from: its table and its figures.
void sezioneProfilo(QTextCursor &c, const DatiRelazione &d, const Testi &t)
{
    // Without a profile the section is left out.
    if (!d.risultato.profilo)
        return;
    const ProfiloVerifica &p = *d.risultato.profilo;
    titoloSezione(c, u"Profilo di velocità"_s, true);
    QList<Riga> righe = {{u"Strato"_s, u"Da (m)"_s, u"A (m)"_s, u"Vs (m/s)"_s, u"\u03B3 (kN/m\u00B3)"_s, u"\u03BE (%)"_s,
                          u"Litologia"_s}};
    // Running depth: each row starts where the layers above end. Thicknesses 5 and 10 give rows
    // 0–5, 5–15 and the half-space from 15 with a dash for its bottom.
    float profondita = 0.0f;
    for (qsizetype i = 0; i < p.strati.size(); ++i) {
        const StratoProfiloVerifica &s = p.strati.at(i);
        const bool semispazio = i == p.strati.size() - 1;
        const QString da = t.num(profondita);
        if (!semispazio)
            profondita += s.spessore;
        righe.append({Cella(semispazio ? u"semispazio"_s : t.intero(static_cast<int>(i + 1))), Cella(da),
                      Cella(semispazio ? u"\u2013"_s : t.num(profondita)), Cella(t.num(s.vs)), Cella(t.num(s.gamma)),
                      Cella(t.num(s.smorzamento)), Cella(s.litologia)});
    }
    inserisciTabella(c, righe, {13, 11, 11, 13, 14, 10, 28}, true);
    const Classificazione &k = p.categoria;
    QList<Riga> cifre;
    // NTC 2008 shows Vs,30; every other standard shows Vs,eq with its depth H.
    if (d.norma == Norma::NTC2008)
        cifre.append(coppia(u"Vs,30"_s, t.num(k.vsEquivalente) + u" m/s"_s));
    else
        cifre.append(coppia(u"Vs,eq (H = "_s + t.num(k.profonditaH) + u" m)"_s, t.num(k.vsEquivalente) + u" m/s"_s));
    // Unlike tabellaRisultati, the category text is shown in full, prefix included.
    cifre.append(coppia(u"Categoria di sottosuolo"_s, k.testo));
    cifre.append(coppia(u"Frequenza dal tempo di percorso 1/(4\u03A3h/Vs)"_s, t.num(p.frequenzaPercorso) + u" Hz"_s));
    // One row per transfer-function peak, numbered from 1.
    for (qsizetype i = 0; i < p.picchi.size(); ++i) {
        cifre.append(coppia(u"Picco %1 della funzione di trasferimento"_s.arg(i + 1),
                            t.num(p.picchi.at(i).frequenza) + u" Hz (amplificazione "_s + t.num(p.picchi.at(i).ampiezza)
                                + u")"_s));
    }
    inserisciTabella(c, cifre, {60, 40}, false);
    inserisciOggetto(c, OggettoProfilo);
    paragrafo(c,
              u"La frequenza fondamentale del terreno della verifica è il primo picco della funzione di trasferimento "
              u"delle onde SH a incidenza verticale del profilo."_s,
              formato(false, grigio, 8.5, true));
}

// --- The building's curves, when its frequencies came from its recordings ------------------------

// Apart from the other charts' types, so that each figure keeps its own handler.
constexpr int oggettoCurvaFabbricato = QTextFormat::UserObject + 20;
// Character-format property that tells the handler which direction (0 or 1) to draw.
constexpr int proprietaDirezione = QTextFormat::UserProperty + 20;

// Draws the curve of the direction the object names (0 L, 1 T), with its chosen frequency.
class OggettiFabbricato : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    // Parented to the document, so the document deletes it.
    OggettiFabbricato(const DatiRelazione &dati, QObject *parent) : QObject(parent), m_dati(dati) {}

    // Every building curve is page-wide and 85% of the H/V height, 289 px.
    QSizeF intrinsicSize(QTextDocument *doc, int, const QTextFormat &) override
    {
        return {doc->pageSize().width(), altezzaHV * 0.85};
    }

    void drawObject(QPainter *p, const QRectF &r, QTextDocument *, int, const QTextFormat &f) override
    {
        // The direction is read back from the object's format; with no curve or frequency for it
        // nothing is drawn.
        const std::optional<DatiHV> dati = datiCurvaFabbricato(m_dati, f.intProperty(proprietaDirezione));
        if (dati)
            disegnaCurvaNelPdf(*p, r, *dati);
    }

    // The curve of direction `d` with the frequency the check uses marked, as the building's
    // window showed it; nothing without one.
    static std::optional<DatiHV> datiCurvaFabbricato(const DatiRelazione &d, int direzione)
    {
        // Out-of-range directions and missing curves return nothing before curveFabbricato is
        // indexed.
        if (direzione < 0 || direzione > 1 || !d.curveFabbricato[size_t(direzione)])
            return std::nullopt;
        // Direction 0 takes the longitudinal frequency, 1 the transverse one; a curve without its
        // frequency also returns nothing.
        const std::optional<float> f = direzione == 0 ? d.misure.f1Longitudinale : d.misure.f1Trasversale;
        if (!f)
            return std::nullopt;
        DatiHV dati;
        dati.curva = d.curveFabbricato[size_t(direzione)]->curva;
        dati.f0 = *f;
        return dati;
    }

private:
    const DatiRelazione &m_dati;
};

void sezioneCurveFabbricato(QTextCursor &c, const DatiRelazione &d, const Testi &t)
{
    // Neither direction has both a curve and a frequency: no heading and no handler.
    if (!OggettiFabbricato::datiCurvaFabbricato(d, 0) && !OggettiFabbricato::datiCurvaFabbricato(d, 1))
        return;
    // Owned by the document, which outlives every drawing of it.
    QTextDocument *documento = c.document();
    // Registered only on this path, under its own object type, so only documents with building
    // curves get this handler.
    documento->documentLayout()->registerHandler(oggettoCurvaFabbricato, new OggettiFabbricato(d, documento));
    titoloSezione(c, u"Curve del fabbricato"_s, true);
    const QString nomi[2] = {u"longitudinale (L)"_s, u"trasversale (T)"_s};
    for (int direzione = 0; direzione < 2; ++direzione) {
        const std::optional<DatiHV> dati = OggettiFabbricato::datiCurvaFabbricato(d, direzione);
        if (!dati)
            continue;
        // The method string picks the caption: the top/base spectral ratio, or HVSR measured at
        // the top for any other value.
        const bool rapporto = d.curveFabbricato[size_t(direzione)]->metodo == u"rapporto_sommita_base"_s;
        paragrafo(c,
                  u"Direzione "_s + nomi[direzione] + u": "_s
                      + (rapporto ? u"rapporto spettrale sommità/base"_s : u"HVSR in sommità"_s)
                      + u", frequenza scelta "_s + t.breve(*dati->f0) + u" Hz"_s,
                  formato(true));
        QTextBlockFormat b;
        b.setAlignment(Qt::AlignHCenter);
        b.setTopMargin(4);
        b.setBottomMargin(8);
        c.insertBlock(b);
        QTextCharFormat f;
        f.setObjectType(oggettoCurvaFabbricato);
        // Stores the direction in the object's format so drawObject can find its curve.
        f.setProperty(proprietaDirezione, direzione);
        c.insertText(QString(QChar::ObjectReplacementCharacter), f);
    }
}

// --- Metadata ------------------------------------------------------------------------------------

QString xml(QString testo)
{
    // Escapes &, <, > and " so titles and names can sit in element text and double-quoted
    // attributes.
    return testo.toHtmlEscaped();
}

// Builds the XMP packet: title, creator only when there is an author, creation and modification
// dates, producer with the Qt version, and a PDF/A part 1 conformance B identification matching
// the writer's PDF/A-1b setting.
QByteArray xmp(const QString &titolo, const QString &autore, const QString &programma, const QDateTime &quando)
{
    // `quando` is UTC, so the literal Z suffix is correct.
    const QString data = quando.toString(u"yyyy-MM-ddTHH:mm:ssZ"_s);
    QString x = u"<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
                u"<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                u"  <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                u"    <rdf:Description xmlns:dc=\"http://purl.org/dc/elements/1.1/\" rdf:about=\"\">\n"
                u"      <dc:format>application/pdf</dc:format>\n"
                u"      <dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">"_s +
                xml(titolo) + u"</rdf:li></rdf:Alt></dc:title>\n"_s;
    if (!autore.isEmpty())
        x += u"      <dc:creator><rdf:Seq><rdf:li>"_s + xml(autore) + u"</rdf:li></rdf:Seq></dc:creator>\n"_s;
    x += u"    </rdf:Description>\n"
         u"    <rdf:Description xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" rdf:about=\"\" xmp:CreatorTool=\""_s +
         xml(programma) + u"\" xmp:CreateDate=\""_s + data + u"\" xmp:ModifyDate=\""_s + data +
         u"\"/>\n"
         u"    <rdf:Description xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\" rdf:about=\"\" pdf:Producer=\"Qt "_s +
         QString::fromLatin1(qVersion()) +
         u"\"/>\n"
         u"    <rdf:Description xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\" rdf:about=\"\" "
         u"pdfaid:part=\"1\" pdfaid:conformance=\"B\"/>\n"
         u"  </rdf:RDF>\n"
         u"</x:xmpmeta>\n"
         u"<?xpacket end='w'?>"_s;
    return x.toUtf8();
}

// Writes a PDF hex string in UTF-16BE with a FEFF byte-order mark, four upper-case hex digits per
// QChar: "Né" becomes <FEFF004E00E9>. Characters outside the BMP come out as their two surrogate
// units.
QByteArray stringaPdf(const QString &testo)
{
    QByteArray s = "<FEFF";
    for (const QChar ch : testo)
        s += QByteArray::number(ch.unicode(), 16).rightJustified(4, '0').toUpper();
    return s + '>';
}

// Qt's PDF writer has no author: its document information is written again with one, the
// cross-reference table moved to match. The writer's output is plain (one classic table, one
// revision), so this is a replacement of one object; anything else is refused.
std::optional<QString> scriviInformazioni(QByteArray &pdf, const QString &titolo, const QString &autore,
                                          const QString &programma, const QDateTime &quando)
{
    const QString errore = u"struttura del PDF inattesa"_s;
    const QRegularExpression info(u"/Info (\\d+) 0 R"_s);
    // Anchored to the end of the file, so only the last startxref counts.
    const QRegularExpression inizioXref(u"startxref\\s+(\\d+)\\s+%%EOF\\s*$"_s);
    // Only the last 600 bytes are searched; the trailer with /Info and the startxref line sit
    // there.
    const QString coda = QString::fromLatin1(pdf.right(600));
    const QRegularExpressionMatch mi = info.match(coda);
    const QRegularExpressionMatch mx = inizioXref.match(coda);
    if (!mi.hasMatch() || !mx.hasMatch())
        return errore;
    const int numero = mi.captured(1).toInt();
    const qsizetype xref = mx.captured(1).toLongLong();
    // The startxref offset must fall inside the file and point at "xref" followed by a newline.
    if (xref <= 0 || xref >= pdf.size() || !pdf.mid(xref).startsWith("xref\n"))
        return errore;
    qsizetype pos = xref + 5;
    const qsizetype finePrima = pdf.indexOf('\n', pos);
    // The subsection header must be "0 N": one subsection starting at object 0.
    const QList<QByteArray> sezione = pdf.mid(pos, finePrima - pos).trimmed().split(' ');
    if (sezione.size() != 2 || sezione.at(0) != "0")
        return errore;
    const int voci = sezione.at(1).toInt();
    const qsizetype tabella = finePrima + 1;
    // Each classic cross-reference entry is 20 bytes: a 10-digit offset, a space, a 5-digit
    // generation, a space, n or f, and a two-byte line end.
    constexpr int larghezzaVoce = 20;
    // The Info object number must be a non-free entry inside the table, and the table must lie
    // wholly within the file.
    if (numero <= 0 || numero >= voci || tabella + voci * larghezzaVoce > pdf.size())
        return errore;
    // Reads the 10-digit byte offset of object `i` from its entry.
    const auto scostamento = [&](int i) { return pdf.mid(tabella + i * larghezzaVoce, 10).toLongLong(); };
    const qsizetype inizio = scostamento(numero);
    const QByteArray intestazione = QByteArray::number(numero) + " 0 obj\n";
    if (!pdf.mid(inizio).startsWith(intestazione))
        return errore;
    // The object must end before the table; the replacement covers from its header up to, not
    // including, "endobj", which stays in place after the new dictionary.
    const qsizetype fine = pdf.indexOf("endobj\n", inizio);
    if (fine < 0 || fine > xref)
        return errore;

    // PDF date form D:YYYYMMDDHHmmSSZ, from the same UTC time as the XMP.
    const QByteArray data = "(D:" + quando.toString(u"yyyyMMddHHmmss"_s).toLatin1() + "Z)";
    QByteArray oggetto = intestazione + "<<\n/Title " + stringaPdf(titolo);
    if (!autore.isEmpty())
        oggetto += "\n/Author " + stringaPdf(autore);
    oggetto += "\n/Creator " + stringaPdf(programma) + "\n/Producer " +
               stringaPdf(u"Qt "_s + QString::fromLatin1(qVersion())) + "\n/CreationDate " + data + "\n/ModDate " +
               data + "\n>>\n";
    // Growth of the file: an old object of 200 bytes replaced by one of 260 gives delta 60, which
    // shifts every later object and the table itself.
    const qsizetype delta = oggetto.size() - (fine - inizio);
    pdf.replace(inizio, fine - inizio, oggetto);

    const qsizetype nuovaTabella = tabella + delta;
    // Entry 0 is the head of the free list and is skipped; objects before the Info object keep
    // their offsets.
    for (int i = 1; i < voci; ++i) {
        const qsizetype p = nuovaTabella + i * larghezzaVoce;
        const qsizetype vecchio = pdf.mid(p, 10).toLongLong();
        if (vecchio > inizio)
            pdf.replace(p, 10, QByteArray::number(vecchio + delta).rightJustified(10, '0'));
    }
    const qsizetype posStart = pdf.lastIndexOf("startxref");
    // Cuts the old startxref and end marker; the trailer dictionary before them stays, and its
    // /Info reference still holds since the object number is unchanged.
    pdf.truncate(posStart);
    pdf += "startxref\n" + QByteArray::number(xref + delta) + "\n%%EOF\n";
    return std::nullopt;
}

// Draws the footer in unclipped page coordinates: a rule 8 px below the text area, then one row
// with the program name on the left and "pagina i di n" on the right.
void disegnaPiede(QPainter &p, const QRectF &area, qreal altoPiede, int pagina, int pagine, const QString &programma,
                  const QLocale &locale)
{
    p.save();
    p.setPen(QPen(bordo, 0.6));
    p.drawLine(QPointF(area.left(), altoPiede + 8.0), QPointF(area.right(), altoPiede + 8.0));
    p.setFont(carattere(8.0));
    p.setPen(grigio);
    const QRectF riga(area.left(), altoPiede + 11.0, area.width(), altezzaPiede - 11.0);
    p.drawText(riga, Qt::AlignLeft | Qt::AlignVCenter, programma);
    p.drawText(riga, Qt::AlignRight | Qt::AlignVCenter,
               u"pagina %1 di %2"_s.arg(numeri::mostraIntero(pagina, locale), numeri::mostraIntero(pagine, locale)));
    p.restore();
}

} // namespace

namespace relazione {

QString nomeProgramma()
{
    // Application title and version joined by a space, used when the data gives no program name.
    return QString::fromUtf16(DR_APP_TITLE) + u' ' + informazioni::versione;
}

// Returns an independent copy of the report text in which every fragment carries an explicit font
// family and size, so inserting it into the PDF document does not change its look.
std::shared_ptr<const QTextDocument> copiaRapporto(const QTextDocument &documento)
{
    std::shared_ptr<QTextDocument> copia(documento.clone(nullptr));
    // Characters that take the box's default font get it in writing, so that they keep it in
    // another document.
    const QFont base = documento.defaultFont();
    QTextCursor c(copia.get());
    // The merges form one edit block, a single undo step.
    c.beginEditBlock();
    for (QTextBlock b = copia->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frammento = it.fragment();
            QTextCharFormat f;
            const QTextCharFormat attuale = frammento.charFormat();
            if (!attuale.hasProperty(QTextFormat::FontFamilies) && !attuale.hasProperty(QTextFormat::FontFamily))
                f.setFontFamilies(base.families().isEmpty() ? QStringList{base.family()} : base.families());
            if (!attuale.hasProperty(QTextFormat::FontPointSize) && !attuale.hasProperty(QTextFormat::FontPixelSize))
                f.setFontPointSize(base.pointSizeF() > 0 ? base.pointSizeF() : 10.0);
            // Fragments that already set both family and size are left untouched.
            if (f.properties().isEmpty())
                continue;
            c.setPosition(frammento.position());
            // Selects exactly the fragment, so the merge adds only the missing properties to its
            // own format.
            c.setPosition(frammento.position() + frammento.length(), QTextCursor::KeepAnchor);
            c.mergeCharFormat(f);
        }
    }
    c.endEditBlock();
    return copia;
}

// Lays the report out as a QTextDocument, paints it page by page into an in-memory PDF/A-1b, then
// rewrites the document information; on any failure `errore` is set and no pages are reported.
PdfComposto componiPdf(const DatiRelazione &dati)
{
    PdfComposto esito;
    const Testi testi{dati.locale};
    const QString programma = dati.programma.isEmpty() ? nomeProgramma() : dati.programma;
    QString titoloPdf = QString::fromUtf16(titolo);
    // The municipality is preferred and the locality used otherwise; a non-empty one is added to
    // the title after a dash.
    const QString luogo = !dati.progetto.comune.trimmed().isEmpty() ? dati.progetto.comune.trimmed()
                                                                     : dati.progetto.localita.trimmed();
    if (!luogo.isEmpty())
        titoloPdf += u" \u2013 "_s + luogo;
    const QString autore = firma(dati.progetto);
    // One timestamp shared by the XMP packet and the information dictionary, so both carry the
    // same dates.
    const QDateTime quando = QDateTime::currentDateTimeUtc();

    // The writer fills esito.contenuto through the buffer, which stays open until painting ends.
    QBuffer memoria(&esito.contenuto);
    memoria.open(QIODevice::WriteOnly);
    QPdfWriter scrittore(&memoria);
    scrittore.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
    scrittore.setResolution(risoluzione);
    scrittore.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                        QMarginsF(margineMm, margineMm, margineMm, margineMm), QPageLayout::Millimeter));
    scrittore.setTitle(titoloPdf);
    scrittore.setCreator(programma);
    scrittore.setDocumentXmpMetadata(xmp(titoloPdf, autore, programma, quando));

    const QRectF mmArea = scrittore.pageLayout().paintRect(QPageLayout::Millimeter);
    // Printable area in pixels at 96 dpi: 170 × 257 mm becomes about 642.5 × 971.3 px.
    const QRectF area(0, 0, mmArea.width() / 25.4 * risoluzione, mmArea.height() / 25.4 * risoluzione);
    // The layout's page height leaves room for the footer: 971.3 − 30 ≈ 941.3 px.
    const qreal altezzaPagina = area.height() - altezzaPiede;

    QTextDocument documento;
    documento.setDefaultFont(carattere(10.0));
    documento.setDocumentMargin(0);
    // Fonts are measured on the PDF writer, so line breaks match what gets painted.
    documento.documentLayout()->setPaintDevice(&scrittore);
    documento.setPageSize(QSizeF(area.width(), altezzaPagina));
    // Lives on this function's stack, like `documento`, so it outlives every draw below.
    OggettiGrafici grafici(dati);
    documento.documentLayout()->registerHandler(OggettoConfronto, &grafici);
    documento.documentLayout()->registerHandler(OggettoCurvaHV, &grafici);
    documento.documentLayout()->registerHandler(OggettoProfilo, &grafici);

    QTextCursor c(&documento);
    // Sections are appended in this order at the document's end, each through the same cursor.
    bloccoTitolo(c, dati, testi);
    tabellaIngressi(c, dati, testi);
    tabellaRisultati(c, dati, testi);
    testoRelazione(c, dati.rapporto.get());
    sezioneGrafici(c, dati, testi);
    sezioneCurveFabbricato(c, dati, testi);
    sezioneProfilo(c, dati, testi);

    // The page count is read only once all content is in place.
    const int pagine = documento.pageCount();
    QPainter p;
    if (!p.begin(&scrittore)) {
        esito.errore = u"impossibile preparare il PDF"_s;
        return esito;
    }
    // Each page shows a horizontal slice of the laid-out document: the painter is clipped to one
    // page and shifted up by the slice's top.
    for (int i = 0; i < pagine; ++i) {
        if (i > 0)
            scrittore.newPage();
        // Page i covers y from i × 941.3 to (i + 1) × 941.3 px in document coordinates.
        const QRectF vista(0, i * altezzaPagina, area.width(), altezzaPagina);
        p.save();
        p.setClipRect(QRectF(0, 0, area.width(), altezzaPagina));
        p.translate(0, -vista.top());
        {
            // Lines of the pages before and after, drawn by the layout but clipped away, would
            // stay in the file as text: only what shows on this page is written.
            DispositivoOpaco pagina(p, vista.toAlignedRect().size());
            pagina.limitaTesto(vista);
            QPainter q(&pagina);
            QAbstractTextDocumentLayout::PaintContext contesto;
            contesto.clip = vista;
            // Text defaults to black whatever the application palette is.
            contesto.palette.setColor(QPalette::Text, Qt::black);
            documento.documentLayout()->draw(&q, contesto);
        }
        p.restore();
        // Drawn after restore, so the footer is neither clipped nor translated.
        disegnaPiede(p, area, altezzaPagina, i + 1, pagine, programma, dati.locale);
    }
    if (!p.end()) {
        esito.errore = u"impossibile completare il PDF"_s;
        return esito;
    }
    memoria.close();
    // On failure the bytes are cleared, so the caller never gets a PDF without the rewritten
    // information.
    if (const auto errore = scriviInformazioni(esito.contenuto, titoloPdf, autore, programma, quando)) {
        esito.errore = *errore;
        esito.contenuto.clear();
        return esito;
    }
    // The page count is set only on success.
    esito.pagine = pagine;
    return esito;
}

// Returns nothing on success; otherwise a message that names the path with native separators and
// gives the reason.
std::optional<QString> esportaPdf(const QString &percorso, const DatiRelazione &dati)
{
    const QString nome = QDir::toNativeSeparators(percorso);
    const PdfComposto pdf = componiPdf(dati);
    QString motivo = pdf.errore;
    // The file is written only when composing succeeded; the write's own error, if any, becomes
    // the reason.
    if (motivo.isEmpty())
        motivo = scriviFileSicuro(percorso, pdf.contenuto).value_or(QString());
    if (motivo.isEmpty())
        return std::nullopt;
    return u"Impossibile esportare la relazione nel file \"%1\": %2"_s.arg(nome, motivo);
}

} // namespace relazione

#include "relazionepdf.moc"
