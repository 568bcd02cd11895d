// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "norma.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

// The verification as a function of values: no text, no locale, no widget. The window, the
// batch mode, the chart and the PDF report all ask it, so they agree to the last digit.
// Every result is carried in double precision and rounded to single, as the report shows it.

// What the ground's two layers make of the check.
enum class Variante { Normale, Omogeneo, Inversione };

enum class Verdetto { Si, No, NonDisponibile, Incerto };

// One quantity of the verification, or the reason it could not be computed.
struct Grandezza
{
    float valore = 0.0f;
    QString errore; // empty when the value stands

    bool ok() const { return errore.isEmpty(); }
};

// Measurements from field surveys; each is optional.
struct MisureSperimentali
{
    QString fileCurva;                  // name of the H/V file, empty when typed by hand
    std::optional<float> f0;            // ground's frequency, Hz
    std::optional<float> sigmaF0;       // its standard deviation, Hz
    std::optional<float> A0;            // H/V peak amplitude
    std::optional<int> finestre;        // windows of the survey
    std::optional<int> sesameAffidabili; // reliability criteria met, of 3 (with a curve only)
    std::optional<int> sesameChiari;     // clarity criteria met, of 6 (with a curve only)
    std::optional<float> f1Longitudinale; // building, Hz
    std::optional<float> f1Trasversale;
    // How the building's frequencies were found from recordings, one sentence; empty when typed.
    QString origineFabbricato;

    bool vuote() const { return !f0 && !f1Longitudinale && !f1Trasversale; }
};

// The ground as a layered profile describes it, when the check takes it from there. The figures
// are computed above this library (src/profilo) and handed down as values, so the core stays a
// function of numbers and the report quotes exactly what the profile's window shows.
struct StratoProfiloVerifica
{
    float spessore = 0.0f; // m; 0 for the half-space
    float vs = 0.0f;       // m/s
    float gamma = 0.0f;    // kN/m³
    float smorzamento = 0.0f; // %
    QString litologia;
};

struct PiccoProfilo
{
    float frequenza = 0.0f; // Hz
    float ampiezza = 0.0f;
};

struct ProfiloVerifica
{
    QList<StratoProfiloVerifica> strati; // from the surface down, the half-space last
    Classificazione categoria;           // Vs,30 or Vs,eq and H under the rule set, with the category
    float frequenzaPercorso = 0.0f;      // Hz, 1 / (4 Σ h/Vs)
    QList<PiccoProfilo> picchi;          // of the transfer function, at most three; the first is Ft

    int numeroStrati() const { return static_cast<int>(strati.size()); } // the half-space counts
};

struct DatiVerifica
{
    float altezza = 0.0f;    // H, m
    float c1 = 0.0f;         // coefficient of T1 = C1 H^0.75
    float profondita = 0.0f; // depth of the separation plane h, m
    float vsStrato1 = 0.0f;  // Vs of layer 1, from 0 to h, m/s
    float vsStrato2 = 0.0f;  // Vs of layer 2, below h, m/s
    MisureSperimentali misure;
    std::optional<ProfiloVerifica> profilo; // the ground's frequency and category come from it
};

// One building frequency against the ground's.
struct Confronto
{
    enum class Fonte { Stimata, Longitudinale, Trasversale };
    Fonte fonte = Fonte::Stimata;
    float fabbricato = 0.0f;    // Hz
    float terreno = 0.0f;       // Hz (measured f0 when there is one)
    bool terrenoMisurato = false;
    std::int16_t differenza = 0; // %, as the report shows it
    // Range of the difference over f0 +- sigma; equal to `differenza` without a sigma.
    std::int16_t differenzaMinima = 0;
    std::int16_t differenzaMassima = 0;
    Verdetto verdetto = Verdetto::NonDisponibile;
    bool sottoTerreno = false;  // building below the ground's frequency
    QString errore;

    bool misurato() const { return fonte != Fonte::Stimata || terrenoMisurato; }
};

struct RisultatoVerifica
{
    Norma norma = Norma::NTC2008;
    Variante variante = Variante::Normale;
    Grandezza T1;          // s
    Grandezza F1;          // Hz
    Classificazione categoria; // Vs,30 or Vs,eq with its category
    Grandezza A;           // dB
    Grandezza Ft;          // Hz, estimated from the layers
    std::optional<std::int16_t> differenza; // %, with the verdict (normal variant only)
    Verdetto verdetto = Verdetto::NonDisponibile;
    MisureSperimentali misure;  // as given, for the report
    QList<Confronto> confronti; // with measurements: every building frequency against the ground's
    std::optional<ProfiloVerifica> profilo; // as given: Ft and the category are its own
    QString errore;        // the first reason, in the report's order; empty when it completed

    bool ok() const { return errore.isEmpty(); }
    // Whether a comparison rests on a measured frequency.
    bool haConfrontiMisurati() const;
    // The verdict the status bar shows: with measurements, the most severe measured comparison
    // (SI before incerto before NO); without, the estimated one.
    Verdetto verdettoMostrato() const;
};

namespace verifica {

// The verdict in one word, as the status bar, the batch output and the PDF write it:
// "SI", "NO", "incerto", "n.d.".
QString parola(Verdetto v);

// T1 and F1 of the building alone.
Grandezza periodoT1(float altezza, float c1);
Grandezza frequenzaF1(float altezza, float c1);
Grandezza ampiezzaPicco(float vsStrato1, float vsStrato2);
Grandezza frequenzaFt(float vsStrato1, float profondita);
// Relative to the smaller frequency, rounded half to even, in 16 bits.
std::optional<std::int16_t> differenzaPercentuale(double fTerreno, double fFabbricato, QString *errore = nullptr);
Variante variante(float vsStrato1, float vsStrato2);

// A building frequency against the ground's, with the "incerto" band over f0 +- sigma.
Confronto confronta(float fabbricato, float terreno, std::optional<float> sigmaTerreno);

// The whole check. Never throws.
RisultatoVerifica calcola(const DatiVerifica &dati, Norma norma = Norma::NTC2008);

// The check as values and codes, without measurements: what calcola() is made of, for callers
// that check millions of buildings. The building and the ground are apart until compared, so
// either can be kept for the next building that shares it.
struct Edificio
{
    float T1 = 0.0f;
    float F1 = 0.0f;
    Motivo motivoT1 = Motivo::Nessuno;
    Motivo motivoF1 = Motivo::Nessuno; // T1's own reason when T1 failed
};
Edificio edificio(float altezza, float c1) noexcept;

struct Terreno
{
    Variante variante = Variante::Normale;
    categoria::Valutazione categoria;
    float A = 0.0f;
    float Ft = 0.0f;
    Motivo motivoA = Motivo::Nessuno;
    Motivo motivoFt = Motivo::Nessuno;
};
Terreno terreno(float vsStrato1, float vsStrato2, float profondita, Norma norma) noexcept;

// The estimated frequencies compared: the difference and its verdict (normal variant only), and
// the first reason in the order the report asks for its values.
struct Stima
{
    std::int16_t differenza = 0;
    bool conDifferenza = false;
    Verdetto verdetto = Verdetto::NonDisponibile;
    Motivo motivo = Motivo::Nessuno;
};
Stima stima(const Edificio &e, const Terreno &t) noexcept;

} // namespace verifica
