// SPDX-License-Identifier: GPL-3.0-or-later
#include "editorprova.h"
#include "limitefile.h"
#include "pdfprova.h"
#include "twips.h"

#include <QDir>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QWidgetAction>

using namespace Qt::StringLiterals;

namespace {

// A system with no printer installed, whose paper would be Letter.
class NessunaStampante : public Stampanti
{
public:
    // With no printer, the print key asks for a PDF file through the save chooser instead, as the
    // stampa rows without a printer check.
    bool disponibile() const override { return false; }
    // Letter paper, so a PDF written in this case measures 612 x 792 points rather than the A4 of
    // the EditorProva printer.
    QPageSize formato() const override { return QPageSize(QPageSize::Letter); }
    // Gives no printer object to print on.
    std::unique_ptr<QPrinter> crea() const override { return nullptr; }
};

// A run of characters that share their look, for comparing documents.
struct Tratto
{
    QString testo;
    bool grassetto;
    bool corsivo;
    bool sottolineato;
    QRgb colore;
    int allineamento;
    // Defaulted equality compares every field, so two run lists match only when text and every
    // look agree run by run.
    bool operator==(const Tratto &) const = default;
};

// Walks every block and fragment, merging neighbouring fragments whose bold, italic, underline,
// colour and alignment agree into one run. How the document happens to split its fragments
// therefore doesn't affect comparisons.
QList<Tratto> tratti(const QTextDocument &documento)
{
    QList<Tratto> elenco;
    for (QTextBlock blocco = documento.begin(); blocco.isValid(); blocco = blocco.next()) {
        // Keeps only the horizontal alignment and drops AlignAbsolute, so AlignLeft and AlignLeft
        // | AlignAbsolute compare equal.
        const int allineamento = int(blocco.blockFormat().alignment() & Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute);
        for (auto it = blocco.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            // A fragment with no foreground brush counts as colour 0. An explicit opaque black is
            // 0xff000000, so it stays distinct from having no colour.
            const QRgb colore = f.foreground().style() == Qt::NoBrush ? QRgb(0) : f.foreground().color().rgb();
            // Any weight from DemiBold up counts as bold.
            const Tratto tratto{it.fragment().text(), f.fontWeight() >= QFont::DemiBold, f.fontItalic(),
                                f.fontUnderline(), colore, allineamento};
            // Runs merge across block boundaries too, since the '\n' added below belongs to the
            // last run's text.
            if (!elenco.isEmpty() && elenco.last().grassetto == tratto.grassetto && elenco.last().corsivo == tratto.corsivo &&
                elenco.last().sottolineato == tratto.sottolineato && elenco.last().colore == tratto.colore &&
                elenco.last().allineamento == tratto.allineamento)
                elenco.last().testo += tratto.testo;
            else
                elenco.append(tratto);
        }
        // Each block ends by adding a newline to the last run so far; an empty block therefore
        // adds its '\n' to the previous block's run.
        if (!elenco.isEmpty())
            elenco.last().testo += u'\n';
    }
    return elenco;
}

// Sets the start first and then the length counted from it; for example (0, 5) covers the first
// five characters.
void seleziona(RichTextBox *box, int inizio, int lunghezza)
{
    box->setSelStart(inizio);
    box->setSelLength(lunghezza);
}

// Turns the box's three-state answer into 1 for on, 0 for off and -1 for a mixed selection
// (nullopt), the encoding used by the attributi rows.
int comeIntero(std::optional<bool> stato)
{
    return stato ? int(*stato) : -1;
}

// Family, size, bold and italic of each character of the first paragraph.
QStringList caratteri(const QTextDocument &documento)
{
    // One entry per character, so "alfa beta" gives nine entries; bold and italic print as 1 or 0.
    QStringList elenco;
    const QTextBlock blocco = documento.firstBlock();
    for (auto it = blocco.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat f = it.fragment().charFormat();
        // Resolving against the document's default font fills in whatever the fragment leaves
        // unset, so text with no format of its own shows the default family and size.
        const QFont font = f.font().resolve(documento.defaultFont());
        for (qsizetype i = 0; i < it.fragment().length(); ++i)
            elenco << u"%1 %2 %3 %4"_s.arg(font.family()).arg(font.pointSizeF()).arg(font.bold()).arg(font.italic());
    }
    return elenco;
}

} // namespace

// Each slot with a _data partner runs once per row of that table, with a fresh EditorProva for
// every row.
class TestFrmRtfeditor : public QObject
{
    Q_OBJECT

private slots:
    void avvio();
    void toolbar_data();
    void toolbar();
    void chiaviIgnorate_data();
    void chiaviIgnorate();
    void attributi_data();
    void attributi();
    void allineamento_data();
    void allineamento();
    void ridimensiona_data();
    void ridimensiona();
    void nuovo_data();
    void nuovo();
    void carattere_data();
    void carattere();
    void carattereCambiaSoloIlScelto_data();
    void carattereCambiaSoloIlScelto();
    void colore_data();
    void colore();
    void salvaEApri();
    void salvaAggiungeEstensione_data();
    void salvaAggiungeEstensione();
    void erroriFile_data();
    void erroriFile();
    void uscita_data();
    void uscita();
    void stampa_data();
    void stampa();
};

