// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "konnoohmachi.h"
#include "parametrihv.h"

#include <QList>

#include <functional>
#include <memory>
#include <span>
#include <vector>

// What every spectral curve of the processing shares for one window length: the output
// frequencies, the two FFT bins around each, and the Konno–Ohmachi weights at those bins.
struct GrigliaSpettrale
{
    qsizetype n = 0;     // samples per window
    double df = 0.0;     // Hz
    qsizetype bins = 0;  // n/2 + 1
    QList<double> frequenze;
    std::vector<qsizetype> centri; // the bins that are smoothed, increasing
    struct Interpolazione
    {
        size_t i0 = 0, i1 = 0; // indices into centri
        double t = 0.0;        // weight of the upper bin
    };
    std::vector<Interpolazione> interpolazione; // one per output frequency
    std::shared_ptr<const LisciaturaKonnoOhmachi> lisciatura;
    size_t righe = 0; // bins 0..righe−1 are what the smoothing reads

    // Linear interpolation in frequency of num/den, both smoothed at the centres (with strides
    // `passoNum`, `passoDen` between centres), at every output frequency.
    void rapporto(const double *num, size_t passoNum, const double *den, size_t passoDen, double *out) const;
    // The same for one smoothed spectrum alone.
    void valori(const double *liscio, size_t passo, double *out) const;
};

// Parameters already checked with ParametriHV::verifica. The weights of the last grid asked
// for are kept, so a recompute or a second recording at the same window length reuses them.
GrigliaSpettrale grigliaSpettrale(qsizetype n, double frequenzaCampionamento, const ParametriHV &parametri);

// Smooths `spettri` amplitude spectra, a block of LisciaturaKonnoOhmachi::colonne at a time.
// riempi(s, colonna, passo) writes spectrum s's first `righe` bins at colonna[j·passo];
// consuma(primo, quanti, liscio) gets the block's smoothed values, liscio[i·colonne + c] for
// centre i and spectrum primo + c. Stops, returning false, when fermo() says so.
bool lisciaSpettri(const GrigliaSpettrale &griglia, size_t spettri,
                   const std::function<void(size_t, double *, size_t)> &riempi,
                   const std::function<void(size_t, size_t, const double *)> &consuma,
                   const std::function<bool()> &fermo = {}, const std::function<void(size_t)> &fatto = {});
