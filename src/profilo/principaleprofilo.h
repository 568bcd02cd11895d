// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

class QIODevice;

namespace profilo {

// The profile from the command line:
//   doppia-risonanza --profilo PROFILO.csv|PROFILO.txt [--norma NTC2008|NTC2018] [--output FUNZIONE.csv]
// Prints one "chiave=valore" line each (vs30, vseq, h_substrato, categoria, f_percorso, f0, a0, f1,
// a1, f2, a2), numbers with a point; a peak the curve does not have is left empty. `--output` ("-"
// for the standard output) writes the transfer function as "f_Hz,ampiezza". `argomenti` starts with
// the program's name. Exit status: 0 done, 1 profile refused, 2 usage or I/O error.
int principaleProfilo(const QStringList &argomenti, QIODevice &uscita, QIODevice &errori);

QString testoAiutoProfilo();

} // namespace profilo
