// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "curvahv.h"
#include "stilegrafico.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;
class QPaintDevice;

// A building frequency to mark on the H/V view.
struct FrequenzaEdificio
{
    QString etichetta; // drawn as given ("F1", "long. misurata", ...)
    double hz = 0.0;
};

// A curve drawn over the H/V one on its own right-hand scale: the layered profile's transfer
// function when the check uses the profile.
struct CurvaSovrapposta
{
    QList<double> frequenze; // Hz, increasing
    QList<double> ampiezze;
    QString etichetta;       // for the legend and the right-hand axis
};

// What the "Curva H/V" view shows. Every part is optional: a curve typed by hand has only f0.
struct DatiHV
{
    std::optional<CurvaHV> curva;  // mean A(f) and, when the file has it, σA(f)
    std::optional<double> f0;      // Hz
    std::optional<double> sigmaF;  // Hz
    QList<FrequenzaEdificio> edificio;
    // Each kept window's own curve at the mean curve's frequencies, drawn thin and light under it.
    QList<QList<double>> curveFinestre;
    std::optional<CurvaSovrapposta> sovrapposta;
};

// The view's own colours, the same on every surface.
namespace coloriHV {
inline const QColor curva(0, 70, 160);
inline const QColor bandaCurva(0, 70, 160, 50);     // mean ± σ
inline const QColor finestre(110, 110, 110, 70);     // the windows' own curves
inline const QColor f0(200, 0, 0);
inline const QColor bandaF0(200, 0, 0, 45);          // f0 ± σf
inline const QColor edificio(0, 120, 0);
inline const QColor bandaRisonanza(255, 160, 0, 45); // F/1.5 to 1.5·F
inline const QColor sovrapposta(120, 40, 150);         // the transfer function
} // namespace coloriHV

// Where things fall in a drawing: the plot area inside the axes, a logarithmic frequency axis
// and a linear amplitude axis from 0.
struct ScalaHV
{
    QRectF area;
    double fMin = 0.1;  // Hz, left end
    double fMax = 100.0; // Hz, right end
    double aMax = 1.0;  // amplitude at the top
    bool ampiezze = false; // a curve gives the vertical axis a meaning
    double aMaxDestra = 0.0; // the overlaid curve's top, on the right-hand axis; 0: none

    double yDestra(double a) const;

    double x(double f) const;
    double y(double a) const;
};

// The scale of a drawing into `target`. Text is measured for `dispositivo` (the painter's
// device), null meaning the screen's resolution.
ScalaHV scalaCurvaHV(const QRectF &target, const DatiHV &dati, const StileGrafico &stile,
                     const QPaintDevice *dispositivo = nullptr);

// Draws the H/V view into `target`, and nowhere else: frequency on a logarithmic axis, the mean
// curve with its ±σ band, f0 with its ±σf band, a labelled vertical line per building frequency
// and its double-resonance band (F/1.5 to 1.5·F) lightly shaded. Reads nothing of the running
// application, so the same call draws on screen, into a picture and onto a PDF page.
void disegnaCurvaHV(QPainter &p, const QRectF &target, const DatiHV &dati, const StileGrafico &stile);
