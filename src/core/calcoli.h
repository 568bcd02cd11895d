// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ingressi.h"
#include "uscite.h"
#include "rapporto.h"
#include "verifica.h"

#include <QString>

#include <cstdint>

// The rules of the verification as the window asks them: each procedure reads the current input
// texts when it is called, then asks the value layer (verifica.h). A procedure that cannot give
// its result throws ErroreCalcolo.
class Calcoli
{
public:
    // `box` and `pannelli` may be null for callers that only need the numbers (the chart).
    Calcoli(const Ingressi &ingressi, BoxRapporto *box = nullptr, PannelliStato *pannelli = nullptr);

    float PeriodoT1() const;             // T1 = C1 * H^0.75, s
    float FrequenzaF1() const;           // F1 = 1 / T1, Hz
    float AmpiezzaPicco() const;         // A = 10 log10(Vs2 / Vs1), dB
    float Vs30() const;                  // equivalent velocity over 30 m, m/s
    float FrequenzaFt() const;           // Ft = Vs1 / (4 h), Hz
    std::int16_t DifferenzaPercentuale() const;
    QString EsitoVerifica() const;       // also writes status panel 4
    void PulisciRapporto() const;
    void SottolineaTitoli() const;
    QString NotaTipologia() const;
    QString CategoriaSottosuolo() const;

    // The category with the equivalent velocity it rests on, under the inputs' rule set.
    Classificazione Classifica() const;
    // The inputs as values, read in the order the report first needs them.
    DatiVerifica Dati() const;
    // The whole check; throws the first reason, in the report's order, when it cannot complete.
    RisultatoVerifica Verifica() const;

    // The numbers of the three texts, failing with a message that names the input.
    float h() const;
    float Vs1() const;
    float Vs2() const;

private:
    const Ingressi &m_ingressi;
    BoxRapporto *m_box;
    PannelliStato *m_pannelli;
};
