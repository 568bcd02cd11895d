// SPDX-License-Identifier: GPL-3.0-or-later
#include "calcoli.h"
#include "ingressiprova.h"
#include "registratori.h"
#include "ricalcola.h"

#include <QFile>
#include <QLocale>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// One fixed instant serves every call to Ricalcola, so the timestamp in panel 5 and in the report
// is the same on each run and can be compared exactly.
const QDateTime istante(QDate(2026, 12, 16), QTime(21, 30, 5));

// Reads an expected report from the data folder that QFINDTESTDATA locates and decodes it as
// UTF-8. A missing or unreadable file yields a placeholder naming it, so the later comparison
// fails with that name instead of the test stopping.
QString leggiAtteso(const QString &nome)
{
    const QString percorso = QFINDTESTDATA(u"data/"_s + nome);
    QFile file(percorso);
    if (!file.open(QIODevice::ReadOnly))
        return u"<missing fixture %1>"_s.arg(nome);
    return QString::fromUtf8(file.readAll());
}

} // namespace

// Drives Ricalcola with an IngressiProva of inputs. It checks what Ricalcola writes into a
// BoxProva (report text, underlined ranges, selection) and into a PannelliProva (panel texts and
// disc images).
class TestRicalcola : public QObject
{
    Q_OBJECT

private slots:
    // Each row sets its own locale; this puts the C locale back afterwards.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void rapporto_data();
    void rapporto();
    void pannelli_data();
    void pannelli();
    void discoCambiaConLaVariante();
    void fallimento_data();
    void fallimento();
    void sottolineaSoloITitoli();
    void rapportoNtc2018_data();
    void rapportoNtc2018();
    void rapportoConMisure_data();
    void rapportoConMisure();
};

// The whole report, byte for byte, for each variant and in both kinds of locale.
void TestRicalcola::rapporto_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("sep");
    QTest::addColumn<QString>("atteso");
    QTest::addColumn<QString>("struttura");
    QTest::addColumn<QString>("litoSup");
    QTest::addColumn<QString>("litoBedrock");
    QTest::addColumn<QString>("vs");
    QTest::addColumn<QString>("vs1");
    QTest::addColumn<float>("c1");
    QTest::addColumn<float>("altezza");

    // Every variant runs once per locale against its own fixture, named by the case and the locale
    // suffix. sep is that locale's decimal separator, used to build "300,0" or "300.0".
    const QString sup = u"argille sature scadenti, torbe"_s;
    const QString bed = u"sabbie addensate e ghiaie"_s;
    for (const auto &[locale, sep, suffisso] : {std::tuple{u"it_IT"_s, u","_s, u"it"_s},
                                                std::tuple{u"en_US"_s, u"."_s, u"en"_s}}) {
        QTest::addRow("%s: normal, start-up inputs", qPrintable(suffisso))
            << locale << sep << u"normale_avvio."_s + suffisso << u"altra tipologia"_s << sup << bed
            << u"100"_s << u"300"_s << 0.05f << 8.0f;
        // As text "1000" sorts before "300", so getting the normal variant here shows that the two
        // layer velocities are compared as numbers read from the text.
        QTest::addRow("%s: normal, 1000 against 300 compared as numbers", qPrintable(suffisso))
            << locale << sep << u"normale_acciaio_1000_300."_s + suffisso << u"acciaio"_s << sup << bed
            << u"300"_s << u"1000"_s << 0.085f << 8.0f;
        // "300" and "300,0" (or "300.0") differ as text but read as the same number, so the
        // homogeneous variant must result.
        QTest::addRow("%s: homogeneous, 300 and 300%s0", qPrintable(suffisso), qPrintable(sep))
            << locale << sep << u"omogeneo_300."_s + suffisso << u"altra tipologia"_s << sup << bed
            << u"300"_s << u"300"_s + sep + u"0"_s << 0.05f << 8.0f;
        // A second layer slower than the first gives the inversion variant.
        QTest::addRow("%s: velocity inversion", qPrintable(suffisso))
            << locale << sep << u"inversione_300_100."_s + suffisso << u"calcestruzzo armato"_s << u"marna"_s
            << u"granito"_s << u"300"_s << u"100"_s << 0.075f << 12.0f;
    }
}

