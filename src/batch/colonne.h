// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

#include <array>

// The columns the batch verification reads, found by name in the header.
namespace batch {

// Each column's position in the header (-1: absent).
struct Colonne
{
    int altezza = -1;
    int struttura = -1;
    int c1 = -1;
    int profondita = -1;
    int vs1 = -1;
    int vs2 = -1;
    int f0 = -1;
    int sigmaF0 = -1;
    int f1Misurata = -1;
    int x = -1;
    int y = -1;

    // The header has a column of measured frequencies.
    bool conMisure() const { return f0 >= 0 || sigmaF0 >= 0 || f1Misurata >= 0; }
};

struct NomeColonna
{
    int Colonne::*membro;
    QStringList nomi; // lower case; the Italian name first
};

// The names each column goes by.
const std::array<NomeColonna, 11> &nomiColonne();

// The columns of a header, by their names (trimmed, letter case aside); the first one wins.
Colonne trovaColonne(const QStringList &intestazione);

// The names of the columns the verification needs and the header lacks, to tell the user.
QStringList colonneMancanti(const Colonne &colonne);

} // namespace batch
