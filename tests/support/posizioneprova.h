// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QString>

using namespace Qt::StringLiterals;

// Why a window's frame is not where the program places windows, or nothing when it is: its
// top-left corner on the available area; along each side, centred where it fits, else at that
// side's edge. The centre may be off by the frame the program assumes before a window manager
// has framed the window (10 pixels across, 20 down).
inline QString fuoriPosto(const QRect &esterno, const QRect &disponibile)
{
    const auto testo = [&](const char *perche) {
        return u"%1: frame at %2,%3 size %4x%5 on %6,%7 %8x%9"_s.arg(QString::fromLatin1(perche))
            .arg(esterno.x()).arg(esterno.y()).arg(esterno.width()).arg(esterno.height())
            .arg(disponibile.x()).arg(disponibile.y()).arg(disponibile.width()).arg(disponibile.height());
    };
    if (!disponibile.contains(esterno.topLeft()))
        return testo("top-left corner off the screen");
    const QPoint scostamento = esterno.center() - disponibile.center();
    if (esterno.width() < disponibile.width() ? qAbs(scostamento.x()) > 10 : esterno.left() != disponibile.left())
        return testo("not centred across, nor at the left edge");
    // Within the assumed frame of the bottom edge either placement is right.
    if (esterno.height() + 40 < disponibile.height() ? qAbs(scostamento.y()) > 20
                                                      : esterno.height() > disponibile.height() && esterno.top() != disponibile.top())
        return testo("not centred down, nor at the top edge");
    return {};
}