void TestRicalcola::rapporto()
{
    QFETCH(QString, locale);
    QFETCH(QString, atteso);
    QFETCH(QString, struttura);
    QFETCH(QString, litoSup);
    QFETCH(QString, litoBedrock);
    QFETCH(QString, vs);
    QFETCH(QString, vs1);
    QFETCH(float, c1);
    QFETCH(float, altezza);

    QLocale::setDefault(QLocale(locale));
    // IngressiProva keeps the first layer's velocity in vs and the second layer's in vs1, so the
    // data column vs is layer 1 and vs1 is layer 2.
    IngressiProva ingressi;
    ingressi.struttura = struttura;
    ingressi.litoSup = litoSup;
    ingressi.litoBedrock = litoBedrock;
    ingressi.vs = vs;
    ingressi.vs1 = vs1;
    ingressi.c1 = c1;
    ingressi.altezzaH = altezza;
    // The height printed is AltezzaH, not the text of the box still being typed.
    ingressi.altezza = u"99"_s;
    BoxProva box;
    PannelliProva pannelli;

    // Ricalcola returns no message on success. The whole box text must then equal the fixture byte
    // for byte.
    QCOMPARE(Ricalcola(ingressi, box, pannelli, istante), std::nullopt);
    QCOMPARE(box.testo, leggiAtteso(atteso + u".txt"_s));
}

void TestRicalcola::pannelli_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("vs");
    QTest::addColumn<QString>("vs1");
    QTest::addColumn<QStringList>("testi");
    QTest::addColumn<int>("disco");

    // Panel texts 1 to 4 are F1, Ft, the percentage difference and the double-resonance answer,
    // and panel 5 starts with the timestamp. F1 4.204482 Hz against Ft 2.5 Hz differs by (4.204482
    // − 2.5)/2.5 = 68 %, taken over the smaller frequency. That is above 50, so the answer is NO
    // with the green disc.
    QTest::newRow("it: normal, NO") << u"it_IT"_s << u"100"_s << u"300"_s
                                    << QStringList{u"F1=4,204482 Hz"_s, u"Ft=2,5 Hz"_s, u"diff.=68 %"_s,
                                                   u"doppia risonanza: NO"_s, u"elaborato il 16/12/2026 21:30:05"_s}
                                    << int(Disco::Verde);
    // Raising the first layer from 100 to 160 m/s raises Ft in proportion, from 2.5 to 4 Hz. The
    // difference falls to (4.204482 − 4)/4 ≈ 5 %, within 50, so the answer is SI with the red
    // disc.
    QTest::newRow("it: normal, SI") << u"it_IT"_s << u"160"_s << u"300"_s
                                    << QStringList{u"F1=4,204482 Hz"_s, u"Ft=4 Hz"_s, u"diff.=5 %"_s,
                                                   u"doppia risonanza: SI"_s, u"elaborato il 16/12/2026 21:30:05"_s}
                                    << int(Disco::Rosso);
    // Without the normal variant there is no Ft. The figures that depend on it and the verdict
    // read n.d. with the grey disc, while F1 still shows.
    QTest::newRow("it: homogeneous") << u"it_IT"_s << u"200"_s << u"200"_s
                                     << QStringList{u"F1=4,204482 Hz"_s, u"Ft=n.d."_s, u"diff.=n.d."_s,
                                                    u"doppia risonanza: n.d."_s, u"elaborato il 16/12/2026 21:30:05"_s}
                                     << int(Disco::Grigio);
    QTest::newRow("it: inversion") << u"it_IT"_s << u"300"_s << u"100"_s
                                   << QStringList{u"F1=4,204482 Hz"_s, u"Ft=n.d."_s, u"diff.=n.d."_s,
                                                  u"doppia risonanza: n.d."_s, u"elaborato il 16/12/2026 21:30:05"_s}
                                   << int(Disco::Grigio);
    // The en row checks only the fixed start of panel 5, since the date part follows en_US
    // formatting.
    QTest::newRow("en: normal") << u"en_US"_s << u"100"_s << u"300"_s
                                << QStringList{u"F1=4.204482 Hz"_s, u"Ft=2.5 Hz"_s, u"diff.=68 %"_s,
                                               u"doppia risonanza: NO"_s, u"elaborato il "_s}
                                << int(Disco::Verde);
}

