// SPDX-License-Identifier: GPL-3.0-or-later
#include "disegnoprofilo.h"

#include "numeri.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace disegnoprofilo {

namespace {

// A round step giving about `quanti` divisions of `ampiezza`.
double passoTondo(double ampiezza, int quanti)
{
    // The raw step is rounded up to 1, 2, 5 or 10 times its power of ten. For ampiezza 730 with
    // quanti 5, the raw step is 146 and the power is 100; 1·100 is too small, so the step is 200.
    const double grezzo = ampiezza / quanti;
    const double potenza = std::pow(10.0, std::floor(std::log10(grezzo)));
    for (const double m : {1.0, 2.0, 5.0, 10.0}) {
        if (m * potenza >= grezzo)
            return m * potenza;
    }
    return 10.0 * potenza;
}

// The plotting rectangle inside `area`, leaving room for the axis labels.
QRectF interno(const QPainter &pittore, const QRectF &area)
{
    // Margins: room for five digits on the left, 1.6 lines on top for the title, two digit widths
    // on the right and 1.8 lines below for the axis figures.
    const QFontMetricsF fm(pittore.font());
    return area.adjusted(fm.horizontalAdvance(u"00000"_s) + 6, fm.height() * 1.6, -fm.horizontalAdvance(u"0"_s) * 2,
                         -fm.height() * 1.8);
}

void titolo(QPainter &pittore, const QRectF &area, const QString &testo)
{
    const QFontMetricsF fm(pittore.font());
    pittore.drawText(QRectF(area.left(), area.top(), area.width(), fm.height() * 1.4), Qt::AlignCenter, testo);
}

// The figure's title and the framed plotting rectangle, which it returns. Leaves the painter
// saved: the caller restores it.
QRectF apriFigura(QPainter &pittore, const QRectF &area, const QString &testo)
{
    // This save is paired with the restore that each caller makes on every return path.
    // Antialiasing is off so the frame and grid lines stay crisp; only the curves turn it back on.
    pittore.save();
    pittore.setRenderHint(QPainter::Antialiasing, false);
    titolo(pittore, area, testo);
    const QRectF r = interno(pittore, area);
    pittore.setPen(QPen(Qt::black, 0));
    pittore.drawRect(r);
    return r;
}

} // namespace

