// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmabout.h"

#include "ambiente.h"
#include "avviatore.h"
#include "configurazione.h"
#include "dialoghiprogrammati.h"
#include "finestre.h"
#include "informazioni.h"
#include "twips.h"

#include <QFile>
#include <QFontInfo>
#include <QHash>
#include <QLabel>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Registry paths the Windows search reads: the PATH value under the first and the MSINFO folder
// value under the second, as the rows below write them.
const QString chiaveMsinfo = u"SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"_s;
const QString chiaveCartella = u"SOFTWARE\\Microsoft\\Shared Tools Location"_s;

// A registry in memory below HKEY_LOCAL_MACHINE that behaves like RegQueryValueEx on a short
// buffer and notes misuse: reads from or closes of keys that are not open.
class RegistroFinto : public Registro
{
public:
    // Stores a value under a key, creating the key if needed. Names are kept as Latin-1 bytes,
    // matching how apri and leggi look them up.
    void scrivi(const QString &chiave, const QString &nome, std::uint32_t tipo, const QByteArray &dati)
    {
        m_chiavi[chiave.toLatin1()][nome.toLatin1()] = {tipo, dati};
    }
    // Creates an empty key through the map's operator[], so the key opens but holds no values.
    void creaChiave(const QString &chiave) { m_chiavi[chiave.toLatin1()]; }

    std::optional<Chiave> apri(Chiave radice, const std::string &sottochiave, std::uint32_t opzioni,
                               std::uint32_t accesso) override
    {
        // Options and access are noted before any check, so every call counts, including calls on
        // missing keys.
        opzioni_ << opzioni;
        accessi << accesso;
        const QByteArray nome = QByteArray::fromStdString(sottochiave);
        // Only keys under HKEY_LOCAL_MACHINE that were created or written can be opened.
        if (radice != HkeyLocalMachine || !m_chiavi.contains(nome))
            return std::nullopt;
        // Each open gets a new handle counting up from 0x100, so one registry never reuses a
        // handle.
        const Chiave chiave = m_prossima++;
        m_aperte.insert(chiave, nome);
        return chiave;
    }

    bool leggi(Chiave chiave, const std::string &nomeValore, std::uint32_t &tipo, unsigned char *dati,
               std::uint32_t &dimensione) override
    {
        if (!m_aperte.contains(chiave)) {
            errori << u"lettura da una chiave non aperta"_s;
            return false;
        }
        // Looks the handle's key name up again and copies that key's values.
        const auto valori = m_chiavi.value(m_aperte.value(chiave));
        const auto trovato = valori.constFind(QByteArray::fromStdString(nomeValore));
        if (trovato == valori.constEnd())
            return false;
        // The length includes any trailing zero the data holds; a buffer of exactly that size is
        // enough.
        const auto lunghezza = static_cast<std::uint32_t>(trovato->dati.size());
        if (lunghezza > dimensione) {
            dimensione = lunghezza; // ERROR_MORE_DATA
            return false;
        }
        if (lunghezza > 0)
            std::memcpy(dati, trovato->dati.constData(), lunghezza);
        dimensione = lunghezza;
        // tipo is set only on success; on a short buffer only dimensione changes.
        tipo = trovato->tipo;
        return true;
    }

    void chiudi(Chiave chiave) override
    {
        // QHash::remove returns the count removed, which is zero for a handle that is not open;
        // that case is noted as misuse.
        if (!m_aperte.remove(chiave))
            errori << u"chiusura di una chiave non aperta"_s;
    }

    // Keys opened and not yet closed; the tests expect zero after each call.
    qsizetype aperte() const { return m_aperte.size(); }

    QList<std::uint32_t> opzioni_;
    QList<std::uint32_t> accessi;
    QStringList errori;

private:
    struct Valore
    {
        std::uint32_t tipo = 0;
        QByteArray dati;
    };
    QMap<QByteArray, QMap<QByteArray, Valore>> m_chiavi;
    QHash<Chiave, QByteArray> m_aperte;
    Chiave m_prossima = 0x100;
};

