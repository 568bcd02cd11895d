#include "konnoohmachi.h"

#include <algorithm>
#include <array>
#include <cmath>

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
    for (qsizetype k : m_centri) {
        const IntervalloKO r = intervalloKonnoOhmachi(k, bins, df, b);
        const double fc = static_cast<double>(k) * df;
        m_primo.push_back(r.primo);
        m_inizio.push_back(m_pesi.size());
        double somma = 0.0;
        for (qsizetype j = r.primo; j <= r.ultimo; ++j) {
            const double w = pesoKonnoOhmachi(static_cast<double>(j) * df, fc, b);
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
    // The loop over the columns has a fixed length and no reduction, so the compiler vectorises it.
    constexpr qsizetype m = colonne;
    for (size_t i = 0; i < m_centri.size(); ++i) {
        std::array<double, m> a{};
        const double *riga = spettri + m_primo[i] * m;
        for (size_t p = m_inizio[i]; p < m_inizio[i + 1]; ++p, riga += m) {
            const double w = m_pesi[p];
            for (qsizetype c = 0; c < m; ++c)
                a[size_t(c)] += w * riga[c];
        }
        std::copy(a.begin(), a.end(), out + qsizetype(i) * m);
    }
}
