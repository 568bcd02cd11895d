// SPDX-License-Identifier: GPL-3.0-or-later
#include "module_editor_testo.h"
#include "pdfprova.h"
#include "richtextbox.h"
#include "stampante.h"
#include "twips.h"

#include <QAbstractTextDocumentLayout>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr double pollice = 72.0; // points

// A text that wraps: numbered words, so that losses and repeats show.
QString paragrafo(int parole)
{
    QStringList elenco;
    for (int i = 1; i <= parole; ++i)
        elenco << u"parola%1"_s.arg(i);
    return elenco.join(u' ');
}

QString righe(int quante)
{
    QStringList elenco;
    for (int i = 1; i <= quante; ++i)
        elenco << u"Riga %1"_s.arg(i, 3, 10, QChar(u'0'));
    return elenco.join(u'\n');
}

// The words of a page grouped into lines, top to bottom, each line left to right. Words of
// one line share a baseline, so the middle of each lies within the others' height whatever
// their size.
QList<QList<pdfprova::Parola>> righeDellaPagina(const QList<pdfprova::Parola> &parole, int pagina)
{
    QList<pdfprova::Parola> sullaPagina;
    for (const pdfprova::Parola &p : parole) {
        if (p.pagina == pagina)
            sullaPagina << p;
    }
    const auto stessaRiga = [](const pdfprova::Parola &a, const pdfprova::Parola &b) {
        return qAbs(a.box.center().y() - b.box.center().y()) < std::min(a.box.height(), b.box.height()) / 2;
    };
    QList<QList<pdfprova::Parola>> linee;
    for (const pdfprova::Parola &p : sullaPagina) {
        auto riga = std::find_if(linee.begin(), linee.end(), [&](const auto &l) { return stessaRiga(l.first(), p); });
        if (riga == linee.end())
            linee.append(QList<pdfprova::Parola>{p});
        else
            riga->append(p);
    }
    for (auto &riga : linee)
        std::sort(riga.begin(), riga.end(), [](const auto &a, const auto &b) { return a.box.left() < b.box.left(); });
    std::sort(linee.begin(), linee.end(),
              [](const auto &a, const auto &b) { return a.first().box.center().y() < b.first().box.center().y(); });
    return linee;
}

QString testoRiga(const QList<pdfprova::Parola> &riga)
{
    QStringList parole;
    for (const pdfprova::Parola &p : riga)
        parole << p.testo;
    return parole.join(u' ');
}

// The lines the box shows, as their words.
QStringList righeDelBox(RichTextBox &box)
{
    QStringList elenco;
    for (QTextBlock blocco = box.document()->begin(); blocco.isValid(); blocco = blocco.next()) {
        const QTextLayout *layout = blocco.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine riga = layout->lineAt(i);
            elenco << blocco.text().mid(riga.textStart(), riga.textLength()).simplified();
        }
    }
    return elenco;
}

bool strumentiPdf()
{
    return pdfprova::disponibile(u"pdfinfo"_s) && pdfprova::disponibile(u"pdftotext"_s);
}

// A layer with no printer at all.
class NessunaStampante : public Stampanti
{
public:
    bool disponibile() const override { return false; }
    QPageSize formato() const override { return QPageSize(QPageSize::A4); }
    std::unique_ptr<QPrinter> crea() const override { return nullptr; }
};

// A PDF printer whose painter starts at a printable area set in from the paper's edges, as
// on a real printer with an unprintable border.
class StampanteConBordo : public StampantiPdf
{
public:
    using StampantiPdf::StampantiPdf;
    std::unique_ptr<QPrinter> crea() const override
    {
        std::unique_ptr<QPrinter> stampante = StampantiPdf::crea();
        stampante->setFullPage(false);
        stampante->setPageMargins(QMarginsF(36, 18, 36, 18), QPageLayout::Point);
        return stampante;
    }
};

