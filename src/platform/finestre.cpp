// SPDX-License-Identifier: GPL-3.0-or-later
#include "finestre.h"

#include "twips.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

void FinestreCaricate::registra(QWidget *finestra)
{
    if (!finestra || elenco().contains(finestra))
        return;
    m_finestre.append(finestra);
    connect(finestra, &QObject::destroyed, this, [this] {
        m_finestre.removeIf([](const QPointer<QWidget> &f) { return f.isNull(); });
    });
}

QList<QWidget *> FinestreCaricate::elenco() const
{
    QList<QWidget *> vive;
    for (const QPointer<QWidget> &finestra : m_finestre) {
        if (finestra)
            vive.append(finestra.data());
    }
    return vive;
}

bool FinestreCaricate::chiudiTutte()
{
    const QList<QWidget *> finestre = elenco();
    for (qsizetype n = finestre.size() - 1; n >= 0; --n) {
        QPointer<QWidget> finestra = finestre.at(n);
        if (finestra && !finestra->close())
            return false;
    }
    return true;
}

void centraSulloSchermo(QWidget *finestra)
{
    const QScreen *schermo = finestra->screen() ? finestra->screen() : QGuiApplication::primaryScreen();
    if (!schermo)
        return;
    QSize esterno = finestra->frameGeometry().size();
    if (esterno == finestra->size()) {
        const QSize cornice = twips::size(10000, 10000) - twips::areaCliente(10000, 10000);
        esterno += cornice;
    }
    // Centred where it fits; a window larger than the screen keeps its title bar and top-left
    // corner in reach, at the available area's left or top edge.
    const QRect disponibile = schermo->availableGeometry();
    finestra->move(disponibile.x() + std::max(0, (disponibile.width() - esterno.width()) / 2),
                   disponibile.y() + std::max(0, (disponibile.height() - esterno.height()) / 2));
}
