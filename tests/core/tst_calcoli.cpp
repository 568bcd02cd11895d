// SPDX-License-Identifier: GPL-3.0-or-later
#include "calcoli.h"
#include "errorecalcolo.h"
#include "ingressiprova.h"
#include "numeri.h"
#include "registratori.h"

#include <QLocale>
#include <QTest>

using namespace Qt::StringLiterals;

// Checks the values of Calcoli as numeri::mostra prints them under the Italian locale, the errors
// raised through ErroreCalcolo, and the writes to the result panel.
class TestCalcoli : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function; the expected strings use the decimal comma, and cleanup
    // restores the C locale after each one.
    void init() { QLocale::setDefault(QLocale(u"it_IT"_s)); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void fabbricato_data();
    void fabbricato();
    void terreno_data();
    void terreno();
    void differenza_data();
    void differenza();
    void fallimenti_data();
    void fallimenti();
    void notaTipologia_data();
    void notaTipologia();
    void sottolineaTitoli();
    void esitoScrivePannelloPrimaDelRisultato();
};

// Building: T1 and F1 from C1 and H.
void TestCalcoli::fabbricato_data()
{
    // C1 and H are given as floats; T1 and F1 are compared as printed strings.
    QTest::addColumn<float>("c1");
    QTest::addColumn<float>("altezza");
    QTest::addColumn<QString>("t1");
    QTest::addColumn<QString>("f1");

    // The rows fit T1 = C1 × H^0.75 and F1 = 1/T1: 0.05 × 8^0.75 = 0.05 × 4.7568 ≈ 0.2378414, and
    // 1 / 0.2378414 ≈ 4.204482.
    QTest::newRow("start-up: C1 0.05, H 8") << 0.05f << 8.0f << u"0,2378414"_s << u"4,204482"_s;
    QTest::newRow("steel: C1 0.085, H 8") << 0.085f << 8.0f << u"0,4043304"_s << u"2,473225"_s;
    QTest::newRow("concrete: C1 0.075, H 8") << 0.075f << 8.0f << u"0,3567621"_s << u"2,802988"_s;
    // H 1 makes H^0.75 exactly 1, so T1 is C1 itself and F1 = 1/0.05 = 20.
    QTest::newRow("C1 0.05, H 1") << 0.05f << 1.0f << u"0,05"_s << u"20"_s;
    // F1 comes from the single-precision T1: from the double one the last digit would differ.
    QTest::newRow("F1 of the rounded T1: H 4") << 0.05f << 4.0f << u"0,1414214"_s << u"7,071067"_s;
    QTest::newRow("F1 of the rounded T1: H 11") << 0.05f << 11.0f << u"0,3020053"_s << u"3,311201"_s;
    QTest::newRow("F1 of the rounded T1: H 23") << 0.05f << 23.0f << u"0,5251288"_s << u"1,904295"_s;
    QTest::newRow("F1 of the rounded T1: H 30") << 0.05f << 30.0f << u"0,6409305"_s << u"1,560231"_s;
}

// Only C1 and H are set; the other inputs keep the IngressiProva defaults.
void TestCalcoli::fabbricato()
{
    QFETCH(float, c1);
    QFETCH(float, altezza);
    QFETCH(QString, t1);
    QFETCH(QString, f1);

    IngressiProva ingressi;
    ingressi.c1 = c1;
    ingressi.altezzaH = altezza;
    const Calcoli calcoli(ingressi);
    QCOMPARE(numeri::mostra(calcoli.PeriodoT1()), t1);
    QCOMPARE(numeri::mostra(calcoli.FrequenzaF1()), f1);
}