void TestRicalcola::pannelli()
{
    QFETCH(QString, locale);
    QFETCH(QString, vs);
    QFETCH(QString, vs1);
    QFETCH(QStringList, testi);
    QFETCH(int, disco);

    QLocale::setDefault(QLocale(locale));
    IngressiProva ingressi;
    ingressi.vs = vs;
    ingressi.vs1 = vs1;
    BoxProva box;
    PannelliProva pannelli;
    QCOMPARE(Ricalcola(ingressi, box, pannelli, istante), std::nullopt);

    // Panel index 0 is not checked; texts 1 to 4 must match exactly.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(pannelli.testi.at(i + 1), testi.at(i));
    QVERIFY2(pannelli.testi[5].startsWith(testi.at(4)), qPrintable(pannelli.testi[5]));
    // Only image slot 4 carries a disc; the other checked slots must hold zero.
    QCOMPARE(pannelli.immagini[4], disco);
    QCOMPARE(pannelli.immagini[1] + pannelli.immagini[2] + pannelli.immagini[3] + pannelli.immagini[5], 0);
}

void TestRicalcola::discoCambiaConLaVariante()
{
    QLocale::setDefault(QLocale(u"it_IT"_s));
    IngressiProva ingressi;
    BoxProva box;
    PannelliProva pannelli;
    // One panel set is reused through all steps. Each recompute must therefore overwrite the disc
    // and the verdict text left by the step before, including going back to green after grey.
    const QList<std::tuple<QString, QString, Disco>> passi = {
        {u"100"_s, u"300"_s, Disco::Verde}, {u"300"_s, u"300"_s, Disco::Grigio},
        {u"160"_s, u"300"_s, Disco::Rosso}, {u"300"_s, u"100"_s, Disco::Grigio},
        {u"100"_s, u"300"_s, Disco::Verde}};
    for (const auto &[vs, vs1, disco] : passi) {
        ingressi.vs = vs;
        ingressi.vs1 = vs1;
        // The returned message is not checked here; only the disc and the verdict text are.
        Ricalcola(ingressi, box, pannelli, istante);
        QCOMPARE(pannelli.immagini[4], int(disco));
        QCOMPARE(pannelli.testi[4], disco == Disco::Grigio ? u"doppia risonanza: n.d."_s
                                    : disco == Disco::Rosso ? u"doppia risonanza: SI"_s
                                                            : u"doppia risonanza: NO"_s);
    }
}

// A failed recompute leaves the box empty, withholds every figure and the verdict (panels 1 to 4
// "n.d." with the grey disc), names the problem in panel 5, and the next good input restores all.
void TestRicalcola::fallimento_data()
{
    // campo names the single input that the row spoils; every other input keeps its IngressiProva
    // default.
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QString>("messaggio");

    QTest::newRow("Vs1 empty") << u"vs"_s << QString() << u"Vs del I strato non valida"_s;
    QTest::newRow("Vs2 lone sign") << u"vs1"_s << u"-"_s << u"Vs del II strato non valida"_s;
    QTest::newRow("Vs1 lone separator") << u"vs"_s << u","_s << u"Vs del I strato non valida"_s;
    QTest::newRow("depth letters") << u"prof"_s << u"dieci"_s << u"Profondità del piano di separazione non valida"_s;
    QTest::newRow("Vs2 beyond single range") << u"vs1"_s << u"1e39"_s << u"Vs del II strato non valida"_s;
    QTest::newRow("h 0") << u"prof"_s << u"0"_s << u"Profondità del piano di separazione non valida: deve essere maggiore di 0"_s;
    QTest::newRow("h negative") << u"prof"_s << u"-5"_s << u"Profondità del piano di separazione non valida: deve essere maggiore di 0"_s;
    QTest::newRow("Vs1 0") << u"vs"_s << u"0"_s << u"Vs del I strato non valida: deve essere maggiore di 0"_s;
    QTest::newRow("both Vs negative") << u"both-vs"_s << u"-300"_s << u"Vs del I strato non valida: deve essere maggiore di 0"_s;
    QTest::newRow("Vs2 negative") << u"vs1"_s << u"-300"_s << u"Vs del II strato non valida: deve essere maggiore di 0"_s;
    QTest::newRow("H 0") << u"H"_s << u"0"_s << u"Periodo T1 nullo (altezza o C1 pari a 0): F1 non calcolabile"_s;
    QTest::newRow("C1 0") << u"C1"_s << u"0"_s << u"Periodo T1 nullo (altezza o C1 pari a 0): F1 non calcolabile"_s;
    // With Vs 1 m/s over a depth of 100 m, Ft is 1/400 Hz, so the percentage difference from F1
    // runs far past the 16-bit range.
    QTest::newRow("difference beyond 16 bits") << u"ft-minima"_s << QString() << u"Differenza percentuale fuori scala"_s;
    // 32767,78 rounds to 32768: one past the 16-bit range, not -32768 and SI.
    QTest::newRow("difference of 32768") << u"prof"_s << u"1954,33"_s << u"Differenza percentuale fuori scala"_s;
}

