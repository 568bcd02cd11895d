// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QString>

// An icon drawn from an SVG file, which is read and parsed once, the first time the icon is
// drawn or measured, and drawn once per size. Qt's own SVG icons parse the file when made and
// again when first drawn, through a plugin loaded for the purpose: for the dozens of pictures a
// window builds at start, most of them never shown, that was a tenth of the start-up.
QIcon iconaSvg(const QString &percorso);

// How many SVG files the icons have parsed so far. The pictures the main window shows at start
// are drawn at build time for 100 % and 200 %: at those scales it should parse none.
int iconaSvgFileLetti();
