// SPDX-License-Identifier: GPL-3.0-or-later
#include "telagrafico.h"

#include <QPainter>
#include <QPalette>

// The load-time drawing is made here, once, at the logical size; nothing later redraws it from
// other inputs.
TelaGrafico::TelaGrafico(const DatiGrafico &dati, const QSize &superficie, QWidget *parent)
    : QWidget(parent), m_dati(dati), m_immagine(immagineGrafico(superficie, dati))
{
    // Fixed at the image's size, so the image drawn at (0,0) covers the widget exactly.
    setFixedSize(superficie);
    QPalette tavolozza = palette();
    tavolozza.setColor(QPalette::Window, Qt::white);
    setPalette(tavolozza);
    setAutoFillBackground(true);
    // A denser screen already known at construction gets its sharp copy now, not on first paint.
    if (devicePixelRatioF() != 1.0)
        m_copiaSchermo = immagineGrafico(superficie, m_dati, devicePixelRatioF());
}

void TelaGrafico::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const qreal rapporto = devicePixelRatioF();
    // At ratio 1 the load-time image is shown unchanged.
    if (rapporto == 1.0) {
        p.drawImage(QPoint(0, 0), m_immagine);
        return;
    }
    // Drawn again only when the window meets a screen of another density.
    if (m_copiaSchermo.isNull() || m_copiaSchermo.devicePixelRatio() != rapporto)
        m_copiaSchermo = immagineGrafico(m_immagine.size(), m_dati, rapporto);
    // The copy carries its pixel ratio, so it covers the same logical area as m_immagine.
    p.drawImage(QPoint(0, 0), m_copiaSchermo);
}
