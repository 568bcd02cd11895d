// SPDX-License-Identifier: GPL-3.0-or-later
#include "lettorihv.h"

#include <QBuffer>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

constexpr double nessuno = std::numeric_limits<double>::quiet_NaN();

QByteArray leggiFixture(const QString &nome)
{
    QFile file(QFINDTESTDATA(u"data/"_s + nome));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(nome));
    return file.readAll();
}

// Every byte of a literal, the zeros inside it included.
template<qsizetype N>
QByteArray conZeri(const char (&testo)[N])
{
    return QByteArray(testo, N - 1);
}

enum class Variante { Tale, Crlf, SoloCr, Bom };

QByteArray applica(QByteArray contenuto, Variante variante)
{
    switch (variante) {
    case Variante::Tale: break;
    case Variante::Crlf: contenuto.replace("\n", "\r\n"); break;
    case Variante::SoloCr: contenuto.replace('\n', '\r'); break;
    case Variante::Bom: contenuto.prepend("\xEF\xBB\xBF"); break;
    }
    return contenuto;
}

// The first `n` lines of a text, each with its line end.
QByteArray primeRighe(const QByteArray &testo, int n)
{
    qsizetype fine = 0;
    for (int i = 0; i < n; ++i)
        fine = testo.indexOf('\n', fine) + 1;
    return testo.first(fine);
}

bool vicino(double atteso, std::optional<double> valore)
{
    if (std::isnan(atteso))
        return !valore.has_value();
    return valore && std::fabs(*valore - atteso) <= 1e-9 * std::max(1.0, std::fabs(atteso));
}

QString scrivi(const QTemporaryDir &cartella, const QString &nome, const QByteArray &contenuto)
{
    const QString percorso = cartella.filePath(nome);
    QFile file(percorso);
    if (!file.open(QIODevice::WriteOnly) || file.write(contenuto) != contenuto.size())
        qFatal("cannot write %s", qPrintable(percorso));
    return percorso;
}

} // namespace

class TstLettoriHV : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    void letturaValida_data();
    void letturaValida();
    void letturaRifiutata_data();
    void letturaRifiutata();
    void messaggioNominaFileERiga();
    void fileVuotoOMancante();
    void citazione_data();
    void citazione();
};

