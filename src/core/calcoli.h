#pragma once

#include "ingressi.h"
#include "uscite.h"

#include <QString>

#include <cstdint>

// The rules of the verification. Each procedure reads the current inputs when it is called,
// carries its intermediate steps in double precision and rounds its result to single
// precision. A procedure that cannot give its result throws ErroreCalcolo.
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

    // The numbers of the three texts, failing with a message that names the input.
    float h() const;
    float Vs1() const;
    float Vs2() const;

private:
    const Ingressi &m_ingressi;
    BoxRapporto *m_box;
    PannelliStato *m_pannelli;
};

// The category texts, shared with the tests.
namespace categoria {
extern const QString S2Inversione;
extern const QString S1;
extern const QString E;
extern const QString D;
extern const QString C;
extern const QString B;
extern const QString S2Alterazione;
extern const QString A;
} // namespace categoria

namespace esito {
extern const QString FraseSi;
extern const QString FraseNo;
} // namespace esito
