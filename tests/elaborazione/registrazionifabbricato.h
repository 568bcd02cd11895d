// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A building's recordings for the tests, as SESAME ASCII files: a base of noise and a top floor
// that resonates at fL along the axis L (at `gradi` from N) and at fT across it.

#include "segnali.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cmath>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

namespace registrazionifabbricato {

using namespace segnali;

inline constexpr double fs = 100.0;

inline QByteArray saf(const std::vector<double> &z, const std::vector<double> &n, const std::vector<double> &e)
{
    QByteArray t = "SESAME ASCII data format (saf) v. 1\n"
                   "START_TIME = 2026 05 04 10 00 00.000\n"
                   "SAMP_FREQ = 100\nNDAT = "
                 + QByteArray::number(qsizetype(z.size())) + "\nCH0_ID = Z\nCH1_ID = N\nCH2_ID = E\n####\n";
    for (size_t i = 0; i < z.size(); ++i)
        t += QByteArray::number(z[i], 'g', 7) + ' ' + QByteArray::number(n[i], 'g', 7) + ' '
           + QByteArray::number(e[i], 'g', 7) + '\n';
    return t;
}

// Writes base.saf and sommita.saf into `cartella`; fL or fT <= 0: no resonance that way (the top
// moves as the base does). False when a file could not be written.
inline bool scriviFabbricato(const QString &cartella, double gradi, double fL, double fT, double secondi = 600.0)
{
    const size_t n = size_t(fs * secondi);
    std::mt19937 gen(7);
    const std::vector<double> z = rumore(gen, n), l = rumore(gen, n), t = rumore(gen, n);
    const std::vector<double> rl = fL > 0 ? risonatore(l, fL, fs, 0.02, 6.0) : l;
    const std::vector<double> rt = fT > 0 ? risonatore(t, fT, fs, 0.02, 6.0) : t;
    const double c = std::cos(gradi * std::numbers::pi / 180.0), s = std::sin(gradi * std::numbers::pi / 180.0);
    std::vector<double> bn(n), be(n), cn(n), ce(n);
    for (size_t i = 0; i < n; ++i) {
        // N = L·cos θ − T·sin θ, E = L·sin θ + T·cos θ.
        bn[i] = l[i] * c - t[i] * s;
        be[i] = l[i] * s + t[i] * c;
        cn[i] = rl[i] * c - rt[i] * s;
        ce[i] = rl[i] * s + rt[i] * c;
    }
    for (const auto &[nome, dati] : {std::pair{QStringLiteral("base.saf"), saf(z, bn, be)},
                                     std::pair{QStringLiteral("sommita.saf"), saf(z, cn, ce)}}) {
        QFile f(cartella + u'/' + nome);
        if (!f.open(QIODevice::WriteOnly) || f.write(dati) != dati.size())
            return false;
    }
    return true;
}

} // namespace registrazionifabbricato
