// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

// A three-component ambient-noise recording, as every reader hands it to the processing: the
// common time span of the vertical, north and east components at one sampling rate.
enum class Componente { Z = 0, N = 1, E = 2 };

// One channel as it stood in the file, before the common span was cut.
struct Canale
{
    QString codice;         // as in the file ("HHZ", "V", "1")
    double frequenza = 0.0; // samples per second
    QDateTime inizio;       // UTC of the first sample; invalid when the file gives none
    qint64 campioni = 0;
    QString file;
};

struct Registrazione
{
    double frequenza = 0.0;                // samples per second, shared by the three components
    QDateTime inizio;                      // UTC of the first sample of the span; invalid when unknown
    std::array<std::vector<float>, 3> zne; // the samples, indexed by Componente
    std::array<Canale, 3> canali;          // the channels they came from, in Z N E order

    qsizetype campioni() const { return static_cast<qsizetype>(zne[0].size()); }
    double durata() const { return frequenza > 0.0 ? static_cast<double>(campioni()) / frequenza : 0.0; }
    const std::vector<float> &componente(Componente c) const { return zne[static_cast<int>(c)]; }
};
