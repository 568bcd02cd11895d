// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

#include <optional>

// One H/V curve as a survey's file gives it: per frequency the mean amplitude A(f) and, when the
// file has the one-sigma bounds, the standard deviation as a factor σA(f) (lognormal bounds:
// Min = A/σA, Max = A·σA, so σA = Max/A). Frequencies are strictly increasing and positive.
struct CurvaHV
{
    QList<double> frequenze; // Hz
    QList<double> media;     // A(f)
    QList<double> sigma;     // σA(f), a factor >= 1; empty when the file has no bounds

    // What the file itself says of its peak (each may be missing).
    std::optional<double> f0;      // Hz: "f0 from windows" or the median/mean f0, else "f0 from average"
    std::optional<double> sigmaF0; // Hz
    std::optional<double> A0;      // the file's peak amplitude
    std::optional<int> finestre;   // number of windows
    std::optional<double> lunghezzaFinestra; // s, only some files carry it

    QString formato; // the reader that read it, for messages

    qsizetype size() const { return frequenze.size(); }
    bool haSigma() const { return !sigma.isEmpty(); }

    friend bool operator==(const CurvaHV &, const CurvaHV &) = default;
};