// Starts nothing: records what it is asked to start and answers from its lists.
class AvviatoreFinto : public Avviatore
{
public:
    QStringList avviabili;            // programs that start
    QStringList file;                 // files that exist
    QMap<QString, QString> nelPath;   // name -> full path
    bool lancia = false;              // avvia throws
    QStringList avviati;

    bool avvia(const QString &programma) override
    {
        // The request is recorded before throwing, so a failed start still counts as one attempt.
        avviati << programma;
        if (lancia)
            throw std::runtime_error("avvio fallito");
        return avviabili.contains(programma);
    }
    bool esiste(const QString &percorso) const override { return file.contains(percorso); }
    QString cercaNelPath(const QString &nome) const override { return nelPath.value(nome); }
};

// The real PATH search, but nothing started.
class AvviatoreSulPath : public AvviatoreSistema
{
public:
    QStringList avviati;
    bool avvia(const QString &programma) override
    {
        avviati << programma;
        return true;
    }
};

// Sets PATH for one test and puts the old value back.
class PathProvvisorio
{
public:
    // Reads the old PATH before replacing it. Copying is deleted so the old value is put back only
    // once.
    explicit PathProvvisorio(const QByteArray &valore) : m_vecchio(qgetenv("PATH")) { qputenv("PATH", valore); }
    ~PathProvvisorio() { qputenv("PATH", m_vecchio); }
    PathProvvisorio(const PathProvvisorio &) = delete;
    PathProvvisorio &operator=(const PathProvvisorio &) = delete;

private:
    QByteArray m_vecchio;
};

bool creaFile(const QString &percorso, const QByteArray &contenuto, bool eseguibile)
{
    QFile f(percorso);
    if (!f.open(QIODevice::WriteOnly) || f.write(contenuto) != contenuto.size())
        return false;
    f.close();
    // Owner-only permissions; the executable bit decides whether the PATH search takes the file.
    QFile::Permissions permessi = QFile::ReadOwner | QFile::WriteOwner;
    if (eseguibile)
        permessi |= QFile::ExeOwner;
    return f.setPermissions(permessi);
}

// What a dialog needs, with every seam answered by a double.
struct Banco
{
    StatoCondiviso stato;
    DialoghiProgrammati dialoghi;
    FinestreCaricate finestre;
    RegistroFinto registro;
    AvviatoreFinto avviatore;
    // Declared last so the state, dialogs, windows, registry and launcher it points at are built
    // first.
    Ambiente ambiente{stato, dialoghi, finestre, &registro, &avviatore};
};

// A null array means "write nothing". This differs from QByteArray(""), which is empty but not
// null and is still stored as a zero-byte value.
const QByteArray assente; // null: the key or value does not exist

} // namespace

class TestFrmAbout : public QObject
{
    Q_OBJECT

private slots:
    void GetKeyValue_data();
    void GetKeyValue();
    void ricercaWindows_data();
    void ricercaWindows();
    void ricercaNelPath_data();
    void ricercaNelPath();
    void avviatoreSistema();
    void testi();
    void finestra();
    void disposizione_data();
    void disposizione();
    void chiusura_data();
    void chiusura();
    void sysInfo_data();
    void sysInfo();
    void sysInfoSenzaProgrammiNelPath();
};

