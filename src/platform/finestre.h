// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

// The windows the program has loaded, in loading order; the main window, loaded first, is at
// position 0. A window leaves the list when it is destroyed.
class FinestreCaricate : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void registra(QWidget *finestra);
    QList<QWidget *> elenco() const;
    int conta() const { return static_cast<int>(elenco().size()); }

    // Closes every window from the most recently loaded back to the second, then the first.
    // Stops, returning false, when a window refuses to close.
    bool chiudiTutte();

private:
    QList<QPointer<QWidget>> m_finestre;
};

// Centres a top-level window on its screen's available area; along a side where it does not
// fit, it starts at the area's edge, so that its title bar and top-left corner stay on screen.
// Before the window manager has framed it, the frame is taken as a usual one (see
// twips::areaCliente).
void centraSulloSchermo(QWidget *finestra);

// Shows the window a pointer holds, bringing it to the front, or loads a new one with `crea`
// (which returns a top-level window that deletes itself on close) and registers it.
template<typename Finestra, typename Crea>
Finestra *mostraFinestra(QPointer<Finestra> &finestra, FinestreCaricate &finestre, Crea crea)
{
    if (!finestra) {
        finestra = crea();
        finestre.registra(finestra);
    }
    finestra->show();
    finestra->raise();
    finestra->activateWindow();
    return finestra;
}
