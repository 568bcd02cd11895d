// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Fixed texts of the main window.
namespace testi {

QString benvenuto();
QString istruzioniRapide();
extern const QString titoloIstruzioni;
extern const QString titoloNotaStratigrafia;
QString notaStratigrafia();

} // namespace testi