// An RTF document of numbered words, so that losses and repeats show: `paragrafi` is a list
// of paragraph controls, each paragraph taking the next `parole` words.
QByteArray rtfNumerato(const QList<QByteArray> &paragrafi, int parole)
{
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}}\\fs20 ";
    int numero = 0;
    for (const QByteArray &controlli : paragrafi) {
        rtf += "{\\pard" + controlli + ' ';
        for (int i = 0; i < parole; ++i)
            rtf += "parola" + QByteArray::number(++numero) + ' ';
        rtf += "\\par}\n";
    }
    return rtf + '}';
}

QList<QByteArray> ripeti(const QList<QByteArray> &paragrafi, int volte)
{
    QList<QByteArray> elenco;
    for (int i = 0; i < volte; ++i)
        elenco += paragrafi;
    return elenco;
}

// The words of one printed page with their boxes, top to bottom, left to right.
QList<pdfprova::Parola> paroleDellaPagina(const QList<pdfprova::Parola> &parole, int pagina)
{
    QList<pdfprova::Parola> sullaPagina;
    for (const auto &riga : righeDellaPagina(parole, pagina))
        sullaPagina += riga;
    return sullaPagina;
}

} // namespace

class TestStampa : public QObject
{
    Q_OBJECT

private slots:
    void larghezzaStampa_data();
    void larghezzaStampa();
    void formatoLocale_data();
    void formatoLocale();
    void righeComeInStampa();
    void pagine_data();
    void pagine();
    void margini_data();
    void margini();
    void paragrafoACavallo_data();
    void paragrafoACavallo();
    void senzaSpazio_data();
    void senzaSpazio();
    void fallimentiAssorbiti();
    void comeCopiaTagliata_data();
    void comeCopiaTagliata();
    void parolaLunghissima();
};

void TestStampa::larghezzaStampa_data()
{
    QTest::addColumn<int>("carta"); // QPageSize::PageSizeId
    QTest::addColumn<bool>("orizzontale");
    QTest::addColumn<QList<int>>("margini"); // left, right, top, bottom
    QTest::addColumn<int>("larghezza");
    QTest::addColumn<int>("altezza");

    const QList<int> editor{360, 360, 360, 360};
    QTest::newRow("A4, margini dell'editor") << int(QPageSize::A4) << false << editor << 11186 << 16118;
    QTest::newRow("Letter, margini dell'editor") << int(QPageSize::Letter) << false << editor << 11520 << 15120;
    QTest::newRow("A4 orizzontale") << int(QPageSize::A4) << true << editor << 16118 << 11186;
    QTest::newRow("A4, margini diversi") << int(QPageSize::A4) << false << QList<int>{1000, 500, 200, 300} << 10406
                                         << 16338;
    QTest::newRow("margini più larghi della carta") << int(QPageSize::A4) << false << QList<int>{8000, 8000, 0, 0}
                                                    << -4094 << 16838;
}

void TestStampa::larghezzaStampa()
{
    QFETCH(int, carta);
    QFETCH(bool, orizzontale);
    QFETCH(QList<int>, margini);
    QFETCH(int, larghezza);
    QFETCH(int, altezza);

    QTemporaryDir cartella;
    StampantiPdf stampanti(cartella.filePath(u"mai.pdf"_s), QPageSize(QPageSize::PageSizeId(carta)));
    stampanti.setOrientamento(orizzontale ? QPageLayout::Landscape : QPageLayout::Portrait);
    RichTextBox box;
    int lineWidth = 0;
    int pageHeight = 0;
    ImpostaLarghezzaStampa(&box, margini[0], margini[1], margini[2], margini[3], lineWidth, pageHeight, stampanti);

    QCOMPARE(lineWidth, larghezza);
    QCOMPARE(pageHeight, altezza);
    if (larghezza > 0) {
        QCOMPARE(box.lineWrapMode(), QTextEdit::FixedPixelWidth);
        QCOMPARE(box.lineWrapColumnOrWidth(), twips::px(larghezza));
    } else {
        QCOMPARE(box.lineWrapMode(), QTextEdit::WidgetWidth);
    }
    // Only measured: no print job.
    QVERIFY(!QFile::exists(stampanti.percorso()));
}

void TestStampa::formatoLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("carta");
    QTest::newRow("Italia") << u"it_IT"_s << int(QPageSize::A4);
    QTest::newRow("Germania") << u"de_DE"_s << int(QPageSize::A4);
    QTest::newRow("Regno Unito") << u"en_GB"_s << int(QPageSize::A4);
    QTest::newRow("Stati Uniti") << u"en_US"_s << int(QPageSize::Letter);
}

