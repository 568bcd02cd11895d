// SPDX-License-Identifier: GPL-3.0-or-later
#include "konnoohmachi.h"

#include <QtGlobal>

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

// Four doubles: one AVX register, two SSE2 ones where AVX is missing.
using Quattro = double __attribute__((vector_size(32)));

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi" // these never cross a library's interface
#endif

[[gnu::always_inline]] inline Quattro carica(const double *p)
{
    Quattro v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

[[gnu::always_inline]] inline void scrivi(double *p, Quattro v)
{
    std::memcpy(p, &v, sizeof v);
}

constexpr qsizetype margine = 4; // the weights are computed four at a time

struct Tabelle
{
    const qsizetype *centri, *primo, *ultimo;
    size_t quantiCentri;
    const double *argomento, *seno, *coseno;
};

// Centre i's unnormalised weights into w[0 .. ultimo − primo], zeros after them up to the next
// multiple of 4; returns their sum.
[[gnu::always_inline]] inline double pesiCentro(const Tabelle &t, size_t i, double *w)
{
    const qsizetype k = t.centri[i];
    const qsizetype primo = t.primo[i];
    const qsizetype quanti = t.ultimo[i] - primo + 1;
    const double ak = t.argomento[k], sk = t.seno[k], ck = t.coseno[k];
    const double *a = t.argomento + primo;
    const double *s = t.seno + primo;
    const double *c = t.coseno + primo;
    Quattro somma{};
    for (qsizetype j = 0; j < quanti; j += 4) {
        // x = b·log10 j − b·log10 k, and sin x from the tabulated sines and cosines.
        const Quattro x = carica(a + j) - ak;
        const Quattro seno = carica(s + j) * ck - carica(c + j) * sk;
        const Quattro x2 = x * x;
        // Near the centre sin x / x from its series (the quotient would lose digits, and is 0/0 at
        // the centre itself); |x| < 0.05 leaves the first term left out under 1e-16.
        const auto vicino = x2 < 0.0025;
        const Quattro serie = 1.0 - x2 * (1.0 / 6.0 - x2 * (1.0 / 120.0 - x2 * (1.0 / 5040.0 - x2 * (1.0 / 362880.0))));
        const Quattro quoziente = seno / (vicino ? Quattro{} + 1.0 : x);
        Quattro r = vicino ? serie : quoziente;
        r = r * r;
        r = r * r;
        const qsizetype oltre = j + 4 - quanti; // the last group's lanes past the window are zero
        if (oltre > 0)
            for (qsizetype l = 4 - oltre; l < 4; ++l)
                r[l] = 0.0;
        scrivi(w + j, r);
        somma += r;
    }
    return (somma[0] + somma[1]) + (somma[2] + somma[3]);
}

// Sixteen columns at a time in four groups of four: their sums stay in registers over the whole
// window, one load per four products.
[[gnu::always_inline]] inline void blocco(const Tabelle &t, const double *spettri, double *out, qsizetype usate,
                                          double *w)
{
    constexpr qsizetype m = LisciaturaKonnoOhmachi::colonne;
    static_assert(m % 16 == 0);
    for (size_t i = 0; i < t.quantiCentri; ++i) {
        const double somma = pesiCentro(t, i, w);
        const double scala = somma > 0.0 ? 1.0 / somma : 0.0;
        const qsizetype quanti = t.ultimo[i] - t.primo[i] + 1;
        const double *inizio = spettri + t.primo[i] * m;
        for (qsizetype c0 = 0; c0 < usate; c0 += 16) {
            Quattro a0{}, a1{}, a2{}, a3{};
            const double *riga = inizio + c0;
            for (qsizetype p = 0; p < quanti; ++p, riga += m) {
                const Quattro v = Quattro{} + w[p];
                a0 += v * carica(riga);
                a1 += v * carica(riga + 4);
                a2 += v * carica(riga + 8);
                a3 += v * carica(riga + 12);
            }
            double *o = out + qsizetype(i) * m + c0;
            scrivi(o, a0 * scala);
            scrivi(o + 4, a1 * scala);
            scrivi(o + 8, a2 * scala);
            scrivi(o + 12, a3 * scala);
        }
    }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define DR_AVX2 1
// The same code for processors with AVX2 and FMA, chosen at run time: the package is built for
// every x86-64.
__attribute__((target("avx2,fma"))) void bloccoAvx2(const Tabelle &t, const double *spettri, double *out,
                                                     qsizetype usate, double *w)
{
    blocco(t, spettri, out, usate, w);
}
#endif

void bloccoBase(const Tabelle &t, const double *spettri, double *out, qsizetype usate, double *w)
{
    blocco(t, spettri, out, usate, w);
}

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

std::vector<double> LisciaturaKonnoOhmachi::memoriaPesi() const
{
    return std::vector<double>(size_t(m_larghezza + margine));
}

void LisciaturaKonnoOhmachi::applica(std::span<const double> spettro, std::span<double> out) const
{
    const Tabelle t{m_centri.data(), m_primo.data(), m_ultimo.data(), m_centri.size(),
                    m_argomento.data(), m_seno.data(), m_coseno.data()};
    std::vector<double> w = memoriaPesi();
    for (size_t i = 0; i < m_centri.size(); ++i) {
        const double somma = pesiCentro(t, i, w.data());
        const double *s = spettro.data() + m_primo[i];
        double a = 0.0;
        for (qsizetype j = 0; j <= m_ultimo[i] - m_primo[i]; ++j)
            a += w[size_t(j)] * s[j];
        out[i] = somma > 0.0 ? a / somma : 0.0;
    }
}

void LisciaturaKonnoOhmachi::applicaBlocco(const double *spettri, double *out, qsizetype usate) const
{
    const Tabelle t{m_centri.data(), m_primo.data(), m_ultimo.data(), m_centri.size(),
                    m_argomento.data(), m_seno.data(), m_coseno.data()};
    std::vector<double> w = memoriaPesi();
    usate = std::min<qsizetype>(colonne, (std::max<qsizetype>(usate, 0) + 15) / 16 * 16);
#ifdef DR_AVX2
    // DR_KO_SENZA_AVX2 takes the plain path on any processor: the tests check it there too.
    static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")
                             && !qEnvironmentVariableIsSet("DR_KO_SENZA_AVX2");
    if (avx2) {
        bloccoAvx2(t, spettri, out, usate, w.data());
        return;
    }
#endif
    bloccoBase(t, spettri, out, usate, w.data());
}