// Ground: Vs,30, category, amplitude and Ft from h, Vs1 and Vs2.
void TestCalcoli::terreno_data()
{
    // The ground inputs are text, as typed in the window, so their parsing is part of the test.
    QTest::addColumn<QString>("prof");
    QTest::addColumn<QString>("vs");
    QTest::addColumn<QString>("vs1");
    QTest::addColumn<QString>("vs30");
    QTest::addColumn<QString>("categoria");
    QTest::addColumn<QString>("ampiezza");
    QTest::addColumn<QString>("ft");

    using namespace categoria;
    // Computed in double the start-up Vs,30 falls just under 180 (category D); only the
    // rounding to single precision makes it 180 and C.
    QTest::newRow("start-up: Vs,30 rounds to 180, C") << u"10"_s << u"100"_s << u"300"_s << u"180"_s << C << u"4,771213"_s << u"2,5"_s;
    // With a 5 m layer, Vs30 = 30 / (5/100 + 25/300) = 225 and Ft = 100 / (4 × 5) = 5.
    QTest::newRow("h 5: Ft 5") << u"5"_s << u"100"_s << u"300"_s << u"225"_s << C << u"4,771213"_s << u"5"_s;
    QTest::newRow("h 30: Vs,30 is Vs1") << u"30"_s << u"100"_s << u"300"_s << u"100"_s << D << u"4,771213"_s << u"0,8333333"_s;
    QTest::newRow("h 45: Vs,30 is Vs1") << u"45"_s << u"100"_s << u"300"_s << u"100"_s << D << u"4,771213"_s << u"0,5555556"_s;
    // Vs2 below Vs1: the amplitude is negative, 10·log10(100/300), and the category is
    // S2Inversione even though Vs30 is 128.
    QTest::newRow("inversion: S2 whatever Vs,30") << u"10"_s << u"300"_s << u"100"_s << u"128,5714"_s << S2Inversione << u"-4,771213"_s << u"7,5"_s;
    QTest::newRow("equal velocities: A 0, C") << u"10"_s << u"200"_s << u"200"_s << u"200"_s << C << u"0"_s << u"5"_s;
    // A substratum over 800 m/s under 10 m: category E, amplitude 10·log10(1000/100) = 10.
    QTest::newRow("substratum above 800, h 10: E") << u"10"_s << u"100"_s << u"1000"_s << u"250"_s << E << u"10"_s << u"2,5"_s;
    QTest::newRow("substratum above 800, h 20: still E") << u"20"_s << u"100"_s << u"900"_s << u"142,1053"_s << E << u"9,542425"_s << u"1,25"_s;
    // One metre deeper than the h 20 row turns E into D.
    QTest::newRow("substratum above 800, h 21: D") << u"21"_s << u"100"_s << u"900"_s << u"136,3636"_s << D << u"9,542425"_s << u"1,190476"_s;
    // A substratum of exactly 800 m/s does not count as above 800: D, not E.
    QTest::newRow("substratum of exactly 800: not E") << u"20"_s << u"100"_s << u"800"_s << u"141,1765"_s << D << u"9,0309"_s << u"1,25"_s;
    QTest::newRow("Vs,30 below 100: S1") << u"20"_s << u"60"_s << u"100"_s << u"69,23077"_s << S1 << u"2,218488"_s << u"0,75"_s;
    QTest::newRow("Vs,30 635: B") << u"10"_s << u"400"_s << u"900"_s << u"635,2941"_s << B << u"3,521825"_s << u"10"_s;
    QTest::newRow("above 800, h 3: A") << u"3"_s << u"500"_s << u"1500"_s << u"1250"_s << A << u"4,771213"_s << u"41,66667"_s;
    QTest::newRow("above 800, h 4: S2 alteration") << u"4"_s << u"500"_s << u"1500"_s << u"1184,211"_s << S2Alterazione << u"4,771213"_s << u"31,25"_s;
    QTest::newRow("above 800, layer 1 at 800: A") << u"10"_s << u"800"_s << u"1500"_s << u"1161,29"_s << A << u"2,730013"_s << u"20"_s;
    // With h of 30 or more Vs,30 equals Vs1: the band edges exactly.
    QTest::newRow("edge: V 100 is not S1") << u"30"_s << u"100"_s << u"100"_s << u"100"_s << D << u"0"_s << u"0,8333333"_s;
    // Together with the next rows this pins each threshold: 99 is S1 and 100 is D, 180 and 360 are
    // C, 361 and 800 are B, and 801 is A.
    QTest::newRow("edge: V 99 is S1") << u"30"_s << u"99"_s << u"99"_s << u"99"_s << S1 << u"0"_s << u"0,825"_s;
    QTest::newRow("edge: V 180 is C") << u"30"_s << u"180"_s << u"180"_s << u"180"_s << C << u"0"_s << u"1,5"_s;
    QTest::newRow("edge: V 360 is C") << u"30"_s << u"360"_s << u"360"_s << u"360"_s << C << u"0"_s << u"3"_s;
    QTest::newRow("edge: V 361 is B") << u"30"_s << u"361"_s << u"361"_s << u"361"_s << B << u"0"_s << u"3,008333"_s;
    QTest::newRow("edge: V 800 is B") << u"30"_s << u"800"_s << u"800"_s << u"800"_s << B << u"0"_s << u"6,666667"_s;
    QTest::newRow("edge: V 801 is A") << u"30"_s << u"801"_s << u"801"_s << u"801"_s << A << u"0"_s << u"6,675"_s;
}

