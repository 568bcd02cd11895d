// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "filedati.h"
#include "profilo.h"

#include <QList>

#include <optional>

// The profile in the data file, as "chiave=valore" lines after the seventh, numbers with a point:
//   profilo_usa=1                                   the check takes its ground from the profile
//   profilo_strato=spessore;vs;gamma;smorzamento;vp;litologia     one line per layer, top down
//   profilo_semispazio=vs;gamma;smorzamento;vp;litologia
// vp may be empty; the lithology is last, so it may hold ";", and escaped as every text is.
namespace profilo {

inline const QString chiaveUsa = QStringLiteral("profilo_usa");
inline const QString chiaveStrato = QStringLiteral("profilo_strato");
inline const QString chiaveSemispazio = QStringLiteral("profilo_semispazio");

struct ProfiloSalvato
{
    Profilo profilo;
    bool usa = false;
};

// Nothing for an empty profile: a file without one stays as it was.
QList<filedati::Voce> voci(const Profilo &p, bool usa = false);
// The profile of the file's keys; nothing when it has no layer or no half-space. Lines of other
// keys are ignored.
std::optional<ProfiloSalvato> daVoci(const QList<filedati::Voce> &voci);

// The checks of the values, for the table of known keys.
bool usaValido(const QString &valore);
bool stratoValido(const QString &valore);
bool semispazioValido(const QString &valore);

} // namespace profilo
