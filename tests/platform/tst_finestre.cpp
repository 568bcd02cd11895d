// SPDX-License-Identifier: GPL-3.0-or-later
#include "finestre.h"
#include "posizioneprova.h"

#include <QCloseEvent>
#include <QScreen>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A top-level window that notes when it closes and may refuse to.
class FinestraProva : public QWidget
{
public:
    // The list is held by reference, so it must outlive the window. WA_DeleteOnClose turns each
    // accepted close into a queued deletion, which is why the tests flush DeferredDelete events
    // before counting the registered windows.
    FinestraProva(QStringList &chiuse, const QString &nome, bool rifiuta = false)
        : m_chiuse(chiuse), m_rifiuta(rifiuta)
    {
        setObjectName(nome);
        setAttribute(Qt::WA_DeleteOnClose);
    }

protected:
    // A refusing window ignores the event and leaves no trace in the list. Otherwise its name is
    // appended before accepting, so the list records accepted closes in the order they happened.
    void closeEvent(QCloseEvent *evento) override
    {
        if (m_rifiuta) {
            evento->ignore();
            return;
        }
        m_chiuse << objectName();
        evento->accept();
    }

private:
    QStringList &m_chiuse;
    bool m_rifiuta;
};

} // namespace

class TestFinestre : public QObject
{
    Q_OBJECT

private slots:
    void chiudeDallUltima();
    void siFermaSeUnaFinestraRifiuta();
    void mostraUnaVoltaSola();
    void posizioneSulloSchermo_data();
    void posizioneSulloSchermo();
};

// The windows are registered in the order principale, grafico, editor, opzioni, and the expected
// list is the reverse, so chiudiTutte must ask the last registered window first.
void TestFinestre::chiudeDallUltima()
{
    QStringList chiuse;
    FinestreCaricate finestre;
    for (const QString &nome : {u"principale"_s, u"grafico"_s, u"editor"_s, u"opzioni"_s}) {
        auto *f = new FinestraProva(chiuse, nome);
        finestre.registra(f);
        f->show();
    }
    QVERIFY(finestre.chiudiTutte());
    QCOMPARE(chiuse, (QStringList{u"opzioni"_s, u"editor"_s, u"grafico"_s, u"principale"_s}));
    // Runs the deletions that WA_DeleteOnClose queued; conta is checked only after they have run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(finestre.conta(), 0);
}

// Registered as principale, editor, grafico. Closing from the last, grafico closes, editor refuses
// and principale is never asked, so only grafico is recorded and chiudiTutte returns false.
void TestFinestre::siFermaSeUnaFinestraRifiuta()
{
    QStringList chiuse;
    FinestreCaricate finestre;
    auto *principale = new FinestraProva(chiuse, u"principale"_s);
    auto *editor = new FinestraProva(chiuse, u"editor"_s, true);
    auto *grafico = new FinestraProva(chiuse, u"grafico"_s);
    for (QWidget *f : {static_cast<QWidget *>(principale), static_cast<QWidget *>(editor), static_cast<QWidget *>(grafico)}) {
        finestre.registra(f);
        f->show();
    }
    QVERIFY(!finestre.chiudiTutte());
    QCOMPARE(chiuse, QStringList{u"grafico"_s});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Only grafico has gone; the survivors keep their registration order.
    QCOMPARE(finestre.elenco(), (QList<QWidget *>{principale, editor}));
    // The survivors were never closed, so the test must delete them itself.
    delete editor;
    delete principale;
}

// While the QPointer still holds a window, a second mostraFinestra must not call crea. Once the
// window is closed and its deferred deletion has run, the pointer is null and the next call
// creates a new window.
void TestFinestre::mostraUnaVoltaSola()
{
    QStringList chiuse;
    FinestreCaricate finestre;
    QPointer<FinestraProva> finestra;
    int create = 0;
    auto crea = [&] {
        ++create;
        return new FinestraProva(chiuse, u"info"_s);
    };
    mostraFinestra(finestra, finestre, crea);
    mostraFinestra(finestra, finestre, crea);
    QCOMPARE(create, 1);
    QCOMPARE(finestre.conta(), 1);

    finestra->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(finestra.isNull());
    mostraFinestra(finestra, finestre, crea);
    QCOMPARE(create, 2);
    delete finestra.data();
}

// Centred on the available area where the window fits; where it does not, it starts at the
// area's edge, so that the title bar and the top-left corner can be reached.
void TestFinestre::posizioneSulloSchermo_data()
{
    QTest::addColumn<double>("larghezza"); // fractions of the available area
    QTest::addColumn<double>("altezza");

    QTest::newRow("fits: centred") << 0.5 << 0.5;
    QTest::newRow("taller than the screen") << 0.5 << 1.3;
    QTest::newRow("wider than the screen") << 1.3 << 0.5;
    QTest::newRow("larger both ways") << 1.5 << 1.5;
    QTest::newRow("just the screen's height") << 0.5 << 1.0;
}

void TestFinestre::posizioneSulloSchermo()
{
    QFETCH(double, larghezza);
    QFETCH(double, altezza);

    const QRect disponibile = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget finestra;
    // For example, an available height of 1040 with altezza 1.3 gives qRound(1352.0) = 1352
    // pixels.
    finestra.resize(qRound(disponibile.width() * larghezza), qRound(disponibile.height() * altezza));
    centraSulloSchermo(&finestra);

    // fuoriPosto returns an empty string when the frame is placed well; otherwise it returns a
    // description, which QVERIFY2 prints.
    const QString problema = fuoriPosto(finestra.frameGeometry(), disponibile);
    QVERIFY2(problema.isEmpty(), qPrintable(problema));
    // Where it does not fit, the edge: not merely somewhere on the screen.
    if (larghezza >= 1.0)
        QCOMPARE(finestra.x(), disponibile.x());
    // The 1.0 row also takes this branch: a window exactly as tall as the area must start at its
    // top edge.
    if (altezza >= 1.0)
        QCOMPARE(finestra.y(), disponibile.y());
}

// QTEST_MAIN rather than the GUI-less form, because widgets and a primary screen are needed.
QTEST_MAIN(TestFinestre)
#include "tst_finestre.moc"
