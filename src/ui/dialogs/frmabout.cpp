// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmabout.h"

#include "ambiente.h"
#include "avviatore.h"
#include "configurazione.h"
#include "cp1252.h"
#include "dialoghi.h"
#include "finestre.h"
#include "iconasvg.h"
#include "informazioni.h"
#include "twips.h"

#include <QEvent>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <array>
#include <cstdint>

using namespace Qt::StringLiterals;

namespace {

// The "A" registry calls speak the ANSI code page, Windows-1252 on Western-European Windows.
std::string ansi(const QString &testo)
{
    return cp1252::codifica(testo).toStdString();
}

const QString testoNonDisponibile = u"Le informazioni sul sistema non sono attualmente disponibili."_s;

} // namespace

bool GetKeyValue(Registro &registro, Registro::Chiave keyRoot, const QString &keyName, const QString &valueName,
                 QString &keyValue)
{
    // KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY
    // | KEY_CREATE_LINK | READ_CONTROL.
    constexpr std::uint32_t accesso = 0x2003F;
    constexpr std::uint32_t capacita = 1024;

    const std::optional<Registro::Chiave> chiave = registro.apri(keyRoot, ansi(keyName), 0, accesso);
    if (!chiave) {
        keyValue.clear();
        return false;
    }

    std::array<unsigned char, capacita> dati{};
    std::uint32_t dimensione = capacita;
    std::uint32_t tipo = 0;
    // A registry that claims more bytes than the buffer holds is treated as a failed read.
    if (!registro.leggi(*chiave, ansi(valueName), tipo, dati.data(), dimensione) || dimensione > capacita) {
        keyValue.clear();
        registro.chiudi(*chiave);
        return false;
    }

    // Strings usually count their terminating zero; some writers leave it out.
    const std::uint32_t usati = dimensione > 0 && dati[dimensione - 1] == 0 ? dimensione - 1 : dimensione;
    switch (tipo) {
    case Registro::RegSz:
        keyValue = cp1252::decodifica(QByteArrayView(dati.data(), usati));
        break;
    case Registro::RegDword: {
        // Little-endian; the cut above can only have dropped a zero high byte.
        std::uint32_t numero = 0;
        for (std::uint32_t n = std::min<std::uint32_t>(usati, 4); n > 0; --n)
            numero = (numero << 8) | dati[n - 1];
        keyValue = u"&h"_s + QString::number(numero, 16).toUpper();
        break;
    }
    default:
        break;
    }
    registro.chiudi(*chiave);
    return true;
}

QStringList programmiInfoSistema()
{
    return {u"hardinfo2"_s, u"hardinfo"_s, u"kinfocenter"_s, u"gnome-system-monitor"_s, u"xfce4-taskmanager"_s};
}

bool avviaInfoSistemaWindows(Registro &registro, Avviatore &avviatore)
{
    QString percorso;
    // A program named here is started as read: its failure to start is the answer.
    if (GetKeyValue(registro, Registro::HkeyLocalMachine, u"SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"_s,
                    u"PATH"_s, percorso))
        return avviatore.avvia(percorso);

    QString cartella;
    if (GetKeyValue(registro, Registro::HkeyLocalMachine, u"SOFTWARE\\Microsoft\\Shared Tools Location"_s,
                    u"MSINFO"_s, cartella)) {
        const QString programma = cartella + u"\\MSINFO32.EXE"_s;
        if (avviatore.esiste(programma))
            return avviatore.avvia(programma);
    }
    return false;
}

bool avviaInfoSistemaPath(Avviatore &avviatore)
{
    const QStringList nomi = programmiInfoSistema();
    for (const QString &nome : nomi) {
        const QString programma = avviatore.cercaNelPath(nome);
        if (!programma.isEmpty())
            return avviatore.avvia(programma);
    }
    return false;
}

bool avviaInfoSistema(Registro &registro, Avviatore &avviatore)
{
#ifdef Q_OS_WIN
    return avviaInfoSistemaWindows(registro, avviatore);
#else
    Q_UNUSED(registro);
    return avviaInfoSistemaPath(avviatore);
#endif
}

