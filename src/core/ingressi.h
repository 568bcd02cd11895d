// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "norma.h"
#include "verifica.h"

#include <QString>

#include <optional>

// The program-wide values of the verification, owned by the application and handed to
// the windows: the coefficient of the period formula and the captured building height.
struct StatoCondiviso
{
    float C1 = 0.05f;
    float AltezzaH = 8.0f;
};

// The current inputs as the main window holds them: the texts of its controls and the two
// program-wide values. Read afresh at every use; nothing is cached.
class Ingressi
{
public:
    virtual ~Ingressi() = default;

    virtual QString testoAltezza() const = 0;    // cmbAltezza
    virtual QString testoStruttura() const = 0;  // cboStruttura
    virtual QString testoProf() const = 0;       // cboProf
    virtual QString testoLitoSup() const = 0;    // cmbLitoSup
    virtual QString testoLitoBedrock() const = 0; // cmbLitoBedrock
    virtual QString testoVs() const = 0;         // txtVs, layer 1
    virtual QString testoVs1() const = 0;        // txtVs1, layer 2
    virtual float C1() const = 0;
    virtual float AltezzaH() const = 0;
    // The rule set and the field measurements; a first-version window has neither.
    virtual Norma norma() const { return Norma::NTC2008; }
    virtual MisureSperimentali misure() const { return {}; }
    // The layered profile the check takes its ground from; nothing when it is not used.
    virtual std::optional<ProfiloVerifica> profilo() const { return std::nullopt; }
};