void TestFrmAbout::GetKeyValue_data()
{
    QTest::addColumn<bool>("chiavePresente");
    QTest::addColumn<uint>("tipo");
    QTest::addColumn<QByteArray>("dati");
    QTest::addColumn<QString>("prima");
    QTest::addColumn<bool>("letto");
    QTest::addColumn<QString>("dopo");

    const QString vecchio = u"valore precedente"_s;
    const QByteArray percorso = "C:\\Programmi\\MSInfo\\msinfo32.exe";
    // The result is the same with or without the trailing zero: the terminator is dropped, not
    // kept in the text.
    QTest::newRow("stringa con lo zero finale")
        << true << uint(Registro::RegSz) << QByteArray(percorso + '\0') << vecchio << true << QString::fromLatin1(percorso);
    QTest::newRow("stringa senza lo zero finale")
        << true << uint(Registro::RegSz) << percorso << vecchio << true << QString::fromLatin1(percorso);
    QTest::newRow("stringa vuota, solo lo zero") << true << uint(Registro::RegSz) << QByteArray(1, '\0') << vecchio << true << QString();
    QTest::newRow("stringa di zero byte") << true << uint(Registro::RegSz) << QByteArray("") << vecchio << true << QString();
    // The 13 bytes include the final zero. The non-ASCII bytes are expected back as the
    // Windows-1252 characters of the expected string.
    QTest::newRow("stringa Windows-1252")
        << true << uint(Registro::RegSz) << QByteArray("C:\\Citt\xE0\\\x80\x93x\x94\0", 13) << vecchio << true
        << u"C:\\Città\\€“x”"_s;
    // 1023 letters plus the zero make 1024 bytes, the most the read accepts. One byte more fails
    // and leaves the text empty.
    QTest::newRow("1024 byte: ci sta")
        << true << uint(Registro::RegSz) << QByteArray(QByteArray(1023, 'a') + '\0') << vecchio << true
        << QString(1023, u'a');
    QTest::newRow("1025 byte: troppo lunga")
        << true << uint(Registro::RegSz) << QByteArray(QByteArray(1024, 'a') + '\0') << vecchio << false << QString();
    // The bytes 05 01 00 00 give &h105, so the DWORD is read low byte first and written in
    // upper-case hex with the &h prefix and no leading zeros.
    QTest::newRow("DWORD") << true << uint(Registro::RegDword) << QByteArray("\x05\x01\x00\x00", 4) << vecchio << true
                           << u"&h105"_s;
    QTest::newRow("DWORD con il byte alto") << true << uint(Registro::RegDword) << QByteArray("\xEF\xBE\xAD\xDE", 4)
                                            << vecchio << true << u"&hDEADBEEF"_s;
    QTest::newRow("DWORD zero") << true << uint(Registro::RegDword) << QByteArray(4, '\0') << vecchio << true << u"&h0"_s;
    // Other types are read successfully but leave the text as it was, unlike a failed read, which
    // clears it.
    QTest::newRow("altro tipo (REG_BINARY)")
        << true << uint(3) << QByteArray("\x01\x02\x03", 3) << vecchio << true << vecchio;
    QTest::newRow("altro tipo (REG_EXPAND_SZ)")
        << true << uint(2) << QByteArray("%SystemRoot%\0", 13) << vecchio << true << vecchio;
    QTest::newRow("valore assente") << true << uint(Registro::RegSz) << assente << vecchio << false << QString();
    // With the key missing, the open itself fails and nothing is read.
    QTest::newRow("chiave assente") << false << uint(Registro::RegSz) << assente << vecchio << false << QString();
}

void TestFrmAbout::GetKeyValue()
{
    QFETCH(bool, chiavePresente);
    QFETCH(uint, tipo);
    QFETCH(QByteArray, dati);
    QFETCH(QString, prima);
    QFETCH(bool, letto);
    QFETCH(QString, dopo);

    RegistroFinto registro;
    if (chiavePresente)
        registro.creaChiave(u"SOFTWARE\\Prova"_s);
    // Nothing is written for the null rows, so the value is missing, and so is the key when
    // creaChiave was skipped.
    if (!dati.isNull())
        registro.scrivi(u"SOFTWARE\\Prova"_s, u"Valore"_s, tipo, dati);

    QString valore = prima;
    // The text starts with a known value so the rows can tell "left alone" from "cleared".
    QCOMPARE(::GetKeyValue(registro, Registro::HkeyLocalMachine, u"SOFTWARE\\Prova"_s, u"Valore"_s, valore), letto);
    QCOMPARE(valore, dopo);
    // Every row, a missing key included, must open exactly once with these options and this access
    // mask, and must close whatever it opened.
    QCOMPARE(registro.opzioni_, QList<std::uint32_t>{0});
    QCOMPARE(registro.accessi, QList<std::uint32_t>{0x2003F});
    QCOMPARE(registro.aperte(), 0);
    QCOMPARE(registro.errori, QStringList());
}