void disegnaVs(QPainter &pittore, const QRectF &area, const profilo::Profilo &p)
{
    const QRectF r = apriFigura(pittore, area, u"Vs (m/s) e profondità (m)"_s);
    // With no layers, only the title and the empty frame are drawn.
    if (p.strati.isEmpty()) {
        pittore.restore();
        return;
    }
    double profondita = 0.0;
    // The half-space is included in the maximum speed, so its step always fits on the axis.
    double vsMassima = p.semispazio.vs;
    for (const profilo::Strato &s : p.strati) {
        profondita += s.spessore;
        vsMassima = std::max(vsMassima, s.vs);
    }
    // The plot goes 20% deeper than the layers. For 30 m of layers, the axis reaches 36 m, and the
    // half-space fills the last 6 m.
    const double fondo = profondita * 1.2;
    const double passoVs = passoTondo(vsMassima, 5);
    // The axis end is 5% above the fastest speed, rounded up to a whole step. For 730 m/s with a
    // step of 200, 766.5 / 200 rounds up to 4, so the end is 800.
    const double vsFine = std::ceil(vsMassima * 1.05 / passoVs) * passoVs;
    const double passoZ = passoTondo(fondo, 6);
    auto x = [&](double vs) { return r.left() + vs / vsFine * r.width(); };
    auto y = [&](double z) { return r.top() + z / fondo * r.height(); };

    const QFontMetricsF fm(pittore.font());
    pittore.setPen(QPen(QColor(0xc8, 0xc8, 0xc8), 0, Qt::DotLine));
    // The grid skips 0 and the axis end, because the frame already draws those lines. The 1e-6
    // tolerance stops summed steps from adding or dropping a line through rounding.
    for (double v = passoVs; v < vsFine - passoVs * 1e-6; v += passoVs)
        pittore.drawLine(QPointF(x(v), r.top()), QPointF(x(v), r.bottom()));
    for (double z = passoZ; z < fondo - passoZ * 1e-6; z += passoZ)
        pittore.drawLine(QPointF(r.left(), y(z)), QPointF(r.right(), y(z)));
    pittore.setPen(QPen(Qt::black, 0));
    // Unlike the grid, the figures include both 0 and the axis end.
    for (double v = 0.0; v <= vsFine + passoVs * 1e-6; v += passoVs) {
        const QString t = numeri::mostra(v);
        pittore.drawText(QPointF(x(v) - fm.horizontalAdvance(t) / 2, r.bottom() + fm.ascent() + 2), t);
    }
    for (double z = 0.0; z <= fondo + passoZ * 1e-6; z += passoZ) {
        const QString t = numeri::mostra(z);
        pittore.drawText(QPointF(r.left() - fm.horizontalAdvance(t) - 4, y(z) + fm.ascent() / 2 - 1), t);
    }

    QPainterPath passi;
    double z = 0.0;
    // The step path starts at depth 0 with the first layer's speed. For each layer it runs down to
    // that layer's base, then across to the next speed, which is the half-space's speed after the
    // last layer. Finally it runs down to the bottom of the plot.
    passi.moveTo(x(p.strati.first().vs), y(0.0));
    for (int i = 0; i < p.strati.size(); ++i) {
        const double sotto = z + p.strati.at(i).spessore;
        passi.lineTo(x(p.strati.at(i).vs), y(sotto));
        const double prossima = i + 1 < p.strati.size() ? p.strati.at(i + 1).vs : p.semispazio.vs;
        passi.lineTo(x(prossima), y(sotto));
        z = sotto;
    }
    passi.lineTo(x(p.semispazio.vs), y(fondo));
    pittore.setRenderHint(QPainter::Antialiasing, true);
    pittore.setPen(QPen(QColor(0x1f, 0x4e, 0x9a), 2));
    pittore.drawPath(passi);
    // The half-space's top.
    pittore.setPen(QPen(QColor(0x80, 0x50, 0x20), 1, Qt::DashLine));
    // The dashed line sits at the summed layer thickness, which is where the half-space begins.
    pittore.drawLine(QPointF(r.left(), y(profondita)), QPointF(r.right(), y(profondita)));
    pittore.restore();
}

