// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "norma.h"

#include <QString>

class QIODevice;

namespace profilo {

// What the command line asks of a profile (the mode --profilo, src/cli/modo_profilo.cpp, reads
// the arguments):
//   doppia-risonanza --profilo PROFILO.csv|PROFILO.txt [--norma NTC2008|NTC2018] [--output FUNZIONE.csv]
struct RichiestaProfilo
{
    QString profilo;
    QString uscita; // empty: no curve; "-": the standard output
    Norma norma = Norma::NTC2008;
};

// Prints one "chiave=valore" line each (vs30, vseq, h_substrato, categoria, f_percorso, f0, a0, f1,
// a1, f2, a2), numbers with a point; a peak the curve does not have is left empty. The output
// writes the transfer function as "f_Hz,ampiezza". Exit status: 0 done, 1 profile refused, 2 usage
// or I/O error.
int principaleProfilo(const RichiestaProfilo &richiesta, QIODevice &uscita, QIODevice &errori);

} // namespace profilo
