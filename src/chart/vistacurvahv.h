// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "disegnohv.h"

#include <QWidget>

// The "Curva H/V" view, in the Misure window and in the chart window: the render function with
// the window's palette and font.
class VistaCurvaHV : public QWidget
{
    Q_OBJECT

public:
    explicit VistaCurvaHV(QWidget *parent = nullptr);

    void setDati(const DatiHV &dati);
    const DatiHV &dati() const { return m_dati; }
    // The colours and lettering it draws with: the window's own.
    StileGrafico stile() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *evento) override;

private:
    DatiHV m_dati;
};
