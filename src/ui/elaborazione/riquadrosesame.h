// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sesame.h"

#include <QGroupBox>

#include <optional>

class QLabel;
class QTableWidget;

// "SESAME (2004)": the nine criteria of a curve's check, each with its condition, value,
// threshold and outcome, then the two verdict lines. Shown by every window that judges a curve.
class RiquadroSesame : public QGroupBox
{
public:
    explicit RiquadroSesame(QWidget *genitore);

    // Without a check the table empties and `motivo` says what it needs.
    void mostra(const std::optional<VerificaSesame> &verifica, const QString &motivo);

private:
    QTableWidget *m_tabella = nullptr;
    QLabel *m_affidabilita = nullptr;
    QLabel *m_chiarezza = nullptr;
};
