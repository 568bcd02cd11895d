// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "norma.h"
#include "verifica.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

// The ground as N horizontal layers over an elastic half-space, and what the check asks of it:
// pure functions of the profile, Qt Core only, shared by the window, the command line and the report.
namespace profilo {

inline constexpr double gammaPredefinito = 19.0;      // kN/m³
inline constexpr double smorzamentoPredefinito = 2.0; // %
inline constexpr double smorzamentoMassimo = 50.0;    // %
inline constexpr double gravita = 9.81;               // m/s², density <-> unit weight

struct Strato
{
    double spessore = 0.0;                       // m; not read for the half-space
    double vs = 0.0;                             // m/s
    double gamma = gammaPredefinito;             // kN/m³
    double smorzamento = smorzamentoPredefinito; // ξ, %
    QString litologia;                           // from the program's catalogue, may be empty
    std::optional<double> vp;                    // m/s, kept only for a round trip of a model file

    friend bool operator==(const Strato &, const Strato &) = default;
};

struct Profilo
{
    QList<Strato> strati; // from the surface down
    Strato semispazio;

    bool vuoto() const { return strati.isEmpty(); }
    friend bool operator==(const Profilo &, const Profilo &) = default;
};

// The columns of a layer, in the order the window and the CSV file show them.
enum class Colonna { Spessore, Vs, Gamma, Smorzamento, Litologia };

// A value the profile cannot be computed with: the row (from 0; the half-space is strati.size();
// -1 for the profile as a whole) and the column, with the message for the user.
struct Difetto
{
    int riga = 0;
    Colonna colonna = Colonna::Spessore;
    QString testo;
    friend bool operator==(const Difetto &, const Difetto &) = default;
};

// Every bad value, row by row; empty when the profile can be computed. Also refuses a profile
// without a layer above the half-space.
QList<Difetto> difetti(const Profilo &p);
// One line per fault, "Strato 2, Vs: ...", for a message or the command line.
QString descrivi(const QList<Difetto> &d);
// The column's name as the window's header writes it.
QString nomeColonna(Colonna c);

// The layers as the rule sets read them (single precision, the half-space last).
std::vector<categoria::StratoVs> stratiVs(const Profilo &p);

// Vs,30, Vs,eq and H of a valid profile, and the category under a rule set.
struct Velocita
{
    float vs30 = 0.0f;
    float vsEq = 0.0f;
    float profonditaH = 30.0f; // the depth Vs,eq is taken to
    categoria::Valutazione valutazione; // under the rule set asked
    Classificazione categoria;
};
Velocita velocita(const Profilo &p, Norma norma);

// The travel-time frequency down to the half-space, 1 / (4 Σ hᵢ/Vsᵢ): Vs/4h of N layers.
double frequenzaPercorso(const Profilo &p);

// The frequencies of the transfer function: `punti` log-spaced values from `minima` to `massima`.
struct Griglia
{
    double minima = 0.1;  // Hz
    double massima = 50.0; // Hz
    int punti = 2048;
};
std::vector<double> frequenze(const Griglia &g = {});

// |u(surface) / u(outcropping half-space)| of vertically incident SH waves at one frequency, with
// the complex shear modulus G(1 + 2iξ) in every layer and in the half-space.
double amplificazione(const Profilo &p, double frequenza);

struct Picco
{
    double frequenza = 0.0; // Hz
    double ampiezza = 0.0;
    friend bool operator==(const Picco &, const Picco &) = default;
};

struct FunzioneTrasferimento
{
    std::vector<double> frequenze; // Hz
    std::vector<double> ampiezze;
    QList<Picco> picchi; // at most three, lowest frequency first; the first is the fundamental

    bool vuota() const { return frequenze.empty(); }
};

// The curve on the grid and its first three peaks (local maxima of the curve, refined on the
// function itself). A profile with faults gives an empty curve.
FunzioneTrasferimento funzioneTrasferimento(const Profilo &p, const Griglia &g = {});

// The curve alone on given frequencies, for callers that keep their own grid.
void amplificazioni(const Profilo &p, const std::vector<double> &frequenze, std::vector<double> &ampiezze);

// What the check takes of a valid profile: its layers, category, travel-time frequency and the
// transfer function's peaks, as values. Nothing for a profile with faults.
std::optional<ProfiloVerifica> perVerifica(const Profilo &p, Norma norma);

// The profile of two layers the main window describes: h, Vs1 over Vs2, with the defaults.
Profilo dueStrati(float profondita, float vsStrato1, float vsStrato2);

} // namespace profilo
