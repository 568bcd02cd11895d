// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The program's tables: the lithology catalogue shared by both layer selectors, and the frame
// types with the C1 of the period formula.
struct Litologia
{
    QString nome;      // list entry and key an applied text is compared with
    QString velocita;  // proposed Vs, written unchanged into the velocity field
    int immagine;      // position of the picture in ImageList1, from 1
};

namespace catalogo {

const QList<Litologia> &litologie();
QStringList nomi();
// Exact match: whole text, letter case included, no trimming.
std::optional<Litologia> cerca(const QString &testo);

// ImageList1's pictures in their order (their keys are the file names).
QStringList immaginiLitologie();

} // namespace catalogo

// The frame types and their C1 (T1 = C1 H^0.75).
namespace tipologie {

extern const QString acciaio;
extern const QString calcestruzzo;   // "calcestruzzo armato"
extern const QString altraTipologia; // masonry, mixed, ...

// The three types in the selector's order.
QStringList nomi();
// C1 of a named type; nothing for any other text.
std::optional<float> c1(const QString &tipologia);
// A custom C1 set in the C1 dialog shows in the frame-type box as this prefix and the number.
extern const QString prefissoMateriale; // "materiale con C1="
// The C1 of the other type, which any unnamed text means where a C1 must be set.
inline constexpr float c1AltraTipologia = 0.05f;

} // namespace tipologie
