// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "motivi.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <span>

// The rule set of the subsoil classification.
enum class Norma { NTC2008, NTC2018 };

namespace norma {
// "NTC 2008", "NTC 2018": as the user reads it.
QString nome(Norma n);
// "NTC2008", "NTC2018": as files and the command line write it.
QString chiave(Norma n);
std::optional<Norma> daChiave(const QString &testo); // case-insensitive, blanks allowed
} // namespace norma

// The subsoil's category under a rule set, with the equivalent velocity it rests on.
struct Classificazione
{
    float vsEquivalente = 0.0f; // Vs,30 (NTC 2008) or Vs,eq (NTC 2018), m/s
    float profonditaH = 30.0f;  // H of Vs,eq: the substrate's depth, at most 30 m
    bool substratoAffiorante = false; // rock at the surface and below (NTC 2018)
    bool substratoEntro30 = false;    // substrate within 30 m of the foundation (NTC 2018)
    QString chiave;             // "A" ... "E", "S1", "S2", "RSL"
    QString testo;              // "[X] : ..." as the report writes it
    QString errore;             // why it could not be classified; empty when it was

    bool ok() const { return errore.isEmpty(); }
};

namespace categoria {
// The NTC 2008 category texts.
extern const QString S2Inversione;
extern const QString S1;
extern const QString E;
extern const QString D;
extern const QString C;
extern const QString B;
extern const QString S2Alterazione;
extern const QString A;

// The NTC 2018 category texts.
namespace ntc2018 {
extern const QString A;
extern const QString B;
extern const QString C;
extern const QString D;
extern const QString E;
extern const QString RSLInversione;
extern const QString RSLVsBassa;
} // namespace ntc2018

// Vs,30 of NTC 2008 (with a velocity inversion too): layer 1 down to h, layer 2 below.
std::optional<float> vs30(float vsStrato1, float vsStrato2, float profondita, QString *errore = nullptr);
// The same with the reason as a code; 0 when there is one.
float vs30(float vsStrato1, float vsStrato2, float profondita, Motivo &motivo) noexcept;

// The classification as values: which row of the rule set's table matched.
struct Valutazione
{
    float vsEquivalente = 0.0f;
    float profonditaH = 30.0f;
    std::uint8_t riga = 0;
    bool substratoAffiorante = false;
    bool substratoEntro30 = false;
    Motivo motivo = Motivo::Nessuno;

    bool ok() const { return motivo == Motivo::Nessuno; }
};

// One layer of the ground, from the top down; the last of a list is the half-space and its
// thickness is not read.
struct StratoVs
{
    float spessore = 0.0f; // m
    float vs = 0.0f;       // m/s
};

// Vs,30 of N layers (the half-space last): 30 m over the travel time through the top 30 m.
float vs30(std::span<const StratoVs> strati, Motivo &motivo) noexcept;

// The category under a rule set: one table per norm, walked top-down, first match wins.
// The two-layer form is the profile {h, Vs1} over the half-space {Vs2}.
Valutazione valuta(Norma n, float vsStrato1, float vsStrato2, float profondita) noexcept;
// The same over N layers, the half-space last (at least one layer above it). An inversion is
// any layer slower than the one above it; the NTC 2018 substrate is the first layer below the
// surface with Vs of 800 m/s or more, and Vs,eq is taken down to it (at most 30 m).
Valutazione valuta(Norma n, std::span<const StratoVs> strati) noexcept;
Classificazione classifica(Norma n, float vsStrato1, float vsStrato2, float profondita);
// The same with its texts.
Classificazione classificazione(Norma n, const Valutazione &v);

// A row of a rule set's table: its key ("A" ... "RSL") and its text.
int righe(Norma n);
const QString &chiave(Norma n, int riga);
const QString &testo(Norma n, int riga);
} // namespace categoria
