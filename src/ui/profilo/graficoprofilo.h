// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "profilo.h"

#include <QWidget>

// A widget that shows one of the profile's drawings (src/chart/disegnoprofilo.h); an empty profile
// or curve leaves only the frame.
class GraficoProfilo : public QWidget
{
    Q_OBJECT

public:
    enum class Tipo { Vs, Funzione };
    explicit GraficoProfilo(Tipo tipo, QWidget *parent = nullptr);

    void setProfilo(const profilo::Profilo &p);
    void setFunzione(const profilo::FunzioneTrasferimento &ft);
    void svuota();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *evento) override;

private:
    Tipo m_tipo;
    profilo::Profilo m_profilo;
    profilo::FunzioneTrasferimento m_funzione;
};