void TestStampa::formatoLocale()
{
    QFETCH(QString, locale);
    QFETCH(int, carta);
    QCOMPARE(Stampanti::formatoLocale(QLocale(locale)).id(), QPageSize::PageSizeId(carta));
}

void TestStampa::righeComeInStampa()
{
    if (!strumentiPdf())
        QSKIP("pdftotext/pdfinfo (poppler-utils) are not installed");
    QTemporaryDir cartella;
    StampantiPdf stampanti(cartella.filePath(u"righe.pdf"_s), QPageSize(QPageSize::A4));
    RichTextBox box;
    box.resize(400, 300);
    box.setText(paragrafo(150) + u"\n"_s + paragrafo(40));
    // Whole words, larger and bold: pdftotext would split a word whose letters differ.
    const int inizio = int(box.text().indexOf(u"parola3 "_s));
    box.setSelStart(inizio);
    box.setSelLength(int(box.text().indexOf(u"parola9 "_s)) - inizio);
    box.setSelFontSize(14.0f);
    box.setSelBold(true);
    int lineWidth = 0;
    int pageHeight = 0;
    ImpostaLarghezzaStampa(&box, 360, 360, 360, 360, lineWidth, pageHeight, stampanti);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));

    // Printed with the same margins, the page breaks its lines where the screen does.
    StampaRtf(&box, 360, 360, 360, 360, stampanti);
    const QList<pdfprova::Parola> parole = pdfprova::parole(stampanti.percorso());
    QStringList stampate;
    for (const auto &riga : righeDellaPagina(parole, 0))
        stampate << testoRiga(riga);
    const QStringList mostrate = righeDelBox(box);
    QVERIFY(mostrate.size() > 10);
    QCOMPARE(stampate, mostrate);
}

void TestStampa::pagine_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<int>("minimo"); // pages at least, so that the case is what it claims
    QTest::addColumn<int>("spazio"); // space above each paragraph, in screen pixels (1/96 inch)

    QTest::newRow("vuoto") << QString() << 1 << 0;
    QTest::newRow("una riga") << u"Una riga sola"_s << 1 << 0;
    QTest::newRow("200 righe") << righe(200) << 3 << 0;
    QTest::newRow("200 righe spaziate") << righe(200) << 4 << 8;
    QTest::newRow("paragrafo lungo") << paragrafo(1500) << 3 << 0;
    QTest::newRow("righe e paragrafi") << righe(40) + u"\n"_s + paragrafo(600) + u"\n"_s + righe(40) << 2 << 0;
}

