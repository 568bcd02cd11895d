// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "progetto.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "Dati del progetto": who the report is for and who signs it. Edits a copy; dati() gives it
// back when the dialog was accepted.
class FrmDatiProgetto : public QDialog
{
    Q_OBJECT

public:
    explicit FrmDatiProgetto(const DatiProgetto &dati, QWidget *parent = nullptr);

    DatiProgetto dati() const;

private:
    QLineEdit *txtCommittente = nullptr;
    QLineEdit *txtLocalita = nullptr;
    QLineEdit *txtComune = nullptr;
    QLineEdit *txtCoordinate = nullptr;
    QLineEdit *txtTecnico = nullptr;
    QLineEdit *txtQualifica = nullptr;
    QPlainTextEdit *txtNote = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdAnnulla = nullptr;
};