void disegnaFunzione(QPainter &pittore, const QRectF &area, const profilo::FunzioneTrasferimento &ft)
{
    const QRectF r = apriFigura(pittore, area, u"Funzione di trasferimento (f, Hz)"_s);
    if (ft.vuota()) {
        pittore.restore();
        return;
    }
    const double fMin = ft.frequenze.front();
    const double fMax = ft.frequenze.back();
    // The amplitude axis is scaled from the highest sample and rounded up the same way as the Vs
    // axis.
    const double aMax = *std::max_element(ft.ampiezze.begin(), ft.ampiezze.end());
    const double passoA = passoTondo(aMax, 5);
    const double aFine = std::ceil(aMax * 1.05 / passoA) * passoA;
    auto x = [&](double f) { return r.left() + std::log(f / fMin) / std::log(fMax / fMin) * r.width(); };
    auto y = [&](double a) { return r.bottom() - a / aFine * r.height(); };

    const QFontMetricsF fm(pittore.font());
    // Each decade gets lines at 1 to 9 times its value: solid at the decade itself and dotted
    // elsewhere. Figures go on the decades, and also on 5·decade when that lies past half of fMax.
    // For example, with fMax at 8 Hz, 5 Hz is labelled.
    for (double decade = std::pow(10.0, std::floor(std::log10(fMin))); decade <= fMax; decade *= 10.0) {
        for (int m = 1; m <= 9; ++m) {
            const double f = decade * m;
            if (f < fMin * (1 - 1e-9) || f > fMax * (1 + 1e-9))
                continue;
            pittore.setPen(QPen(QColor(0xc8, 0xc8, 0xc8), 0, m == 1 ? Qt::SolidLine : Qt::DotLine));
            pittore.drawLine(QPointF(x(f), r.top()), QPointF(x(f), r.bottom()));
            if (m == 1 || (m == 5 && f * 2 > fMax)) {
                pittore.setPen(QPen(Qt::black, 0));
                const QString t = numeri::mostra(f);
                pittore.drawText(QPointF(x(f) - fm.horizontalAdvance(t) / 2, r.bottom() + fm.ascent() + 2), t);
            }
        }
    }
    pittore.setPen(QPen(Qt::black, 0));
    for (double a = 0.0; a <= aFine + passoA * 1e-6; a += passoA) {
        const QString t = numeri::mostra(a);
        pittore.drawText(QPointF(r.left() - fm.horizontalAdvance(t) - 4, y(a) + fm.ascent() / 2 - 1), t);
    }

    // Points sharing a pixel column drawn as that column's lowest and highest: the same picture,
    // and a stroke of a few hundred points instead of 2048.
    QPolygonF curva;
    curva.reserve(static_cast<qsizetype>(2 * r.width()) + 4);
    // INT_MIN marks that no column has been started yet, so the first sample flushes nothing.
    int colonna = std::numeric_limits<int>::min();
    double alto = 0.0, basso = 0.0, ultimoY = 0.0;
    for (std::size_t i = 0; i < ft.frequenze.size(); ++i) {
        const double px = x(ft.frequenze[i]);
        const double py = y(ft.ampiezze[i]);
        const int c = static_cast<int>(std::floor(px));
        // When a sample falls into a new column, the previous column is written as its top point,
        // its bottom point if that differs, and then its last point. The polyline therefore leaves
        // each column where the data actually ended and continues from there.
        if (c != colonna) {
            if (colonna != std::numeric_limits<int>::min()) {
                curva.append(QPointF(colonna + 0.5, alto));
                if (basso != alto)
                    curva.append(QPointF(colonna + 0.5, basso));
                curva.append(QPointF(colonna + 0.5, ultimoY));
            }
            colonna = c;
            alto = basso = py;
        }
        // Screen y grows downwards, so alto, the minimum y, is the highest amplitude in the
        // column.
        alto = std::min(alto, py);
        basso = std::max(basso, py);
        ultimoY = py;
    }
    curva.append(QPointF(colonna + 0.5, ultimoY));
    pittore.setRenderHint(QPainter::Antialiasing, true);
    pittore.setPen(QPen(QColor(0xb0, 0x20, 0x20), 1.5));
    pittore.drawPolyline(curva);
    pittore.setPen(QPen(Qt::black, 1));
    for (int i = 0; i < ft.picchi.size(); ++i) {
        const profilo::Picco &pk = ft.picchi.at(i);
        const QPointF punto(x(pk.frequenza), y(pk.ampiezza));
        pittore.drawEllipse(punto, 3, 3);
        // Peaks are numbered by their position in picchi, starting at f0.
        const QString t = u"f%1 = %2 Hz"_s.arg(i).arg(numeri::mostraBreve(pk.frequenza));
        // Left of the peak where the text would leave the frame.
        const double larghezza = fm.horizontalAdvance(t);
        // The label moves to the left of its marker whenever it would cross the right edge of the
        // frame.
        const double sx = punto.x() + 5 + larghezza > r.right() ? punto.x() - 5 - larghezza : punto.x() + 5;
        pittore.drawText(QPointF(sx, punto.y() - 4), t);
    }
    pittore.restore();
}

} // namespace disegnoprofilo
