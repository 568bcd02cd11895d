// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A recording the test has read, written back as three SAC files (one component each, binary
// little-endian, header version 6), as a recorder that writes SAC hands it over.

#include "registrazione.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QtEndian>

#include <bit>
#include <cstring>

namespace sacprova {

inline QByteArray sac(const std::vector<float> &valori, double frequenza, const QDateTime &inizio, const QByteArray &codice)
{
    QByteArray out(632, '\0');
    const auto parola = [&](int indice, quint32 v) { qToLittleEndian(v, out.data() + indice * 4); };
    const auto reale = [&](int indice, float v) { parola(indice, std::bit_cast<quint32>(v)); };
    const auto intero = [&](int indice, qint32 v) { parola(indice, static_cast<quint32>(v)); };
    for (int i = 0; i < 70; ++i)
        reale(i, -12345.0f);
    for (int i = 70; i < 110; ++i)
        intero(i, -12345);
    for (int i = 0; i < 24; ++i)
        std::memcpy(out.data() + 440 + i * 8, "-12345  ", 8);
    reale(0, static_cast<float>(1.0 / frequenza)); // DELTA
    reale(5, 0.0f);                                 // B
    const QDateTime t = inizio.toUTC();
    intero(70, t.date().year());
    intero(71, t.date().dayOfYear());
    intero(72, t.time().hour());
    intero(73, t.time().minute());
    intero(74, t.time().second());
    intero(75, t.time().msec());
    intero(76, 6);                                  // NVHDR
    intero(79, static_cast<qint32>(valori.size())); // NPTS
    intero(85, 1);                                  // IFTYPE: time series
    intero(105, 1);                                 // LEVEN
    std::memcpy(out.data() + 600, codice.leftJustified(8, ' ').constData(), 8); // KCMPNM
    for (float v : valori) {
        char b[4];
        qToLittleEndian(std::bit_cast<quint32>(v), b);
        out.append(b, 4);
    }
    return out;
}

// `percorsi`: the files of Z, N and E. False when one could not be written.
inline bool scrivi(const Registrazione &r, const QStringList &percorsi)
{
    const QByteArray codici[3] = {"HHZ", "HHN", "HHE"};
    for (int c = 0; c < 3; ++c) {
        const QByteArray dati = sac(r.zne[c], r.frequenza, r.inizio, codici[c]);
        QFile f(percorsi.value(c));
        if (!f.open(QIODevice::WriteOnly) || f.write(dati) != dati.size())
            return false;
    }
    return true;
}

} // namespace sacprova
