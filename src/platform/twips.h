// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Places and sizes are given in twips (1/1440 inch); the screen works in logical pixels.
namespace twips {

// Twips to logical pixels at the primary screen's logical DPI (96 when there is no screen).
int px(int twips);
// Logical pixels to twips, the reverse conversion.
int daPx(int pixel);

inline QSize size(int larghezza, int altezza) { return {px(larghezza), px(altezza)}; }
inline QPoint punto(int sinistra, int alto) { return {px(sinistra), px(alto)}; }
inline QRect rect(int sinistra, int alto, int larghezza, int altezza)
{
    return {punto(sinistra, alto), size(larghezza, altezza)};
}

// The client area of a window whose outer size (frame and title bar included) is given.
// The frame is taken as 60 twips each side and the title bar as 345 twips (4 and 23 logical
// pixels), the usual size of a sizable frame; Qt cannot tell the frame before the window is shown.
QSize areaCliente(int larghezzaEsterna, int altezzaEsterna);

} // namespace twips
