// SPDX-License-Identifier: GPL-3.0-or-later
#include "riquadrosesame.h"

#include "numeri.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Row labels in table order: rows 0–2 are filled from the reliability criteria, rows 3–8 from the
// clarity ones.
const char *const righe[] = {"affidabilità i", "affidabilità ii", "affidabilità iii", "chiarezza i", "chiarezza ii",
                             "chiarezza iii",  "chiarezza iv",    "chiarezza v",      "chiarezza vi"};

// NonValutabile, and any value outside the enum, shows "n.d.".
QString esitoTesto(EsitoCriterio esito)
{
    switch (esito) {
    case EsitoCriterio::Soddisfatto: return u"sì"_s;
    case EsitoCriterio::NonSoddisfatto: return u"no"_s;
    case EsitoCriterio::NonValutabile: break;
    }
    return u"n.d."_s;
}

} // namespace

RiquadroSesame::RiquadroSesame(QWidget *genitore) : QGroupBox(u"SESAME (2004)"_s, genitore)
{
    setObjectName(u"fraSesame"_s);
    m_tabella = new QTableWidget(9, 5, this);
    m_tabella->setObjectName(u"tblSesame"_s);
    m_tabella->setHorizontalHeaderLabels({u"Criterio"_s, u"Condizione"_s, u"Valore"_s, u"Soglia"_s, u"Esito"_s});
    m_tabella->verticalHeader()->hide();
    m_tabella->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabella->setSelectionMode(QAbstractItemView::NoSelection);
    m_tabella->setFocusPolicy(Qt::NoFocus);
    m_tabella->setWordWrap(false);
    for (int r = 0; r < 9; ++r) {
        for (int c = 0; c < 5; ++c) {
            auto *voce = new QTableWidgetItem(c == 0 ? QString::fromUtf8(righe[r]) : QString());
            // Esito is centred, Valore and Soglia right-aligned, the rest left-aligned.
            voce->setTextAlignment(c == 4 ? Qt::AlignCenter : (c >= 2 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
            m_tabella->setItem(r, c, voce);
        }
    }
    // Sized for the widest texts it will hold, so that it never scrolls.
    m_tabella->item(0, 1)->setText(u"A(f) < A0/2 per qualche f tra f0/4 e f0 "_s);
    m_tabella->item(0, 2)->setText(u"0000,000"_s);
    m_tabella->item(0, 3)->setText(u"0000,000"_s);
    m_tabella->resizeColumnsToContents();
    m_tabella->resizeRowsToContents();
    m_tabella->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tabella->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The fixed size is the headers' lengths plus the frame on both sides; with the scroll bars
    // off, no room is kept for them.
    const int bordo = 2 * m_tabella->frameWidth();
    m_tabella->setFixedSize(m_tabella->horizontalHeader()->length() + bordo,
                            m_tabella->horizontalHeader()->sizeHint().height() + m_tabella->verticalHeader()->length() + bordo);
    m_affidabilita = new QLabel(this);
    m_affidabilita->setObjectName(u"lblAffidabilita"_s);
    m_chiarezza = new QLabel(this);
    m_chiarezza->setObjectName(u"lblChiarezza"_s);
    auto *colonna = new QVBoxLayout(this);
    colonna->addWidget(m_tabella);
    colonna->addWidget(m_affidabilita);
    colonna->addWidget(m_chiarezza);
    colonna->addStretch(1);
}

void RiquadroSesame::mostra(const std::optional<VerificaSesame> &verifica, const QString &motivo)
{
    // With a null criterion, riempi blanks the whole row; `percento` shows a fraction multiplied
    // by 100 with a " %" suffix.
    const auto riempi = [&](int riga, const CriterioSesame *c, bool percento) {
        // Four significant digits are all a survey's figures carry.
        const auto valore = [&](double x) {
            // NaN means the value could not be computed; infinity shows as a dash.
            if (std::isnan(x))
                return u"n.d."_s;
            if (!std::isfinite(x))
                return u"\u2014"_s;
            return percento ? numeri::mostraBreve(x * 100.0) + u" %"_s : numeri::mostraBreve(x);
        };
        m_tabella->item(riga, 1)->setText(c ? c->condizione : QString());
        m_tabella->item(riga, 2)->setText(c ? valore(c->valore) : QString());
        m_tabella->item(riga, 3)->setText(c ? valore(c->soglia) : QString());
        QTableWidgetItem *esito = m_tabella->item(riga, 4);
        esito->setText(c ? esitoTesto(c->esito) : QString());
        // Blank or unevaluable rows keep the palette's text colour; the others are green when
        // satisfied and red when not.
        esito->setForeground(!c || c->esito == EsitoCriterio::NonValutabile
                                 ? palette().color(QPalette::Text)
                                 : (c->soddisfatto() ? QColor(0, 128, 0) : QColor(200, 0, 0)));
    };
    // With no check, every row is blanked and `motivo` goes in the first label.
    if (!verifica) {
        for (int r = 0; r < 9; ++r)
            riempi(r, nullptr, false);
        m_affidabilita->setText(motivo);
        m_chiarezza->clear();
        return;
    }
    for (int r = 0; r < 3; ++r)
        riempi(r, &verifica->affidabilita.at(r), false);
    // Only the fourth clarity criterion (row 6) is shown as a percentage.
    for (int r = 0; r < 6; ++r)
        riempi(3 + r, &verifica->chiarezza.at(r), r == 3);
    m_affidabilita->setText(verifica->sintesiAffidabilita());
    m_chiarezza->setText(verifica->sintesiChiarezza());
}