void TestFrmAbout::ricercaWindows_data()
{
    QTest::addColumn<QByteArray>("percorso");
    QTest::addColumn<QByteArray>("cartella");
    QTest::addColumn<QStringList>("file");
    QTest::addColumn<QStringList>("avviabili");
    QTest::addColumn<bool>("avviato");
    QTest::addColumn<QStringList>("avviati");

    const QString msinfo = u"C:\\Programmi\\File comuni\\MSInfo\\msinfo32.exe"_s;
    const QString nellaCartella = u"C:\\Strumenti\\MSINFO32.EXE"_s;
    const QByteArray cartella("C:\\Strumenti\0", 13);
    const QByteArray percorso = msinfo.toLatin1() + '\0';

    // The PATH value, when read, is started at once without asking whether the file exists.
    QTest::newRow("PATH letto, seconda chiave assente: avviato senza guardare se esiste")
        << percorso << assente << QStringList() << QStringList{msinfo} << true << QStringList{msinfo};
    // A PATH that is read but does not start makes the search fail without trying the folder.
    QTest::newRow("PATH letto e non avviabile: messaggio, la cartella non si prova")
        << percorso << cartella << QStringList{nellaCartella} << QStringList{nellaCartella} << false
        << QStringList{msinfo};
    // The folder key holds a zero-terminated folder. The program looked for there is MSINFO32.EXE
    // inside it, and it is started only if it exists.
    QTest::newRow("PATH assente, cartella senza MSINFO32.EXE")
        << assente << cartella << QStringList() << QStringList{nellaCartella} << false << QStringList();
    QTest::newRow("PATH assente, cartella con MSINFO32.EXE")
        << assente << cartella << QStringList{nellaCartella} << QStringList{nellaCartella} << true
        << QStringList{nellaCartella};
    QTest::newRow("MSINFO32.EXE presente ma non avviabile")
        << assente << cartella << QStringList{nellaCartella} << QStringList() << false << QStringList{nellaCartella};
    QTest::newRow("nessuna delle due chiavi") << assente << assente << QStringList() << QStringList() << false
                                              << QStringList();
}

void TestFrmAbout::ricercaWindows()
{
    QFETCH(QByteArray, percorso);
    QFETCH(QByteArray, cartella);
    QFETCH(QStringList, file);
    QFETCH(QStringList, avviabili);
    QFETCH(bool, avviato);
    QFETCH(QStringList, avviati);

    RegistroFinto registro;
    if (!percorso.isNull())
        registro.scrivi(chiaveMsinfo, u"PATH"_s, Registro::RegSz, percorso);
    if (!cartella.isNull())
        registro.scrivi(chiaveCartella, u"MSINFO"_s, Registro::RegSz, cartella);
    AvviatoreFinto avviatore;
    avviatore.file = file;
    avviatore.avviabili = avviabili;

    // Besides the result, the test checks the order and number of start attempts, and that every
    // key opened is closed.
    QCOMPARE(avviaInfoSistemaWindows(registro, avviatore), avviato);
    QCOMPARE(avviatore.avviati, avviati);
    QCOMPARE(registro.aperte(), 0);
    QCOMPARE(registro.errori, QStringList());
}

void TestFrmAbout::ricercaNelPath_data()
{
    QTest::addColumn<QStringList>("eseguibili");
    QTest::addColumn<QStringList>("nonEseguibili");
    QTest::addColumn<bool>("pathVuoto");
    QTest::addColumn<QString>("atteso"); // empty: nothing started

    // The rows take names from the program's own list, so the order row follows that list.
    const QStringList elenco = programmiInfoSistema();
    QTest::newRow("un programma nel PATH") << QStringList{u"hardinfo"_s} << QStringList() << false << u"hardinfo"_s;
    // Both the last and the first listed programs are present, and only the first is started.
    QTest::newRow("il primo dell'elenco vince")
        << QStringList{elenco.last(), elenco.first()} << QStringList() << false << elenco.first();
    QTest::newRow("un file non eseguibile non conta")
        << QStringList{u"kinfocenter"_s} << QStringList{u"hardinfo2"_s} << false << u"kinfocenter"_s;
    // A name that is present but not executable is not taken, so nothing starts.
    QTest::newRow("nessun programma nel PATH") << QStringList() << QStringList{u"hardinfo"_s} << false << QString();
    QTest::newRow("PATH vuoto") << QStringList{u"hardinfo"_s} << QStringList() << true << QString();
}

