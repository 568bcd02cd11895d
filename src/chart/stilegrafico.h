// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFont>

// What a chart's drawing takes from its surroundings: handed in by the caller, so the same
// render functions draw on screen, into an exported picture and onto a PDF page without
// reading the running application's palette.
struct StileGrafico
{
    QColor griglia;    // grid lines
    QColor testo = QColor(0, 0, 0);
    QColor sfondo = QColor(255, 255, 255);
    QFont carattere;   // lettering
};
