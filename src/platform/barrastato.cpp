// SPDX-License-Identifier: GPL-3.0-or-later
#include "barrastato.h"

#include <QHBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

PannelloStato::PannelloStato(QWidget *parent)
    : QWidget(parent), m_etichettaImmagine(new QLabel(this)), m_etichettaTesto(new QLabel(this))
{
    auto *disposizione = new QHBoxLayout(this);
    disposizione->setContentsMargins(4, 0, 4, 0);
    disposizione->setSpacing(4);
    m_etichettaImmagine->setFixedSize(16, 16);
    m_etichettaImmagine->hide();
    disposizione->addWidget(m_etichettaImmagine);
    disposizione->addWidget(m_etichettaTesto, 1);
    m_etichettaTesto->setTextFormat(Qt::PlainText);
    m_etichettaTesto->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void PannelloStato::setText(const QString &testo)
{
    // Every recompute writes every panel, and most keep their text: no new elision, no relayout.
    if (testo == m_testo)
        return;
    m_testo = testo;
    m_etichettaTesto->setToolTip(testo);
    mostraTesto();
}

QString PannelloStato::text() const
{
    return m_testo;
}

void PannelloStato::resizeEvent(QResizeEvent *evento)
{
    QWidget::resizeEvent(evento);
    mostraTesto();
}

void PannelloStato::mostraTesto()
{
    m_etichettaTesto->setText(
        m_etichettaTesto->fontMetrics().elidedText(m_testo, Qt::ElideRight, m_etichettaTesto->width()));
}

void PannelloStato::setPicture(const QIcon &immagine)
{
    if (immagine.cacheKey() == m_immagine.cacheKey())
        return;
    m_immagine = immagine;
    m_etichettaImmagine->setPixmap(immagine.pixmap(QSize(16, 16), devicePixelRatioF()));
    m_etichettaImmagine->setVisible(!immagine.isNull());
}

BarraStato::BarraStato(QWidget *parent) : QStatusBar(parent)
{
    setObjectName(u"StatusBar1"_s);
    setSizeGripEnabled(false);
    // Widths suited to what each panel shows; the last one takes what is left.
    const std::array<int, numeroPannelli> larghezze{110, 100, 80, 160, 0};
    for (int i = 0; i < numeroPannelli; ++i) {
        auto *p = new PannelloStato(this);
        p->setObjectName(u"pannello%1"_s.arg(i + 1));
        if (larghezze.at(i) > 0)
            p->setMinimumWidth(larghezze.at(i));
        addWidget(p, i == numeroPannelli - 1 ? 1 : 0);
        m_pannelli.at(i) = p;
    }
}

PannelloStato *BarraStato::pannello(int indice) const
{
    Q_ASSERT(indice >= 1 && indice <= numeroPannelli);
    return m_pannelli.at(indice - 1);
}
