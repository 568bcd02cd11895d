// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "elaborazionehv.h"
#include "scritturahv.h"

#include <QString>
#include <QStringList>

#include <optional>

class QIODevice;

// What the H/V window and the --hv command line share: a recording named by its files, the
// curve a processing gives, and what the command line runs.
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

// doppia-risonanza --hv once its arguments are read (src/cli/modo_hv.cpp reads them).
struct RichiestaHV
{
    QStringList registrazioni; // each a file, or three joined by commas
    QString output;            // a file, or with several recordings a folder
    std::optional<FormatoHV> formato; // nothing: from the output's extension
    double campionamento = 0.0;       // of plain-text recordings; 0: not given
    ParametriHV parametri;
};

// One option's value ("--finestra", "20") into `richiesta`; the Italian error when the option
// does not take it. --hv adds a recording.
std::optional<QString> imposta(RichiestaHV &richiesta, const QString &opzione, const QString &valore);
// What the options say together: the Italian error, or nothing.
std::optional<QString> controlla(const RichiestaHV &richiesta);
// 0 when every recording was processed, 1 when some were refused, 2 on an I/O error.
int principaleHV(const RichiestaHV &richiesta, QIODevice &uscita, QIODevice &errori);

} // namespace hv
