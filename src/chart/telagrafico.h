// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "disegnografico.h"

#include <QImage>
#include <QWidget>

// The drawing area: shows the chart drawn at load and repaints from that drawing, never from
// the inputs. On a high-density screen it shows a copy drawn at the screen's resolution from
// the same data, so lines and text stay sharp.
class TelaGrafico : public QWidget
{
    Q_OBJECT

public:
    TelaGrafico(const DatiGrafico &dati, const QSize &superficie, QWidget *parent = nullptr);

    // The drawing at the area's logical size.
    const QImage &immagine() const { return m_immagine; }
    // What it draws, for an export that draws it again (as vectors, or sharper).
    const DatiGrafico &dati() const { return m_dati; }

protected:
    void paintEvent(QPaintEvent *evento) override;

private:
    const DatiGrafico m_dati;
    const QImage m_immagine;
    QImage m_copiaSchermo;
};
