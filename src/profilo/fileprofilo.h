// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "profilo.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// The profile's files: a CSV table (the batch check's dialects) and the layered-model text of the
// common H/V-modelling tools. Every reader refuses the whole file at its first fault: a refused
// file changes nothing.
namespace profilo {

inline constexpr qsizetype dimensioneMassimaFile = 1024 * 1024;
inline constexpr int stratiMassimi = 1000;

// A reader's answer, as every reader of the program gives it.
struct LetturaProfilo
{
    Profilo profilo;
    QString errore;  // why the file was refused, for the user; empty when it was read
    int riga = 0;    // the line (from 1) it stopped at; 0 when the fault is not in one line
    bool disco = false; // the file could not be read at all (rather than refused for its content)

    bool ok() const { return errore.isEmpty(); }
};

// CSV: a header row, columns found by name (spessore, vs, gamma, smorzamento, litologia, vp, and
// English aliases; a unit in brackets is ignored), ";", "," or tab separators, decimal comma or
// point; one layer a row, the half-space last with thickness 0 or empty. Empty γ or ξ take the
// defaults.
// This small reader moves onto the batch's shared CSV reader once that is a unit of its own.
LetturaProfilo leggiCsv(QByteArrayView contenuto);
// ";" separated with a decimal comma, or "," separated with a decimal point; UTF-8, LF.
QByteArray scriviCsv(const Profilo &p, char separatore = ';');

// The layered-model text: the number of layers including the half-space, then
// "thickness Vp Vs density" per layer (m, m/s, m/s, kg/m³), the half-space with thickness 0.
// Density becomes γ with g = 9,81; Vp is kept for the way back; ξ takes its default.
LetturaProfilo leggiModello(QByteArrayView contenuto);
// Vp where none was read is 2 Vs (Poisson's ratio 1/3). ξ and the lithology have no place here.
QByteArray scriviModello(const Profilo &p);

// The shortest text that reads back to the same double, no grouping, with the decimal mark given.
QString scriviNumero(double v, QChar decimale = u'.');

// By the file's suffix: ".csv" is a table, anything else the layered-model text.
LetturaProfilo leggiFile(const QString &percorso);
// Through a temporary file; the error for the user, or nothing.
std::optional<QString> salvaFile(const QString &percorso, const Profilo &p);

} // namespace profilo
