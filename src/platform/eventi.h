// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <Qt>

#include <functional>

class QWidget;

// Control events as the program's handlers expect them, over Qt's events:
//  - a key event is a typed character: Enter (13), Backspace (8) or printable text; Delete,
//    arrows, Tab and shortcuts raise none. The handler receives the character code and may set
//    it to 0 to discard the key, so that nothing reaches the control, or to another character,
//    which the control then receives in its place.
//  - focus gained and lost, ignoring what Qt reports for a popup list opening or closing and
//    for the whole window being deactivated or reactivated.
// The filter object is a child of the control and goes with it.
namespace eventi {

using GestoreTasto = std::function<void(int &KeyAscii)>;
using GestoreFocus = std::function<void()>;

void suTasto(QWidget *controllo, GestoreTasto gestore);
void suFocusIn(QWidget *controllo, GestoreFocus gestore);
void suFocusOut(QWidget *controllo, GestoreFocus gestore);

// The code a key event carries, or 0 when the key raises no key event.
int codiceTasto(int tasto, const QString &testo, Qt::KeyboardModifiers modificatori);

} // namespace eventi