void TestStampa::pagine()
{
    QFETCH(QString, testo);
    QFETCH(int, minimo);
    QFETCH(int, spazio);
    if (!strumentiPdf())
        QSKIP("pdftotext/pdfinfo (poppler-utils) are not installed");

    QTemporaryDir cartella;
    StampantiPdf stampanti(cartella.filePath(u"pagine.pdf"_s), QPageSize(QPageSize::A4));
    RichTextBox box;
    box.setText(testo);
    QTextCursor tutto(box.document());
    tutto.select(QTextCursor::Document);
    QTextBlockFormat spaziato;
    spaziato.setTopMargin(spazio);
    tutto.mergeBlockFormat(spaziato);
    StampaRtf(&box, 1440, 1440, 1440, 1440, stampanti);

    const QString pdf = stampanti.percorso();
    const int pagine = pdfprova::pagine(pdf);
    QVERIFY(pagine >= minimo);
    const QSizeF carta = pdfprova::formato(pdf);
    const double fondo = carta.height() - pollice;

    // Expected: the document laid out in the same text rectangle at the printer's resolution.
    {
        const std::unique_ptr<QPrinter> stampante = stampanti.crea();
        const double scala = stampante->resolution() / 72.0;
        const std::unique_ptr<QTextDocument> copia(box.document()->clone());
        copia->documentLayout()->setPaintDevice(stampante.get());
        copia->setDocumentMargin(0);
        copia->setPageSize(QSizeF((carta.width() - 2 * pollice) * scala, (carta.height() - 2 * pollice) * scala));
        QCOMPARE(pagine, copia->pageCount());
    }

    // Every word printed once, in order, none lost or repeated at a page break.
    const QList<pdfprova::Parola> parole = pdfprova::parole(pdf);
    QStringList lette;
    for (int p = 0; p < pagine; ++p) {
        const auto linee = righeDellaPagina(parole, p);
        QVERIFY2(!linee.isEmpty() || testo.isEmpty(), qPrintable(u"pagina %1 vuota"_s.arg(p + 1)));
        // Each page's text starts at the top margin, without the space above its paragraph.
        if (!linee.isEmpty()) {
            const double alto = linee.first().first().box.top();
            QVERIFY2(qAbs(alto - pollice) < 1, qPrintable(QString::number(alto)));
        }
        for (const auto &riga : linee) {
            for (const pdfprova::Parola &parola : riga) {
                lette << parola.testo;
                // Inside the margins (a point for rounding).
                QVERIFY(parola.box.left() >= pollice - 1 && parola.box.right() <= carta.width() - pollice + 1);
                QVERIFY(parola.box.top() >= pollice - 1 && parola.box.bottom() <= fondo + 1);
            }
        }
        // A page is full when another line would not fit above the bottom margin.
        if (p < pagine - 1 && linee.size() > 1) {
            const double passo = linee[1].first().box.top() - linee[0].first().box.top();
            QVERIFY2(linee.last().first().box.bottom() + passo > fondo,
                     qPrintable(u"pagina %1 non piena"_s.arg(p + 1)));
        }
    }
    QCOMPARE(lette, testo.split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts));
}

void TestStampa::margini_data()
{
    QTest::addColumn<QList<int>>("margini"); // left, top, right, bottom (twips)
    QTest::addColumn<bool>("bordo");         // the printer has an unprintable border

    QTest::newRow("un pollice") << QList<int>{1440, 1440, 1440, 1440} << false;
    QTest::newRow("diversi") << QList<int>{720, 2880, 2160, 1440} << false;
    QTest::newRow("un pollice, stampante con bordo") << QList<int>{1440, 1440, 1440, 1440} << true;
    QTest::newRow("diversi, stampante con bordo") << QList<int>{720, 2880, 2160, 1440} << true;
}

void TestStampa::margini()
{
    QFETCH(QList<int>, margini);
    QFETCH(bool, bordo);
    if (!strumentiPdf())
        QSKIP("pdftotext/pdfinfo (poppler-utils) are not installed");

    QTemporaryDir cartella;
    const QString pdf = cartella.filePath(u"margini.pdf"_s);
    std::unique_ptr<StampantiPdf> stampanti = bordo ? std::make_unique<StampanteConBordo>(pdf, QPageSize(QPageSize::A4))
                                                    : std::make_unique<StampantiPdf>(pdf, QPageSize(QPageSize::A4));
    RichTextBox box;
    box.setText(paragrafo(400));
    StampaRtf(&box, margini[0], margini[1], margini[2], margini[3], *stampanti);

    const QSizeF carta = pdfprova::formato(pdf);
    const auto linee = righeDellaPagina(pdfprova::parole(pdf), 0);
    QVERIFY(linee.size() > 2);
    const pdfprova::Parola &prima = linee.first().first();
    QCOMPARE(prima.testo, u"parola1"_s);
    // Words start at their pen position: the left edge within half a point.
    QVERIFY2(qAbs(prima.box.left() - margini[0] / 20.0) < 0.5, qPrintable(QString::number(prima.box.left())));
    // Poppler puts a word's top at the baseline less the font's ascent, Qt the line's top at
    // the baseline less its own ascent; the two ascents of one font differ by less than a
    // tenth of its size (here 9.75 pt, so a point).
    QVERIFY2(qAbs(prima.box.top() - margini[1] / 20.0) < 1.0, qPrintable(QString::number(prima.box.top())));
    // The lines fill the width up to the right margin, not beyond it.
    double destra = 0;
    for (const auto &riga : linee)
        destra = std::max(destra, riga.last().box.right());
    const double limite = carta.width() - margini[2] / 20.0;
    QVERIFY2(destra <= limite + 0.5 && destra > limite - 60, qPrintable(QString::number(destra)));
    // And stop above the bottom margin.
    QVERIFY(linee.last().last().box.bottom() <= carta.height() - margini[3] / 20.0 + 0.5);
}

