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

LisciaturaKonnoOhmachi::LisciaturaKonnoOhmachi(qsizetype bins, double df, double b, std::vector<qsizetype> centri)
    : m_centri(std::move(centri))
{
    m_primo.reserve(m_centri.size());
    m_inizio.reserve(m_centri.size() + 1);
    // Sized once: the weights are the largest buffer of a short recording's processing.
    size_t totale = 0;
    for (qsizetype k : m_centri) {
        const IntervalloKO r = intervalloKonnoOhmachi(k, bins, df, b);
        totale += size_t(std::max<qsizetype>(0, r.ultimo - r.primo + 1));
    }
    m_pesi.reserve(totale);
    // x = b·log10(j/k) = b·(log10 j − log10 k): one logarithm per bin, not per pair.
    std::vector<double> logaritmi;
    for (qsizetype k : m_centri) {
        const IntervalloKO r = intervalloKonnoOhmachi(k, bins, df, b);
        while (qsizetype(logaritmi.size()) <= std::max(r.ultimo, k))
            logaritmi.push_back(std::log10(static_cast<double>(logaritmi.size())));
        m_primo.push_back(r.primo);
        m_inizio.push_back(m_pesi.size());
        double somma = 0.0;
        for (qsizetype j = r.primo; j <= r.ultimo; ++j) {
            const double x = b * (logaritmi[size_t(j)] - logaritmi[size_t(k)]);
            double w = 1.0;
            if (j != k) {
                const double s = std::sin(x) / x;
                w = s * s * s * s;
            }
            m_pesi.push_back(w);
            somma += w;
        }
        for (size_t i = m_inizio.back(); i < m_pesi.size(); ++i)
            m_pesi[i] = somma > 0.0 ? m_pesi[i] / somma : 0.0;
        m_binMassimo = std::max(m_binMassimo, r.ultimo);
    }
    m_inizio.push_back(m_pesi.size());
}

void LisciaturaKonnoOhmachi::applica(std::span<const double> spettro, std::span<double> out) const
{
    for (size_t i = 0; i < m_centri.size(); ++i) {
        const double *s = spettro.data() + m_primo[i];
        double a = 0.0;
        for (size_t p = m_inizio[i], j = 0; p < m_inizio[i + 1]; ++p, ++j)
            a += m_pesi[p] * s[j];
        out[i] = a;
    }
}

void LisciaturaKonnoOhmachi::applicaBlocco(const double *spettri, double *out) const
{
    // Eight columns at a time in four pairs: their sums stay in registers over the whole window
    // (the plain loop kept them in memory, one load and one store per product).
    using Coppia = double __attribute__((vector_size(16)));
    const auto carica = [](const double *p) {
        Coppia v;
        std::memcpy(&v, p, sizeof v);
        return v;
    };
    constexpr qsizetype m = colonne;
    for (size_t i = 0; i < m_centri.size(); ++i) {
        const double *inizio = spettri + m_primo[i] * m;
        for (qsizetype c0 = 0; c0 < m; c0 += 8) {
            Coppia a0{}, a1{}, a2{}, a3{};
            const double *riga = inizio + c0;
            for (size_t p = m_inizio[i]; p < m_inizio[i + 1]; ++p, riga += m) {
                const Coppia w = {m_pesi[p], m_pesi[p]};
                a0 += w * carica(riga);
                a1 += w * carica(riga + 2);
                a2 += w * carica(riga + 4);
                a3 += w * carica(riga + 6);
            }
            double *o = out + qsizetype(i) * m + c0;
            std::memcpy(o, &a0, sizeof a0);
            std::memcpy(o + 2, &a1, sizeof a1);
            std::memcpy(o + 4, &a2, sizeof a2);
            std::memcpy(o + 6, &a3, sizeof a3);
        }
    }
}
