#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The lithology catalogue shared by both layer selectors.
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
