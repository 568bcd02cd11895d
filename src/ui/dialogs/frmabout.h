// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "registro.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>

class Avviatore;
class QFrame;
class QLabel;
class QPushButton;
struct Ambiente;

// Reads a value below `keyRoot`\`keyName` into `keyValue`: a string as text (ANSI bytes taken
// as Windows-1252), a DWORD as "&h" and its hexadecimal digits in capitals without leading
// zeros; a value of another type leaves `keyValue` as it was. False, with `keyValue` emptied,
// when the key or value is missing or the value is longer than 1024 bytes.
bool GetKeyValue(Registro &registro, Registro::Chiave keyRoot, const QString &keyName, const QString &valueName,
                 QString &keyValue);

// The system-information programs looked for on PATH away from Windows, in order of preference.
QStringList programmiInfoSistema();

// Windows: the program the registry names (Shared Tools\MSINFO\PATH, else MSINFO32.EXE in the
// Shared Tools Location folder). True when it was started.
bool avviaInfoSistemaWindows(Registro &registro, Avviatore &avviatore);
// Elsewhere: the first of programmiInfoSistema() found on PATH. True when it was started.
bool avviaInfoSistemaPath(Avviatore &avviatore);
// The search of this system.
bool avviaInfoSistema(Registro &registro, Avviatore &avviatore);

// The About box: the program's title, version, licence and purpose, and a button that starts the
// system's information program. Modeless; deletes itself when closed.
class FrmAbout : public QDialog
{
    Q_OBJECT

public:
    explicit FrmAbout(Ambiente &ambiente, QWidget *parent = nullptr);
    ~FrmAbout() override;

    // Starts the system-information program, or says that there is none.
    void StartSysInfo();

protected:
    void changeEvent(QEvent *evento) override;

private slots:
    void cmdOK_Click();
    void cmdSysInfo_Click();

private:
    void Form_Load();
    void disponi();

    Ambiente &m_ambiente;
    std::unique_ptr<Registro> m_registroProprio;
    std::unique_ptr<Avviatore> m_avviatoreProprio;
    Registro &m_registro;
    Avviatore &m_avviatore;

    QLabel *picIcon = nullptr;
    QLabel *lblTitle = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblLicenza = nullptr;
    QLabel *lblDescription = nullptr;
    QFrame *Line1_0 = nullptr;
    QFrame *Line1_1 = nullptr;
    QLabel *lblDisclaimer = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdSysInfo = nullptr;
};
