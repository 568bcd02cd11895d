// SPDX-License-Identifier: GPL-3.0-or-later
#include "vistacurvahv.h"

#include <QPainter>

VistaCurvaHV::VistaCurvaHV(QWidget *parent) : QWidget(parent)
{
    // Expanding, so the chart fills whatever space the layout gives it.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void VistaCurvaHV::setDati(const DatiHV &dati)
{
    m_dati = dati;
    update();
}

QSize VistaCurvaHV::sizeHint() const
{
    // Scales with the font: with 7 px average width and 16 px line height, 560×448.
    return QSize(fontMetrics().averageCharWidth() * 80, fontMetrics().height() * 28);
}

QSize VistaCurvaHV::minimumSizeHint() const
{
    return QSize(fontMetrics().averageCharWidth() * 50, fontMetrics().height() * 14);
}

StileGrafico VistaCurvaHV::stile() const
{
    StileGrafico s;
    // Unlike TelaGrafico's fixed white, colours follow the current palette on each paint.
    s.sfondo = palette().color(QPalette::Base);
    s.testo = palette().color(QPalette::Text);
    s.griglia = palette().color(QPalette::Midlight);
    s.carattere = font();
    return s;
}

void VistaCurvaHV::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Drawn anew each time over the whole widget, so it follows resizes and new data.
    disegnaCurvaHV(p, QRectF(rect()), m_dati, stile());
}