// In IngressiProva, vs is the first layer and vs1 the second, as the messages in fallimenti_data
// show.
void TestCalcoli::terreno()
{
    QFETCH(QString, prof);
    QFETCH(QString, vs);
    QFETCH(QString, vs1);
    QFETCH(QString, vs30);
    QFETCH(QString, categoria);
    QFETCH(QString, ampiezza);
    QFETCH(QString, ft);

    IngressiProva ingressi;
    ingressi.prof = prof;
    ingressi.vs = vs;
    ingressi.vs1 = vs1;
    const Calcoli calcoli(ingressi);
    // Each value goes through numeri::mostra, so a change in rounding or display shows up here.
    QCOMPARE(numeri::mostra(calcoli.Vs30()), vs30);
    QCOMPARE(calcoli.CategoriaSottosuolo(), categoria);
    QCOMPARE(numeri::mostra(calcoli.AmpiezzaPicco()), ampiezza);
    QCOMPARE(numeri::mostra(calcoli.FrequenzaFt()), ft);
}

// The difference is relative to the smaller frequency and rounds half to even; 50 is SI.
void TestCalcoli::differenza_data()
{
    // d is the whole difference in percent; si is the expected verdict.
    QTest::addColumn<float>("c1");
    QTest::addColumn<float>("altezza");
    QTest::addColumn<QString>("prof");
    QTest::addColumn<QString>("vs");
    QTest::addColumn<int>("d");
    QTest::addColumn<bool>("si");

    // C1 0.005 with H 1 gives F1 = 200 exactly; Vs1 / (4 h) gives Ft.
    QTest::newRow("50.5 rounds to 50: SI") << 0.005f << 1.0f << u"1"_s << u"1204"_s << 50 << true;
    // Ft = 1212 / 4 = 303: 51.5 % rounds to even, giving 52, over 50, so NO.
    QTest::newRow("51.5 rounds to 52: NO") << 0.005f << 1.0f << u"1"_s << u"1212"_s << 52 << false;
    QTest::newRow("equal frequencies: 0, SI") << 0.005f << 1.0f << u"1"_s << u"800"_s << 0 << true;
    QTest::newRow("F1 2, Ft 3: 50, SI") << 0.5f << 1.0f << u"1"_s << u"12"_s << 50 << true;
    // F1 3 and Ft 2 give 50 as well: the smaller frequency is the base.
    QTest::newRow("F1 3, Ft 2: 50, SI") << 1.0f / 3.0f << 1.0f << u"1"_s << u"8"_s << 50 << true;
    QTest::newRow("start-up: Ft below F1, 68, NO") << 0.05f << 8.0f << u"10"_s << u"100"_s << 68 << false;
    // Ft = 100 / 20 = 5 against F1 4.204482: 0.795518 / 4.204482 ≈ 18.9 %, shown as 19.
    QTest::newRow("start-up building, h 5: 19, SI") << 0.05f << 8.0f << u"5"_s << u"100"_s << 19 << true;
}

void TestCalcoli::differenza()
{
    QFETCH(float, c1);
    QFETCH(float, altezza);
    QFETCH(QString, prof);
    QFETCH(QString, vs);
    QFETCH(int, d);
    QFETCH(bool, si);

    IngressiProva ingressi;
    ingressi.c1 = c1;
    ingressi.altezzaH = altezza;
    ingressi.prof = prof;
    ingressi.vs = vs;
    // The second layer is far faster than any first-layer velocity in these rows (up to 1212), so
    // none of them has the inversion seen in terreno_data.
    ingressi.vs1 = u"100000"_s;
    PannelliProva pannelli;
    // No text box, only the panel recorder, which holds the text and image written to each panel.
    const Calcoli calcoli(ingressi, nullptr, &pannelli);
    QCOMPARE(int(calcoli.DifferenzaPercentuale()), d);
    QCOMPARE(calcoli.EsitoVerifica(), si ? esito::FraseSi : esito::FraseNo);
    // Panel 4 takes the verdict text; a SI shows the red disc and a NO the green one.
    QCOMPARE(pannelli.testi[4], si ? u"doppia risonanza: SI"_s : u"doppia risonanza: NO"_s);
    QCOMPARE(pannelli.immagini[4], int(si ? Disco::Rosso : Disco::Verde));
}

