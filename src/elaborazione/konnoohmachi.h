// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <span>
#include <vector>

// Konno & Ohmachi (1998) smoothing of an amplitude spectrum with bins at k·df. Around a centre
// fc = k·df the weight of the bin at f is (sin x / x)⁴ with x = b·log10(f/fc); the bins taken are
// floor(fc·10^(−2.5/b)/df) to floor(fc·10^(+2.5/b)/df), without the 0 Hz bin, and the sum is
// divided by the sum of the weights.

double pesoKonnoOhmachi(double f, double fc, double b);

// The bins [primo, ultimo] the window at centre bin k spans (k ≥ 1), within [1, bins − 1].
struct IntervalloKO
{
    qsizetype primo = 1;
    qsizetype ultimo = 0;
};
IntervalloKO intervalloKonnoOhmachi(qsizetype k, qsizetype bins, double df, double b);

// The formula as it stands, at one bin: the reference the fast form is checked against.
double lisciaKonnoOhmachi(std::span<const double> spettro, double df, double b, qsizetype k);

// The same smoothing at chosen centre bins only, its cost the sum of the centres' window widths,
// never bins². No weight table is kept: with b·log10 j, its sine and cosine tabulated per bin,
// sin(b·log10(j/k)) is a difference of two products, so a centre's weights cost a few
// multiplications and a division each time they are needed, and building the smoothing costs
// one logarithm, sine and cosine per bin.
class LisciaturaKonnoOhmachi
{
public:
    // How many spectra applicaBlocco() smooths at once: few enough that the block and its
    // smoothed values stay small (fresh pages cost more than recomputing the weights per block).
    static constexpr qsizetype colonne = 16;

    LisciaturaKonnoOhmachi(qsizetype bins, double df, double b, std::vector<qsizetype> centri);

    const std::vector<qsizetype> &centri() const { return m_centri; }
    // The highest bin any centre reads: spectra need not go further.
    qsizetype binMassimo() const { return m_binMassimo; }

    // out[i] = the smoothed spettro at centri()[i].
    void applica(std::span<const double> spettro, std::span<double> out) const;
    // `colonne` spectra side by side, bin by bin: spettri[j·colonne + c] for j ≤ binMassimo();
    // out[i·colonne + c] for every centre i. Only the first `usate` columns (rounded up to 16)
    // are read and written.
    void applicaBlocco(const double *spettri, double *out, qsizetype usate = colonne) const;

private:
    std::vector<double> memoriaPesi() const;

    std::vector<qsizetype> m_centri;
    std::vector<qsizetype> m_primo, m_ultimo; // per centre, the bins it spans
    // Per bin j (padded by 4): b·log10 j, its sine and cosine.
    std::vector<double> m_argomento, m_seno, m_coseno;
    qsizetype m_larghezza = 0; // the widest centre's bins
    qsizetype m_binMassimo = 0;
};
