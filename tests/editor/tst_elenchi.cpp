// SPDX-License-Identifier: GPL-3.0-or-later
// Lists read from RTF as pandoc, Word and WordPad write them: the text of an item starts at the
// paragraph's left indent, after its marker, in the editor's box and on paper.
#include "editorprova.h"
#include "pdfprova.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QLocale>
#include <QTextBlock>
#include <QTextLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr double margine = 72.0; // points: the editor prints with one inch all round

struct Voce
{
    QString parola; // the item's first word
    int rientro;    // \li, twips
    int sporgenza;  // \fi, twips
};

QByteArray leggi(const QString &percorso)
{
    QFile file(percorso);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QTextBlock bloccoCon(const QTextDocument &documento, const QString &parola)
{
    for (QTextBlock blocco = documento.begin(); blocco.isValid(); blocco = blocco.next()) {
        if (blocco.text().contains(u'\t' + parola))
            return blocco;
    }
    return {};
}

} // namespace

Q_DECLARE_METATYPE(QList<Voce>)

class TestElenchi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(u"it_IT"_s)); }
    void testoAlRientro_data();
    void testoAlRientro();
};

void TestElenchi::testoAlRientro_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QList<Voce>>("voci");

    // pandoc: the marker, an explicit stop at the indent, a tab; nesting only moves \li.
    QTest::newRow("pandoc") << u"elenco_pandoc.rtf"_s
                            << QList<Voce>{{u"Limo"_s, 360, -360}, {u"Ghiaia"_s, 360, -360},
                                           {u"Annidata:"_s, 720, -360}, {u"Misura"_s, 360, -360},
                                           {u"Calcolo"_s, 360, -360}};
    // Word: \listtext with its own \pard and a Symbol bullet, list tables, paragraph
    // properties before the label and carried over to the next item.
    QTest::newRow("Word") << u"elenco_word.rtf"_s
                          << QList<Voce>{{u"Limo"_s, 720, -360}, {u"Ghiaia"_s, 720, -360},
                                         {u"Annidata:"_s, 1440, -360}, {u"Misura"_s, 720, -360},
                                         {u"Calcolo"_s, 720, -360}};
    // WordPad: \pntext before the paragraph's indents, which come after the label.
    QTest::newRow("WordPad") << u"elenco_wordpad.rtf"_s
                             << QList<Voce>{{u"Limo"_s, 720, -360}, {u"Ghiaia"_s, 720, -360},
                                            {u"Annidata:"_s, 1440, -720}, {u"Misura"_s, 720, -360},
                                            {u"Calcolo"_s, 720, -360}};
}

void TestElenchi::testoAlRientro()
{
    QFETCH(QString, file);
    QFETCH(QList<Voce>, voci);
    const QByteArray rtf = leggi(QFINDTESTDATA(u"data/"_s + file));
    QVERIFY(!rtf.isEmpty());
    EditorProva prova(rtf);
    QVERIFY(QTest::qWaitForWindowExposed(prova.finestra));
    const QTextDocument &documento = *prova.box()->document();

    // In the box, in pixels of the document (1/15 of a twip).
    for (const Voce &voce : voci) {
        const QTextBlock blocco = bloccoCon(documento, voce.parola);
        QVERIFY2(blocco.isValid(), qPrintable(voce.parola));
        documento.documentLayout()->blockBoundingRect(blocco);
        const QTextLayout *layout = blocco.layout();
        const QTextLine prima = layout->lineAt(0);
        QCOMPARE(blocco.blockFormat().leftMargin(), voce.rientro / 15.0);
        QCOMPARE(prima.x(), (voce.rientro + voce.sporgenza) / 15.0); // the marker
        const int testo = int(blocco.text().indexOf(voce.parola));
        QVERIFY2(qAbs(prima.cursorToX(testo) - voce.rientro / 15.0) < 0.5,
                 qPrintable(u"%1 a %2"_s.arg(voce.parola).arg(prima.cursorToX(testo))));
        for (int i = 1; i < layout->lineCount(); ++i)
            QCOMPARE(layout->lineAt(i).x(), voce.rientro / 15.0);
    }
    QVERIFY(bloccoCon(documento, voci.first().parola).layout()->lineCount() > 1);

    // On paper, in points.
    if (!pdfprova::disponibile(u"pdftotext"_s))
        QSKIP("pdftotext (poppler-utils) is not installed");
    prova.premi(u"stampa"_s);
    const QList<pdfprova::Parola> parole = pdfprova::parole(prova.stampanti.percorso());
    QVERIFY(!parole.isEmpty());
    for (qsizetype v = 0; v < voci.size(); ++v) {
        const Voce &voce = voci[v];
        const auto trovata = std::find_if(parole.begin(), parole.end(),
                                          [&](const pdfprova::Parola &p) { return p.testo == voce.parola; });
        QVERIFY2(trovata != parole.end(), qPrintable(voce.parola));
        QVERIFY2(qAbs(trovata->box.left() - (margine + voce.rientro / 20.0)) < 0.5,
                 qPrintable(u"%1 a %2 pt"_s.arg(voce.parola).arg(trovata->box.left())));
        // The marker is the word left of it on its line, at the hanging first line's start.
        const pdfprova::Parola *segno = nullptr;
        for (const pdfprova::Parola &p : parole) {
            const bool stessaRiga = p.pagina == trovata->pagina && p.box.top() < trovata->box.bottom()
                && p.box.bottom() > trovata->box.top();
            if (stessaRiga && p.box.right() <= trovata->box.left() && (!segno || p.box.left() > segno->box.left()))
                segno = &p;
        }
        QVERIFY2(segno, qPrintable(voce.parola));
        QVERIFY2(qAbs(segno->box.left() - (margine + (voce.rientro + voce.sporgenza) / 20.0)) < 0.5,
                 qPrintable(u"%1 a %2 pt"_s.arg(segno->testo).arg(segno->box.left())));
    }
    // The lines that carry the first item on start at its indent too.
    const auto inizio = std::find_if(parole.begin(), parole.end(), [&](const auto &p) { return p.testo == voci[0].parola; });
    const auto fine = std::find_if(parole.begin(), parole.end(), [&](const auto &p) { return p.testo == voci[1].parola; });
    int seguenti = 0;
    for (auto p = inizio + 1; p < fine - 1; ++p) {
        if (p->box.top() > (p - 1)->box.bottom()) {
            ++seguenti;
            QVERIFY2(qAbs(p->box.left() - (margine + voci[0].rientro / 20.0)) < 0.5, qPrintable(p->testo));
        }
    }
    QVERIFY(seguenti > 0);
}

QTEST_MAIN(TestElenchi)
#include "tst_elenchi.moc"