void TestFrmAbout::ricercaNelPath()
{
#ifdef Q_OS_WIN
    QSKIP("Windows looks in the registry");
#endif
    QFETCH(QStringList, eseguibili);
    QFETCH(QStringList, nonEseguibili);
    QFETCH(bool, pathVuoto);
    QFETCH(QString, atteso);

    QTemporaryDir cartella;
    QVERIFY(cartella.isValid());
    for (const QString &nome : eseguibili)
        QVERIFY(creaFile(cartella.filePath(nome), "#!/bin/sh\nexit 0\n", true));
    for (const QString &nome : nonEseguibili)
        QVERIFY(creaFile(cartella.filePath(nome), "#!/bin/sh\nexit 0\n", false));
    // PATH is set to the temporary folder alone so that programs installed on the machine cannot
    // be found. pathVuoto sets it empty instead.
    PathProvvisorio path(pathVuoto ? QByteArray() : QFile::encodeName(cartella.path()));

    AvviatoreSulPath avviatore;
    QCOMPARE(avviaInfoSistemaPath(avviatore), !atteso.isEmpty());
    // The program is started by its full path inside the folder.
    QCOMPARE(avviatore.avviati, atteso.isEmpty() ? QStringList() : QStringList{cartella.filePath(atteso)});
}

void TestFrmAbout::avviatoreSistema()
{
#ifdef Q_OS_WIN
    QSKIP("the script is a shell script");
#endif
    QTemporaryDir cartella;
    QVERIFY(cartella.isValid());
    // The space in the name checks that the path is passed whole, as one program, and not split
    // into arguments.
    const QString script = cartella.filePath(u"info di prova"_s);
    // Writes beside itself the arguments it was given, which must be none.
    QVERIFY(creaFile(script, "#!/bin/sh\necho \"$#\" > \"$0.fatto\"\n", true));

    AvviatoreSistema avviatore;
    QVERIFY(avviatore.esiste(script));
    // A folder is not a program: esiste is false for it, as for a missing path.
    QVERIFY(!avviatore.esiste(cartella.path()));
    QVERIFY(!avviatore.esiste(cartella.filePath(u"manca"_s)));

    QVERIFY(avviatore.avvia(script));
    QFile fatto(script + u".fatto"_s);
    // The script runs apart from the test, so the file is polled until it has content.
    QTRY_VERIFY(fatto.exists() && fatto.size() > 0);
    QVERIFY(fatto.open(QIODevice::ReadOnly));
    // "0" means the script got no arguments.
    QCOMPARE(fatto.readAll().trimmed(), QByteArray("0"));

    // A path that does not exist does not start.
    QVERIFY(!avviatore.avvia(cartella.filePath(u"manca"_s)));
}

void TestFrmAbout::testi()
{
    Banco banco;
    FrmAbout dialogo(banco.ambiente);
    const QString titolo = QString::fromUtf16(DR_APP_TITLE);

    QCOMPARE(dialogo.windowTitle(), u"Informazioni su "_s + titolo);
    // A missing label yields "<manca>", so the comparison fails with a readable value instead of
    // dereferencing null.
    auto testo = [&](const char *nome) {
        auto *l = dialogo.findChild<QLabel *>(QString::fromLatin1(nome));
        return l ? l->text() : u"<manca>"_s;
    };
    QCOMPARE(testo("lblTitle"), titolo);
    QCOMPARE(testo("lblVersion"), u"Versione "_s + informazioni::versione);
    QCOMPARE(testo("lblLicenza"), u"Licenza GNU GPL versione 3 o successiva"_s);
    QCOMPARE(testo("lblDescription"),
             u"Programmino freeware informativo per la simulazione e verifica semplificate del fenomeno della "
             u"doppia risonanza terreno/opera  in caso di sisma."_s);
    QCOMPARE(testo("lblDisclaimer"),
             u"Avviso: l'uso del seguente software ha finalità informative. Il creatore del codice di "
             u"programmazione Dott. Geol. Tarvenzi non è da ritenersi responsabile di danni derivanti da un suo "
             u"utilizzo improprio."_s);
    auto *ok = dialogo.findChild<QPushButton *>(u"cmdOK"_s);
    auto *info = dialogo.findChild<QPushButton *>(u"cmdSysInfo"_s);
    QVERIFY(ok && info);
    QCOMPARE(ok->text(), u"OK"_s);
    QCOMPARE(info->text(), u"&System Info..."_s);
    // Being the default button, OK is what Enter presses, which the closing test relies on.
    QVERIFY(ok->isDefault());
    QCOMPARE(banco.dialoghi.messaggi.size(), 0);
}

