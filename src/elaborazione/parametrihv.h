// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

// How the horizontal spectrum is formed from the east and north ones.
enum class Orizzontale {
    MediaQuadratica, // sqrt((E² + N²)/2) of the raw amplitude spectra
    MediaGeometrica, // sqrt(E·N)
    Azimut,          // one direction: E·sin θ + N·cos θ in the time domain
};

// Every choice of the H/V processing, with its default. The window and the command line fill the
// same struct; QSettings and the data file store it as its key=value list.
struct ParametriHV
{
    double lunghezzaFinestra = 60.0; // s
    double sovrapposizione = 0.0;    // %, of the window length

    bool antitrigger = false;
    double sta = 1.0;        // s
    double lta = 30.0;       // s
    double staLtaMin = 0.2;  // a window is kept while STA/LTA stays within [min, max]
    double staLtaMax = 2.5;

    double tukey = 0.1; // the taper's total tapered fraction α (α/2 at each end)

    Orizzontale orizzontale = Orizzontale::MediaQuadratica;
    double azimut = 0.0; // degrees from north towards east, for Orizzontale::Azimut

    double banda = 40.0; // Konno–Ohmachi b

    double fMin = 0.3;   // Hz, output frequencies, log-spaced
    double fMax = 40.0;  // Hz
    int punti = 2048;

    double piccoMin = 0.5;  // Hz, where f0 is searched
    double piccoMax = 20.0; // Hz

    bool rifiutoFrequenza = false; // Cox et al. (2020) rejection of windows by their f0
    double rifiutoN = 2.0;         // how many lognormal σ around the windows' mean f0

    friend bool operator==(const ParametriHV &, const ParametriHV &) = default;

    // The key=value list, numbers written with a point whatever the locale.
    QList<std::pair<QString, QString>> chiavi() const;

    // Reads a list written by chiavi(): missing keys keep their default, unknown keys are
    // ignored; a malformed value gives nothing and the reason in *errore.
    static std::optional<ParametriHV> daChiavi(const QList<std::pair<QString, QString>> &chiavi,
                                               QString *errore = nullptr);

    // Why these parameters cannot process a recording at this sampling rate; empty when they can.
    QString verifica(double frequenzaCampionamento) const;
};

// The most output frequencies: a typing slip must not ask for gigabytes.
inline constexpr int puntiMassimi = 100000;

// The most passes of the frequency-domain rejection.
inline constexpr int passiRifiutoMassimi = 50;
