// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "disegnohv.h"
#include "progetto.h"
#include "relazionepdf.h"
#include "sesame.h"

#include <QDate>

#include <optional>

struct Ambiente;
class Ingressi;
class QTextDocument;
class QWidget;

// What a window hands to the PDF command: the inputs, the report as it stands, the project's
// data (which the "Dati del progetto" dialog may change) and the H/V view as the chart window
// draws it, with the SESAME check of its curve. Without a loaded curve the report has no H/V page.
struct SorgenteRelazione
{
    const Ingressi &ingressi;
    const QTextDocument *rapporto = nullptr; // the report box's or the editor's document
    DatiProgetto &progetto;
    bool &progettoOfferto; // the dialog is offered once, on the first export
    std::optional<DatiHV> curvaHV = {};
    std::optional<VerificaSesame> sesame = {};
    std::array<std::optional<CurvaFabbricato>, 2> curveFabbricato = {}; // Misure::curveFabbricato
};

// The report's data from a window's state at this moment.
DatiRelazione datiRelazione(const SorgenteRelazione &sorgente, const QDate &data);

// "Dati del progetto": true when the user confirmed; the technician's name is then remembered
// for the next projects.
bool modificaDatiProgetto(QWidget *genitore, DatiProgetto &progetto);

// "Esporta relazione PDF…": offers the project's data the first time, asks where to save
// (overwrite asks), writes the PDF through the safe write and reports a failure. True when the
// file was written.
bool esportaRelazionePdf(QWidget *genitore, Ambiente &ambiente, const SorgenteRelazione &sorgente);