void TestStampa::paragrafoACavallo_data()
{
    QTest::addColumn<int>("titolo");     // alignment of the first paragraph (0 left, 1 right, 2 centre)
    QTest::addColumn<int>("lungo");     // of the long one that runs on to the second page
    // Its first-line indent and left margin, in screen pixels (1/96 inch): they keep their
    // size on paper.
    QTest::addColumn<int>("rientro");
    QTest::addColumn<int>("margine");

    QTest::newRow("centrato dopo righe a sinistra") << 0 << 2 << 0 << 0;
    QTest::newRow("a sinistra dopo un titolo centrato") << 2 << 0 << 0 << 0;
    QTest::newRow("a destra dopo un titolo centrato") << 2 << 1 << 0 << 0;
    QTest::newRow("rientro di mezzo pollice") << 0 << 0 << 48 << 0;
    QTest::newRow("margine di un pollice e rientro") << 0 << 0 << 24 << 96;
}

void TestStampa::paragrafoACavallo()
{
    QFETCH(int, titolo);
    QFETCH(int, lungo);
    QFETCH(int, rientro);
    QFETCH(int, margine);
    if (!strumentiPdf())
        QSKIP("pdftotext/pdfinfo (poppler-utils) are not installed");
    QTemporaryDir cartella;
    StampantiPdf stampanti(cartella.filePath(u"cavallo.pdf"_s), QPageSize(QPageSize::A4));
    RichTextBox box;
    box.setText(righe(50) + u"\n"_s + paragrafo(400));
    box.setSelStart(0);
    box.setSelAlignment(titolo);
    box.setSelStart(int(box.text().indexOf(u"parola1 "_s)));
    box.setSelAlignment(lungo);
    QTextBlockFormat formato = box.textCursor().blockFormat();
    formato.setTextIndent(rientro);
    formato.setLeftMargin(margine);
    box.textCursor().setBlockFormat(formato);
    StampaRtf(&box, 1440, 1440, 1440, 1440, stampanti);

    // Every line of the long paragraph keeps its alignment, on either page.
    QCOMPARE(pdfprova::pagine(stampanti.percorso()), 2);
    const QList<pdfprova::Parola> parole = pdfprova::parole(stampanti.percorso());
    const double larghezza = pdfprova::formato(stampanti.percorso()).width();
    int righeSeconda = 0;
    for (int pagina = 0; pagina < 2; ++pagina) {
        const auto linee = righeDellaPagina(parole, pagina);
        for (qsizetype i = 0; i < linee.size(); ++i) {
            const auto &riga = linee[i];
            if (!riga.first().testo.startsWith(u"parola"_s))
                continue;
            const double sinistra = riga.first().box.left();
            const double destra = riga.last().box.right();
            const bool ultima = pagina == 1 && i == linee.size() - 1;
            if (lungo == 2)
                QVERIFY2(qAbs((sinistra + destra) / 2 - larghezza / 2) < 3, qPrintable(testoRiga(riga)));
            else if (lungo == 1)
                QVERIFY2(qAbs(destra - (larghezza - pollice)) < 3, qPrintable(testoRiga(riga)));
            else
                // Only the paragraph's own first line is indented, not the first on the next page.
                QVERIFY2(qAbs(sinistra - pollice - margine * 0.75 -
                              (riga.first().testo == u"parola1" ? rientro * 0.75 : 0)) < 0.5 &&
                             (ultima || destra > larghezza / 2),
                         qPrintable(testoRiga(riga) + u" "_s + QString::number(sinistra)));
            righeSeconda += pagina;
        }
    }
    QVERIFY(righeSeconda > 5);
}

