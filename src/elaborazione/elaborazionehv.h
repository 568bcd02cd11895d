// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "curvahv.h"
#include "parametrihv.h"
#include "sesame.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <span>
#include <vector>

struct Registrazione;

// What became of one window.
enum class StatoFinestra {
    Valida,               // in the mean curve
    RifiutataAntitrigger, // STA/LTA left its range over the window
    RifiutataFrequenza,   // its f0 fell outside the windows' lognormal mean ± n·σ
    EsclusaUtente,        // taken out by hand
};

struct FinestraHV
{
    qsizetype inizio = 0; // first sample, from the start of the recording
    StatoFinestra stato = StatoFinestra::Valida;
    double f0 = 0.0;      // Hz, the highest point of its H/V in the peak-search range
    double A0 = 0.0;
};

// Progress and cancellation for a front end running the processing off the GUI thread.
struct ControlloElaborazione
{
    std::function<void(int)> avanzamento; // 0..100
    std::function<bool()> annullato;      // asked between blocks of windows
};

struct RisultatoHV
{
    QString errore;         // why there is no curve (Italian); empty on success
    bool annullato = false; // stopped by the user

    ParametriHV parametri;
    double frequenzaCampionamento = 0.0;
    qsizetype campioniFinestra = 0;

    QList<double> frequenze;          // the output frequencies, Hz
    std::vector<FinestraHV> finestre; // every window, whatever its state
    // Each window's smoothed H/V at the output frequencies, one row per window: what recomputing
    // after a change of states needs, without new FFTs.
    std::vector<double> curveFinestre;

    // What the kept windows give.
    CurvaHV curva;                // geometric mean and σA; the σA band is missing under two windows
    std::optional<PiccoHV> picco; // of the mean curve, in the peak-search range
    double f0Medio = 0.0;         // Hz, mean of the kept windows' f0
    double sigmaF = 0.0;          // Hz, their sample standard deviation (0 under two windows)
    int passiRifiuto = 0;         // passes the frequency-domain rejection made

    bool ok() const { return errore.isEmpty() && !annullato; }
    int finestreValide() const;
    std::span<const double> curvaFinestra(qsizetype i) const;
    // What the SESAME check needs beyond the curve: lw, nw, σf and the peak-search range.
    DatiSesame datiSesame() const;
};

// The output frequencies: `punti` log-spaced from fMin to fMax, both included.
QList<double> frequenzeLogaritmiche(double fMin, double fMax, int punti);

// The whole H/V processing of one recording.
RisultatoHV elaboraHV(const Registrazione &registrazione, const ParametriHV &parametri,
                      const ControlloElaborazione &controllo = {});

// Recomputes the mean curve, its σA, the peak and the f0 statistics from the stored window
// curves after the caller changed window states (EsclusaUtente on or off). Windows rejected by
// frequency are given back and the rejection, if chosen, runs again.
void ricalcolaHV(RisultatoHV &risultato);

// Mean and sample standard deviation of log10 of the rows of `curve` (righe × colonne) whose
// `usa` is true: the geometric mean 10^mean and the factor σA = 10^std (σA empty under two rows).
void mediaGeometrica(std::span<const double> curve, qsizetype colonne, const std::vector<bool> &usa,
                     QList<double> &media, QList<double> &sigma);