void TstLettoriHV::letturaValida_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<Variante>("variante");
    QTest::addColumn<QString>("nomeFile");
    QTest::addColumn<QString>("formato");
    QTest::addColumn<int>("punti");
    QTest::addColumn<QList<double>>("primoPunto"); // f, A, σA (NaN: no bounds)
    QTest::addColumn<double>("f0");
    QTest::addColumn<double>("sigmaF0");
    QTest::addColumn<int>("finestre"); // -1: none
    QTest::addColumn<double>("lw");
    QTest::addColumn<double>("A0");

    const QString geopsy = u"Geopsy .hv"_s;
    const QString csv = u"hvsrpy CSV"_s;
    const QString testo = u"testo a colonne"_s;
    // Lognormal reading of the asymmetric bounds 2.5 < 3.0 < 3.6.
    const double sigmaLog = 3.0 * std::log(3.6 / 2.5) / 2.0;

    QTest::newRow("geopsy 1.1, f0 from windows symmetric: σf is half the distance")
        << u"geopsy.hv"_s << Variante::Tale << u"a.hv"_s << geopsy << 25 << QList<double>{0.3, 1.0, 1.3}
        << 2.05 << 0.1 << 24 << nessuno << 5.2;
    QTest::newRow("geopsy with Windows line ends")
        << u"geopsy.hv"_s << Variante::Crlf << u"a.hv"_s << geopsy << 25 << QList<double>{0.3, 1.0, 1.3}
        << 2.05 << 0.1 << 24 << nessuno << 5.2;
    QTest::newRow("geopsy with old Mac line ends")
        << u"geopsy.hv"_s << Variante::SoloCr << u"a.hv"_s << geopsy << 25 << QList<double>{0.3, 1.0, 1.3}
        << 2.05 << 0.1 << 24 << nessuno << 5.2;
    QTest::newRow("hvsrpy geopsy style: nan rows skipped, '=' spacing, lognormal σf")
        << u"hvsrpy_geopsy.hv"_s << Variante::Tale << u"b.hv"_s << geopsy << 20 << QList<double>{0.3, 1.0, 1.3}
        << 3.0 << sigmaLog << 30 << nessuno << 4.4;
    QTest::newRow("geopsy content under a .txt name is still read as geopsy")
        << u"hvsrpy_geopsy.hv"_s << Variante::Tale << u"b.txt"_s << geopsy << 20 << QList<double>{0.3, 1.0, 1.3}
        << 3.0 << sigmaLog << 30 << nessuno << 4.4;
    QTest::newRow("geopsy with f0 from average only: σf unknown")
        << u"geopsy_media.hv"_s << Variante::Tale << u"c.hv"_s << geopsy << 15 << QList<double>{0.3, 1.0, 1.3}
        << 1.2 << nessuno << 12 << nessuno << nessuno;
    QTest::newRow("hvsrpy csv, median f0 and lognormal sigma, window length")
        << u"hvsrpy.csv"_s << Variante::Tale << u"d.csv"_s << csv << 30 << QList<double>{0.3, 1.0, 1.3}
        << 1.5 << 1.5 * 0.08 << 18 << 60.0 << nessuno;
    QTest::newRow("hvsrpy csv with Windows line ends")
        << u"hvsrpy.csv"_s << Variante::Crlf << u"d.csv"_s << csv << 30 << QList<double>{0.3, 1.0, 1.3}
        << 1.5 << 1.5 * 0.08 << 18 << 60.0 << nessuno;
    QTest::newRow("hvsrpy csv, mean f0 and sigma in Hz, nan row")
        << u"hvsrpy_media.csv"_s << Variante::Tale << u"e.csv"_s << csv << 18 << QList<double>{0.3, 1.0, 1.3}
        << 0.8 << 0.06 << 25 << 40.0 << nessuno;
    QTest::newRow("text, two blank-separated columns under a header")
        << u"testo_2col.txt"_s << Variante::Tale << u"f.txt"_s << testo << 16 << QList<double>{0.3, 1.0, nessuno}
        << nessuno << nessuno << -1 << nessuno << nessuno;
    QTest::newRow("text content under a .hv name is read as text")
        << u"testo_2col.txt"_s << Variante::Tale << u"f.hv"_s << testo << 16 << QList<double>{0.3, 1.0, nessuno}
        << nessuno << nessuno << -1 << nessuno << nessuno;
    QTest::newRow("text, four columns, semicolons, decimal commas, quoted header")
        << u"testo_4col.csv"_s << Variante::Tale << u"g.csv"_s << testo << 16 << QList<double>{0.3, 1.0, 1.3}
        << nessuno << nessuno << -1 << nessuno << nessuno;
    QTest::newRow("text with semicolons, Windows line ends and a BOM")
        << u"testo_4col.csv"_s << Variante::Bom << u"g.csv"_s << testo << 16 << QList<double>{0.3, 1.0, 1.3}
        << nessuno << nessuno << -1 << nessuno << nessuno;
    QTest::newRow("text, tab separated, no header")
        << u"testo_tab.dat"_s << Variante::Crlf << u"h.dat"_s << testo << 12 << QList<double>{0.3, 1.0, nessuno}
        << nessuno << nessuno << -1 << nessuno << nessuno;
    QTest::newRow("text with a '#' column header in the csv style is still text")
        << u"testo_commento.csv"_s << Variante::Tale << u"j.csv"_s << testo << 12 << QList<double>{0.3, 1.0, nessuno}
        << nessuno << nessuno << -1 << nessuno << nessuno;
    QTest::newRow("text, comma separated with '.' decimals")
        << u"testo_virgola.txt"_s << Variante::Tale << u"i.txt"_s << testo << 12 << QList<double>{0.3, 1.0, nessuno}
        << nessuno << nessuno << -1 << nessuno << nessuno;
}

