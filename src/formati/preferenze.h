// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "norma.h"

#include <QList>
#include <QString>

#include <utility>

// What the program remembers between runs, in one place: the rule set and the technician's
// name. Stored with QSettings under the program's organisation and application names.
namespace preferenze {

Norma norma(); // NTC 2008 on the first start
void impostaNorma(Norma n);

QString tecnico();
void impostaTecnico(const QString &nome);

// The last choices of the H/V processing of a recording, as their key=value list; empty on the
// first start.
QList<std::pair<QString, QString>> parametriHV();
void impostaParametriHV(const QList<std::pair<QString, QString>> &chiavi);

} // namespace preferenze