// Every way a procedure can fail to give its result: which procedure, and its message.
void TestCalcoli::fallimenti_data()
{
    // campo names the input to spoil and testo its text; procedura is the method that must raise
    // and messaggio its exact message.
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QString>("procedura");
    QTest::addColumn<QString>("messaggio");

    // An empty first-layer velocity is already caught by FrequenzaFt, which reads only h and that
    // velocity.
    QTest::newRow("Vs1 empty") << u"vs"_s << QString() << u"FrequenzaFt"_s << u"Vs del I strato non valida"_s;
    QTest::newRow("Vs1 lone sign") << u"vs"_s << u"-"_s << u"AmpiezzaPicco"_s << u"Vs del I strato non valida"_s;
    QTest::newRow("Vs2 lone separator") << u"vs1"_s << u","_s << u"AmpiezzaPicco"_s << u"Vs del II strato non valida"_s;
    QTest::newRow("Vs2 letters") << u"vs1"_s << u"abc"_s << u"CategoriaSottosuolo"_s << u"Vs del II strato non valida"_s;
    // 1e39 is above the largest float (about 3.4e38), so it can't be read into single precision.
    QTest::newRow("h beyond single range") << u"prof"_s << u"1e39"_s << u"Vs30"_s << u"Profondità del piano di separazione non valida"_s;
    // A depth or a velocity of 0 or below describes no ground: every procedure that reads it fails.
    const QString hNonValida = u"Profondità del piano di separazione non valida: deve essere maggiore di 0"_s;
    const QString vs1NonValida = u"Vs del I strato non valida: deve essere maggiore di 0"_s;
    const QString vs2NonValida = u"Vs del II strato non valida: deve essere maggiore di 0"_s;
    QTest::newRow("h 0: no Ft") << u"prof"_s << u"0"_s << u"FrequenzaFt"_s << hNonValida;
    QTest::newRow("h negative: no Ft") << u"prof"_s << u"-5"_s << u"FrequenzaFt"_s << hNonValida;
    QTest::newRow("h negative: no Vs,30") << u"prof"_s << u"-5"_s << u"Vs30"_s << hNonValida;
    QTest::newRow("h negative: no verdict") << u"prof"_s << u"-5"_s << u"EsitoVerifica"_s << hNonValida;
    QTest::newRow("Vs1 0: no amplitude") << u"vs"_s << u"0"_s << u"AmpiezzaPicco"_s << vs1NonValida;
    QTest::newRow("Vs1 0: no Vs,30") << u"vs"_s << u"0"_s << u"Vs30"_s << vs1NonValida;
    QTest::newRow("Vs1 0: no difference") << u"vs"_s << u"0"_s << u"DifferenzaPercentuale"_s << vs1NonValida;
    QTest::newRow("Vs2 0: no Vs,30") << u"vs1"_s << u"0"_s << u"Vs30"_s << vs2NonValida;
    QTest::newRow("Vs2 negative: no amplitude") << u"vs1"_s << u"-300"_s << u"AmpiezzaPicco"_s << vs2NonValida;
    QTest::newRow("Vs2 negative: no category") << u"vs1"_s << u"-300"_s << u"CategoriaSottosuolo"_s << vs2NonValida;
    // F1 20 Hz against Ft 0.0025 Hz: 799900 %, beyond 16 bits.
    QTest::newRow("difference beyond 16 bits") << u"ft-minima"_s << QString() << u"DifferenzaPercentuale"_s << u"Differenza percentuale fuori scala"_s;
    // C1 1e-45 makes T1 so small that 1/T1 overflows the float range.
    QTest::newRow("F1 beyond single range") << u"C1"_s << u"1e-45"_s << u"FrequenzaF1"_s << u"Frequenza F1 fuori scala"_s;
}

