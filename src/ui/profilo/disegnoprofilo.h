// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "profilo.h"

#include <QRectF>
#include <QWidget>

class QPainter;

// The profile's two drawings, one render function each for the screen, an exported picture and
// the PDF report.
namespace disegnoprofilo {

// Vs against depth as steps, depth downwards; the half-space drawn a fifth of the depth below.
void disegnaVs(QPainter &pittore, const QRectF &area, const profilo::Profilo &p);
// The amplification against frequency on a logarithmic axis, its peaks marked.
void disegnaFunzione(QPainter &pittore, const QRectF &area, const profilo::FunzioneTrasferimento &ft);

} // namespace disegnoprofilo

// A widget that shows one of the drawings; an empty profile or curve leaves only the frame.
class GraficoProfilo : public QWidget
{
    Q_OBJECT

public:
    enum class Tipo { Vs, Funzione };
    explicit GraficoProfilo(Tipo tipo, QWidget *parent = nullptr);

    void setProfilo(const profilo::Profilo &p);
    void setFunzione(const profilo::FunzioneTrasferimento &ft);
    void svuota();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *evento) override;

private:
    Tipo m_tipo;
    profilo::Profilo m_profilo;
    profilo::FunzioneTrasferimento m_funzione;
};
