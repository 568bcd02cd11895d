#pragma once

#include <QString>

// The key filter of the numeric fields: Backspace always passes; any other key passes only
// when the field's whole text with the character appended reads as a number (the caret and
// any selection are ignored). A discarded key becomes 0.
void filtroNumerico(const QString &testo, int &KeyAscii);