void TestRicalcola::fallimento()
{
    QFETCH(QString, campo);
    QFETCH(QString, testo);
    QFETCH(QString, messaggio);

    QLocale::setDefault(QLocale(u"it_IT"_s));
    IngressiProva ingressi;
    BoxProva box;
    PannelliProva pannelli;
    // A first good recompute records the panels that the defaults produce, for comparison after
    // recovery.
    QCOMPARE(Ricalcola(ingressi, box, pannelli, istante), std::nullopt);
    const auto prima = pannelli.testi;
    const auto immaginiPrima = pannelli.immagini;

    // "both-vs" gives both layers the same negative text. The first layer is the one reported,
    // because its check comes before the second's.
    if (campo == u"vs")
        ingressi.vs = testo;
    else if (campo == u"vs1")
        ingressi.vs1 = testo;
    else if (campo == u"both-vs")
        ingressi.vs = ingressi.vs1 = testo;
    else if (campo == u"prof")
        ingressi.prof = testo;
    else if (campo == u"H")
        ingressi.altezzaH = 0.0f;
    else if (campo == u"C1")
        ingressi.c1 = 0.0f;
    else if (campo == u"ft-minima") {
        ingressi.altezzaH = 1.0f;
        ingressi.vs = u"1"_s;
        ingressi.vs1 = u"300"_s;
        ingressi.prof = u"100"_s;
    }

    // On failure Ricalcola returns the message, and the same text must appear in panel 5.
    QCOMPARE(Ricalcola(ingressi, box, pannelli, istante), std::optional<QString>(messaggio));
    // The box is emptied rather than left holding the previous report.
    QCOMPARE(box.testo, QString());
    const QStringList nonDisponibili{u"F1=n.d."_s, u"Ft=n.d."_s, u"diff.=n.d."_s, u"doppia risonanza: n.d."_s};
    for (int i = 1; i <= 4; ++i)
        QCOMPARE(pannelli.testi.at(i), nonDisponibili.at(i - 1));
    QCOMPARE(pannelli.immagini[4], static_cast<int>(Disco::Grigio));
    QCOMPARE(pannelli.testi[5], messaggio);

    // A fresh default input must bring back exactly the first panels, timestamp included since the
    // instant is fixed, along with a non-empty report.
    QCOMPARE(Ricalcola(IngressiProva(), box, pannelli, istante), std::nullopt);
    QCOMPARE(pannelli.testi, prima);
    QCOMPARE(pannelli.immagini, immaginiPrima);
    QVERIFY(!box.testo.isEmpty());
}

void TestRicalcola::sottolineaSoloITitoli()
{
    QLocale::setDefault(QLocale(u"it_IT"_s));
    IngressiProva ingressi;
    BoxProva box;
    PannelliProva pannelli;
    Ricalcola(ingressi, box, pannelli, istante);

    // Only the two section titles are underlined. The check on the character just after the first
    // title shows that the colon stays outside the range.
    QCOMPARE(box.sottolineati.size(), 2);
    const auto [inizio1, lunghezza1] = box.sottolineati.at(0);
    const auto [inizio2, lunghezza2] = box.sottolineati.at(1);
    QCOMPARE(box.testo.mid(inizio1, lunghezza1), u"Caratteristiche del fabbricato"_s);
    QCOMPARE(box.testo.mid(inizio2, lunghezza2), u"Caratteristiche del terreno"_s);
    QCOMPARE(box.testo.mid(inizio1 + lunghezza1, 1), u":"_s);
    // The report is shown with its selection at the start and empty.
    QCOMPARE(box.selStart, 0);
    QCOMPARE(box.selLength, 0);
}

