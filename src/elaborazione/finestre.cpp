// SPDX-License-Identifier: GPL-3.0-or-later
#include "finestre.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

qsizetype campioniFinestra(double lunghezza, double frequenza)
{
    return static_cast<qsizetype>(std::llround(lunghezza * frequenza));
}

std::vector<qsizetype> iniziFinestre(qsizetype campioni, qsizetype n, double sovrapposizione)
{
    std::vector<qsizetype> inizi;
    if (n < 1)
        return inizi;
    const qsizetype passo = sovrapposizione > 0.0
        ? static_cast<qsizetype>(std::llround(static_cast<double>(n) * (1.0 - sovrapposizione / 100.0)))
        : n + 1;
    if (passo < 1)
        return inizi;
    for (qsizetype s = 0; s + n <= campioni; s += passo)
        inizi.push_back(s);
    return inizi;
}

std::vector<double> finestraTukey(qsizetype n, double alfa)
{
    std::vector<double> w(static_cast<size_t>(std::max<qsizetype>(n, 0)), 1.0);
    if (n < 2 || alfa <= 0.0)
        return w;
    const double meta = alfa / 2.0;
    for (qsizetype i = 0; i < n; ++i) {
        const double x = static_cast<double>(i) / static_cast<double>(n - 1);
        if (x < meta)
            w[size_t(i)] = 0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * x / alfa));
        else if (x > 1.0 - meta)
            w[size_t(i)] = 0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * (1.0 - x) / alfa));
    }
    return w;
}

void preparaFinestra(std::span<const float> campioni, std::span<const double> taper, std::span<double> out)
{
    const size_t n = out.size();
    double somma = 0.0;
    for (size_t i = 0; i < n; ++i)
        somma += campioni[i];
    const double media = somma / static_cast<double>(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = (static_cast<double>(campioni[i]) - media) * taper[i];
}

void preparaCombinazione(std::span<const float> e, std::span<const float> n, double se, double cn,
                         std::span<const double> taper, std::span<double> out)
{
    const size_t m = out.size();
    double somma = 0.0;
    for (size_t i = 0; i < m; ++i) {
        out[i] = se * static_cast<double>(e[i]) + cn * static_cast<double>(n[i]);
        somma += out[i];
    }
    const double media = somma / static_cast<double>(m);
    for (size_t i = 0; i < m; ++i)
        out[i] = (out[i] - media) * taper[i];
}

void marcaDisturbate(std::span<const float> x, qsizetype nSta, qsizetype nLta, double min, double max,
                     std::span<const qsizetype> inizi, qsizetype n, std::vector<bool> &disturbata)
{
    const qsizetype campioni = static_cast<qsizetype>(x.size());
    if (campioni == 0 || inizi.empty())
        return;
    // The digitiser's offset would pull every ratio towards 1.
    double media = 0.0;
    for (float v : x)
        media += v;
    media /= static_cast<double>(campioni);
    const auto a = [&](qsizetype i) { return std::abs(static_cast<double>(x[size_t(i)]) - media); };

    // The disturbed samples, as runs [inizio, fine), in order.
    std::vector<std::pair<qsizetype, qsizetype>> tratti;
    double sta = 0.0, lta = 0.0;
    for (qsizetype i = 0; i < campioni; ++i) {
        const double v = a(i);
        sta += v;
        lta += v;
        if (i >= nSta)
            sta -= a(i - nSta);
        if (i >= nLta)
            lta -= a(i - nLta);
        if (i % 4096 == 4095) {
            // The running sums drift after a large transient; start them again from the samples.
            sta = lta = 0.0;
            for (qsizetype j = std::max<qsizetype>(0, i + 1 - nSta); j <= i; ++j)
                sta += a(j);
            for (qsizetype j = std::max<qsizetype>(0, i + 1 - nLta); j <= i; ++j)
                lta += a(j);
        }
        const double mediaSta = sta / static_cast<double>(std::min(i + 1, nSta));
        const double mediaLta = lta / static_cast<double>(std::min(i + 1, nLta));
        // A silent stretch (LTA = 0 implies STA = 0) is no trigger.
        const double r = mediaLta > 0.0 ? mediaSta / mediaLta : 1.0;
        if (r < min || r > max) {
            if (!tratti.empty() && tratti.back().second == i)
                tratti.back().second = i + 1;
            else
                tratti.emplace_back(i, i + 1);
        }
    }
    if (tratti.empty())
        return;
    for (size_t w = 0; w < inizi.size(); ++w) {
        const qsizetype s = inizi[w], e = s + n;
        // The first run that ends after s: the window is disturbed when it starts before e.
        auto it = std::upper_bound(tratti.begin(), tratti.end(), s,
                                   [](qsizetype v, const std::pair<qsizetype, qsizetype> &t) { return v < t.second; });
        if (it != tratti.end() && it->first < e)
            disturbata[w] = true;
    }
}
