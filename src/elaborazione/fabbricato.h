// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "curvahv.h"
#include "elaborazionehv.h"
#include "parametrihv.h"
#include "sesame.h"

#include <QList>
#include <QString>

#include <optional>
#include <span>
#include <vector>

struct Registrazione;

// The building's recordings: the horizontals turned to the building's axes, the top floor's H/V
// per direction and the spectral ratio of the top floor over the base.

// L = N·cos θ + E·sin θ, T = −N·sin θ + E·cos θ, θ in degrees from north towards east.
void ruotaOrizzontali(std::span<const float> nord, std::span<const float> est, double gradi,
                      std::vector<float> &l, std::vector<float> &t);

// The lowest clear peak with fMin <= f <= fMax: a local maximum (a run of equal values counts
// once, at its first point) with A >= 2 and at least 1.5 times the curve's minimum on each side
// between it and the nearest higher point (or the curve's end). Nothing when there is none.
std::optional<PiccoHV> piccoChiaro(const CurvaHV &curva, double fMin, double fMax);

// One direction of the building.
struct DirezioneFabbricato
{
    CurvaHV hv;                   // top floor, L/V or T/V: geometric mean and σA
    std::optional<PiccoHV> piccoHV;
    CurvaHV rapporto;             // |top| / |base|, geometric mean and σA
    std::optional<PiccoHV> piccoRapporto;
};

struct RisultatoFabbricato
{
    QString errore;
    bool annullato = false;
    double azimut = 0.0; // degrees, the direction L
    DirezioneFabbricato longitudinale, trasversale;
    // True when top and base overlap by at least five minutes at the same instants: the ratio is
    // then formed window by window; otherwise it is the ratio of the two mean spectra.
    bool simultanee = false;
    QString avviso; // "registrazioni non simultanee" when they are not
    int finestreRapporto = 0;

    bool ok() const { return errore.isEmpty() && !annullato; }
};

// The shortest common span that lets the ratio go window by window, in seconds.
inline constexpr double sovrapposizioneMinimaSecondi = 300.0;

// L is at parametri.azimut; parametri.orizzontale is not used (each direction is one azimuth).
RisultatoFabbricato elaboraFabbricato(const Registrazione &cima, const Registrazione &base, const ParametriHV &parametri,
                                      const ControlloElaborazione &controllo = {});

// The mean H/V for the horizontal turned to each azimuth 0°, passo, ... below 180°, from the
// complex spectra of N and E (X(θ) = N̂·cos θ + Ê·sin θ, no transform per azimuth).
struct MappaDirezionale
{
    QString errore;
    bool annullato = false;
    QList<double> frequenze;
    QList<double> azimut;       // degrees
    std::vector<double> valori; // valori[a·frequenze.size() + q], geometric mean over the windows
    int finestre = 0;

    bool ok() const { return errore.isEmpty() && !annullato; }
    double valore(qsizetype a, qsizetype q) const { return valori[size_t(a * frequenze.size() + q)]; }
};

MappaDirezionale mappaDirezionale(const Registrazione &registrazione, const ParametriHV &parametri,
                                  double passoGradi = 5.0, const ControlloElaborazione &controllo = {});
