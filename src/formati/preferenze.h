#pragma once

#include "norma.h"

#include <QString>

// What the program remembers between runs, in one place: the rule set and the technician's
// name. Stored with QSettings under the program's organisation and application names.
namespace preferenze {

Norma norma(); // NTC 2008 on the first start
void impostaNorma(Norma n);

QString tecnico();
void impostaTecnico(const QString &nome);

} // namespace preferenze
