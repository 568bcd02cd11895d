// SPDX-License-Identifier: GPL-3.0-or-later
#include "gruppoparametri.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QSpinBox>

using namespace Qt::StringLiterals;

namespace {

QDoubleSpinBox *numero(QWidget *genitore, const QString &nome, double min, double max, int decimali, const QString &unita)
{
    auto *s = new QDoubleSpinBox(genitore);
    s->setObjectName(nome);
    s->setRange(min, max);
    s->setDecimals(decimali);
    if (!unita.isEmpty())
        s->setSuffix(u" "_s + unita);
    return s;
}

} // namespace

GruppoParametriFabbricato::GruppoParametriFabbricato(QWidget *parent) : QGroupBox(u"Parametri di elaborazione"_s, parent)
{
    setObjectName(u"fraParametri"_s);
    m_finestra = numero(this, u"spnFinestra"_s, 1.0, 3600.0, 1, u"s"_s);
    m_sovrapposizione = numero(this, u"spnSovrapposizione"_s, 0.0, 95.0, 0, u"%"_s);
    m_tukey = numero(this, u"spnTukey"_s, 0.0, 1.0, 2, {});
    m_tukey->setSingleStep(0.05);
    m_ko = numero(this, u"spnKo"_s, 1.0, 1000.0, 0, {});
    m_fMin = numero(this, u"spnFMin"_s, 0.01, 500.0, 2, u"Hz"_s);
    m_fMax = numero(this, u"spnFMax"_s, 0.02, 1000.0, 1, u"Hz"_s);
    m_punti = new QSpinBox(this);
    m_punti->setObjectName(u"spnPunti"_s);
    m_punti->setRange(16, puntiMassimi);
    m_piccoMin = numero(this, u"spnPiccoMin"_s, 0.01, 500.0, 2, u"Hz"_s);
    m_piccoMax = numero(this, u"spnPiccoMax"_s, 0.02, 1000.0, 1, u"Hz"_s);
    auto *f = new QFormLayout(this);
    f->addRow(u"Lunghezza delle finestre"_s, m_finestra);
    f->addRow(u"Sovrapposizione"_s, m_sovrapposizione);
    f->addRow(u"Rastremazione di Tukey"_s, m_tukey);
    f->addRow(u"Konno-Ohmachi b"_s, m_ko);
    f->addRow(u"Frequenza minima"_s, m_fMin);
    f->addRow(u"Frequenza massima"_s, m_fMax);
    f->addRow(u"Punti delle curve"_s, m_punti);
    f->addRow(u"Picco da"_s, m_piccoMin);
    f->addRow(u"Picco fino a"_s, m_piccoMax);
    setParametri(ParametriHV{});
}

ParametriHV GruppoParametriFabbricato::parametri() const
{
    ParametriHV p;
    p.lunghezzaFinestra = m_finestra->value();
    p.sovrapposizione = m_sovrapposizione->value();
    p.tukey = m_tukey->value();
    p.banda = m_ko->value();
    p.fMin = m_fMin->value();
    p.fMax = m_fMax->value();
    p.punti = m_punti->value();
    p.piccoMin = m_piccoMin->value();
    p.piccoMax = m_piccoMax->value();
    return p;
}

void GruppoParametriFabbricato::setParametri(const ParametriHV &p)
{
    m_finestra->setValue(p.lunghezzaFinestra);
    m_sovrapposizione->setValue(p.sovrapposizione);
    m_tukey->setValue(p.tukey);
    m_ko->setValue(p.banda);
    m_fMin->setValue(p.fMin);
    m_fMax->setValue(p.fMax);
    m_punti->setValue(p.punti);
    m_piccoMin->setValue(p.piccoMin);
    m_piccoMax->setValue(p.piccoMax);
}
