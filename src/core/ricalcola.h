// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ingressi.h"
#include "rapporto.h"
#include "uscite.h"
#include "verifica.h"

#include <QDateTime>
#include <QString>

#include <optional>

// Rewrites the report and the status panels from the current inputs. On failure the report
// box stays empty, panels 1 to 4 show the "not available" forms with the grey disc (no verdict
// may stand beside inputs it was not computed from), panel 5 names the problem, and the message
// is returned.
std::optional<QString> Ricalcola(const Ingressi &ingressi, BoxRapporto &box, PannelliStato &pannelli,
                                 const QDateTime &adesso);

// The input texts the report quotes, as the window holds them.
TestiRapporto testiRapporto(const Ingressi &ingressi);
