// SPDX-License-Identifier: GPL-3.0-or-later
#include "konnoohmachi.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

double pesoKonnoOhmachi(double f, double fc, double b)
{
    if (f == fc)
        return 1.0;
    const double x = b * std::log10(f / fc);
    if (x == 0.0)
        return 1.0;
    const double s = std::sin(x) / x;
    return s * s * s * s;
}

IntervalloKO intervalloKonnoOhmachi(qsizetype k, qsizetype bins, double df, double b)
{
    const double fc = static_cast<double>(k) * df;
    IntervalloKO r;
    r.primo = std::max<qsizetype>(1, static_cast<qsizetype>(std::floor(fc * std::pow(10.0, -2.5 / b) / df)));
    r.ultimo = std::min<qsizetype>(bins - 1, static_cast<qsizetype>(std::floor(fc * std::pow(10.0, 2.5 / b) / df)));
    return r;
}

double lisciaKonnoOhmachi(std::span<const double> spettro, double df, double b, qsizetype k)
{
    const qsizetype bins = static_cast<qsizetype>(spettro.size());
    const IntervalloKO r = intervalloKonnoOhmachi(k, bins, df, b);
    const double fc = static_cast<double>(k) * df;
    double somma = 0.0, pesi = 0.0;
    for (qsizetype j = r.primo; j <= r.ultimo; ++j) {
        const double w = pesoKonnoOhmachi(static_cast<double>(j) * df, fc, b);
        somma += w * spettro[size_t(j)];
        pesi += w;
    }
    return pesi > 0.0 ? somma / pesi : 0.0;
}

namespace {

using Quattro = double __attribute__((vector_size(32)));
using Coppia = double __attribute__((vector_size(16)));

template<typename V>
V carica(const double *p)
{
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template<typename V>
void scrivi(double *p, V v)
{
    std::memcpy(p, &v, sizeof v);
}

constexpr qsizetype margine = 4; // the weights are computed four at a time

} // namespace

LisciaturaKonnoOhmachi::LisciaturaKonnoOhmachi(qsizetype bins, double df, double b, std::vector<qsizetype> centri)
    : m_centri(std::move(centri))
{
    m_primo.reserve(m_centri.size());
    m_ultimo.reserve(m_centri.size());
    for (qsizetype k : m_centri) {
        const IntervalloKO r = intervalloKonnoOhmachi(k, bins, df, b);
        m_primo.push_back(r.primo);
        m_ultimo.push_back(std::max(r.ultimo, r.primo - 1));
        m_binMassimo = std::max({m_binMassimo, r.ultimo, k});
        m_larghezza = std::max(m_larghezza, r.ultimo - r.primo + 1);
    }
    const size_t righe = size_t(m_binMassimo + 1 + margine);
    m_argomento.resize(righe);
    m_seno.resize(righe);
    m_coseno.resize(righe);
    for (size_t j = 1; j < righe; ++j) {
        m_argomento[j] = b * std::log10(static_cast<double>(j));
        m_seno[j] = std::sin(m_argomento[j]);
        m_coseno[j] = std::cos(m_argomento[j]);
    }
    m_binMassimo = 0;
    for (size_t i = 0; i < m_centri.size(); ++i)
        m_binMassimo = std::max(m_binMassimo, m_ultimo[i]);
}

double LisciaturaKonnoOhmachi::pesi(size_t i, double *w) const
{
    const qsizetype k = m_centri[i];
    const qsizetype primo = m_primo[i];
    const qsizetype quanti = m_ultimo[i] - primo + 1;
    const double ak = m_argomento[size_t(k)], sk = m_seno[size_t(k)], ck = m_coseno[size_t(k)];
    const double *a = m_argomento.data() + primo;
    const double *s = m_seno.data() + primo;
    const double *c = m_coseno.data() + primo;
    Quattro somma{};
    for (qsizetype t = 0; t < quanti; t += 4) {
        // x = b·log10 j − b·log10 k, and sin x from the tabulated sines and cosines.
        const Quattro x = carica<Quattro>(a + t) - ak;
        const Quattro seno = carica<Quattro>(s + t) * ck - carica<Quattro>(c + t) * sk;
        const Quattro x2 = x * x;
        // Near the centre sin x / x from its series (the quotient would lose digits, and is 0/0 at
        // the centre itself); |x| < 0.05 leaves the first term left out under 1e-16.
        const auto vicino = x2 < 0.0025;
        const Quattro serie = 1.0 - x2 * (1.0 / 6.0 - x2 * (1.0 / 120.0 - x2 * (1.0 / 5040.0 - x2 * (1.0 / 362880.0))));
        const Quattro quoziente = seno / (vicino ? Quattro{} + 1.0 : x);
        Quattro r = vicino ? serie : quoziente;
        r = r * r;
        r = r * r;
        const qsizetype oltre = t + 4 - quanti; // the last group's lanes past the window are zero
        if (oltre > 0)
            for (qsizetype l = 4 - oltre; l < 4; ++l)
                r[l] = 0.0;
        scrivi(w + t, r);
        somma += r;
    }
    return (somma[0] + somma[1]) + (somma[2] + somma[3]);
}

std::vector<double> LisciaturaKonnoOhmachi::memoriaPesi() const
{
    return std::vector<double>(size_t(m_larghezza + margine));
}

void LisciaturaKonnoOhmachi::applica(std::span<const double> spettro, std::span<double> out) const
{
    std::vector<double> w = memoriaPesi();
    for (size_t i = 0; i < m_centri.size(); ++i) {
        const double somma = pesi(i, w.data());
        const double *s = spettro.data() + m_primo[i];
        double a = 0.0;
        for (qsizetype j = 0; j <= m_ultimo[i] - m_primo[i]; ++j)
            a += w[size_t(j)] * s[j];
        out[i] = somma > 0.0 ? a / somma : 0.0;
    }
}

void LisciaturaKonnoOhmachi::applicaBlocco(const double *spettri, double *out) const
{
    // Eight columns at a time in four pairs: their sums stay in registers over the whole window
    // (the plain loop kept them in memory, one load and one store per product).
    constexpr qsizetype m = colonne;
    std::vector<double> w = memoriaPesi();
    for (size_t i = 0; i < m_centri.size(); ++i) {
        const double somma = pesi(i, w.data());
        const double scala = somma > 0.0 ? 1.0 / somma : 0.0;
        const qsizetype quanti = m_ultimo[i] - m_primo[i] + 1;
        const double *inizio = spettri + m_primo[i] * m;
        for (qsizetype c0 = 0; c0 < m; c0 += 8) {
            Coppia a0{}, a1{}, a2{}, a3{};
            const double *riga = inizio + c0;
            for (qsizetype p = 0; p < quanti; ++p, riga += m) {
                const Coppia v = {w[size_t(p)], w[size_t(p)]};
                a0 += v * carica<Coppia>(riga);
                a1 += v * carica<Coppia>(riga + 2);
                a2 += v * carica<Coppia>(riga + 4);
                a3 += v * carica<Coppia>(riga + 6);
            }
            double *o = out + qsizetype(i) * m + c0;
            scrivi(o, a0 * scala);
            scrivi(o + 2, a1 * scala);
            scrivi(o + 4, a2 * scala);
            scrivi(o + 6, a3 * scala);
        }
    }
}