void TestStampa::senzaSpazio_data()
{
    QTest::addColumn<QList<int>>("margini"); // left, top, right, bottom (twips)
    QTest::newRow("più larghi della carta") << QList<int>{6000, 1440, 6000, 1440};
    QTest::newRow("più alti della carta") << QList<int>{1440, 9000, 1440, 9000};
    QTest::newRow("meno di una riga in altezza") << QList<int>{1440, 8400, 1440, 8400};
    QTest::newRow("tutti enormi") << QList<int>{20000, 20000, 20000, 20000};
}

void TestStampa::senzaSpazio()
{
    QFETCH(QList<int>, margini);
    QTemporaryDir cartella;
    StampantiPdf stampanti(cartella.filePath(u"vuota.pdf"_s), QPageSize(QPageSize::A4));
    RichTextBox box;
    box.setText(righe(300));

    StampaRtf(&box, margini[0], margini[1], margini[2], margini[3], stampanti);

    QVERIFY(QFile::exists(stampanti.percorso()));
    if (!pdfprova::disponibile(u"pdfinfo"_s))
        QSKIP("pdfinfo (poppler-utils) is not installed");
    const int pagine = pdfprova::pagine(stampanti.percorso());
    QVERIFY2(pagine >= 0 && pagine <= 1, qPrintable(QString::number(pagine)));
}

void TestStampa::fallimentiAssorbiti()
{
    RichTextBox box;
    box.setText(u"Testo"_s);
    NessunaStampante nessuna;
    // A failure never takes the editor down, and its reason comes back for the user.
    QCOMPARE(StampaRtf(&box, 1440, 1440, 1440, 1440, nessuna), std::optional<QString>(u"nessuna stampante disponibile"_s));
    QCOMPARE(StampaRtf(nullptr, 1440, 1440, 1440, 1440, nessuna), std::nullopt);

    // A job that cannot start says so.
    StampantiPdf inProc(u"/proc/rapportino.pdf"_s, QPageSize(QPageSize::A4));
    QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    QCOMPARE(StampaRtf(&box, 1440, 1440, 1440, 1440, inProc),
             std::optional<QString>(u"la stampante non ha accettato il lavoro"_s));
    QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    QVERIFY(!stampaDocumento(*box.document(), *inProc.crea(), QMargins(1440, 1440, 1440, 1440)));
    QVERIFY(!QFile::exists(inProc.percorso()));

    QTemporaryDir cartella;
    StampantiPdf buona(cartella.filePath(u"buona.pdf"_s), QPageSize(QPageSize::A4));
    QVERIFY(stampaDocumento(*box.document(), *buona.crea(), QMargins(1440, 1440, 1440, 1440)));
    QVERIFY(QFileInfo(buona.percorso()).size() > 0);
}

void TestStampa::comeCopiaTagliata_data()
{
    QTest::addColumn<QByteArray>("rtf");
    // Indents are scaled to the printer after the copy is made: a layout made before them
    // and not redone lost the paragraphs after the first indented ones.
    QTest::newRow("titoli, rientri ed elenchi") << rtfNumerato(
        ripeti({"\\sb240\\sa120\\b\\fs28", "\\qj\\fi360", "\\qj\\fi360\\sa60", "\\li720\\fi-360",
                "\\li720\\fi-360", "", "\\qc", "\\ri1440\\qr"},
               6),
        45);
    // A fixed or minimum line height moves a line within its slot, also when it starts a page.
    QTest::newRow("interlinea fissa, minima, proporzionale") << rtfNumerato(
        ripeti({"\\sl-300\\slmult0", "\\sl480\\slmult0\\sb120", "\\sl360\\slmult1", "\\sl-200\\slmult0\\fi720",
                "\\sl600\\slmult0\\f1\\fs28"},
               5),
        70);
}

