// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "disegnografico.h"
#include "disegnohv.h"
#include "misure.h"
#include "norma.h"
#include "progetto.h"
#include "rapporto.h"
#include "sesame.h"
#include "verifica.h"

#include <QByteArray>
#include <QDate>
#include <QLocale>
#include <QString>

#include <array>
#include <memory>
#include <optional>

class QTextDocument;

// Everything the PDF report shows, gathered once: the composer reads nothing else.
struct DatiRelazione
{
    DatiProgetto progetto;
    Norma norma = Norma::NTC2008;
    RisultatoVerifica risultato;   // a failed one shows its reason and no figure
    TestiRapporto testi;           // the inputs as typed
    float c1 = 0.0f;
    MisureSperimentali misure;
    std::optional<VerificaSesame> sesame; // with a loaded curve
    DatiGrafico grafico;
    std::optional<DatiHV> hv;      // with a loaded curve
    // The curves of L and T the building's measured frequencies were read on, when they came from
    // its recordings in this session; nothing after reopening a file (then no figure).
    std::array<std::optional<CurvaFabbricato>, 2> curveFabbricato;
    // The report as it stands in its box, copied (copiaRapporto); null or empty: no report text.
    std::shared_ptr<const QTextDocument> rapporto;
    QDate data;
    QString programma;             // name and version, for the footer and the metadata
    QLocale locale;                // numbers and the date
};

struct PdfComposto
{
    QByteArray contenuto;
    int pagine = 0;
    QString errore; // empty when the PDF was made
};

namespace relazione {

inline constexpr auto titolo = u"Verifica della doppia risonanza terreno\u2013fabbricato";

// "Doppia Risonanza 1.0.2": this build's name and version.
QString nomeProgramma();

// A copy of the report's document that keeps its text and formatting and owes nothing to the
// window it came from (its default font is written into every character).
std::shared_ptr<const QTextDocument> copiaRapporto(const QTextDocument &documento);

// The report as a PDF/A-1b file in memory: A4, 2 cm margins, Liberation Sans embedded.
PdfComposto componiPdf(const DatiRelazione &dati);

// Composes the report and writes it through the safe write: a failure leaves an existing file
// as it was. Returns the message for the user (naming the file and the reason), or nothing.
std::optional<QString> esportaPdf(const QString &percorso, const DatiRelazione &dati);

} // namespace relazione
