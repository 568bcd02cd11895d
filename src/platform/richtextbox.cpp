// SPDX-License-Identifier: GPL-3.0-or-later
#include "richtextbox.h"

#include "filesicuro.h"
#include "rtfreader.h"
#include "rtfwriter.h"

#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace {

// No layout while a whole text comes in: once it is all there, and the way lines break is
// decided, the document is laid out once, at its page size.
class SenzaImpaginazione
{
public:
    explicit SenzaImpaginazione(QTextDocument *documento) : m_documento(documento), m_pagina(documento->pageSize())
    {
        m_documento->setPageSize(QSizeF(0, 0));
    }
    ~SenzaImpaginazione() { m_documento->setPageSize(m_pagina); }
    SenzaImpaginazione(const SenzaImpaginazione &) = delete;
    SenzaImpaginazione &operator=(const SenzaImpaginazione &) = delete;

private:
    QTextDocument *m_documento;
    QSizeF m_pagina;
};

bool separatore(QChar c)
{
    return c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

// Where a line may break for Qt without breaking a word, near enough: blanks other than the
// non-breaking ones, hyphens, and the line ends within a paragraph.
bool puoAndareACapo(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'-' || c == 0x2028 || c == 0x200B || c == 0x3000
        || (c >= 0x2000 && c <= 0x200A && c != 0x2007);
}

// Breaking lines at word boundaries, Qt tries every word whole before it breaks it, and tries
// anew from each line of a word longer than a line: the work grows with the square of the
// word's length. Words shorter than a few lines cost nothing worth counting; beyond this sum
// of squared lengths (one word of 20 000 characters, or 1 600 of 501) the layout would take
// noticeably longer than it does for the same text in words.
constexpr qsizetype parolaBreve = 500;
constexpr double costoMassimo = 4e8;

// Unless Qt keeps a paragraph's layout, every cursor move and every paint works the whole
// paragraph out again: for one of a megabyte, a sixth of a second each time. Kept, it takes
// the memory its layout takes anyway while it is made.
constexpr int paragrafoLungo = 100000;

// The sum of squared lengths of the long words in the paragraphs from `da` to `a`; their long
// paragraphs keep their layout from now on.
double esaminaParagrafi(const QTextDocument &documento, int da, int a)
{
    double costo = 0;
    const auto conta = [&costo](qsizetype lunghezza) {
        if (lunghezza > parolaBreve)
            costo += double(lunghezza) * double(lunghezza);
    };
    for (QTextBlock blocco = documento.findBlock(da); blocco.isValid() && blocco.position() <= a;
         blocco = blocco.next()) {
        if (blocco.length() > paragrafoLungo)
            blocco.layout()->setCacheEnabled(true);
        const QString testo = blocco.text();
        qsizetype parola = 0;
        for (const QChar c : testo) {
            if (puoAndareACapo(c.unicode())) {
                conta(parola);
                parola = 0;
            } else {
                ++parola;
            }
        }
        conta(parola);
    }
    return costo;
}

} // namespace

RichTextBox::RichTextBox(QWidget *parent) : QTextEdit(parent)
{
    setObjectName(u"RichTextBox1"_s);
    setAcceptRichText(false);
    // A scroll bar that comes and goes with the text would change the line width and lay the
    // whole text out a second time on every rewrite.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFont(fontPredefinito());
    document()->setDefaultFont(fontPredefinito());
    // Reported before the change is laid out, so that a text that needs it is laid out once,
    // already breaking its words anywhere.
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int posizione, int, int aggiunti) { controllaParoleLunghe(posizione, aggiunti); });
}

bool RichTextBox::aCapoOvunque() const
{
    return wordWrapMode() == QTextOption::WrapAnywhere;
}

