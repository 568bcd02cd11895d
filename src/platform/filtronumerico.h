// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QLineEdit;

// Numeric fields hold at most this many characters: enough for any number in single precision
// written out, and short enough that each key stays cheap. A longer paste is cut.
inline constexpr int lunghezzaMassimaNumero = 32;

// Gives a numeric field (a text box, or the edit field of a combo box) its maximum length.
void limitaCampoNumerico(QLineEdit *campo);

// The decimal mark of the other convention (the "." of a "," locale, the "," of a "." locale)
// becomes the locale's own where the field's text with the locale's mark appended reads as a
// number, so that "250.5" typed in Italian is 250,5 and not 2505. Any other key is left as it is.
void separatoreDecimale(const QString &testo, int &KeyAscii);

// The key filter of the numeric fields: Backspace always passes; the other convention's decimal
// mark is first made the locale's (see separatoreDecimale); any other key passes only when the
// field's whole text with the character appended reads as a number (the caret and any selection
// are ignored). A discarded key becomes 0.
void filtroNumerico(const QString &testo, int &KeyAscii);
