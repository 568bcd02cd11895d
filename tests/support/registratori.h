// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "uscite.h"

#include <QList>
#include <QPair>
#include <QString>

#include <array>

// A report box in plain text that remembers which ranges were underlined and where the caret
// was left.
struct BoxProva : BoxRapporto
{
    QString testo;
    int selStart = 0;
    int selLength = 0;
    QList<QPair<int, int>> sottolineati; // (start, length)

    void setText(const QString &t) override { testo = t; sottolineati.clear(); selStart = 0; selLength = 0; }
    QString text() const override { return testo; }
    void setSelStart(int p) override { selStart = p; selLength = 0; }
    void setSelLength(int l) override { selLength = l; }
    void setSelUnderline(bool on) override
    {
        if (on && selLength > 0)
            sottolineati.append({selStart, selLength});
    }
};

// Five status panels, each a text and a picture; records the order of the writes too.
struct PannelliProva : PannelliStato
{
    std::array<QString, 6> testi{};
    std::array<int, 6> immagini{};  // 0: none yet
    QStringList scritture;           // "t4", "i4", ...

    void scriviTesto(int p, const QString &t) override { testi.at(p) = t; scritture << u"t%1"_s.arg(p); }
    void scriviImmagine(int p, Disco d) override { immagini.at(p) = static_cast<int>(d); scritture << u"i%1"_s.arg(p); }
};
