// SPDX-License-Identifier: GPL-3.0-or-later
#include "ingressiprova.h"
#include "numeri.h"
#include "profilo.h"
#include "registratori.h"
#include "ricalcola.h"

#include <QFile>
#include <QLocale>
#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(profilo::Profilo)

namespace {

const QDateTime istante(QDate(2026, 12, 16), QTime(21, 30, 5));

// The main window's inputs with a profile the check may take its ground from.
struct IngressiConProfilo : IngressiProva
{
    std::optional<ProfiloVerifica> profiloScelto;
    std::optional<ProfiloVerifica> profilo() const override { return profiloScelto; }
};

profilo::Profilo treStrati()
{
    profilo::Profilo p;
    profilo::Strato a;
    a.spessore = 4.0;
    a.vs = 150.0;
    a.litologia = u"limi"_s;
    profilo::Strato b;
    b.spessore = 12.0;
    b.vs = 260.0;
    p.strati = {a, b};
    p.semispazio.vs = 850.0;
    return p;
}

QString leggiAtteso(const QString &nome)
{
    QFile file(QFINDTESTDATA(u"../core/data/"_s + nome));
    if (!file.open(QIODevice::ReadOnly))
        return u"<missing fixture %1>"_s.arg(nome);
    return QString::fromUtf8(file.readAll());
}

QStringList righeCon(const QString &testo, const QString &parte)
{
    QStringList trovate;
    for (const QString &riga : testo.split(u"\r\n"_s)) {
        if (riga.contains(parte))
            trovate.append(riga);
    }
    return trovate;
}

} // namespace

class TestVerificaProfilo : public QObject
{
    Q_OBJECT

private slots:
    void init() { QLocale::setDefault(QLocale(u"it_IT"_s)); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void senzaProfiloComePrima_data();
    void senzaProfiloComePrima();
    void conProfilo_data();
    void conProfilo();
};

// Not using the profile leaves the report and the panels of the two layers, byte for byte.
void TestVerificaProfilo::senzaProfiloComePrima_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("atteso");
    QTest::newRow("it") << u"it_IT"_s << u"normale_avvio.it.txt"_s;
    QTest::newRow("en") << u"en_US"_s << u"normale_avvio.en.txt"_s;
}

void TestVerificaProfilo::senzaProfiloComePrima()
{
    QFETCH(QString, locale);
    QFETCH(QString, atteso);
    QLocale::setDefault(QLocale(locale));
    IngressiConProfilo ingressi;
    BoxProva box;
    PannelliProva pannelli;
    QCOMPARE(Ricalcola(ingressi, box, pannelli, istante), std::nullopt);
    QCOMPARE(box.testo, leggiAtteso(atteso));
    QVERIFY(!box.testo.contains(u"5.PROFILO"_s));
}

void TestVerificaProfilo::conProfilo_data()
{
    QTest::addColumn<profilo::Profilo>("strati");
    QTest::addColumn<Norma>("norma");
    QTest::addColumn<bool>("f0Misurato");
    QTest::addColumn<int>("numero");

    QTest::newRow("due strati come la finestra, NTC 2008")
        << profilo::dueStrati(10.0f, 100.0f, 300.0f) << Norma::NTC2008 << false << 2;
    QTest::newRow("due strati, NTC 2018") << profilo::dueStrati(10.0f, 100.0f, 300.0f) << Norma::NTC2018 << false << 2;
    QTest::newRow("tre strati, NTC 2018") << treStrati() << Norma::NTC2018 << false << 3;
    QTest::newRow("tre strati con f0 misurato") << treStrati() << Norma::NTC2008 << true << 3;
}

