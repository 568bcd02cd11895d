// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "parametrihv.h"

#include <QGroupBox>

class QDoubleSpinBox;
class QSpinBox;

// The processing choices the building's window needs, with the defaults of ParametriHV.
class GruppoParametriFabbricato : public QGroupBox
{
    Q_OBJECT

public:
    explicit GruppoParametriFabbricato(QWidget *parent = nullptr);

    ParametriHV parametri() const;
    void setParametri(const ParametriHV &p);

private:
    QDoubleSpinBox *m_finestra = nullptr;
    QDoubleSpinBox *m_sovrapposizione = nullptr;
    QDoubleSpinBox *m_tukey = nullptr;
    QDoubleSpinBox *m_ko = nullptr;
    QDoubleSpinBox *m_fMin = nullptr;
    QDoubleSpinBox *m_fMax = nullptr;
    QSpinBox *m_punti = nullptr;
    QDoubleSpinBox *m_piccoMin = nullptr;
    QDoubleSpinBox *m_piccoMax = nullptr;
};
