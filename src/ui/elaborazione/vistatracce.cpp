// SPDX-License-Identifier: GPL-3.0-or-later
#include "vistatracce.h"

#include "numeri.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QColor coloreTenuta(60, 170, 60, 55);
const QColor coloreRifiutata(220, 60, 40, 70);
const QColor coloreEsclusa(120, 120, 120, 80);

QColor coloreDi(StatoFinestra stato)
{
    switch (stato) {
    case StatoFinestra::Valida: return coloreTenuta;
    case StatoFinestra::RifiutataAntitrigger:
    case StatoFinestra::RifiutataFrequenza: return coloreRifiutata;
    case StatoFinestra::EsclusaUtente: break;
    }
    return coloreEsclusa;
}

} // namespace

VistaTracce::VistaTracce(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
    setToolTip(u"Un clic su una finestra la toglie dal calcolo o ve la rimette"_s);
}

void VistaTracce::setRegistrazione(std::shared_ptr<const Registrazione> registrazione)
{
    m_registrazione = std::move(registrazione);
    m_finestre.clear();
    update();
}

void VistaTracce::setFinestre(const std::vector<FinestraHV> &finestre, qsizetype campioniFinestra)
{
    m_finestre = finestre;
    m_campioniFinestra = campioniFinestra;
    update();
}

QSize VistaTracce::sizeHint() const
{
    return {700, fontMetrics().height() * 14};
}

QSize VistaTracce::minimumSizeHint() const
{
    return {300, fontMetrics().height() * 8};
}

QRectF VistaTracce::area() const
{
    const double riga = fontMetrics().height();
    return QRectF(rect()).adjusted(riga * 2.0, riga * 0.5, -riga, -riga * 2.6);
}

double VistaTracce::xDi(double campione) const
{
    const QRectF a = area();
    const double n = m_registrazione ? static_cast<double>(std::max<qsizetype>(1, m_registrazione->campioni())) : 1.0;
    return a.left() + a.width() * campione / n;
}

QRectF VistaTracce::rettangoloFinestra(int i) const
{
    if (i < 0 || i >= static_cast<int>(m_finestre.size()))
        return {};
    const QRectF a = area();
    const double x0 = xDi(static_cast<double>(m_finestre[static_cast<size_t>(i)].inizio));
    const double x1 = xDi(static_cast<double>(m_finestre[static_cast<size_t>(i)].inizio + m_campioniFinestra));
    return QRectF(x0, a.top(), std::max(1.0, x1 - x0), a.height());
}

int VistaTracce::finestraIn(double x) const
{
    int scelta = -1;
    double distanza = 0.0;
    for (int i = 0; i < static_cast<int>(m_finestre.size()); ++i) {
        const QRectF r = rettangoloFinestra(i);
        if (x < r.left() || x > r.right())
            continue;
        const double d = std::fabs(x - r.center().x());
        if (scelta < 0 || d < distanza) {
            scelta = i;
            distanza = d;
        }
    }
    return scelta;
}

void VistaTracce::mouseReleaseEvent(QMouseEvent *evento)
{
    if (evento->button() == Qt::LeftButton && area().contains(evento->position())) {
        const int i = finestraIn(evento->position().x());
        if (i >= 0)
            emit finestraCliccata(i);
    }
    QWidget::mouseReleaseEvent(evento);
}

void VistaTracce::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Base));
    const QRectF a = area();
    const QFontMetricsF fm(font());
    p.setPen(palette().color(QPalette::Text));
    if (!m_registrazione || m_registrazione->campioni() == 0) {
        p.drawText(a, Qt::AlignCenter, u"Nessuna registrazione elaborata"_s);
        return;
    }
    const Registrazione &r = *m_registrazione;

    // The windows first, behind the traces.
    for (int i = 0; i < static_cast<int>(m_finestre.size()); ++i) {
        QRectF b = rettangoloFinestra(i);
        p.fillRect(b, coloreDi(m_finestre[static_cast<size_t>(i)].stato));
    }

    // Three strips; each scaled to its own largest excursion, so that a quiet vertical still shows.
    const double altezza = a.height() / 3.0;
    const int colonne = std::max(1, static_cast<int>(std::floor(a.width())));
    const qsizetype n = r.campioni();
    const char *const nomi[] = {"Z", "N", "E"};
    for (int c = 0; c < 3; ++c) {
        const std::vector<float> &dati = r.zne[static_cast<size_t>(c)];
        std::vector<float> minimi(static_cast<size_t>(colonne)), massimi(static_cast<size_t>(colonne));
        double media = 0.0;
        for (float v : dati)
            media += v;
        media /= static_cast<double>(std::max<qsizetype>(1, n));
        float estremo = 0.0f;
        for (int k = 0; k < colonne; ++k) {
            const qsizetype da = n * k / colonne;
            const qsizetype a2 = std::max(da + 1, n * (k + 1) / colonne);
            float lo = dati[static_cast<size_t>(da)], hi = lo;
            for (qsizetype j = da + 1; j < a2 && j < n; ++j) {
                lo = std::min(lo, dati[static_cast<size_t>(j)]);
                hi = std::max(hi, dati[static_cast<size_t>(j)]);
            }
            minimi[static_cast<size_t>(k)] = lo - static_cast<float>(media);
            massimi[static_cast<size_t>(k)] = hi - static_cast<float>(media);
            estremo = std::max({estremo, std::fabs(minimi[static_cast<size_t>(k)]), std::fabs(massimi[static_cast<size_t>(k)])});
        }
        const double centro = a.top() + altezza * (c + 0.5);
        const double scala = estremo > 0.0f ? altezza * 0.45 / estremo : 0.0;
        p.setPen(QPen(QColor(30, 30, 30), 1.0));
        for (int k = 0; k < colonne; ++k) {
            const double x = std::floor(a.left()) + k + 0.5;
            p.drawLine(QPointF(x, centro - massimi[static_cast<size_t>(k)] * scala),
                       QPointF(x, centro - minimi[static_cast<size_t>(k)] * scala + 0.5));
        }
        p.setPen(palette().color(QPalette::Text));
        p.drawText(QPointF(rect().left() + fm.height() * 0.5, centro + fm.ascent() / 2.0), QString::fromLatin1(nomi[c]));
    }

    // Frame and a time axis in minutes.
    p.setPen(QPen(palette().color(QPalette::Text), 0));
    p.drawRect(a);
    const double durata = r.durata();
    const double minuti = durata / 60.0;
    const double passi[] = {0.5, 1, 2, 5, 10, 15, 30, 60, 120, 240};
    double passo = passi[0];
    for (double s : passi) {
        passo = s;
        if (a.width() * s / std::max(minuti, 1e-9) >= fm.horizontalAdvance(u"0000"_s) * 2.0)
            break;
    }
    for (double m = 0.0; m <= minuti + 1e-9; m += passo) {
        const double x = a.left() + a.width() * (m * 60.0) / durata;
        p.drawLine(QPointF(x, a.bottom()), QPointF(x, a.bottom() + fm.height() * 0.3));
        const QString t = numeri::mostraBreve(m);
        p.drawText(QPointF(x - fm.horizontalAdvance(t) / 2.0, a.bottom() + fm.height() * 0.3 + fm.ascent()), t);
    }
    const QString titolo = u"Tempo (min)"_s;
    p.drawText(QPointF(a.right() - fm.horizontalAdvance(titolo), a.bottom() + fm.height() * 1.3 + fm.ascent()), titolo);
}
