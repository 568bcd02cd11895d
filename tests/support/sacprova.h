// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// SAC files the tests write: one with the header fields a test chooses, or a recording the test
// has read written back as three files (one component each, binary little-endian, header
// version 6), as a recorder that writes SAC hands it over.

#include "registrazione.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QStringList>
#include <QtEndian>

#include <bit>
#include <cstring>
#include <vector>

namespace sacprova {

// The header fields a test sets; every other field keeps SAC's "undefined" (-12345).
struct Campi
{
    float delta = 0.01f;
    float b = 0.0f;
    QDateTime riferimento;
    bool conRiferimento = true;
    qint32 npts = 0;
    qint32 nvhdr = 6;
    QByteArray kcmpnm; // left undefined when null
    float cmpaz = -12345.0f;
    float cmpinc = -12345.0f;
    std::vector<float> valori;
    bool big = false; // big-endian, as some recorders write it
};

inline QByteArray sac(const Campi &s)
{
    QByteArray out(632, '\0');
    const auto parola = [&](int indice, quint32 v) {
        if (s.big)
            qToBigEndian(v, out.data() + indice * 4);
        else
            qToLittleEndian(v, out.data() + indice * 4);
    };
    const auto reale = [&](int indice, float v) { parola(indice, std::bit_cast<quint32>(v)); };
    const auto intero = [&](int indice, qint32 v) { parola(indice, static_cast<quint32>(v)); };
    for (int i = 0; i < 70; ++i)
        reale(i, -12345.0f);
    for (int i = 70; i < 110; ++i)
        intero(i, -12345);
    for (int i = 0; i < 24; ++i)
        std::memcpy(out.data() + 440 + i * 8, "-12345  ", 8);
    reale(0, s.delta); // DELTA
    reale(5, s.b);     // B
    reale(57, s.cmpaz);
    reale(58, s.cmpinc);
    if (s.conRiferimento) {
        const QDateTime t = s.riferimento.toUTC();
        intero(70, t.date().year());
        intero(71, t.date().dayOfYear());
        intero(72, t.time().hour());
        intero(73, t.time().minute());
        intero(74, t.time().second());
        intero(75, t.time().msec());
    }
    intero(76, s.nvhdr); // NVHDR
    intero(79, s.npts);  // NPTS
    intero(85, 1);       // IFTYPE: ITIME, a time series
    intero(105, 1);      // LEVEN
    if (!s.kcmpnm.isNull())
        std::memcpy(out.data() + 600, s.kcmpnm.leftJustified(8, ' ').constData(), 8); // KCMPNM
    for (float v : s.valori) {
        char b[4];
        if (s.big)
            qToBigEndian(std::bit_cast<quint32>(v), b);
        else
            qToLittleEndian(std::bit_cast<quint32>(v), b);
        out.append(b, 4);
    }
    return out;
}

// One component of a recording, as a recorder writes it.
inline QByteArray sac(const std::vector<float> &valori, double frequenza, const QDateTime &inizio, const QByteArray &codice)
{
    Campi campi;
    campi.delta = static_cast<float>(1.0 / frequenza);
    campi.riferimento = inizio;
    campi.npts = static_cast<qint32>(valori.size());
    campi.kcmpnm = codice;
    campi.valori = valori;
    return sac(campi);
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
