// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "stilegrafico.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QWidget>

#include <optional>
#include <vector>

class QPainter;

// The building's directional view: the top floor's H/V with the horizontal turned to each azimuth,
// as a map of frequency (logarithmic) against azimuth, coloured by amplitude.
struct DatiMappa
{
    QList<double> frequenze;    // Hz, increasing
    QList<double> azimut;       // degrees, increasing, below 180
    std::vector<double> valori; // valori[a·frequenze.size() + q]
    std::optional<double> direzioneL; // degrees: L there, T at 90° from it
};

// The colour of t in [0, 1]: dark blue through green to yellow.
QColor coloreMappa(double t);

// Draws into `target` and nowhere else, reading nothing of the running application: the same call
// draws on screen, into a picture and onto a PDF page.
void disegnaMappaDirezionale(QPainter &p, const QRectF &target, const DatiMappa &dati, const StileGrafico &stile);

class VistaMappaDirezionale : public QWidget
{
    Q_OBJECT

public:
    explicit VistaMappaDirezionale(QWidget *parent = nullptr);

    void setDati(const DatiMappa &dati);
    const DatiMappa &dati() const { return m_dati; }
    StileGrafico stile() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *evento) override;

private:
    DatiMappa m_dati;
};