// Each page prints what the first page of a copy cut before its first line prints: the same
// lines at the same places, the paragraph cut in the middle without its first-line indent.
void TestStampa::comeCopiaTagliata()
{
    QFETCH(QByteArray, rtf);
    if (!strumentiPdf())
        QSKIP("pdftotext/pdfinfo (poppler-utils) are not installed");
    QTemporaryDir cartella;
    RichTextBox box;
    QVERIFY(box.setTextRTF(rtf));
    const QMargins margini(1440, 1440, 1440, 1440);
    StampantiPdf stampanti(cartella.filePath(u"intera.pdf"_s), QPageSize(QPageSize::A4));
    QVERIFY(stampaDocumento(*box.document(), *stampanti.crea(), margini));
    const QList<pdfprova::Parola> parole = pdfprova::parole(stampanti.percorso());
    const int pagine = pdfprova::pagine(stampanti.percorso());
    QVERIFY(pagine >= 3);

    // Every word once, in order.
    QStringList lette;
    for (int p = 0; p < pagine; ++p) {
        for (const pdfprova::Parola &parola : paroleDellaPagina(parole, p))
            lette << parola.testo;
    }
    QCOMPARE(lette, box.document()->toPlainText().split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts));

    for (int p = 1; p < pagine; ++p) {
        const QList<pdfprova::Parola> pagina = paroleDellaPagina(parole, p);
        QVERIFY(!pagina.isEmpty());
        const std::unique_ptr<QTextDocument> tagliata(box.document()->clone());
        const int dove = int(tagliata->toPlainText().indexOf(QRegularExpression(u"\\b"_s + pagina.first().testo + u"\\b"_s)));
        QVERIFY(dove > 0);
        QTextCursor taglio(tagliata.get());
        const bool aMeta = dove != tagliata->findBlock(dove).position();
        taglio.setPosition(dove, QTextCursor::KeepAnchor);
        taglio.removeSelectedText();
        if (aMeta) {
            QTextBlockFormat formato = taglio.blockFormat();
            formato.setTextIndent(0);
            taglio.setBlockFormat(formato);
        }
        StampantiPdf sola(cartella.filePath(u"pagina%1.pdf"_s.arg(p)), QPageSize(QPageSize::A4));
        QVERIFY(stampaDocumento(*tagliata, *sola.crea(), margini));
        const QList<pdfprova::Parola> attese = paroleDellaPagina(pdfprova::parole(sola.percorso()), 0);
        QCOMPARE(pagina.size(), attese.size());
        for (qsizetype i = 0; i < pagina.size(); ++i) {
            QCOMPARE(pagina[i].testo, attese[i].testo);
            QVERIFY2(qAbs(pagina[i].box.left() - attese[i].box.left()) < 0.01
                         && qAbs(pagina[i].box.top() - attese[i].box.top()) < 0.01,
                     qPrintable(u"pagina %1, %2"_s.arg(p + 1).arg(pagina[i].testo)));
        }
    }
}

// A word far longer than a line is broken anywhere on paper too, every piece within the
// margins, none lost or repeated.
void TestStampa::parolaLunghissima()
{
    if (!strumentiPdf())
        QSKIP("pdftotext/pdfinfo (poppler-utils) are not installed");
    QString parola;
    for (int i = 0; parola.size() < 30000; ++i)
        parola += QString::number(i % 10);
    QTemporaryDir cartella;
    StampantiPdf stampanti(cartella.filePath(u"parola.pdf"_s), QPageSize(QPageSize::A4));
    RichTextBox box;
    box.setText(u"Inizio "_s + parola);
    QVERIFY(box.aCapoOvunque());
    StampaRtf(&box, 1440, 1440, 1440, 1440, stampanti);

    const int pagine = pdfprova::pagine(stampanti.percorso());
    QVERIFY(pagine >= 3);
    const QList<pdfprova::Parola> parole = pdfprova::parole(stampanti.percorso());
    const QSizeF carta = pdfprova::formato(stampanti.percorso());
    QString letta;
    int righe = 0;
    for (int p = 0; p < pagine; ++p) {
        for (const auto &riga : righeDellaPagina(parole, p)) {
            ++righe;
            for (const pdfprova::Parola &pezzo : riga) {
                QVERIFY(pezzo.box.left() >= pollice - 1 && pezzo.box.right() <= carta.width() - pollice + 1);
                QVERIFY(pezzo.box.bottom() <= carta.height() - pollice + 1);
                letta += pezzo.testo;
            }
        }
    }
    QVERIFY(righe > 100);
    QCOMPARE(letta, u"Inizio"_s + parola);
}

QTEST_MAIN(TestStampa)
#include "tst_stampa.moc"
