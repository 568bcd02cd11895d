// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ambiente.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The dialog that sets C1 to any value. On Applica it stores the value, closes, and hands the
// frame-type text that names it to the main window, which recomputes.
class FrmOpzioni : public QDialog
{
    Q_OBJECT

public:
    // `applicaAllaFinestra` receives the new frame-type text; it is not called when it is empty
    // (for instance when the main window has been closed meanwhile).
    using ApplicaTipologia = std::function<void(const QString &testoStruttura)>;

    FrmOpzioni(Ambiente &ambiente, ApplicaTipologia applicaAllaFinestra, QWidget *parent = nullptr);

    void cmbC1_KeyPress(int &KeyAscii);
    void cmdApplica_Click();

private:
    void Form_Load();

    Ambiente &m_ambiente;
    ApplicaTipologia m_applica;
    QComboBox *cmbC1;
    QPushButton *cmdApplica;
    QLineEdit *txtTest;
    QLabel *lblAvviso;
};
