// SPDX-License-Identifier: GPL-3.0-or-later
#include "graficoprofilo.h"

#include "disegnoprofilo.h"

#include <QPainter>

GraficoProfilo::GraficoProfilo(Tipo tipo, QWidget *parent) : QWidget(parent), m_tipo(tipo)
{
    // Opaque painting is sound because paintEvent fills the whole rect with white before drawing,
    // so Qt can skip clearing the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(220, 200);
}

void GraficoProfilo::setProfilo(const profilo::Profilo &p)
{
    m_profilo = p;
    update();
}

void GraficoProfilo::setFunzione(const profilo::FunzioneTrasferimento &ft)
{
    m_funzione = ft;
    update();
}

void GraficoProfilo::svuota()
{
    m_profilo = {};
    m_funzione = {};
    update();
}

QSize GraficoProfilo::sizeHint() const
{
    // The depth chart of Vs is narrower (260 px) than the frequency curve (380 px); both ask for
    // 300 px of height.
    return {m_tipo == Tipo::Vs ? 260 : 380, 300};
}

void GraficoProfilo::paintEvent(QPaintEvent *)
{
    QPainter pittore(this);
    pittore.fillRect(rect(), Qt::white);
    // Both drawings get the widget's rect inset by 2 px on each side, and only the data matching
    // m_tipo is used, so setting the other kind's data never changes what is seen.
    if (m_tipo == Tipo::Vs)
        disegnoprofilo::disegnaVs(pittore, QRectF(rect()).adjusted(2, 2, -2, -2), m_profilo);
    else
        disegnoprofilo::disegnaFunzione(pittore, QRectF(rect()).adjusted(2, 2, -2, -2), m_funzione);
}