void TestCalcoli::fallimenti()
{
    QFETCH(QString, campo);
    QFETCH(QString, testo);
    QFETCH(QString, procedura);
    QFETCH(QString, messaggio);

    IngressiProva ingressi;
    // Only one input is spoiled per row; the rest keep the defaults.
    if (campo == u"vs")
        ingressi.vs = testo;
    else if (campo == u"vs1")
        ingressi.vs1 = testo;
    else if (campo == u"prof")
        ingressi.prof = testo;
    else if (campo == u"H")
        ingressi.altezzaH = numeri::leggi(testo).value();
    else if (campo == u"C1")
        ingressi.c1 = static_cast<float>(QLocale::c().toDouble(testo));
    else if (campo == u"ft-minima") {
        // H 1 with the default C1 and a 1 m/s layer 100 m deep produce the extreme frequencies
        // given in the comment above.
        ingressi.altezzaH = 1.0f;
        ingressi.vs = u"1"_s;
        ingressi.prof = u"100"_s;
    }

    PannelliProva pannelli;
    // A marker in panel 4 makes any write before the failure visible.
    pannelli.testi[4] = u"prima"_s;
    const Calcoli calcoli(ingressi, nullptr, &pannelli);
    // Maps each procedure name in the data to a call whose result is ignored; only whether it
    // raises matters.
    const QHash<QString, std::function<void()>> procedure = {
        {u"PeriodoT1"_s, [&] { calcoli.PeriodoT1(); }},
        {u"FrequenzaF1"_s, [&] { calcoli.FrequenzaF1(); }},
        {u"AmpiezzaPicco"_s, [&] { calcoli.AmpiezzaPicco(); }},
        {u"Vs30"_s, [&] { calcoli.Vs30(); }},
        {u"FrequenzaFt"_s, [&] { calcoli.FrequenzaFt(); }},
        {u"DifferenzaPercentuale"_s, [&] { calcoli.DifferenzaPercentuale(); }},
        {u"EsitoVerifica"_s, [&] { calcoli.EsitoVerifica(); }},
        {u"CategoriaSottosuolo"_s, [&] { calcoli.CategoriaSottosuolo(); }},
    };
    // A misspelt procedure name in the data fails here instead of passing silently.
    QVERIFY(procedure.contains(procedura));
    QString ricevuto;
    // If nothing is raised, ricevuto stays empty and the comparison below fails.
    try {
        procedure.value(procedura)();
    } catch (const ErroreCalcolo &errore) {
        ricevuto = errore.messaggio();
    }
    QCOMPARE(ricevuto, messaggio);
    // A failure inside EsitoVerifica happens before it writes panel 4.
    QCOMPARE(pannelli.testi[4], u"prima"_s);
    // An image of 0 means panel 4's image was never set.
    QCOMPARE(pannelli.immagini[4], 0);
}

void TestCalcoli::notaTipologia_data()
{
    QTest::addColumn<QString>("struttura");
    QTest::addColumn<QString>("nota");

    // The note is given only for the exact lower-case text; a capital initial or a trailing blank
    // gets none. The note starts with a blank, so it can follow the type directly.
    QTest::newRow("other type") << u"altra tipologia"_s << u" (muratura, mista, ecc.)"_s;
    QTest::newRow("capital initial") << u"Altra tipologia"_s << QString();
    QTest::newRow("trailing blank") << u"altra tipologia "_s << QString();
    QTest::newRow("steel") << u"acciaio"_s << QString();
    QTest::newRow("custom C1") << u"materiale con C1=0,06"_s << QString();
}

void TestCalcoli::notaTipologia()
{
    QFETCH(QString, struttura);
    QFETCH(QString, nota);

    IngressiProva ingressi;
    ingressi.struttura = struttura;
    // Only the type of structure is set; the note does not depend on any other input.
    QCOMPARE(Calcoli(ingressi).NotaTipologia(), nota);
}

// BoxProva records each underlined range as a start and a length, plus the selection left at the
// end.
void TestCalcoli::sottolineaTitoli()
{
    IngressiProva ingressi;
    BoxProva box;
    // An earlier mention in other letter case: the first occurrence is found ignoring case.
    box.setText(u"x\r\nCARATTERISTICHE DEL FABBRICATO:\r\nCaratteristiche del terreno (bi-strato):\r\n"
                u"Caratteristiche del fabbricato\r\n"_s);
    Calcoli(ingressi, &box).SottolineaTitoli();

    // "x\r\n" is 3 characters, so the upper-case title starts at 3 and its 30 characters stop
    // before the colon. The ground title starts at 36 and its 27 characters stop before "
    // (bi-strato)". The later "Caratteristiche del fabbricato" is not underlined.
    const QList<QPair<int, int>> attesi = {{3, 30}, {36, 27}};
    QCOMPARE(box.sottolineati, attesi);
    // The selection is left empty at 0 after the underlining.
    QCOMPARE(box.selStart, 0);
    QCOMPARE(box.selLength, 0);
}

void TestCalcoli::esitoScrivePannelloPrimaDelRisultato()
{
    // With default inputs the verdict is NO.
    IngressiProva ingressi;
    PannelliProva pannelli;
    const Calcoli calcoli(ingressi, nullptr, &pannelli);
    QCOMPARE(calcoli.EsitoVerifica(), esito::FraseNo);
    // The order is checked as well: panel 4's text is written, then its image, and nothing else.
    QCOMPARE(pannelli.scritture, (QStringList{u"t4"_s, u"i4"_s}));
}

QTEST_GUILESS_MAIN(TestCalcoli)
#include "tst_calcoli.moc"