void TstLettoriHV::letturaValida()
{
    QFETCH(QString, fixture);
    QFETCH(Variante, variante);
    QFETCH(QString, nomeFile);
    QFETCH(QString, formato);
    QFETCH(int, punti);
    QFETCH(QList<double>, primoPunto);
    QFETCH(double, f0);
    QFETCH(double, sigmaF0);
    QFETCH(int, finestre);
    QFETCH(double, lw);
    QFETCH(double, A0);

    QByteArray contenuto = applica(leggiFixture(fixture), variante);
    if (variante == Variante::Bom)
        contenuto = applica(applica(leggiFixture(fixture), Variante::Crlf), Variante::Bom);
    QTemporaryDir cartella;
    const QString percorso = scrivi(cartella, nomeFile, contenuto);

    // The files write '.' whatever the user's locale: the result must not depend on it.
    for (const QLocale &locale : {QLocale(QLocale::Italian, QLocale::Italy), QLocale(QLocale::English, QLocale::UnitedStates)}) {
        QLocale::setDefault(locale);
        const LetturaCurvaHV lettura = leggiCurvaHV(percorso);
        QVERIFY2(lettura.curva.has_value(), qPrintable(lettura.errore));
        QVERIFY(lettura.errore.isEmpty());
        const CurvaHV &c = *lettura.curva;
        QCOMPARE(c.formato, formato);
        QCOMPARE(c.size(), punti);
        QCOMPARE(c.media.size(), punti);
        QCOMPARE(c.haSigma(), !std::isnan(primoPunto.at(2)));
        if (c.haSigma())
            QCOMPARE(c.sigma.size(), punti);
        QVERIFY(vicino(primoPunto.at(0), c.frequenze.first()));
        QVERIFY(vicino(primoPunto.at(1), c.media.first()));
        if (c.haSigma())
            QVERIFY(std::fabs(c.sigma.first() - primoPunto.at(2)) < 1e-5);
        QVERIFY(std::is_sorted(c.frequenze.cbegin(), c.frequenze.cend()));
        QVERIFY2(vicino(f0, c.f0), qPrintable(QString::number(c.f0.value_or(-1))));
        QVERIFY2(vicino(sigmaF0, c.sigmaF0), qPrintable(QString::number(c.sigmaF0.value_or(-1), 'g', 17)));
        QCOMPARE(c.finestre.value_or(-1), finestre);
        QVERIFY(vicino(lw, c.lunghezzaFinestra));
        QVERIFY(vicino(A0, c.A0));
    }
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
}

