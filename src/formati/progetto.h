// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "filedati.h"

#include <QList>
#include <QString>

// Who the report is for and who signs it: the project's data, stored as "chiave=valore" lines of
// the data file and printed in the PDF report's title block.
struct DatiProgetto
{
    QString committente;
    QString localita; // località or street address
    QString comune;
    QString coordinate; // optional, as the user writes them
    QString tecnico;    // name
    QString qualificaTecnico; // title ("dott. geol.", "geom.", ...)
    QString note;       // may span several lines

    bool vuoto() const;
    friend bool operator==(const DatiProgetto &, const DatiProgetto &) = default;
};

namespace progetto {

// The data file's lines for the project: only the values that are set, texts escaped.
QList<filedati::Voce> voci(const DatiProgetto &dati);
// The project from the data file's lines; other keys are left alone.
DatiProgetto daVoci(const QList<filedati::Voce> &voci);

} // namespace progetto
