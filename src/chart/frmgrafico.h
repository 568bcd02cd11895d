// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "disegnohv.h"

#include <QMainWindow>

#include <optional>

struct Ambiente;
class Ingressi;
class TelaGrafico;
class VistaCurvaHV;
class QAction;
class QImage;

// frmGrafico: F1 and Ft side by side on one frequency axis. The inputs are read once, when
// the window is made; it keeps that drawing until it is closed, and deletes itself on close.
// With field measurements it has a second view, "Curva H/V", chosen from its menu.
class FrmGrafico : public QMainWindow
{
    Q_OBJECT

public:
    FrmGrafico(Ambiente &ambiente, const Ingressi &ingressi, std::optional<DatiHV> curvaHV = std::nullopt,
               QWidget *parent = nullptr);

    // The drawing as made at load, at the drawing area's logical size: what Esporta writes.
    const QImage &immagine() const;
    // Whether the H/V view is the one shown (and exported).
    bool curvaHVMostrata() const;

    void mnuVista_Click();

public slots:
    void mnuEsporta_Click();
    void mnuChiudi_Click();
    void mnuInfo_Click();

protected:
    void showEvent(QShowEvent *evento) override;

private:

    Ambiente &m_ambiente;
    TelaGrafico *m_picCanvas = nullptr;
    VistaCurvaHV *m_vistaHV = nullptr;
    QAction *m_mnuVista = nullptr;
    bool m_centrata = false;
};
