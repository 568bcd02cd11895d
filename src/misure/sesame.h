// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "curvahv.h"

#include <QString>

#include <array>
#include <optional>

// The peak of an H/V curve's mean A(f) within a frequency range.
struct PiccoHV
{
    double f0 = 0.0; // Hz
    double A0 = 0.0; // A(f0)
    qsizetype indice = -1;
};

// The highest point of the mean curve with fMin <= f <= fMax (the lowest such frequency on a
// tie); nothing when no point of the curve lies in the range.
std::optional<PiccoHV> cercaPicco(const CurvaHV &curva, double fMin = 0.5, double fMax = 20.0);

// The SESAME (2004) thresholds for a peak at f0, by its band. A band's lower edge belongs to it:
// below 0.2 Hz; 0.2 to 0.5; 0.5 to 1; 1 to 2; 2 Hz and above.
struct SoglieSesame
{
    double epsilon = 0.0; // Hz, the largest acceptable σf
    double theta = 0.0;   // the largest acceptable σA(f0)
};
SoglieSesame soglieSesame(double f0);

enum class EsitoCriterio { Soddisfatto, NonSoddisfatto, NonValutabile };

struct CriterioSesame
{
    QString condizione; // the rule, as the user reads it ("f0 > 10/lw")
    double valore = 0.0;  // what the curve gives; NaN when it cannot be evaluated
    double soglia = 0.0;  // what the rule compares it with
    EsitoCriterio esito = EsitoCriterio::NonValutabile;

    bool soddisfatto() const { return esito == EsitoCriterio::Soddisfatto; }
};

// What the check needs beyond the curve.
struct DatiSesame
{
    std::optional<double> lw;      // s, window length; without it f0 > 10/lw and nc are not evaluated
    std::optional<int> nw;         // number of windows
    std::optional<double> sigmaF;  // Hz, standard deviation of f0
    // The range the peak was searched in; the peaks of A·σA and A/σA are searched there too.
    double fMin = 0.5;
    double fMax = 20.0;
};

// The three reliability and the six clarity criteria of a peak. A criterion whose data are
// missing (no σA on a two-column file, no lw, no nw, no σf) cannot be evaluated and is not counted.
struct VerificaSesame
{
    PiccoHV picco;
    SoglieSesame soglie;
    std::array<CriterioSesame, 3> affidabilita;
    std::array<CriterioSesame, 6> chiarezza;

    int affidabilitaSoddisfatti() const;
    int chiarezzaSoddisfatti() const;
    bool curvaAffidabile() const { return affidabilitaSoddisfatti() == 3; }
    bool piccoChiaro() const { return chiarezzaSoddisfatti() >= 5; }

    QString sintesiAffidabilita() const; // "curva affidabile: 3 su 3"
    QString sintesiChiarezza() const;    // "picco chiaro: 5 su 6, ne servono 5"
};

VerificaSesame verificaSesame(const CurvaHV &curva, const PiccoHV &picco, const DatiSesame &dati);