void TestFrmAbout::finestra()
{
    Banco banco;
    QPointer<FrmAbout> dialogo;
    // mostraFinestra builds the window through the factory only while the pointer is null, as the
    // second call below shows.
    mostraFinestra(dialogo, banco.finestre, [&] { return new FrmAbout(banco.ambiente); });
    QVERIFY(QTest::qWaitForWindowExposed(dialogo));

    QCOMPARE(dialogo->objectName(), u"frmAbout"_s);
    QVERIFY(dialogo->isWindow());
    QVERIFY(!dialogo->isModal());
    QVERIFY(dialogo->testAttribute(Qt::WA_DeleteOnClose));
    // Equal minimum and maximum sizes make the window fixed in size.
    QCOMPARE(dialogo->minimumSize(), dialogo->maximumSize());
    const Qt::WindowFlags flag = dialogo->windowFlags();
    QVERIFY(flag.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flag.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flag.testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(dialogo->windowType(), Qt::Dialog);

    const QRect schermo = dialogo->screen()->availableGeometry();
    // The frame's centre may lie up to 40 pixels, by Manhattan distance, from the centre of the
    // available screen area.
    QVERIFY2((dialogo->frameGeometry().center() - schermo.center()).manhattanLength() <= 40,
             qPrintable(u"%1,%2"_s.arg(dialogo->frameGeometry().center().x()).arg(dialogo->frameGeometry().center().y())));

    // The picture comes from the program's resources.
    QVERIFY(QFile::exists(u":/icona.svg"_s));
    QVERIFY(!dialogo->windowIcon().isNull());
    auto *icona = dialogo->findChild<QLabel *>(u"picIcon"_s);
    QVERIFY(icona && !icona->pixmap().isNull());

    // A second request shows the same window.
    FrmAbout *primo = dialogo;
    mostraFinestra(dialogo, banco.finestre, [&] { return new FrmAbout(banco.ambiente); });
    QCOMPARE(dialogo.data(), primo);
    QCOMPARE(banco.finestre.conta(), 1);
    // The window is still open, so it is deleted here.
    delete dialogo.data();
}

void TestFrmAbout::disposizione_data()
{
    QTest::addColumn<QString>("famiglia");
    QTest::addColumn<bool>("misuraOriginale"); // the window keeps its 5730 x 3555 twips

    QTest::newRow("Liberation Sans") << u"Liberation Sans"_s << true;
    QTest::newRow("DejaVu Sans") << u"DejaVu Sans"_s << false;
}

void TestFrmAbout::disposizione()
{
    QFETCH(QString, famiglia);
    QFETCH(bool, misuraOriginale);

    Banco banco;
    FrmAbout dialogo(banco.ambiente);
    QFont carattere = dialogo.font();
    carattere.setFamilies({famiglia});
    dialogo.setFont(carattere);
    // QFontInfo reports the font actually used; a different family means a substitute, for which
    // the measures would not hold.
    if (QFontInfo(dialogo.font()).family() != famiglia)
        QSKIP("font not installed");

    const QRect cliente = dialogo.rect();
    QCOMPARE(cliente.width(), twips::px(5730));
    // Only with Liberation Sans must the height stay as designed; with other fonts the labels may
    // grow, and the window with them.
    if (misuraOriginale)
        QCOMPARE(cliente.height(), twips::px(3555));

    // Each label keeps its place and width and is tall enough for its wrapped text.
    const QList<std::pair<QString, QRect>> etichette = {
        {u"lblTitle"_s, twips::rect(1050, 240, 3885, 480)},
        {u"lblVersion"_s, twips::rect(1050, 780, 3885, 225)},
        {u"lblLicenza"_s, twips::rect(1050, 1050, 3885, 225)},
        {u"lblDescription"_s, twips::rect(1050, 1365, 3885, 930)},
        {u"lblDisclaimer"_s, twips::rect(135, 2625, 4110, 825)},
    };
    for (const auto &[nome, posto] : etichette) {
        auto *l = dialogo.findChild<QLabel *>(nome);
        QVERIFY2(l, qPrintable(nome));
        QCOMPARE(QFontInfo(l->font()).family(), famiglia);
        const QRect g = l->geometry();
        // Position and width are fixed. Height may only grow, to at least the designed height and
        // to what the wrapped text needs at that width.
        QCOMPARE(g.topLeft(), posto.topLeft());
        QCOMPARE(g.width(), posto.width());
        QVERIFY2(g.height() >= posto.height(), qPrintable(nome));
        QVERIFY2(g.height() >= l->heightForWidth(g.width()),
                 qPrintable(u"%1: %2 < %3"_s.arg(nome).arg(g.height()).arg(l->heightForWidth(g.width()))));
        QVERIFY2(cliente.contains(g), qPrintable(nome));
    }

    // The licence stays one line between the version and the description.
    auto *licenza = dialogo.findChild<QLabel *>(u"lblLicenza"_s);
    // Unlike the other labels, the licence's height must equal its design exactly, so it never
    // wraps to a second line.
    QCOMPARE(licenza->height(), twips::rect(1050, 1050, 3885, 225).height());
    QVERIFY(!licenza->geometry().intersects(dialogo.findChild<QLabel *>(u"lblVersion"_s)->geometry()));
    QVERIFY(!licenza->geometry().intersects(dialogo.findChild<QLabel *>(u"lblDescription"_s)->geometry()));

    // The buttons' captions fit inside their frames.
    for (const QString &nome : {u"cmdOK"_s, u"cmdSysInfo"_s}) {
        auto *b = dialogo.findChild<QPushButton *>(nome);
        QVERIFY2(b, qPrintable(nome));
        QStyleOptionButton opzione;
        opzione.initFrom(b);
        opzione.text = b->text();
        const QRect contenuto = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opzione, b);
        // The '&' marks the mnemonic and is not drawn, so it is removed before measuring.
        const int larghezza = b->fontMetrics().horizontalAdvance(QString(b->text()).remove(u'&'));
        QVERIFY2(larghezza <= contenuto.width(),
                 qPrintable(u"%1: %2 > %3"_s.arg(nome).arg(larghezza).arg(contenuto.width())));
        QVERIFY2(cliente.contains(b->geometry()), qPrintable(nome));
    }
}

