// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "stilegrafico.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QString>

class Ingressi;
class QPainter;

// What the chart shows: the two frequencies with their indicative heights, or why it cannot
// show them.
struct DatiGrafico
{
    float F1 = 0.0f; // building, Hz
    float Ft = 0.0f; // ground, Hz
    float A = 0.0f;  // peak amplitude, dB
    float H = 0.0f;  // building height, m
    QString impedimento; // the input that prevents the bars; empty when they can be drawn
};

// Reads the inputs once; a value that cannot be computed leaves its message in `impedimento`.
DatiGrafico leggiDatiGrafico(const Ingressi &ingressi);

// Height of the building's bar: 10 log10(H / 2.8), in dB.
double altezzaBarraF1(float H);

// Where a point of the chart (x in Hz, y in dB) falls on a surface of the given size, in whole
// pixels: x runs from -1 at the left edge to 17 at the right one, y from 16 at the top edge to
// -2 at the bottom one. Points far off the surface land just outside it.
QPoint puntoSuperficie(float x, float y, const QSize &superficie);

// The grid's colour: the background of the menus.
QColor coloreGriglia();
// The chart's lettering.
QFont carattereGrafico();
// The screen's style: the two above, from the running application.
StileGrafico stileSchermo();

// Draws the chart of the given logical size with its top-left corner at `origine`, enlarged by
// `scala`: the same drawing on screen, in an exported picture and on a PDF page. Reads nothing of
// the running application.
void disegnaGrafico(QPainter &p, const QSize &superficie, const DatiGrafico &dati, const StileGrafico &stile,
                    const QPointF &origine = {}, qreal scala = 1.0);
// The screen's drawing at the painter's origin.
void disegnaGrafico(QPainter &p, const QSize &superficie, const DatiGrafico &dati);

// A white image of the given logical size with the chart drawn on it, at the given pixel ratio.
QImage immagineGrafico(const QSize &superficie, const DatiGrafico &dati, qreal rapportoPixel = 1.0);