// Under NTC 2018 two lines change: the source of T1 and the equivalent velocity with the
// substrate's depth; the rest is the NTC 2008 report.
void TestRicalcola::rapportoNtc2018_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("atteso");
    QTest::addColumn<QString>("prof");
    QTest::addColumn<QString>("vs");
    QTest::addColumn<QString>("vs1");
    QTest::addColumn<QString>("litoSup");
    QTest::addColumn<QString>("litoBedrock");

    for (const auto &[locale, suffisso] : {std::pair{u"it_IT"_s, u"it"_s}, std::pair{u"en_US"_s, u"en"_s}}) {
        // A depth of 10 over layers of 100 and 300 m/s has a 30 m mean of 180 m/s and no
        // substrate, so the report gives H 30.
        QTest::addRow("%s: start-up inputs", qPrintable(suffisso))
            << locale << u"ntc2018_avvio."_s + suffisso << u"10"_s << u"100"_s << u"300"_s
            << u"argille sature scadenti, torbe"_s << u"sabbie addensate e ghiaie"_s;
        // A second layer of 800 m/s at 15 m is a substrate within 30 m. NTC 2018 therefore rates
        // only the 300 m/s layer above it, and the report names the 15 m depth.
        QTest::addRow("%s: substrate at 15 m", qPrintable(suffisso))
            << locale << u"ntc2018_substrato_15."_s + suffisso << u"15"_s << u"300"_s << u"800"_s
            << u"sabbie addensate e ghiaie"_s << u"marna"_s;
    }
}

void TestRicalcola::rapportoNtc2018()
{
    QFETCH(QString, locale);
    QFETCH(QString, atteso);
    QFETCH(QString, prof);
    QFETCH(QString, vs);
    QFETCH(QString, vs1);
    QFETCH(QString, litoSup);
    QFETCH(QString, litoBedrock);

    QLocale::setDefault(QLocale(locale));
    IngressiProva ingressi;
    ingressi.normaScelta = Norma::NTC2018;
    ingressi.prof = prof;
    ingressi.vs = vs;
    ingressi.vs1 = vs1;
    ingressi.litoSup = litoSup;
    ingressi.litoBedrock = litoBedrock;
    BoxProva box;
    PannelliProva pannelli;

    QCOMPARE(Ricalcola(ingressi, box, pannelli, istante), std::nullopt);
    QCOMPARE(box.testo, leggiAtteso(atteso + u".txt"_s));
    // Switching the norm adds no underlined title.
    QCOMPARE(box.sottolineati.size(), 2);
}

// Measurements append section 4 after the conclusion; the verdict panel shows the measured
// comparison and says so.
void TestRicalcola::rapportoConMisure_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("atteso");
    QTest::newRow("it") << u"it_IT"_s << u"misure_avvio.it"_s;
    QTest::newRow("en") << u"en_US"_s << u"misure_avvio.en"_s;
}

void TestRicalcola::rapportoConMisure()
{
    QFETCH(QString, locale);
    QFETCH(QString, atteso);

    QLocale::setDefault(QLocale(locale));
    IngressiProva ingressi;
    // Measurements are set through misureScelte; with them the report gains a third underlined
    // section.
    MisureSperimentali &m = ingressi.misureScelte;
    m.fileCurva = u"sito1.hv"_s;
    m.f0 = 2.35f;
    m.sigmaF0 = 0.12f;
    m.A0 = 4.2f;
    m.finestre = 42;
    m.sesameAffidabili = 3;
    m.sesameChiari = 5;
    m.f1Longitudinale = 3.9f;
    m.f1Trasversale = 3.6f;
    BoxProva box;
    PannelliProva pannelli;

    QCOMPARE(Ricalcola(ingressi, box, pannelli, istante), std::nullopt);
    QCOMPARE(box.testo, leggiAtteso(atteso + u".txt"_s));
    // The third underlined range is the heading of section 4, after the two titles that every
    // report has.
    QCOMPARE(box.sottolineati.size(), 3);
    const auto [inizio, lunghezza] = box.sottolineati.at(2);
    QCOMPARE(box.testo.mid(inizio, lunghezza), u"4.VERIFICA CON DATI SPERIMENTALI"_s);
    // Panel 4 carries the verdict from the measurements rather than the estimate's NO, and incerto
    // shares the grey disc with n.d.
    QCOMPARE(pannelli.testi[4], u"misure: incerto"_s);
    QCOMPARE(pannelli.immagini[4], static_cast<int>(Disco::Grigio));
    // The estimate's own panels stay.
    QCOMPARE(pannelli.testi[3], u"diff.=68 %"_s);
}

QTEST_GUILESS_MAIN(TestRicalcola)
#include "tst_ricalcola.moc"