void TestFrmAbout::chiusura_data()
{
    QTest::addColumn<QString>("modo");
    QTest::newRow("OK") << u"OK"_s;
    QTest::newRow("Invio") << u"Invio"_s;
    QTest::newRow("Esc") << u"Esc"_s;
    QTest::newRow("pulsante di chiusura della cornice") << u"cornice"_s;
}

void TestFrmAbout::chiusura()
{
    QFETCH(QString, modo);

    Banco banco;
    QPointer<FrmAbout> dialogo;
    mostraFinestra(dialogo, banco.finestre, [&] { return new FrmAbout(banco.ambiente); });
    // Active, not just exposed, so that the keys below reach the dialog's focused widget.
    QVERIFY(QTest::qWaitForWindowActive(dialogo));
    QCOMPARE(banco.finestre.conta(), 1);

    if (modo == u"OK")
        QTest::mouseClick(dialogo->findChild<QPushButton *>(u"cmdOK"_s), Qt::LeftButton);
    else if (modo == u"Invio")
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    else if (modo == u"Esc")
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    else
        dialogo->close();

    // The window deletes itself on close, later, through the event loop, so the pointer is polled
    // until it is null.
    QTRY_VERIFY(dialogo.isNull());
    // Closing also removes the window from the loaded windows.
    QCOMPARE(banco.finestre.conta(), 0);
    QCOMPARE(banco.dialoghi.messaggi.size(), 0);
    // None of these ways of closing may start System Info.
    QVERIFY(banco.avviatore.avviati.isEmpty());
}