void TstLettoriHV::letturaRifiutata_data()
{
    QTest::addColumn<QByteArray>("contenuto");
    QTest::addColumn<QString>("suffisso");
    QTest::addColumn<int>("riga");
    QTest::addColumn<QString>("motivo");

    const QByteArray geopsy = leggiFixture(u"geopsy.hv"_s);
    const QByteArray csv = leggiFixture(u"hvsrpy.csv"_s);

    QTest::newRow("geopsy truncated in the middle of a row")
        << QByteArray(primeRighe(geopsy, 14) + "0.64633\t1") << u"hv"_s << 15 << u"servono 4 colonne"_s;
    QTest::newRow("geopsy truncated within the header")
        << primeRighe(geopsy, 5) << u"hv"_s << 5 << u"nessuna riga di dati"_s;
    QTest::newRow("csv truncated in the middle of a row")
        << QByteArray(primeRighe(csv, 10) + "0.5,1.2,") << u"csv"_s << 11 << u"ce ne sono 2"_s;
    QTest::newRow("binary file (an image's first bytes)")
        << conZeri("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10") << u"hv"_s << 0 << u"binario"_s;
    QTest::newRow("UTF-16 text with its BOM")
        << QByteArray(QStringEncoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom)(
                          u"# GEOPSY output version 1.1\n1\t2\t1\t3\n"_s))
        << u"hv"_s << 0 << u"UTF-16"_s;
    QTest::newRow("control character in a row")
        << QByteArray("1 2\n2 3\n3 \x1b[31m4\n") << u"txt"_s << 3 << u"\\x1B[31m4"_s;
    QTest::newRow("unreadable number")
        << QByteArray("f hv\n1.0 2.0\n1.5 2,x\n2.0 3.0\n") << u"txt"_s << 3 << u"numero non leggibile («1.5 2,x»)"_s;
    QTest::newRow("a second text line after the header")
        << QByteArray("f hv\n1.0 2.0\nfine dei dati\n2.0 3.0\n") << u"txt"_s << 3 << u"numero non leggibile"_s;
    QTest::newRow("frequencies not increasing")
        << QByteArray("1.0 2.0\n2.0 3.0\n2.0 4.0\n") << u"txt"_s << 3 << u"frequenze non crescenti"_s;
    QTest::newRow("negative frequency")
        << QByteArray("-1.0 2.0\n2.0 3.0\n3.0 4.0\n") << u"txt"_s << 1 << u"frequenza non positiva"_s;
    QTest::newRow("zero amplitude")
        << QByteArray("1.0 2.0\n2.0 0\n3.0 4.0\n") << u"txt"_s << 2 << u"ampiezza H/V non positiva"_s;
    QTest::newRow("three columns")
        << QByteArray("1.0 2.0 3.0\n2.0 3.0 4.0\n") << u"txt"_s << 1 << u"servono 2 colonne"_s;
    QTest::newRow("column count changes")
        << QByteArray("1.0;2.0\n2.0;3.0;1;4\n3.0;4.0\n") << u"txt"_s << 2 << u"4 colonne invece di 2"_s;
    QTest::newRow("minimum above the mean")
        << QByteArray("1 2 1 3\n2 3 3.5 4\n3 4 3 5\n") << u"txt"_s << 2 << u"limiti della curva"_s;
    QTest::newRow("only nan rows")
        << QByteArray("# GEOPSY output version 1.1\n1\tnan\tnan\tnan\n2\tnan\tnan\tnan\n") << u"hv"_s << 0
        << u"nessuna riga di dati con valori numerici"_s;
    QTest::newRow("too few points")
        << QByteArray("1 2\n2 3\n") << u"txt"_s << 2 << u"troppo pochi punti"_s;
    QTest::newRow("f0 from windows out of order")
        << QByteArray("# GEOPSY output version 1.1\n# f0 from windows\t2.0\t2.5\t1.5\n1\t2\t1\t3\n") << u"hv"_s << 2
        << u"f0 e i suoi limiti"_s;
    QTest::newRow("unreadable number of windows")
        << QByteArray("# GEOPSY output version 1.1\n# Number of windows = molte\n1\t2\t1\t3\n") << u"hv"_s << 2
        << u"numero non leggibile nell'intestazione"_s;
    QTest::newRow("csv rows of two columns")
        << QByteArray("# Window Length (s),30\n# Frequency (Hz),Median Curve\n1,2\n2,3\n3,4\n") << u"csv"_s << 3
        << u"servono 4 colonne"_s;
    QTest::newRow("number beyond double precision")
        << QByteArray("1 2\n2 1e400\n3 4\n") << u"txt"_s << 2 << u"numero non leggibile"_s;
    QTest::newRow("line of 10000 characters")
        << QByteArray("1 2\n" + QByteArray(10000, '7') + "\n") << u"txt"_s << 2 << u"riga troppo lunga"_s;
    {
        // One row past the bound on rows: refused rather than kept growing.
        QByteArray molte;
        molte.reserve(20'000'000);
        for (qsizetype i = 1; i <= LettoreHV::righeMassime + 1; ++i)
            molte += QByteArray::number(i) + " 2\n";
        QTest::newRow("one row more than the bound")
            << molte << u"txt"_s << int(LettoreHV::righeMassime + 1) << u"troppe righe"_s;
    }
}

