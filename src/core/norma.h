#pragma once

#include "motivi.h"

#include <QString>

#include <cstdint>
#include <optional>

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

// The category under a rule set: one table per norm, walked top-down, first match wins.
Valutazione valuta(Norma n, float vsStrato1, float vsStrato2, float profondita) noexcept;
Classificazione classifica(Norma n, float vsStrato1, float vsStrato2, float profondita);
// The same with its texts.
Classificazione classificazione(Norma n, const Valutazione &v);

// A row of a rule set's table: its key ("A" ... "RSL") and its text.
int righe(Norma n);
const QString &chiave(Norma n, int riga);
const QString &testo(Norma n, int riga);
} // namespace categoria