void TestFrmAbout::sysInfo_data()
{
    QTest::addColumn<bool>("trovato");   // a program is there to start
    QTest::addColumn<bool>("avviabile"); // and it starts
    QTest::addColumn<bool>("lancia");    // the launcher throws
    QTest::addColumn<bool>("tastiera");  // Alt+S rather than a click
    QTest::addColumn<bool>("messaggio");

    QTest::newRow("avviato") << true << true << false << false << false;
    QTest::newRow("avviato con Alt+S") << true << true << false << true << false;
    QTest::newRow("nessun programma") << false << false << false << false << true;
    QTest::newRow("programma che non parte") << true << false << false << false << true;
    QTest::newRow("errore durante l'avvio") << true << true << true << false << true;
}

void TestFrmAbout::sysInfo()
{
    QFETCH(bool, trovato);
    QFETCH(bool, avviabile);
    QFETCH(bool, lancia);
    QFETCH(bool, tastiera);
    QFETCH(bool, messaggio);

    // The same program offered to both searches, so that the rows hold on every system.
    Banco banco;
    // On Windows the registry's PATH value leads to this path; elsewhere the PATH search returns
    // the second one.
    const QString windows = u"C:\\msinfo32.exe"_s;
    const QString altri = u"/usr/bin/hardinfo"_s;
    if (trovato) {
        banco.registro.scrivi(chiaveMsinfo, u"PATH"_s, Registro::RegSz, windows.toLatin1() + '\0');
        banco.avviatore.nelPath.insert(u"hardinfo"_s, altri);
    }
    // Both paths start, so the row holds whichever search the system uses.
    if (avviabile)
        banco.avviatore.avviabili = {windows, altri};
    banco.avviatore.lancia = lancia;

    QPointer<FrmAbout> dialogo;
    mostraFinestra(dialogo, banco.finestre, [&] { return new FrmAbout(banco.ambiente); });
    QVERIFY(QTest::qWaitForWindowActive(dialogo));
    if (tastiera)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
    else
        QTest::mouseClick(dialogo->findChild<QPushButton *>(u"cmdSysInfo"_s), Qt::LeftButton);

    // A mnemonic presses its button after a short animation.
    QTRY_VERIFY(banco.avviatore.avviati.size() + banco.dialoghi.messaggi.size() > 0);
    // A found program is tried exactly once, even when the launcher throws. A throw ends in the
    // same message as a failed start.
    QCOMPARE(banco.avviatore.avviati.size(), trovato ? 1 : 0);
    if (messaggio) {
        QCOMPARE(banco.dialoghi.messaggi.size(), 1);
        const Messaggio &m = banco.dialoghi.messaggi.constFirst();
        QCOMPARE(m.testo, u"Le informazioni sul sistema non sono attualmente disponibili."_s);
        QCOMPARE(m.titolo, QString::fromUtf16(DR_APP_TITLE));
        QCOMPARE(m.icona, QMessageBox::NoIcon);
        QCOMPARE(m.pulsanti, QMessageBox::StandardButtons(QMessageBox::Ok));
    } else {
        QCOMPARE(banco.dialoghi.messaggi.size(), 0);
    }
    QCOMPARE(banco.dialoghi.inattesi, QStringList());
    // The About box stays open either way.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(dialogo && dialogo->isVisible());
    delete dialogo.data();
}

void TestFrmAbout::sysInfoSenzaProgrammiNelPath()
{
#ifdef Q_OS_WIN
    QSKIP("Windows looks in the registry");
#endif
    // No launcher handed over: the dialog uses the system's own.
    StatoCondiviso stato;
    DialoghiProgrammati dialoghi;
    FinestreCaricate finestre;
    Ambiente ambiente{stato, dialoghi, finestre};
    // An empty PATH leaves the system's launcher nothing to find.
    PathProvvisorio path{QByteArray()};

    FrmAbout dialogo(ambiente);
    // StartSysInfo reports at once, so the message is checked without waiting.
    dialogo.StartSysInfo();
    QCOMPARE(dialoghi.messaggi.size(), 1);
    QCOMPARE(dialoghi.messaggi.constFirst().testo, u"Le informazioni sul sistema non sono attualmente disponibili."_s);
}

QTEST_MAIN(TestFrmAbout)
#include "tst_frmabout.moc"