void TstLettoriHV::letturaRifiutata()
{
    QFETCH(QByteArray, contenuto);
    QFETCH(QString, suffisso);
    QFETCH(int, riga);
    QFETCH(QString, motivo);

    std::unique_ptr<LettoreHV> lettore = lettorePer(contenuto.first(std::min<qsizetype>(contenuto.size(), 8192)), suffisso);
    if (!lettore)
        lettore = std::make_unique<LettoreTesto>();

    // A refused file leaves what was loaded before as it was.
    CurvaHV prima;
    prima.frequenze = {1.0, 2.0, 3.0};
    prima.media = {1.0, 4.0, 1.0};
    prima.f0 = 2.0;
    CurvaHV curva = prima;
    // Every refusal is logged, with the same safe quote.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"refused, line %1 : "_s.arg(riga)));
    QBuffer buffer(&contenuto);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QVERIFY(!lettore->parse(&buffer, curva));
    QCOMPARE(curva, prima);
    QVERIFY2(lettore->errorString().contains(motivo), qPrintable(lettore->errorString()));
    QCOMPARE(lettore->errorLine(), riga);
    // A message never carries more than a short quote of the file.
    QVERIFY2(lettore->errorString().size() < 200, qPrintable(lettore->errorString()));
}

void TstLettoriHV::messaggioNominaFileERiga()
{
    QTemporaryDir cartella;
    const QString percorso = scrivi(cartella, u"rilievo 3.hv"_s,
                                    primeRighe(leggiFixture(u"geopsy.hv"_s), 12) + "0.53\t1.0\tx\t1.3\n");
    const LetturaCurvaHV lettura = leggiCurvaHV(percorso);
    QVERIFY(!lettura.curva);
    QCOMPARE(lettura.errore,
             u"Il file «%1» non è una curva H/V leggibile (Geopsy .hv): riga 13: numero non leggibile («0.53 1.0 x 1.3»)."_s
                 .arg(QDir::toNativeSeparators(percorso)));
}

void TstLettoriHV::fileVuotoOMancante()
{
    QTemporaryDir cartella;
    const QString vuoto = scrivi(cartella, u"vuoto.hv"_s, QByteArray());
    QCOMPARE(leggiCurvaHV(vuoto).errore, u"Il file «%1» è vuoto."_s.arg(QDir::toNativeSeparators(vuoto)));
    const LetturaCurvaHV mancante = leggiCurvaHV(cartella.filePath(u"non_c_e.hv"_s));
    QVERIFY(!mancante.curva);
    // Italian to the end, not the system's English reason.
    QCOMPARE(mancante.errore, u"Impossibile aprire il file «%1»: il file non esiste."_s.arg(
                                  QDir::toNativeSeparators(cartella.filePath(u"non_c_e.hv"_s))));
    const QString binario = scrivi(cartella, u"foto.hv"_s, conZeri("\x89PNG\r\n\x1a\n\0\0\0\rIHDR"));
    QCOMPARE(leggiCurvaHV(binario).errore,
             u"Il file «%1» non è una curva H/V leggibile: il file è binario, non di testo."_s.arg(
                 QDir::toNativeSeparators(binario)));
}

void TstLettoriHV::citazione_data()
{
    QTest::addColumn<QByteArray>("testo");
    QTest::addColumn<QString>("attesa");

    QTest::newRow("tabs shown as blanks") << QByteArray("1\t2") << u"1 2"_s;
    QTest::newRow("escape sequence cannot reach a terminal") << QByteArray("a\x1b[2Jb") << u"a\\x1B[2Jb"_s;
    QTest::newRow("bidi override cannot reorder the message")
        << QByteArray("abc\xE2\x80\xAE" "fed") << u"abc\\u202Efed"_s;
    QTest::newRow("invalid UTF-8 becomes a replacement") << QByteArray("a\xFF" "b") << u"a\uFFFDb"_s;
    QTest::newRow("accents kept") << QByteArray("frequenz\xC3\xA0") << u"frequenzà"_s;
    QTest::newRow("cut at 60 characters") << QByteArray(100, 'x') << QString(60, u'x') + u'\u2026';
    QTest::newRow("an escape is not cut in two")
        << QByteArray(QByteArray(58, 'x') + "\x01") << QString(58, u'x') + u'\u2026';
}

void TstLettoriHV::citazione()
{
    QFETCH(QByteArray, testo);
    QFETCH(QString, attesa);
    QCOMPARE(citazioneSicura(testo), attesa);
}

QTEST_GUILESS_MAIN(TstLettoriHV)
#include "tst_lettorihv.moc"
