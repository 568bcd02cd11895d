// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <span>
#include <vector>

// Cutting a recording into windows and preparing each one for its FFT.

// n = round(T·fs) samples.
qsizetype campioniFinestra(double lunghezza, double frequenza);

// The first sample of every window that fits in `campioni` samples, from sample 0. Without
// overlap consecutive windows start n + 1 samples apart; with an overlap p (%) the start moves by
// round(n·(1 − p/100)).
std::vector<qsizetype> iniziFinestre(qsizetype campioni, qsizetype n, double sovrapposizione);

// The Tukey taper of n points: α is the total tapered fraction, α/2 at each end, over i/(n − 1).
// α = 0 is the rectangle, α = 1 the Hann window.
std::vector<double> finestraTukey(qsizetype n, double alfa);

// Copies one window, removes its mean and applies the taper.
void preparaFinestra(std::span<const float> campioni, std::span<const double> taper, std::span<double> out);

// The same for se·e + cn·n, a horizontal direction, combined sample by sample.
void preparaCombinazione(std::span<const float> e, std::span<const float> n, double se, double cn,
                         std::span<const double> taper, std::span<double> out);

// Anti-triggering on one component: STA and LTA are the trailing means of |x − mean of the
// component| over nSta and nLta samples (over the samples so far at the start of the
// recording). Marks as disturbed (sets to true) every window [inizio, inizio + n) with a sample
// whose STA/LTA leaves [min, max].
void marcaDisturbate(std::span<const float> x, qsizetype nSta, qsizetype nLta, double min, double max,
                     std::span<const qsizetype> inizi, qsizetype n, std::vector<bool> &disturbata);
