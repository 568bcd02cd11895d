// SPDX-License-Identifier: GPL-3.0-or-later
#include "twips.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace twips {

namespace {
double dpi()
{
    const QScreen *schermo = QGuiApplication::primaryScreen();
    const double valore = schermo ? schermo->logicalDotsPerInchY() : 96.0;
    // A zero or negative DPI also falls back to 96, so daPx never divides by zero.
    return valore > 0 ? valore : 96.0;
}
} // namespace

int px(int twips)
{
    // At 96 DPI one pixel is 15 twips: 100 twips gives 6.67, rounded to 7.
    return static_cast<int>(std::lround(twips * dpi() / 1440.0));
}

int daPx(int pixel)
{
    return static_cast<int>(std::lround(pixel * 1440.0 / dpi()));
}

QSize areaCliente(int larghezzaEsterna, int altezzaEsterna)
{
    constexpr int bordo = 60;
    constexpr int titolo = 345;
    // The frame is taken off in twips before converting, so each side is rounded only once.
    return size(larghezzaEsterna - 2 * bordo, altezzaEsterna - 2 * bordo - titolo);
}

} // namespace twips
