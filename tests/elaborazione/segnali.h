// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Signals of known content for the processing's tests.

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

namespace segnali {

// A damped oscillator driven by x: y[i] = x[i] + 2r·cos θ·y[i−1] − r²·y[i−2], r = exp(−ζθ),
// scaled so that its response at f is about `guadagno`.
inline std::vector<double> risonatore(const std::vector<double> &x, double f, double fs, double smorzamento,
                                      double guadagno)
{
    const double teta = 2.0 * std::numbers::pi * f / fs;
    const double r = std::exp(-smorzamento * teta);
    const double scala = guadagno * (1.0 - r) * 2.0 * std::sin(teta);
    std::vector<double> y(x.size());
    double y1 = 0.0, y2 = 0.0;
    for (size_t i = 0; i < x.size(); ++i) {
        const double v = x[i] + 2.0 * r * std::cos(teta) * y1 - r * r * y2;
        y2 = y1;
        y1 = v;
        y[i] = scala * v;
    }
    return y;
}

// |response| of risonatore() at the frequency g.
inline double risposta(double f, double fs, double smorzamento, double guadagno, double g)
{
    const double teta = 2.0 * std::numbers::pi * f / fs;
    const double r = std::exp(-smorzamento * teta);
    const double scala = guadagno * (1.0 - r) * 2.0 * std::sin(teta);
    const std::complex<double> z = std::polar(1.0, -2.0 * std::numbers::pi * g / fs);
    return scala / std::abs(1.0 - 2.0 * r * std::cos(teta) * z + r * r * z * z);
}

// Where that response peaks: cos ω = (1 + r²)·cos θ / (2r), a little below f.
inline double piccoRisonatore(double f, double fs, double smorzamento)
{
    const double teta = 2.0 * std::numbers::pi * f / fs;
    const double r = std::exp(-smorzamento * teta);
    return std::acos((1.0 + r * r) * std::cos(teta) / (2.0 * r)) * fs / (2.0 * std::numbers::pi);
}

inline std::vector<double> rumore(std::mt19937 &gen, size_t n)
{
    std::normal_distribution<double> g;
    std::vector<double> v(n);
    for (double &x : v)
        x = g(gen);
    return v;
}

} // namespace segnali