// With the profile used, Ft is the transfer function's first peak, the category the profile's,
// and section 5 lists it; a measured f0 still decides the measured comparison.
void TestVerificaProfilo::conProfilo()
{
    QFETCH(profilo::Profilo, strati);
    QFETCH(Norma, norma);
    QFETCH(bool, f0Misurato);
    QFETCH(int, numero);

    IngressiConProfilo ingressi;
    ingressi.normaScelta = norma;
    ingressi.profiloScelto = profilo::perVerifica(strati, norma);
    QVERIFY(ingressi.profiloScelto);
    if (f0Misurato)
        ingressi.misureScelte.f0 = 1.1f;
    BoxProva box;
    PannelliProva pannelli;
    QCOMPARE(Ricalcola(ingressi, box, pannelli, istante), std::nullopt);

    const profilo::FunzioneTrasferimento ft = profilo::funzioneTrasferimento(strati);
    QVERIFY(!ft.picchi.isEmpty());
    const float f = static_cast<float>(ft.picchi.first().frequenza);
    // The fundamental of a layer over a stiffer half-space lies near the travel-time frequency.
    QVERIFY(qAbs(f - profilo::frequenzaPercorso(strati)) < 0.25 * profilo::frequenzaPercorso(strati));
    const QString ftTesto = numeri::mostra(f);

    const QStringList righeFt = righeCon(box.testo, u"Frequenza di risonanza del terreno Ft"_s);
    QCOMPARE(righeFt, QStringList{u"\u2022 Frequenza di risonanza del terreno Ft (profilo a %1 strati, funzione di trasferimento)=%2 Hz"_s
                                      .arg(numero)
                                      .arg(ftTesto)});
    QCOMPARE(pannelli.testi[2], u"Ft="_s + ftTesto + u" Hz"_s);
    const float f1 = verifica::frequenzaF1(8.0f, 0.05f).valore;
    const auto diff = verifica::differenzaPercentuale(f, f1);
    QVERIFY(diff);
    QCOMPARE(pannelli.testi[3], u"diff.="_s + numeri::mostraIntero(*diff) + u" %"_s);

    // The category is the profile's.
    const profilo::Velocita v = profilo::velocita(strati, norma);
    QCOMPARE(righeCon(box.testo, u"a cui è associabile la categoria di sottosuolo "_s + v.categoria.testo).size(), 1);

    // Section 5, underlined, with a line per layer and the half-space, Vs and the peaks.
    const qsizetype titolo = box.testo.indexOf(u"\r\n5.PROFILO DI VELOCITÀ\r\n"_s);
    QVERIFY(titolo > 0);
    QCOMPARE(box.sottolineati.last(), (QPair<int, int>(int(titolo + 2), int(u"5.PROFILO DI VELOCITÀ"_s.size()))));
    const QString sezione = box.testo.mid(titolo);
    QCOMPARE(righeCon(sezione, u"° strato (da "_s).size(), numero - 1);
    QCOMPARE(righeCon(sezione, u"Semispazio (da "_s).size(), 1);
    const QString vsNome = norma == Norma::NTC2008 ? u"Vs,30="_s : u"Vs,eq="_s;
    QCOMPARE(righeCon(sezione, vsNome + numeri::mostra(v.categoria.vsEquivalente)).size(), 1);
    QCOMPARE(righeCon(sezione, u"f=1/(4\u03A3h/Vs)="_s + numeri::mostra(float(profilo::frequenzaPercorso(strati))) + u" Hz"_s).size(),
             1);
    QCOMPARE(righeCon(sezione, u"Picchi della funzione di trasferimento"_s + u" (onde SH a incidenza verticale): "_s + ftTesto
                                   + u" Hz"_s)
                 .size(),
             1);

    if (f0Misurato) {
        // The measured f0 wins in section 4 and the panel says the verdict is measured.
        QVERIFY(box.testo.contains(u"Frequenza fondamentale del terreno misurata f0=1,1 Hz"_s));
        QVERIFY(pannelli.testi[4].startsWith(u"misure: "_s));
        QVERIFY(box.testo.indexOf(u"4.VERIFICA CON DATI SPERIMENTALI"_s) < titolo);
    } else {
        QVERIFY(pannelli.testi[4].startsWith(u"doppia risonanza: "_s));
        QVERIFY(!box.testo.contains(u"4.VERIFICA"_s));
    }
}

QTEST_GUILESS_MAIN(TestVerificaProfilo)
#include "tst_verificaprofilo.moc"