void TestFrmRtfeditor::avvio()
{
    // Two lines of text, loaded as the report copy the editor opens with.
    EditorProva e(EditorProva::rtfDi(u"Rapporto\ndi prova"_s));
    // Waits until the window is on screen, since size, frame and position are only final then.
    QVERIFY(QTest::qWaitForWindowExposed(e.finestra));
    FrmRtfeditor *f = e.finestra;
    QCOMPARE(f->objectName(), u"frmRtfeditor"_s);
    QCOMPARE(f->windowTitle(), u"Rapportino"_s);
    QVERIFY(f->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(!f->isModal());
    QVERIFY(!f->windowIcon().isNull());
    QVERIFY(f->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(f->windowFlags() & Qt::WindowMaximizeButtonHint);
    // The client size is the twip size converted to pixels.
    QCOMPARE(f->size(), twips::size(10755, 8400));

    // Centred on the screen, allowing for the frame assumed before the window is framed.
    const QRect schermo = f->screen()->availableGeometry();
    QVERIFY(qAbs(f->frameGeometry().center().x() - schermo.center().x()) <= 8);
    QVERIFY(qAbs(f->frameGeometry().center().y() - schermo.center().y()) <= 20);

    auto *barra = f->findChild<QToolBar *>(u"Toolbar1"_s);
    QCOMPARE(barra->height(), twips::px(420));
    QCOMPARE(barra->toolButtonStyle(), Qt::ToolButtonIconOnly);
    // The toolbar sits at the very top of the client area.
    QCOMPARE(barra->mapTo(f, QPoint(0, 0)).y(), 0);
    QCOMPARE(e.box()->objectName(), u"RichTextBox1"_s);
    // The box starts 480 twips down, below the 420-twip toolbar.
    QCOMPARE(e.box()->mapTo(f, QPoint(0, 0)), twips::punto(0, 480));

    // These four command buttons exist as children but stay hidden; the toolbar actions are what
    // the user sees.
    for (const QString &nome : {u"cmdApri"_s, u"cmdSalva"_s, u"cmdStampa"_s, u"cmdEsci"_s}) {
        auto *pulsante = f->findChild<QPushButton *>(nome);
        QVERIFY2(pulsante, qPrintable(nome));
        QVERIFY(!pulsante->isVisible());
    }

    // The copy, laid out at the page's line width (A4 less two 360-twip margins), unchanged.
    QCOMPARE(e.box()->text(), u"Rapporto\r\ndi prova"_s);
    QCOMPARE(e.box()->lineWrapMode(), QTextEdit::FixedPixelWidth);
    // 11906 - 720 = 11186 twips, converted to pixels, as the fixed line width.
    QCOMPARE(e.box()->lineWrapColumnOrWidth(), twips::px(11906 - 720));
    // Loading the copy counts neither as a change nor as an undoable step.
    QVERIFY(!e.box()->document()->isModified());
    QVERIFY(!e.box()->document()->isUndoAvailable());
    // The default printer starts in portrait.
    QCOMPARE(e.stampanti.orientamento(), QPageLayout::Portrait);
    // Opening the editor shows no message.
    QVERIFY(e.dialoghi.messaggi.isEmpty());
}

// One row per toolbar action, in order, so each row's index is the action's position in the bar.
void TestFrmRtfeditor::toolbar_data()
{
    QTest::addColumn<int>("posizione");
    QTest::addColumn<QString>("chiave");
    QTest::addColumn<QString>("suggerimento");
    QTest::addColumn<QString>("immagine"); // empty: separator or placeholder

    // Sixteen entries; an empty key stands both for the separator and for the second placeholder,
    // and an empty picture means neither has an icon.
    const struct
    {
        const char16_t *chiave, *suggerimento, *immagine;
    } pulsanti[] = {
        {u"Nuovo", u"", u"nuovo"},
        {u"apri", u"Apri", u"apri"},
        {u"salva", u"Salva", u"salva"},
        {u"stampa", u"Stampa", u"stampa"},
        {u"", u"", u""}, // separator
        {u"left", u"Allinea a sinistra", u"sinistra"},
        {u"center", u"Centra", u"centro"},
        {u"right", u"Allinea a destra", u"destra"},
        {u"testo", u"Tipo carattere", u"carattere"},
        {u"grassetto", u"Testo grassetto", u"grassetto"},
        {u"sottolineato", u"Testo sottolineato", u"sottolineato"},
        {u"italico", u"Corsivetto", u"corsivo"},
        {u"colore", u"Cambia colore", u"colore"},
        {u"segnaposto", u"", u""},
        {u"", u"", u""}, // second placeholder, no key
        {u"esci", u"Esci", u"esci"},
    };
    int posizione = 0;
    for (const auto &p : pulsanti) {
        const QString chiave = QString::fromUtf16(p.chiave);
        // Rows are named by position and key, for example "0 Nuovo", or just "4" for the
        // separator.
        QTest::addRow("%d %s", posizione, qPrintable(chiave))
            << posizione << chiave << QString::fromUtf16(p.suggerimento) << QString::fromUtf16(p.immagine);
        ++posizione;
    }
}

void TestFrmRtfeditor::toolbar()
{
    QFETCH(int, posizione);
    QFETCH(QString, chiave);
    QFETCH(QString, suggerimento);
    QFETCH(QString, immagine);

    EditorProva e;
    auto *barra = e.finestra->findChild<QToolBar *>(u"Toolbar1"_s);
    const QList<QAction *> azioni = barra->actions();
    // Exactly sixteen actions, so every position in the table exists.
    QCOMPARE(azioni.size(), 16);
    QAction *azione = azioni.at(posizione);
    QCOMPARE(azione->objectName(), chiave);
    QCOMPARE(azione->toolTip(), suggerimento);
    // The separator and the placeholders carry no icon and have no tool tip.
    if (immagine.isEmpty()) {
        // The separator, or a placeholder: no picture, no width.
        QVERIFY(azione->icon().isNull());
        if (!azione->isSeparator()) {
            auto *segnaposto = qobject_cast<QWidgetAction *>(azione);
            QVERIFY(segnaposto);
            // A placeholder is a widget action whose widget takes no room in the bar.
            QCOMPARE(barra->widgetForAction(azione)->width(), 0);
        } else {
            // Only position 4 is a real separator.
            QCOMPARE(posizione, 4);
        }
        return;
    }
    // The expected picture is the same SVG resource drawn at 16 x 16; both images are brought to
    // one pixel format before they are compared.
    const QImage attesa = QIcon(u":/editor/"_s + immagine + u".svg"_s).pixmap(16, 16).toImage();
    QVERIFY(!attesa.isNull());
    QCOMPARE(azione->icon().pixmap(16, 16).toImage().convertToFormat(attesa.format()), attesa);
    // Only the save action carries a status tip.
    if (chiave == u"salva")
        QCOMPARE(azione->statusTip(), u"salva con nome"_s);
}

// Keys that match no action: wrong case, no key, a placeholder, or a key that belongs to a
// different menu.
void TestFrmRtfeditor::chiaviIgnorate_data()
{
    QTest::addColumn<QString>("chiave");
    QTest::newRow("segnaposto") << u"segnaposto"_s;
    QTest::newRow("senza chiave") << QString();
    QTest::newRow("nuovo minuscolo") << u"nuovo"_s;
    QTest::newRow("Esci maiuscolo") << u"Esci"_s;
    QTest::newRow("APRI") << u"APRI"_s;
    QTest::newRow("Grassetto") << u"Grassetto"_s;
    QTest::newRow("chiave del menu principale") << u"relazione"_s;
}

// Calls the click handler directly with a stray action and with null; neither may change the text,
// open a dialog or print.
void TestFrmRtfeditor::chiaviIgnorate()
{
    QFETCH(QString, chiave);
    EditorProva e;
    seleziona(e.box(), 0, 5);
    QAction estranea;
    estranea.setObjectName(chiave);
    // A stray action with any of the listed names must be ignored.
    e.finestra->Toolbar1_ButtonClick(&estranea);
    e.finestra->Toolbar1_ButtonClick(nullptr);
    // Lets any queued reaction run before the checks.
    QCoreApplication::processEvents();

    QVERIFY(e.finestra);
    QVERIFY(e.finestra->isVisible());
    QVERIFY(!e.box()->document()->isModified());
    // The selection over "Prima" is still not bold, so no formatting key ran.
    QCOMPARE(comeIntero(e.box()->selBold()), 0);
    QVERIFY(e.dialoghi.messaggi.isEmpty());
    QVERIFY(e.dialoghi.richiesteApri.isEmpty());
    QVERIFY(e.dialoghi.richiesteSalva.isEmpty());
    QVERIFY(e.dialoghi.inattesi.isEmpty());
    // No print was made either.
    QVERIFY(!QFile::exists(e.stampanti.percorso()));
}

// Each row fixes the starting state of one attribute and its state after one click and after two.
void TestFrmRtfeditor::attributi_data()
{
    QTest::addColumn<QString>("chiave");
    // The other values "punteggiata", "ondulata" and "tratteggiata" start with that underline
    // style over the whole text.
    QTest::addColumn<QString>("selezione"); // "tutta", "metà" (first word only on), "punto" (insertion point)
    QTest::addColumn<int>("prima");         // 1 on, 0 off, -1 mixed
    QTest::addColumn<int>("dopoUno");
    QTest::addColumn<int>("dopoDue");

    // The toggle rule for each key: on goes off and back on, off goes on and back off, and a mixed
    // selection goes on first and then off.
    for (const QString &chiave : {u"grassetto"_s, u"italico"_s, u"sottolineato"_s}) {
        const QByteArray c = chiave.toUtf8();
        QTest::addRow("%s tutto attivo", c.constData()) << chiave << u"tutta"_s << 1 << 0 << 1;
        QTest::addRow("%s tutto spento", c.constData()) << chiave << u"tutta"_s << 0 << 1 << 0;
        QTest::addRow("%s misto", c.constData()) << chiave << u"metà"_s << -1 << 1 << 0;
        QTest::addRow("%s al cursore", c.constData()) << chiave << u"punto"_s << 0 << 1 << 0;
    }
    // Any underline counts as one: the first click takes it off.
    QTest::addRow("sottolineato punteggiato") << u"sottolineato"_s << u"punteggiata"_s << 1 << 0 << 1;
    QTest::addRow("sottolineato ondulato") << u"sottolineato"_s << u"ondulata"_s << 1 << 0 << 1;
    QTest::addRow("sottolineato tratteggiato") << u"sottolineato"_s << u"tratteggiata"_s << 1 << 0 << 1;
}

void TestFrmRtfeditor::attributi()
{
    QFETCH(QString, chiave);
    QFETCH(QString, selezione);
    QFETCH(int, prima);
    QFETCH(int, dopoUno);
    QFETCH(int, dopoDue);

    EditorProva e(EditorProva::rtfDi(u"alfa beta"_s));
    RichTextBox *box = e.box();
    // Sets the attribute named by the key on the current selection.
    const auto imposta = [&](bool attivo) {
        if (chiave == u"grassetto")
            box->setSelBold(attivo);
        else if (chiave == u"italico")
            box->setSelItalic(attivo);
        else
            box->setSelUnderline(attivo);
    };
    // Reads the attribute named by the key over the current selection, in the 1/0/-1 encoding.
    const auto stato = [&] {
        if (chiave == u"grassetto")
            return comeIntero(box->selBold());
        if (chiave == u"italico")
            return comeIntero(box->selItalic());
        return comeIntero(box->selUnderline());
    };
    // Puts the insertion point between "alfa" and " beta" with nothing selected, so the keys act
    // on the format for typing.
    if (selezione == u"punto") {
        box->setSelStart(4);
    } else if (selezione == u"punteggiata" || selezione == u"ondulata" || selezione == u"tratteggiata") {
        // Nine characters select the whole of "alfa beta".
        seleziona(box, 0, 9);
        QTextCharFormat linea;
        linea.setUnderlineStyle(selezione == u"punteggiata" ? QTextCharFormat::DotLine
                                : selezione == u"ondulata"  ? QTextCharFormat::WaveUnderline
                                                            : QTextCharFormat::DashUnderline);
        // Merging only sets the underline style and keeps every other format.
        box->mergeCurrentCharFormat(linea);
    } else {
        seleziona(box, 0, 9);
        // For "metà", prima is -1, so this first turns the attribute off everywhere; then only
        // "alfa" is turned on and the whole text is selected again, which reads as mixed.
        imposta(prima == 1);
        if (selezione == u"metà") {
            seleziona(box, 0, 4);
            imposta(true);
            seleziona(box, 0, 9);
        }
    }
    // Checks the starting state before any key is pressed.
    QCOMPARE(stato(), prima);

    e.premi(chiave);
    QCOMPARE(stato(), dopoUno);
    e.premi(chiave);
    QCOMPARE(stato(), dopoDue);
    // The selection stays as it was.
    QCOMPARE(box->selLength(), selezione == u"punto" ? 0 : 9);
    // Off is no line of any kind.
    if (dopoDue == 0 && selezione != u"punto")
        QCOMPARE(box->textCursor().charFormat().underlineStyle(), QTextCharFormat::NoUnderline);
}

// Each row presses its keys in turn, and the last key decides the alignment.
void TestFrmRtfeditor::allineamento_data()
{
    QTest::addColumn<QStringList>("chiavi");
    QTest::addColumn<int>("attesa");

    QTest::newRow("destra poi sinistra") << QStringList{u"right"_s, u"left"_s} << int(Qt::AlignLeft);
    QTest::newRow("centro") << QStringList{u"center"_s} << int(Qt::AlignHCenter);
    QTest::newRow("destra") << QStringList{u"right"_s} << int(Qt::AlignRight);
    QTest::newRow("sinistra, centro, destra") << QStringList{u"left"_s, u"center"_s, u"right"_s}
                                              << int(Qt::AlignRight);
}

void TestFrmRtfeditor::allineamento()
{
    QFETCH(QStringList, chiavi);
    QFETCH(int, attesa);

    // Four paragraphs, so the untouched first and last show that only the selected ones change.
    EditorProva e(EditorProva::rtfDi(u"uno\ndue\ntre\nquattro"_s));
    // From inside the second paragraph into the third: only those two change.
    seleziona(e.box(), 6, 6);
    for (const QString &chiave : chiavi)
        e.premi(chiave);

    QList<int> allineamenti;
    // Compares only the horizontal part of each block's alignment, without AlignAbsolute.
    for (QTextBlock b = e.box()->document()->begin(); b.isValid(); b = b.next())
        allineamenti << int(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute);
    QCOMPARE(allineamenti, (QList<int>{int(Qt::AlignLeft), attesa, attesa, int(Qt::AlignLeft)}));
}

// Relative rows add to the window's opening frame size; absolute rows give the frame size itself.
void TestFrmRtfeditor::ridimensiona_data()
{
    QTest::addColumn<int>("larghezza"); // new outer size in twips, relative to the first
    QTest::addColumn<int>("altezza");
    QTest::addColumn<bool>("assoluta"); // sizes are absolute, not relative

    QTest::newRow("più largo di 1000 twips") << 1000 << 0 << false;
    QTest::newRow("più alto di 1000 twips") << 0 << 1000 << false;
    QTest::newRow("più piccolo") << -2000 << -1500 << false;
    QTest::newRow("più basso di 1500 twips") << 6000 << 1200 << true;
    QTest::newRow("più stretto di 300 twips") << 150 << 5000 << true;
    QTest::newRow("minuscolo") << 150 << 150 << true;
}

void TestFrmRtfeditor::ridimensiona()
{
    QFETCH(int, larghezza);
    QFETCH(int, altezza);
    QFETCH(bool, assoluta);

    EditorProva e;
    QVERIFY(QTest::qWaitForWindowExposed(e.finestra));
    FrmRtfeditor *f = e.finestra;
    f->setMinimumSize(1, 1); // let it go below what the toolbar would ask for
    RichTextBox *box = e.box();
    // Rule as the window opens: outer size less 300 twips across and 1500 down.
    QCOMPARE(box->size(), f->frameGeometry().size() - twips::size(300, 1500));

    const QSize prima = box->size();
    const QSize esternoPrima = f->frameGeometry().size();
    // The frame's thickness is the frame size minus the client size; resize takes a client size,
    // so subtracting it makes the frame come out at esterno.
    const QSize cornice = esternoPrima - f->size();
    const QSize esterno = assoluta ? twips::size(larghezza, altezza) : esternoPrima + twips::size(larghezza, altezza);
    f->resize(esterno - cornice);
    // Polls, since the new frame geometry can arrive after resize returns.
    QTRY_COMPARE(f->frameGeometry().size(), esterno);

    // The box should be the frame less 300 twips across and 1500 down. Where that is negative, the
    // box keeps its previous side: "minuscolo" at 150 x 150 twips gives -150 x -1350, and the box
    // stays as it was.
    const QSize attesa = esterno - twips::size(300, 1500);
    // For "più stretto di 300 twips", 150 - 300 is negative, so the width stays, while the height
    // becomes 5000 - 1500 = 3500 twips.
    QCOMPARE(box->width(), attesa.width() >= 0 ? attesa.width() : prima.width());
    QCOMPARE(box->height(), attesa.height() >= 0 ? attesa.height() : prima.height());
    // In relative rows the box grows or shrinks by exactly the amount the frame did.
    if (!assoluta)
        QCOMPARE(box->size() - prima, twips::size(larghezza, altezza));
}

// The answer given to the confirmation, and whether the text should then be gone.
void TestFrmRtfeditor::nuovo_data()
{
    QTest::addColumn<int>("risposta");
    QTest::addColumn<bool>("svuotato");
    QTest::newRow("Sì") << int(QMessageBox::Yes) << true;
    QTest::newRow("No") << int(QMessageBox::No) << false;
}

void TestFrmRtfeditor::nuovo()
{
    QFETCH(int, risposta);
    QFETCH(bool, svuotato);

    EditorProva e(EditorProva::rtfDi(u"Uno\nDue"_s));
    const QString prima = e.box()->text();
    // The answer is queued before the key is pressed, because the question is asked during the
    // press.
    e.dialoghi.prossimaRisposta(QMessageBox::StandardButton(risposta));
    e.premi(u"Nuovo"_s);

    // Exactly one question, whichever answer is given.
    QCOMPARE(e.dialoghi.messaggi.size(), 1);
    const Messaggio &m = e.dialoghi.messaggi.first();
    QCOMPARE(m.testo, u"Stai aprendo un documento nuovo. Questa operazione cancellerà definitivamente il "
                      u"documento precedente (ma non un eventuale contenuto di appunti). Sei sicuro?"_s);
    QCOMPARE(m.titolo, u"Attenzione!"_s);
    QCOMPARE(m.icona, QMessageBox::Critical);
    QCOMPARE(m.pulsanti, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(m.predefinito, QMessageBox::No);

    // Yes empties the box and marks it modified; No leaves text and modified state as they were.
    QCOMPARE(e.box()->text(), svuotato ? QString() : prima);
    QCOMPARE(e.box()->document()->isModified(), svuotato);
    if (svuotato) {
        // One undo step brings the whole text back.
        e.box()->undo();
        QCOMPARE(e.box()->text(), prima);
    }
}

// Each row gives the chooser's reply; nullopt means the chooser is cancelled.
void TestFrmRtfeditor::carattere_data()
{
    QTest::addColumn<bool>("grassettoPrima");
    QTest::addColumn<std::optional<QFont>>("scelto");

    QFont serif(u"DejaVu Serif"_s);
    serif.setPointSizeF(14);
    serif.setBold(true);
    serif.setItalic(true);
    QFont mono(u"DejaVu Sans Mono"_s);
    mono.setPointSizeF(8);

    QTest::newRow("grassetto corsivo su testo normale") << false << std::optional<QFont>(serif);
    QTest::newRow("normale su testo grassetto") << true << std::optional<QFont>(mono);
    QTest::newRow("grassetto su testo grassetto") << true << std::optional<QFont>(serif);
    QTest::newRow("annullato") << true << std::optional<QFont>();
}

void TestFrmRtfeditor::carattere()
{
    QFETCH(bool, grassettoPrima);
    QFETCH(std::optional<QFont>, scelto);

    EditorProva e(EditorProva::rtfDi(u"alfa beta"_s));
    RichTextBox *box = e.box();
    seleziona(box, 0, 4);
    // Gives "alfa" a known font, so the chooser can be checked to start from it.
    box->setSelFontName(u"Liberation Serif"_s);
    box->setSelFontSize(12.0f);
    box->setSelBold(grassettoPrima);
    // Clears the modified flag, so the checks below see only what the chooser changed.
    box->document()->setModified(false);
    // A snapshot of the runs, to compare after a cancel and after the undo.
    const QList<Tratto> prima = tratti(*box->document());

    // Queues the chooser's reply before the key opens it.
    e.dialoghi.prossimoCarattere(scelto);
    e.premi(u"testo"_s);

    // The chooser starts from the selection's font.
    QCOMPARE(e.dialoghi.caratteriIniziali.size(), 1);
    QCOMPARE(e.dialoghi.caratteriIniziali.first().family(), u"Liberation Serif"_s);
    QCOMPARE(e.dialoghi.caratteriIniziali.first().pointSizeF(), 12.0);
    QCOMPARE(e.dialoghi.caratteriIniziali.first().bold(), grassettoPrima);

    const QTextCharFormat formato = box->textCursor().charFormat();
    if (!scelto) {
        // Cancelling changes nothing: the flag, the runs and the selection's family are all as
        // before.
        QVERIFY(!box->document()->isModified());
        QCOMPARE(tratti(*box->document()), prima);
        QCOMPARE(formato.font().family(), u"Liberation Serif"_s);
        return;
    }
    QCOMPARE(formato.font().family(), scelto->family());
    QCOMPARE(formato.fontPointSize(), scelto->pointSizeF());
    // Bold and italic come from the chosen font, whatever "alfa" was before, including bold taken
    // off.
    QCOMPARE(box->selBold(), std::optional<bool>(scelto->bold()));
    QCOMPARE(box->selItalic(), std::optional<bool>(scelto->italic()));
    // "beta" is outside the selection.
    QTextCursor beta(box->document());
    // Position 7 lies inside "beta"; the cursor reports the format of the character before it,
    // which is outside the selection.
    beta.setPosition(7);
    QCOMPARE(beta.charFormat().font().family(), box->document()->defaultFont().family());
    QVERIFY(!beta.charFormat().fontItalic());

    // One undo step takes back family, size, bold and italic together.
    box->undo();
    QCOMPARE(tratti(*box->document()), prima);
    // Selects "alfa" again to read its restored format after the undo.
    seleziona(box, 0, 4);
    QCOMPARE(box->textCursor().charFormat().font().family(), u"Liberation Serif"_s);
    QCOMPARE(box->textCursor().charFormat().fontPointSize(), 12.0);
}

// Each row says whether the selection runs backwards, which property the user changes, and the
// expected font of each of the nine characters afterwards.
void TestFrmRtfeditor::carattereCambiaSoloIlScelto_data()
{
    QTest::addColumn<bool>("indietro"); // selected from the end to the start
    QTest::addColumn<QString>("cambia"); // what the user changes in the chooser
    QTest::addColumn<QStringList>("dopo"); // family size bold italic of the nine characters

    // "alfa" is Liberation Serif 12 bold, " beta" has no format of its own: the document's
    // default font (Arial 9.75 or its twin) shows.
    const QString predefinito = QFont(RichTextBox::fontPredefinito()).resolve(RichTextBox::fontPredefinito()).family();
    // Four entries for "alfa" and five for " beta", its leading space included.
    const auto righe = [](const QString &alfa, const QString &beta) {
        return QStringList(4, alfa) + QStringList(5, beta);
    };
    const QString alfa = u"Liberation Serif 12 1 0"_s;
    const QString beta = predefinito + u" 9.75 0 0"_s;
    // Pressing OK without changing anything leaves both words' fonts as they were.
    QTest::newRow("OK senza cambiare") << false << QString() << righe(alfa, beta);
    QTest::newRow("OK senza cambiare, selezione all'indietro") << true << QString() << righe(alfa, beta);
    // Only the size goes to 16 on both words; family and bold stay each word's own.
    QTest::newRow("solo la dimensione") << false << u"dimensione"_s
                                        << righe(u"Liberation Serif 16 1 0"_s, predefinito + u" 16 0 0"_s);
    QTest::newRow("solo il corsivo") << true << u"corsivo"_s
                                     << righe(u"Liberation Serif 12 1 1"_s, predefinito + u" 9.75 0 1"_s);
    // Only the family goes to DejaVu Serif; "alfa" keeps 12 and bold, " beta" keeps 9.75.
    QTest::newRow("solo la famiglia") << false << u"famiglia"_s
                                      << righe(u"DejaVu Serif 12 1 0"_s, u"DejaVu Serif 9.75 0 0"_s);
}

// The chooser opens on the font of the selection's first character, and only what the user
// changes there changes in the text: a mixed selection keeps the rest of its formats.
void TestFrmRtfeditor::carattereCambiaSoloIlScelto()
{
    QFETCH(bool, indietro);
    QFETCH(QString, cambia);
    QFETCH(QStringList, dopo);

    EditorProva e(EditorProva::rtfDi(u"alfa beta"_s));
    RichTextBox *box = e.box();
    // Plain text replaces the loaded copy, leaving " beta" with no format of its own, as the rows
    // expect.
    box->setText(u"alfa beta"_s);
    seleziona(box, 0, 4);
    box->setSelFontName(u"Liberation Serif"_s);
    box->setSelFontSize(12.0f);
    box->setSelBold(true);
    box->document()->setModified(false);
    QTextCursor selezione(box->document());
    // Going backwards puts the anchor at 9 and the cursor at 0; the chooser must still open on the
    // first character's font.
    selezione.setPosition(indietro ? 9 : 0);
    selezione.setPosition(indietro ? 0 : 9, QTextCursor::KeepAnchor);
    box->setTextCursor(selezione);

    // The reply starts from the font the chooser opens with, so that only the property named by
    // the row differs.
    QFont risposta(u"Liberation Serif"_s);
    risposta.setPointSizeF(12);
    risposta.setBold(true);
    if (cambia == u"dimensione")
        risposta.setPointSizeF(16);
    else if (cambia == u"corsivo")
        risposta.setItalic(true);
    else if (cambia == u"famiglia")
        risposta.setFamily(u"DejaVu Serif"_s);
    e.dialoghi.prossimoCarattere(risposta);
    e.premi(u"testo"_s);

    QCOMPARE(e.dialoghi.caratteriIniziali.size(), 1);
    const QFont iniziale = e.dialoghi.caratteriIniziali.first();
    QCOMPARE(iniziale.family(), u"Liberation Serif"_s);
    QCOMPARE(iniziale.pointSizeF(), 12.0);
    QVERIFY(iniziale.bold());
    QVERIFY(!iniziale.italic());
    QCOMPARE(caratteri(*box->document()), dopo);
    // The document counts as changed only when the user changed something in the chooser.
    QCOMPARE(box->document()->isModified(), !cambia.isEmpty());
}

void TestFrmRtfeditor::colore_data()
{
    // The chooser returns this colour; an invalid one is read as cancel.
    QTest::addColumn<QColor>("scelto"); // invalid: cancelled
    QTest::newRow("blu") << QColor(0, 0, 255);
    QTest::newRow("annullato") << QColor();
}

void TestFrmRtfeditor::colore()
{
    QFETCH(QColor, scelto);

    EditorProva e(EditorProva::rtfDi(u"alfa beta"_s));
    RichTextBox *box = e.box();
    // Selects "beta" and gives it a red shade to start from.
    seleziona(box, 5, 4);
    box->setSelColor(QColor(200, 0, 0));
    box->document()->setModified(false);

    // An invalid colour becomes nullopt, the chooser's cancel.
    e.dialoghi.prossimoColore(scelto.isValid() ? std::optional<QColor>(scelto) : std::nullopt);
    e.premi(u"colore"_s);

    // The chooser opens on the selection's current colour.
    QCOMPARE(e.dialoghi.coloriIniziali, QList<QColor>{QColor(200, 0, 0)});
    // A chosen colour replaces the red; a cancel leaves it.
    QCOMPARE(box->selColor(), scelto.isValid() ? scelto : QColor(200, 0, 0));
    QCOMPARE(box->document()->isModified(), scelto.isValid());
    // "alfa" keeps the default colour.
    seleziona(box, 0, 4);
    // "alfa" still shows the palette's text colour.
    QCOMPARE(box->selColor(), box->palette().color(QPalette::Text));
}

// Formats three words in different ways, saves, clears, opens the file again and expects the same
// text and runs.
void TestFrmRtfeditor::salvaEApri()
{
    EditorProva e(EditorProva::rtfDi(u"Titolo\nalfa beta gamma\nfine"_s));
    RichTextBox *box = e.box();
    seleziona(box, 0, 6);
    e.premi(u"center"_s);
    e.premi(u"sottolineato"_s);
    seleziona(box, 8, 4);
    e.premi(u"grassetto"_s);
    seleziona(box, 13, 4);
    e.premi(u"italico"_s);
    e.dialoghi.prossimoColore(QColor(0, 128, 0));
    e.premi(u"colore"_s);
    const QString testo = box->text();
    const QList<Tratto> formato = tratti(*box->document());
    QVERIFY(box->document()->isModified());

    // The folder the chooser would start in before anything has been saved.
    const QString cartellaIniziale = e.dialoghi.cartellaRecente();
    const QString percorso = e.file(u"copia.rtf"_s);
    e.dialoghi.prossimoFile(percorso);
    e.premi(u"salva"_s);
    QVERIFY(QFile::exists(percorso));
    QVERIFY(!box->document()->isModified());
    QCOMPARE(e.dialoghi.richiesteSalva.size(), 1);
    const RichiestaFile salva = e.dialoghi.richiesteSalva.first();
    QCOMPARE(salva.filtri, QStringList{u"file RTF (*.rtf)"_s});
    // The first save starts in that recent folder and proposes no name.
    QCOMPARE(salva.cartella, cartellaIniziale);
    QCOMPARE(salva.nomeProposto, QString());
    QVERIFY(salva.chiediSovrascrittura);

    // Yes to the new-document question clears the box before the file is opened again.
    e.dialoghi.prossimaRisposta(QMessageBox::Yes);
    e.premi(u"Nuovo"_s);
    QCOMPARE(box->text(), QString());

    e.dialoghi.prossimoFile(percorso);
    e.premi(u"apri"_s);
    QCOMPARE(e.dialoghi.richiesteApri.size(), 1);
    const RichiestaFile apri = e.dialoghi.richiesteApri.first();
    QCOMPARE(apri.filtri, QStringList{u"file RTF (*.rtf)"_s});
    // The folder and the name the chooser last held, shared by open and save.
    QCOMPARE(apri.cartella, e.cartella.path());
    QCOMPARE(apri.nomeProposto, u"copia.rtf"_s);

    QCOMPARE(box->text(), testo);
    QCOMPARE(tratti(*box->document()), formato);
    QVERIFY(!box->document()->isModified());
    // The only message so far is the new-document question.
    QVERIFY(e.dialoghi.messaggi.size() == 1 && e.dialoghi.inattesi.isEmpty());

    // Saving again proposes the same name, and the chooser is asked to confirm the overwrite.
    e.dialoghi.prossimoFile(percorso);
    e.premi(u"salva"_s);
    QCOMPARE(e.dialoghi.richiesteSalva.last().nomeProposto, u"copia.rtf"_s);
    QVERIFY(e.dialoghi.richiesteSalva.last().chiediSovrascrittura);
}

// Each row gives the name typed, the file expected in the folder, whether a file named
// relazione.rtf is there already, and the answer to the replace question.
void TestFrmRtfeditor::salvaAggiungeEstensione_data()
{
    QTest::addColumn<QString>("digitato"); // the name typed in the chooser
    QTest::addColumn<QString>("salvato");  // the file written; empty: none
    QTest::addColumn<bool>("esiste");      // the file with the whole name is there already
    QTest::addColumn<int>("risposta");     // to the question whether to replace it

    // NoButton means no question is expected and no answer is queued.
    const int nessuna = int(QMessageBox::NoButton);
    QTest::newRow("senza estensione") << u"relazione"_s << u"relazione.rtf"_s << false << nessuna;
    QTest::newRow("con .rtf") << u"relazione.rtf"_s << u"relazione.rtf"_s << false << nessuna;
    // An upper-case .RTF counts as the extension, and no second one is added.
    QTest::newRow("con .RTF") << u"RELAZIONE.RTF"_s << u"RELAZIONE.RTF"_s << false << nessuna;
    // A different extension the user typed is kept as it is.
    QTest::newRow("altra estensione scelta") << u"relazione.txt"_s << u"relazione.txt"_s << false << nessuna;
    // A trailing dot counts as no extension: "relazione." becomes "relazione.rtf".
    QTest::newRow("punto finale") << u"relazione."_s << u"relazione.rtf"_s << false << nessuna;
    QTest::newRow("senza estensione, file già presente, sostituito") << u"relazione"_s << u"relazione.rtf"_s
                                                                   << true << int(QMessageBox::Yes);
    // Answering No writes nothing and keeps the old file.
    QTest::newRow("senza estensione, file già presente, tenuto") << u"relazione"_s << QString() << true
                                                                 << int(QMessageBox::No);
}

// A name typed without extension gets ".rtf", so that the file shows under the RTF filter;
// a file with the whole name is replaced only when the user agrees.
void TestFrmRtfeditor::salvaAggiungeEstensione()
{
    QFETCH(QString, digitato);
    QFETCH(QString, salvato);
    QFETCH(bool, esiste);
    QFETCH(int, risposta);

    EditorProva e(EditorProva::rtfDi(u"Testo salvato"_s));
    // The old content, to check afterwards whether it was replaced or kept.
    const QByteArray vecchio("{\\rtf1 vecchio}");
    if (esiste) {
        QFile file(e.file(u"relazione.rtf"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(vecchio), vecchio.size());
    }
    // An answer is queued only for the rows that expect the question.
    if (risposta != QMessageBox::NoButton)
        e.dialoghi.prossimaRisposta(QMessageBox::StandardButton(risposta));
    // Marks the document modified, so a successful save can be seen clearing the flag.
    e.box()->document()->setModified(true);
    e.dialoghi.prossimoFile(e.file(digitato));
    e.premi(u"salva"_s);

    QVERIFY(e.dialoghi.inattesi.isEmpty());
    // The replace question comes only when the file with ".rtf" added already exists.
    QCOMPARE(e.dialoghi.messaggi.size(), esiste ? 1 : 0);
    if (esiste) {
        QCOMPARE(e.dialoghi.messaggi.first().icona, QMessageBox::Warning);
        // The warning names that file with the platform's separators.
        QVERIFY(e.dialoghi.messaggi.first().testo.contains(QDir::toNativeSeparators(e.file(u"relazione.rtf"_s))));
    }
    // The folder should then hold the saved file, or only the old one when it was kept.
    QStringList attesi;
    if (!salvato.isEmpty())
        attesi << salvato;
    else if (esiste)
        attesi << u"relazione.rtf"_s;
    // The folder holds just the expected file and nothing else beside it.
    QCOMPARE(QDir(e.cartella.path()).entryList(QDir::Files), attesi);
    // The flag clears only when a file was written.
    QCOMPARE(e.box()->document()->isModified(), salvato.isEmpty());
    if (salvato.isEmpty()) {
        QFile file(e.file(u"relazione.rtf"_s));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), vecchio);
        return;
    }
    RichTextBox letto;
    // Reading the file back shows it holds the saved text.
    QVERIFY(letto.loadFile(e.file(salvato)));
    QCOMPARE(letto.text(), u"Testo salvato"_s);
}

void TestFrmRtfeditor::erroriFile_data()
{
    QTest::addColumn<QString>("chiave");
    // A relative name is placed in the temporary folder; an empty one means the chooser is
    // cancelled.
    QTest::addColumn<QString>("file");     // in the temporary folder unless absolute; empty: cancelled
    QTest::addColumn<QByteArray>("dentro"); // written there first, unless null
    QTest::addColumn<QString>("motivo");   // part of the error message; empty: no message
    QTest::addColumn<int>("limite");       // bytes a file may grow to while saving; 0: no limit

    // QByteArray("") is empty but not null, so an empty file is written; QByteArray() is null and
    // nothing is written.
    QTest::newRow("apri testo semplice") << u"apri"_s << u"testo.rtf"_s << QByteArray("solo testo\n")
                                         << u"non è un documento RTF"_s << 0;
    QTest::newRow("apri file vuoto") << u"apri"_s << u"vuoto.rtf"_s << QByteArray("") << u"vuoto"_s << 0;
    QTest::newRow("apri file mancante") << u"apri"_s << u"mancante.rtf"_s << QByteArray() << u"Impossibile aprire"_s << 0;
    QTest::newRow("apri annullato") << u"apri"_s << QString() << QByteArray() << QString() << 0;
    // /proc/version cannot be written as a file.
    QTest::newRow("salva in /proc") << u"salva"_s << u"/proc/version"_s << QByteArray()
                                    << u"Impossibile salvare"_s << 0;
    QTest::newRow("salva in cartella mancante") << u"salva"_s << u"manca/copia.rtf"_s << QByteArray()
                                                << u"Impossibile salvare"_s << 0;
    QTest::newRow("salva annullato") << u"salva"_s << QString() << QByteArray() << QString() << 0;
    // The last write is buffered: only its flush fails, and the old file must stay whole.
    QTest::newRow("salva su disco pieno") << u"salva"_s << u"copia.rtf"_s << QByteArray("{\\rtf1 vecchio}")
                                          << u"Impossibile salvare"_s << 64;
}

void TestFrmRtfeditor::erroriFile()
{
    QFETCH(QString, chiave);
    QFETCH(QString, file);
    QFETCH(QByteArray, dentro);
    QFETCH(QString, motivo);
    QFETCH(int, limite);

    // Bold on the first word makes the RTF snapshot depend on formatting as well as text.
    EditorProva e(EditorProva::rtfDi(u"Testo da tenere\nseconda riga"_s));
    RichTextBox *box = e.box();
    seleziona(box, 0, 5);
    box->setSelBold(true);
    const QByteArray prima = box->textRTF();
    // Relative names go into the temporary folder; absolute paths and the empty cancel are kept as
    // they are.
    const QString percorso = file.isEmpty() || file.startsWith(u'/') ? file : e.file(file);
    if (!dentro.isNull()) {
        QFile scritto(percorso);
        QVERIFY(scritto.open(QIODevice::WriteOnly));
        scritto.write(dentro);
    }

    e.dialoghi.prossimoFile(percorso);
    {
        // The optional lives only inside this block, so it is destroyed before the checks below
        // read any file.
        std::optional<LimiteFile> pieno;
        if (limite > 0)
            pieno.emplace(rlim_t(limite));
        e.premi(chiave);
    }

    // Neither a failed open nor a failed save touches the box's content.
    QCOMPARE(box->textRTF(), prima);
    // A save that fails leaves a file that was there as it was, and no other behind.
    if (chiave == u"salva" && !dentro.isNull()) {
        QFile scritto(percorso);
        QVERIFY(scritto.open(QIODevice::ReadOnly));
        QCOMPARE(scritto.readAll(), dentro);
        // The folder still holds only that file.
        QCOMPARE(QDir(e.cartella.path()).entryList(QDir::Files), QStringList{QFileInfo(percorso).fileName()});
    }
    // The box stays modified, whether the operation failed or was cancelled.
    QVERIFY(box->document()->isModified());
    QVERIFY(e.dialoghi.inattesi.isEmpty());
    if (motivo.isEmpty()) {
        QVERIFY(e.dialoghi.messaggi.isEmpty());
        // A cancelled chooser writes nothing and shows no message.
        QCOMPARE(QDir(e.cartella.path()).entryList(QDir::Files), QStringList());
        return;
    }
    QCOMPARE(e.dialoghi.messaggi.size(), 1);
    const Messaggio &m = e.dialoghi.messaggi.first();
    // A failure shows one critical message with a single OK button, naming the path and the
    // reason.
    QCOMPARE(m.icona, QMessageBox::Critical);
    QCOMPARE(m.pulsanti, QMessageBox::Ok);
    QVERIFY2(m.testo.contains(QDir::toNativeSeparators(percorso)), qPrintable(m.testo));
    QVERIFY2(m.testo.contains(motivo), qPrintable(m.testo));
}

void TestFrmRtfeditor::uscita_data()
{
    // Each row gives the way out, the copy loaded, the change made, the answers, and whether the
    // question, the closing and an error message are expected.
    QTest::addColumn<QString>("via");       // "esci": the toolbar; "chiudi": the frame's close button
    QTest::addColumn<QByteArray>("copia");  // the report copied in
    // "", "digitata", "svuotata" (typed, then all deleted), "salvata", "formattata" (no text typed)
    QTest::addColumn<QString>("modifica");
    QTest::addColumn<int>("risposta");      // answer to the question, if asked
    QTest::addColumn<QString>("file");      // answer to the save chooser: "", "ok", "/proc/version"
    QTest::addColumn<bool>("domanda");
    QTest::addColumn<bool>("chiusa");
    QTest::addColumn<bool>("errore");

    const QByteArray testo = EditorProva::rtfDi(u"Rapporto"_s);
    const QByteArray vuoto = EditorProva::rtfDi(QString());
    const int nessuna = QMessageBox::NoButton;
    const int si = QMessageBox::Yes;
    const int no = QMessageBox::No;

    // In these rows the toolbar exit asks only when there is text, changed or not; an empty
    // document, even one only formatted, leaves without asking.
    QTest::newRow("esci, vuoto") << u"esci"_s << vuoto << QString() << nessuna << QString() << false << true << false;
    QTest::newRow("esci, solo formato") << u"esci"_s << vuoto << u"formattata"_s << nessuna << QString() << false
                                        << true << false;
    QTest::newRow("esci, svuotato") << u"esci"_s << testo << u"svuotata"_s << nessuna << QString() << false << true
                                    << false;
    QTest::newRow("esci, copia intatta, No") << u"esci"_s << testo << QString() << no << QString() << true << true
                                             << false;
    QTest::newRow("esci, copia intatta, Sì") << u"esci"_s << testo << QString() << si << u"ok"_s << true << true
                                             << false;
    QTest::newRow("esci, modificato, No") << u"esci"_s << testo << u"digitata"_s << no << QString() << true << true
                                          << false;
    QTest::newRow("esci, modificato, Sì") << u"esci"_s << testo << u"digitata"_s << si << u"ok"_s << true << true
                                          << false;
    // Yes and then a cancelled save chooser leaves the window open.
    QTest::newRow("esci, Sì, salvataggio annullato") << u"esci"_s << testo << u"digitata"_s << si << QString() << true
                                                     << false << false;
    // Yes and then a failed save adds an error message, and the window stays open.
    QTest::newRow("esci, Sì, salvataggio fallito") << u"esci"_s << testo << u"digitata"_s << si << u"/proc/version"_s
                                                   << true << false << true;

    // In these rows the frame's close asks only when the document is modified, including one
    // emptied by typing; an untouched or already saved copy closes without asking.
    QTest::newRow("chiudi, copia intatta") << u"chiudi"_s << testo << QString() << nessuna << QString() << false
                                           << true << false;
    QTest::newRow("chiudi, salvato dopo la modifica") << u"chiudi"_s << testo << u"salvata"_s << nessuna << QString()
                                                      << false << true << false;
    QTest::newRow("chiudi, svuotato") << u"chiudi"_s << testo << u"svuotata"_s << no << QString() << true << true
                                      << false;
    QTest::newRow("chiudi, modificato, No") << u"chiudi"_s << testo << u"digitata"_s << no << QString() << true
                                            << true << false;
    QTest::newRow("chiudi, modificato, Sì") << u"chiudi"_s << testo << u"digitata"_s << si << u"ok"_s << true << true
                                            << false;
    QTest::newRow("chiudi, Sì, salvataggio annullato") << u"chiudi"_s << testo << u"digitata"_s << si << QString()
                                                       << true << false << false;
    QTest::newRow("chiudi, Sì, salvataggio fallito") << u"chiudi"_s << testo << u"digitata"_s << si
                                                     << u"/proc/version"_s << true << false << true;
}

void TestFrmRtfeditor::uscita()
{
    QFETCH(QString, via);
    QFETCH(QByteArray, copia);
    QFETCH(QString, modifica);
    QFETCH(int, risposta);
    QFETCH(QString, file);
    QFETCH(bool, domanda);
    QFETCH(bool, chiusa);
    QFETCH(bool, errore);

    EditorProva e(copia);
    RichTextBox *box = e.box();
    // Changes only formats through the toolbar, with no text typed.
    if (modifica == u"formattata") {
        e.premi(u"center"_s);
        e.premi(u"grassetto"_s);
        QVERIFY(box->document()->isModified());
    } else if (!modifica.isEmpty()) {
        box->setFocus();
        box->moveCursor(QTextCursor::End);
        // Types at the end of the text with real key events.
        QTest::keyClicks(box, u" aggiunto"_s);
    }
    if (modifica == u"svuotata") {
        // Ctrl+A selects everything and Delete removes it.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Delete);
        QCOMPARE(box->text(), QString());
    } else if (modifica == u"salvata") {
        e.dialoghi.prossimoFile(e.file(u"prima.rtf"_s));
        // Saves through the save command, which reports success, so the document counts as saved
        // before the close.
        QVERIFY(e.finestra->cmdSalva_Click());
    }
    const QString testo = box->text();
    // Save requests made so far, so that only the one caused by leaving is counted.
    const int salvatiPrima = int(e.dialoghi.richiesteSalva.size());

    if (risposta != QMessageBox::NoButton)
        e.dialoghi.prossimaRisposta(QMessageBox::StandardButton(risposta));
    // "ok" means a file in the temporary folder; any other value is passed as it is, so empty
    // cancels and /proc/version fails.
    const QString percorso = file == u"ok" ? e.file(u"uscita.rtf"_s) : file;
    // A file is queued only when the answer Yes leads to the save chooser.
    if (risposta == QMessageBox::Yes)
        e.dialoghi.prossimoFile(percorso);

    if (via == u"esci")
        e.premi(u"esci"_s);
    else
        QCOMPARE(e.finestra->close(), chiusa);

    // Asked once at most: the explicit exit must not be asked again by the close.
    QCOMPARE(e.dialoghi.messaggi.size(), qsizetype(domanda) + qsizetype(errore));
    if (domanda) {
        const Messaggio &m = e.dialoghi.messaggi.first();
        QCOMPARE(m.testo, u"Salvare modifiche prima di uscire?"_s);
        QCOMPARE(m.titolo, Dialoghi::titoloApplicazione());
        QCOMPARE(m.icona, QMessageBox::Warning);
        QCOMPARE(m.pulsanti, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(m.predefinito, QMessageBox::Yes);
    }
    if (errore)
        QCOMPARE(e.dialoghi.messaggi.last().icona, QMessageBox::Critical);
    // A save chooser opens exactly when the answer was Yes.
    QCOMPARE(e.dialoghi.richiesteSalva.size() - salvatiPrima, qsizetype(risposta == QMessageBox::Yes));
    if (file == u"ok") {
        RichTextBox letto;
        QVERIFY(letto.loadFile(percorso));
        // The saved file holds the text as it was on leaving, typed additions included.
        QCOMPARE(letto.text(), testo);
    }
    QVERIFY(e.dialoghi.inattesi.isEmpty());

    if (chiusa) {
        // WA_DeleteOnClose deletes the window through deleteLater, so the guarded pointer turns
        // null only after events run.
        QTRY_VERIFY(e.finestra.isNull());
        // The closed window is also gone from the list of loaded windows.
        QCOMPARE(e.finestre.conta(), 0);
    } else {
        QCoreApplication::processEvents();
        QVERIFY(e.finestra);
        QVERIFY(e.finestra->isVisible());
        // Staying open, the box still holds the text unchanged.
        QCOMPARE(box->text(), testo);
        // A later close is asked about again, and goes when answered No.
        e.dialoghi.prossimaRisposta(QMessageBox::No);
        QVERIFY(e.finestra->close());
        QTRY_VERIFY(e.finestra.isNull());
    }
}

// Each row says whether a printer is present, the PDF name to give when there isn't, the expected
// page size, and whether an error message should appear.
void TestFrmRtfeditor::stampa_data()
{
    QTest::addColumn<bool>("stampante");
    QTest::addColumn<QString>("file"); // answer to the PDF chooser when there is no printer
    QTest::addColumn<QSizeF>("formato"); // of the PDF written, in points; empty: none written
    QTest::addColumn<bool>("errore");

    // 595.276 x 841.89 points is A4, the paper of the EditorProva printer.
    QTest::newRow("stampante predefinita") << true << QString() << QSizeF(595.276, 841.89) << false;
    // 612 x 792 points is Letter, the paper the no-printer case reports.
    QTest::newRow("nessuna stampante, PDF") << false << u"stampa.pdf"_s << QSizeF(612, 792) << false;
    QTest::newRow("nessuna stampante, annullato") << false << QString() << QSizeF() << false;
    // A file under /proc cannot be created, so the PDF fails with a message.
    QTest::newRow("nessuna stampante, PDF non scrivibile") << false << u"/proc/rapportino.pdf"_s << QSizeF()
                                                           << true;
}

void TestFrmRtfeditor::stampa()
{
    QFETCH(bool, stampante);
    QFETCH(QString, file);
    QFETCH(QSizeF, formato);
    QFETCH(bool, errore);

    EditorProva e(EditorProva::rtfDi(u"Una riga da stampare"_s));
    // Lives for the whole test, since the environment only keeps a pointer to it.
    NessunaStampante nessuna;
    if (!stampante)
        e.ambiente.stampanti = &nessuna;
    // A relative name goes into the temporary folder; absolute paths and the empty cancel are
    // kept.
    const QString percorso = file.isEmpty() || file.startsWith(u'/') ? file : e.file(file);
    if (!stampante)
        e.dialoghi.prossimoFile(percorso);

    e.premi(u"stampa"_s);

    QVERIFY(e.dialoghi.inattesi.isEmpty());
    QCOMPARE(e.dialoghi.messaggi.size(), qsizetype(errore));
    if (stampante) {
        // With a printer, no file chooser is shown.
        QVERIFY(e.dialoghi.richiesteSalva.isEmpty());
    } else {
        QCOMPARE(e.dialoghi.richiesteSalva.size(), 1);
        // Without one, the chooser proposes "rapportino.pdf" under a PDF filter.
        QCOMPARE(e.dialoghi.richiesteSalva.first().nomeProposto, u"rapportino.pdf"_s);
        QCOMPARE(e.dialoghi.richiesteSalva.first().filtri, QStringList{u"PDF (*.pdf)"_s});
    }
    if (errore)
        QVERIFY(e.dialoghi.messaggi.first().testo.contains(percorso));

    // The default printer writes to its own path; otherwise the file is the one given to the
    // chooser.
    const QString scritto = stampante ? e.stampanti.percorso() : percorso;
    if (formato.isEmpty()) {
        // When nothing should be written, the path is empty or no file exists there.
        QVERIFY(scritto.isEmpty() || !QFile::exists(scritto));
        return;
    }
    QVERIFY(QFile::exists(scritto));
    if (!pdfprova::disponibile(u"pdfinfo"_s))
        QSKIP("pdfinfo (poppler-utils) is not installed");
    // One short line fits on a single page.
    QCOMPARE(pdfprova::pagine(scritto), 1);
    const QSizeF letto = pdfprova::formato(scritto);
    QVERIFY2(qAbs(letto.width() - formato.width()) < 0.5 && qAbs(letto.height() - formato.height()) < 0.5,
             qPrintable(u"%1 x %2"_s.arg(letto.width()).arg(letto.height())));
    // The same layout a printer would get: one inch in from the paper's left edge.
    if (pdfprova::disponibile(u"pdftotext"_s)) {
        const QList<pdfprova::Parola> parole = pdfprova::parole(scritto);
        QVERIFY(!parole.isEmpty());
        QCOMPARE(parole.first().testo, u"Una"_s);
        // The first word starts 72 points, one inch, from the left edge, within one point.
        QVERIFY(qAbs(parole.first().box.left() - 72.0) < 1.0);
    }
}

QTEST_MAIN(TestFrmRtfeditor)
#include "tst_frmrtfeditor.moc"
