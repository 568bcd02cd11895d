// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProxyStyle>

// The program's style: Fusion, drawn the same, without loading every image-format plugin at
// start. Fusion reads its toolbar overflow arrows and its frame picture as PNG files, and a
// first PNG read without a stated format makes Qt load all the image plugins and their
// libraries to ask each whether it knows the file: a tenth of the start-up. Here the arrows are
// read only when one is painted (they show only when the window is too narrow for its toolbar)
// and the frame picture is read as the PNG it is. Toolbars, frames and vertical scroll bars are
// drawn in pieces, so that Qt paints them on the GUI thread (see aTessere).
class StileProgramma : public QProxyStyle
{
public:
    StileProgramma();

    QIcon standardIcon(StandardPixmap icona, const QStyleOption *opzione = nullptr,
                       const QWidget *widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement elemento, const QStyleOption *opzione, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement elemento, const QStyleOption *opzione, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl controllo, const QStyleOptionComplex *opzione, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
};
