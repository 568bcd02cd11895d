// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "profilo.h"

#include <QRectF>

class QPainter;

// The profile's two drawings, one render function each for the screen (the "Profilo Vs" window),
// an exported picture and the PDF report. They read nothing of the running application: the
// lettering is the painter's font.
namespace disegnoprofilo {

// Vs against depth as steps, depth downwards; the half-space drawn a fifth of the depth below.
void disegnaVs(QPainter &pittore, const QRectF &area, const profilo::Profilo &p);
// The amplification against frequency on a logarithmic axis, its peaks marked.
void disegnaFunzione(QPainter &pittore, const QRectF &area, const profilo::FunzioneTrasferimento &ft);

} // namespace disegnoprofilo