void RichTextBox::controllaParoleLunghe(int posizione, int aggiunti)
{
    // A whole new content decides afresh; an edit can only bring long words in.
    const bool tutto = posizione == 0 && aggiunti >= document()->characterCount() - 1;
    const bool lunghe = esaminaParagrafi(*document(), posizione, posizione + aggiunti) > costoMassimo;
    // Any new text option lays the whole text out again.
    if (lunghe != aCapoOvunque() && (lunghe || tutto))
        setWordWrapMode(lunghe ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
}

QFont RichTextBox::fontPredefinito()
{
    QFont font(u"Arial"_s);
    font.setFamilies({u"Arial"_s, u"Liberation Sans"_s});
    font.setPointSizeF(9.75);
    return font;
}

void RichTextBox::setText(const QString &testo)
{
    QString righe = testo;
    righe.replace(u"\r\n"_s, u"\n"_s);
    righe.replace(u'\r', u'\n');
    {
        const SenzaImpaginazione unaVolta(document());
        document()->setPlainText(righe);
    }
    setCurrentCharFormat(QTextCharFormat());
    // A new text is read from its beginning, wherever the old one had been scrolled to.
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
}

QString RichTextBox::text() const
{
    const QString grezzo = document()->toRawText();
    QString vista;
    vista.reserve(grezzo.size() + grezzo.size() / 16);
    for (const QChar c : grezzo) {
        if (separatore(c))
            vista += u"\r\n"_s;
        else
            vista += c;
    }
    return vista;
}

int RichTextBox::textLength() const
{
    return aVista(document()->characterCount() - 1);
}

int RichTextBox::aVista(int posizioneDocumento) const
{
    const QString grezzo = document()->toRawText();
    const int fine = std::min<int>(posizioneDocumento, static_cast<int>(grezzo.size()));
    int vista = 0;
    for (int i = 0; i < fine; ++i)
        vista += separatore(grezzo.at(i)) ? 2 : 1;
    return vista;
}

int RichTextBox::aDocumento(int posizioneVista) const
{
    const QString grezzo = document()->toRawText();
    int vista = 0;
    int i = 0;
    while (i < grezzo.size() && vista < posizioneVista) {
        vista += separatore(grezzo.at(i)) ? 2 : 1;
        ++i;
    }
    return std::clamp(i, 0, document()->characterCount() - 1);
}

void RichTextBox::setSelStart(int posizione)
{
    QTextCursor cursore = textCursor();
    cursore.setPosition(aDocumento(std::max(0, posizione)));
    setTextCursor(cursore);
    // The caret back at the start shows the text from its top, margin included: bringing the
    // caret just into sight would leave the first line a few pixels under the edge.
    if (cursore.position() == 0) {
        verticalScrollBar()->setValue(0);
        horizontalScrollBar()->setValue(0);
    }
}

int RichTextBox::selStart() const
{
    return aVista(textCursor().selectionStart());
}

void RichTextBox::setSelLength(int lunghezza)
{
    QTextCursor cursore = textCursor();
    const int inizio = cursore.selectionStart();
    cursore.setPosition(inizio);
    cursore.setPosition(aDocumento(aVista(inizio) + std::max(0, lunghezza)), QTextCursor::KeepAnchor);
    setTextCursor(cursore);
}

int RichTextBox::selLength() const
{
    const QTextCursor cursore = textCursor();
    return aVista(cursore.selectionEnd()) - aVista(cursore.selectionStart());
}

std::optional<bool> RichTextBox::statoSelezione(bool (*attributo)(const QTextCharFormat &)) const
{
    const QTextCursor cursore = textCursor();
    if (!cursore.hasSelection())
        return attributo(currentCharFormat());

    const int inizio = cursore.selectionStart();
    const int fine = cursore.selectionEnd();
    std::optional<bool> stato;
    for (QTextBlock blocco = document()->findBlock(inizio); blocco.isValid() && blocco.position() < fine;
         blocco = blocco.next()) {
        for (auto it = blocco.begin(); !it.atEnd(); ++it) {
            const QTextFragment frammento = it.fragment();
            if (frammento.position() + frammento.length() <= inizio || frammento.position() >= fine)
                continue;
            const bool valore = attributo(frammento.charFormat());
            if (stato && *stato != valore)
                return std::nullopt;
            stato = valore;
        }
    }
    // A selection of paragraph ends only: judge by the format at its start.
    return stato ? stato : std::optional<bool>(attributo(cursore.charFormat()));
}

void RichTextBox::unisciFormato(const QTextCharFormat &formato)
{
    mergeCurrentCharFormat(formato);
}

void RichTextBox::setSelUnderline(bool attivo)
{
    QTextCharFormat formato;
    formato.setFontUnderline(attivo);
    unisciFormato(formato);
}

std::optional<bool> RichTextBox::selUnderline() const
{
    // Dotted, dashed and wavy lines are underlines too: the button takes them off first.
    return statoSelezione([](const QTextCharFormat &f) {
        const QTextCharFormat::UnderlineStyle stile = f.underlineStyle();
        return stile != QTextCharFormat::NoUnderline && stile != QTextCharFormat::SpellCheckUnderline;
    });
}

void RichTextBox::setSelBold(bool attivo)
{
    QTextCharFormat formato;
    formato.setFontWeight(attivo ? QFont::Bold : QFont::Normal);
    unisciFormato(formato);
}

std::optional<bool> RichTextBox::selBold() const
{
    return statoSelezione([](const QTextCharFormat &f) { return f.fontWeight() >= QFont::DemiBold; });
}

void RichTextBox::setSelItalic(bool attivo)
{
    QTextCharFormat formato;
    formato.setFontItalic(attivo);
    unisciFormato(formato);
}

std::optional<bool> RichTextBox::selItalic() const
{
    return statoSelezione([](const QTextCharFormat &f) { return f.fontItalic(); });
}

void RichTextBox::setSelFontName(const QString &nome)
{
    QTextCharFormat formato;
    formato.setFontFamilies(QStringList{nome});
    unisciFormato(formato);
}

void RichTextBox::setSelFontSize(float punti)
{
    if (!(punti > 0.0f))
        return;
    QTextCharFormat formato;
    formato.setFontPointSize(punti);
    unisciFormato(formato);
}

void RichTextBox::setSelColor(const QColor &colore)
{
    QTextCharFormat formato;
    formato.setForeground(colore);
    unisciFormato(formato);
}

QColor RichTextBox::selColor() const
{
    const QBrush primoPiano = currentCharFormat().foreground();
    return primoPiano.style() == Qt::NoBrush ? palette().color(QPalette::Text) : primoPiano.color();
}

void RichTextBox::setSelAlignment(int codice)
{
    switch (codice) {
    case 0:
        setAlignment(Qt::AlignLeft);
        break;
    case 1:
        setAlignment(Qt::AlignRight);
        break;
    case 2:
        setAlignment(Qt::AlignHCenter);
        break;
    default:
        break;
    }
}

QByteArray RichTextBox::textRTF() const
{
    return rtf::toRtf(*document());
}

bool RichTextBox::setTextRTF(const QByteArray &rtf, QString *errore)
{
    bool letto = false;
    {
        const SenzaImpaginazione unaVolta(document());
        letto = rtf::fromRtf(document(), rtf, errore);
    }
    if (!letto)
        return false;
    setCurrentCharFormat(textCursor().charFormat());
    return true;
}

namespace {

void impostaErrore(QString *errore, const QString &testo)
{
    if (errore)
        *errore = testo;
}

} // namespace

bool RichTextBox::loadFile(const QString &percorso, QString *errore)
{
    QFile file(percorso);
    if (!file.open(QIODevice::ReadOnly)) {
        impostaErrore(errore, u"Impossibile aprire il file «%1»: %2."_s.arg(QDir::toNativeSeparators(percorso),
                                                                            file.errorString()));
        return false;
    }
    const QByteArray contenuto = file.readAll();
    QString motivo;
    if (!setTextRTF(contenuto, &motivo)) {
        impostaErrore(errore, u"Impossibile aprire il file «%1»: %2"_s.arg(QDir::toNativeSeparators(percorso), motivo));
        return false;
    }
    return true;
}

bool RichTextBox::saveFile(const QString &percorso, QString *errore) const
{
    // Encoded first, so that a short write is seen before the old file is replaced.
    if (const auto motivo = scriviFileSicuro(percorso, textRTF())) {
        impostaErrore(errore, u"Impossibile salvare il file «%1»: %2."_s.arg(QDir::toNativeSeparators(percorso), *motivo));
        return false;
    }
    return true;
}
