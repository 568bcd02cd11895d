#pragma once

#include "ingressi.h"
#include "uscite.h"

#include <QDateTime>
#include <QString>

#include <optional>

enum class Variante { Normale, Omogeneo, Inversione };

// Rewrites the report and the status panels from the current inputs. On failure the report
// box stays empty, panels 1 to 4 keep what they showed, panel 5 names the problem, and the
// message is returned.
std::optional<QString> Ricalcola(const Ingressi &ingressi, BoxRapporto &box, PannelliStato &pannelli,
                                 const QDateTime &adesso);
