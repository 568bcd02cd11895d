// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "verifica.h"

#include <QList>
#include <QLocale>
#include <QString>

// The input texts as the user typed them: the report quotes them unchanged.
struct TestiRapporto
{
    QString struttura;   // frame type
    QString profondita;  // depth of the separation plane
    QString litoStrato1; // lithology of layer 1
    QString litoStrato2; // lithology of layer 2
    QString vsStrato1;
    QString vsStrato2;
    float altezza = 0.0f; // H as captured
};

struct IntervalloTesto
{
    int inizio = 0;
    int lunghezza = 0;
};

// The report in the box's plain-text view (CR LF line ends) and the ranges to underline.
struct TestoRapporto
{
    QString testo;
    QList<IntervalloTesto> sottolineati;
};

// Composes the report of a completed verification (`risultato.ok()`).
TestoRapporto componiRapporto(const RisultatoVerifica &risultato, const TestiRapporto &testi,
                              const QLocale &locale = QLocale());

// The two headings the report underlines.
namespace titoli {
extern const QString fabbricato; // "Caratteristiche del fabbricato"
extern const QString terreno;    // "Caratteristiche del terreno"
} // namespace titoli

// The note after the frame type: " (muratura, mista, ecc.)" for the other type, else nothing.
QString notaTipologia(const QString &struttura);

namespace esito {
extern const QString FraseSi;
extern const QString FraseNo;
} // namespace esito
