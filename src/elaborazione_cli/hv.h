// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "elaborazionehv.h"
#include "scritturahv.h"

#include <QString>
#include <QStringList>

#include <optional>

class QIODevice;

// What the H/V window and the --hv command line share: a recording named by its files, the
// curve a processing gives, and the command line itself.
namespace hv {

// A recording in three files is named by their paths joined by commas, on the command line and
// in the data file alike.
QStringList fileDi(const QString &registrazione);
QString nomeDi(const QStringList &file);

// The curve of a processing as an imported file would give it: mean and σA, f0 and σf from the
// windows (else the mean curve's peak), A0 of the mean curve, the windows kept and their length.
CurvaHV curvaDi(const RisultatoHV &risultato);
// What the .hv and CSV writers take.
EsportazioneHV esportazioneDi(const RisultatoHV &risultato);
// The SESAME check with the windows' own nw, lw and σf; nothing without a peak.
std::optional<VerificaSesame> sesameDi(const RisultatoHV &risultato);

// doppia-risonanza --hv: `argomenti` is the whole argument list, program name first.
// 0 when every recording was processed, 1 when some were refused, 2 on a usage or I/O error.
int principaleHV(const QStringList &argomenti, QIODevice &uscita, QIODevice &errori);
// Whether the arguments ask for it (looked at before any application object exists).
bool richiesto(int argc, const char *const *argv);
QString testoAiuto();

} // namespace hv
