#pragma once

#include "disegnohv.h"

#include <QWidget>

// The small "Curva H/V" view of the Misure window: the chart's render function with the
// window's palette and font.
class VistaCurvaHV : public QWidget
{
    Q_OBJECT

public:
    explicit VistaCurvaHV(QWidget *parent = nullptr);

    void setDati(const DatiHV &dati);
    const DatiHV &dati() const { return m_dati; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *evento) override;

private:
    DatiHV m_dati;
};
