// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cmath>
#include <numbers>
#include <random>

// A three-component ambient-noise recording written by the test itself as SESAME ASCII: white
// noise on the vertical, and on the horizontals the same kind of noise plus noise through a
// resonator at `f0`, so that the H/V curve has a clear peak there.
struct RegistrazioneProva
{
    double frequenza = 100.0; // samples per second
    double secondi = 600.0;
    double f0 = 2.0;          // Hz
    double guadagno = 6.0;    // the resonator's extra amplitude on the horizontals
    unsigned seme = 7;

    QByteArray saf() const
    {
        const qint64 n = static_cast<qint64>(std::llround(frequenza * secondi));
        QByteArray t = "SESAME ASCII data format (saf) v. 1\n";
        t += "SAMP_FREQ = " + QByteArray::number(frequenza) + '\n';
        t += "NDAT = " + QByteArray::number(n) + '\n';
        t += "START_TIME = 2026 05 04 10 00 00.000\n";
        t += "CH0_ID = Z\nCH1_ID = N\nCH2_ID = E\n####\n";
        std::mt19937 generatore(seme);
        std::normal_distribution<double> rumore(0.0, 1.0);
        // A two-pole resonator at f0 with a quality factor of 5.
        const double w = 2.0 * std::numbers::pi * f0 / frequenza;
        const double r = 1.0 - w / (2.0 * 5.0);
        const double a1 = 2.0 * r * std::cos(w), a2 = -r * r;
        double n1 = 0, n2 = 0, e1 = 0, e2 = 0;
        const double scala = guadagno * (1.0 - r);
        t.reserve(n * 30);
        for (qint64 i = 0; i < n; ++i) {
            const double z = rumore(generatore);
            const double nn = a1 * n1 + a2 * n2 + rumore(generatore);
            const double ee = a1 * e1 + a2 * e2 + rumore(generatore);
            n2 = n1; n1 = nn;
            e2 = e1; e1 = ee;
            const double nord = 0.7 * rumore(generatore) + scala * nn;
            const double est = 0.7 * rumore(generatore) + scala * ee;
            t += QByteArray::number(z, 'f', 4) + ' ' + QByteArray::number(nord, 'f', 4) + ' '
                 + QByteArray::number(est, 'f', 4) + '\n';
        }
        return t;
    }

    bool scrivi(const QString &percorso) const
    {
        QFile f(percorso);
        return f.open(QIODevice::WriteOnly) && f.write(saf()) >= 0 && f.flush();
    }
};
