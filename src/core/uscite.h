// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What the calculation writes to: the report box and the status bar. The main window
// implements these with its widgets; tests use recorders.

// The report box, in its plain-text view (lines ended by CR LF, positions counted in it).
class BoxRapporto
{
public:
    virtual ~BoxRapporto() = default;
    virtual void setText(const QString &testo) = 0;
    virtual QString text() const = 0;
    virtual void setSelStart(int posizione) = 0;
    virtual void setSelLength(int lunghezza) = 0;
    virtual void setSelUnderline(bool attivo) = 0;
};

// Pictures of the verdict, by their position in ImageList2.
enum class Disco { Rosso = 1, Verde = 2, Grigio = 3 };

// The five panels of the status bar, numbered from 1.
class PannelliStato
{
public:
    virtual ~PannelliStato() = default;
    virtual void scriviTesto(int pannello, const QString &testo) = 0;
    virtual void scriviImmagine(int pannello, Disco immagine) = 0;
};