FrmAbout::FrmAbout(Ambiente &ambiente, QWidget *parent)
    // A fixed dialog frame with title and close button only. Qt::Dialog rather than Qt::Tool:
    // on X11 Qt marks a dialog transient for the program (WM_TRANSIENT_FOR), which keeps it out
    // of the task bar without the small title bar of a tool window; on Windows it stays out
    // when it has a parent window.
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint)
    , m_ambiente(ambiente)
    , m_registroProprio(ambiente.registro ? nullptr : registroDiSistema())
    , m_avviatoreProprio(ambiente.avviatore ? nullptr : std::make_unique<AvviatoreSistema>())
    , m_registro(ambiente.registro ? *ambiente.registro : *m_registroProprio)
    , m_avviatore(ambiente.avviatore ? *ambiente.avviatore : *m_avviatoreProprio)
{
    setObjectName(u"frmAbout"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    // The classic 8-point dialog font, or its metric twin; the layout below is measured for it.
    QFont carattere = font();
    carattere.setFamilies({u"Microsoft Sans Serif"_s, u"Liberation Sans"_s, u"Arial"_s, u"DejaVu Sans"_s});
    carattere.setPointSize(8);
    setFont(carattere);

    const QIcon icona = iconaSvg(u":/icona.svg"_s);
    setWindowIcon(icona);

    QPalette nero = palette();
    nero.setColor(QPalette::WindowText, Qt::black);

    auto etichetta = [&](const QString &nome, bool aCapo) {
        auto *l = new QLabel(this);
        l->setObjectName(nome);
        l->setTextFormat(Qt::PlainText);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        l->setWordWrap(aCapo);
        return l;
    };

    picIcon = etichetta(u"picIcon"_s, false);
    picIcon->setAlignment(Qt::AlignCenter);
    if (!icona.isNull())
        picIcon->setPixmap(icona.pixmap(twips::size(540, 540), devicePixelRatioF()));

    lblTitle = etichetta(u"lblTitle"_s, true);
    lblTitle->setPalette(nero);
    QFont grande; // the dialog's family, larger and bold
    grande.setPointSize(12);
    grande.setBold(true);
    lblTitle->setFont(grande);

    lblVersion = etichetta(u"lblVersion"_s, true);
    lblLicenza = etichetta(u"lblLicenza"_s, true);

    lblDescription = etichetta(u"lblDescription"_s, true);
    lblDescription->setPalette(nero);
    lblDescription->setText(u"Programmino freeware informativo per la simulazione e verifica semplificate del "
                            u"fenomeno della doppia risonanza terreno/opera  in caso di sisma."_s);

    // An etched rule: white below dark grey.
    auto riga = [this](const QString &nome, const QColor &colore) {
        auto *r = new QFrame(this);
        r->setObjectName(nome);
        r->setFrameShape(QFrame::NoFrame);
        r->setAutoFillBackground(true);
        QPalette p = r->palette();
        p.setColor(QPalette::Window, colore);
        r->setPalette(p);
        return r;
    };
    Line1_0 = riga(u"Line1_0"_s, Qt::white);
    Line1_1 = riga(u"Line1_1"_s, QColor(128, 128, 128));

    lblDisclaimer = etichetta(u"lblDisclaimer"_s, true);
    lblDisclaimer->setPalette(nero);
    lblDisclaimer->setText(u"Avviso: l'uso del seguente software ha finalità informative. Il creatore del codice di "
                           u"programmazione Dott. Geol. Tarvenzi non è da ritenersi responsabile di danni derivanti "
                           u"da un suo utilizzo improprio."_s);

    cmdOK = new QPushButton(u"OK"_s, this);
    cmdOK->setObjectName(u"cmdOK"_s);
    cmdOK->setDefault(true);
    cmdSysInfo = new QPushButton(u"&System Info..."_s, this);
    cmdSysInfo->setObjectName(u"cmdSysInfo"_s);

    // Esc and the frame's close button reach QDialog::reject(), which closes too.
    connect(cmdOK, &QPushButton::clicked, this, &FrmAbout::cmdOK_Click);
    connect(cmdSysInfo, &QPushButton::clicked, this, &FrmAbout::cmdSysInfo_Click);

    Form_Load();
    disponi();
    cmdOK->setFocus();

    // Centred on the screen rather than over the parent, as QDialog would.
    centraSulloSchermo(this);
}

FrmAbout::~FrmAbout() = default;

void FrmAbout::Form_Load()
{
    const QString titolo = Dialoghi::titoloApplicazione();
    setWindowTitle(u"Informazioni su "_s + titolo);
    lblVersion->setText(u"Versione "_s + informazioni::versione);
    lblLicenza->setText(u"Licenza "_s + informazioni::nomeLicenza);
    lblTitle->setText(titolo);
}

void FrmAbout::disponi()
{
    picIcon->setGeometry(twips::rect(240, 240, 540, 540));
    cmdOK->setGeometry(twips::rect(4320, 2625, 1260, 345));
    cmdSysInfo->setGeometry(twips::rect(4320, 3075, 1245, 345));
    Line1_1->setGeometry(QRect(twips::punto(90, 2445), QSize(twips::px(5654) - twips::px(90), 1)));
    Line1_0->setGeometry(QRect(twips::punto(105, 2460), QSize(twips::px(5654) - twips::px(105), 2)));

    // A text that needs more lines than its place holds keeps its place and grows downwards;
    // the window grows with it when it must.
    int fondo = 0;
    auto posa = [&fondo](QLabel *etichetta, const QRect &posto) {
        QRect r = posto;
        if (etichetta->wordWrap())
            r.setHeight(std::max(r.height(), etichetta->heightForWidth(r.width())));
        etichetta->setGeometry(r);
        fondo = std::max(fondo, r.bottom() + 1);
    };
    posa(lblTitle, twips::rect(1050, 240, 3885, 480));
    posa(lblVersion, twips::rect(1050, 780, 3885, 225));
    posa(lblLicenza, twips::rect(1050, 1050, 3885, 225));
    posa(lblDescription, twips::rect(1050, 1365, 3885, 930));
    posa(lblDisclaimer, twips::rect(135, 2625, 4110, 825));

    const QSize cliente = twips::size(5730, 3555);
    setFixedSize(cliente.width(), std::max(cliente.height(), fondo + twips::px(105)));
}

void FrmAbout::changeEvent(QEvent *evento)
{
    QDialog::changeEvent(evento);
    if (evento->type() == QEvent::FontChange && lblDisclaimer)
        disponi();
}

void FrmAbout::cmdOK_Click()
{
    close();
}

void FrmAbout::cmdSysInfo_Click()
{
    StartSysInfo();
}

void FrmAbout::StartSysInfo()
{
    bool avviato = false;
    try {
        avviato = avviaInfoSistema(m_registro, m_avviatore);
    } catch (...) {
        // Whatever went wrong, the user only learns that the information is not available.
        avviato = false;
    }
    if (!avviato) {
        Messaggio messaggio;
        messaggio.testo = testoNonDisponibile;
        messaggio.icona = QMessageBox::NoIcon;
        messaggio.pulsanti = QMessageBox::Ok;
        m_ambiente.dialoghi.messaggio(this, messaggio);
    }
}
