// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "curvahv.h"

#include <QByteArray>
#include <QString>

#include <optional>

// An H/V curve as this program writes it for others: what a processed recording gives.
struct EsportazioneHV
{
    CurvaHV curva;                 // mean A(f) and σA(f) (empty σA: min = max = mean)
    std::optional<int> finestre;   // windows kept
    std::optional<double> f0Media; // Hz, the peak of the mean curve
    std::optional<double> A0;      // its amplitude
    std::optional<double> f0Finestre; // Hz, mean of the windows' f0
    std::optional<double> sigmaF;     // Hz, their standard deviation
};

enum class FormatoHV { Geopsy, Csv };

// Geopsy's .hv text: "# key<TAB>values" header lines, then "frequency average min max" rows,
// tab-separated, ten significant digits, a point whatever the locale.
QByteArray testoGeopsy(const EsportazioneHV &e);
// The same columns as CSV with a header row, comma-separated.
QByteArray testoCsvHV(const EsportazioneHV &e);

// Writes the curve to `percorso` (through a temporary file); the Italian reason of a failure.
std::optional<QString> salvaCurvaHV(const QString &percorso, const EsportazioneHV &e, FormatoHV formato);
