// SPDX-License-Identifier: GPL-3.0-or-later
#include "disegnomappa.h"

#include <QFontMetricsF>
#include <QImage>
#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

// Maps t to a colour by linear blending between five fixed colour stops spaced evenly over [0, 1],
// so the map, its colour bar and any other caller share one scale.
QColor coloreMappa(double t)
{
    static constexpr std::array<std::array<double, 3>, 5> tappe{{
        {68, 1, 84}, {59, 82, 139}, {33, 145, 140}, {94, 201, 98}, {253, 231, 37}}};
    // A non-finite t counts as 0, and t is clamped before it is scaled to the stop index range 0
    // to 4. For example, t = 0.6 becomes 2.4.
    t = std::clamp(std::isfinite(t) ? t : 0.0, 0.0, 1.0) * double(tappe.size() - 1);
    // The index is capped at the second-to-last stop so that i + 1 stays valid. At t = 1 the
    // scaled value is 4, i becomes 3 and u becomes 1, which gives exactly the last stop.
    const size_t i = std::min(size_t(t), tappe.size() - 2);
    const double u = t - double(i);
    const auto mescola = [&](int c) { return int(std::lround(tappe[i][c] * (1.0 - u) + tappe[i + 1][c] * u)); };
    return QColor(mescola(0), mescola(1), mescola(2));
}

namespace {

// Formats with three significant digits and the default locale's decimal separator, for both the
// frequency ticks and the colour-scale figures.
QString testoNumero(double v)
{
    return QLocale().toString(v, 'g', 3);
}

} // namespace

void disegnaMappaDirezionale(QPainter &p, const QRectF &target, const DatiMappa &dati, const StileGrafico &stile)
{
    p.save();
    p.setClipRect(target);
    p.fillRect(target, stile.sfondo);
    p.setFont(stile.carattere);
    const QFontMetricsF fm(stile.carattere, p.device());
    const double h = fm.height(), m = fm.averageCharWidth();
    const qsizetype nf = dati.frequenze.size(), na = dati.azimut.size();
    // At least two frequencies are needed to span the logarithmic axis, and valori must hold
    // exactly one value per frequency and azimuth. Anything else gets a centred notice instead of
    // a map.
    if (nf < 2 || na < 1 || dati.valori.size() != size_t(nf * na)) {
        p.setPen(stile.testo);
        p.drawText(target, Qt::AlignCenter, u"Nessuna mappa direzionale"_s);
        p.restore();
        return;
    }

    // Plot area: azimuth labels on the left, frequencies below, the colour scale on the right.
    const double sinistra = fm.horizontalAdvance(u"180°"_s) + 2.5 * m;
    // The scale's figures get the width of a five-character sample plus margin, so labels of that
    // length fit to the right of the bar.
    const double scalaLarga = 2.0 * m, scalaTesto = fm.horizontalAdvance(u"00,00"_s) + 2.0 * m;
    // The titles above; the scale's top figure, centred on the top edge, clears them.
    const QRectF area(target.left() + sinistra, target.top() + 1.7 * h,
                      target.width() - sinistra - scalaLarga - scalaTesto - 3.0 * m, target.height() - 4.2 * h);
    // A target too small for a usable plot is left with only its background.
    if (area.width() < 10.0 || area.height() < 10.0) {
        p.restore();
        return;
    }
    const double fMin = dati.frequenze.first(), fMax = dati.frequenze.last();
    // The first azimuth step is used for every cell. A lone azimuth gets a 180° step, so its row
    // covers the whole half-turn.
    const double passoA = na > 1 ? dati.azimut[1] - dati.azimut[0] : 180.0;
    // Each azimuth sits at the centre of its row. For azimuths 0, 10, … 170, the range runs from
    // −5 to 175.
    const double aMin = dati.azimut.first() - passoA / 2.0, aMax = dati.azimut.last() + passoA / 2.0;
    // Logarithmic placement: fMin maps to the left edge and fMax to the right. With 0.5 to 50 Hz,
    // 5 Hz lands exactly halfway.
    const auto x = [&](double f) { return area.left() + area.width() * std::log(f / fMin) / std::log(fMax / fMin); };
    const auto y = [&](double a) { return area.bottom() - area.height() * (a - aMin) / (aMax - aMin); };

    // The value range is taken over finite values only, so NaN or infinite cells do not stretch
    // the colour scale.
    double vMin = dati.valori.front(), vMax = vMin;
    for (double v : dati.valori) {
        if (std::isfinite(v)) {
            vMin = std::min(vMin, v);
            vMax = std::max(vMax, v);
        }
    }
    // A flat map, where vMin equals vMax, divides by 1 instead of 0, so every cell takes the
    // bottom colour.
    const double ampiezza = vMax > vMin ? vMax - vMin : 1.0;

    // One pixel per frequency and azimuth; the log-spaced frequencies are even along x.
    QImage immagine(int(nf), int(na), QImage::Format_RGB32);
    // Image row 0 is the top, so azimuth index a goes to row na − 1 − a. This puts the first
    // azimuth at the bottom, matching y(). drawImage then stretches the nf × na pixels over the
    // plot area.
    for (qsizetype a = 0; a < na; ++a)
        for (qsizetype q = 0; q < nf; ++q)
            immagine.setPixelColor(int(q), int(na - 1 - a), coloreMappa((dati.valori[size_t(a * nf + q)] - vMin) / ampiezza));
    p.drawImage(area, immagine);

    // Axes.
    p.setPen(QPen(stile.testo, 0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(area);
    // Tick decades start at the power of ten at or below fMin. Within each decade, ticks are
    // placed at 1, 2 and 5 times the decade, with a 0.1% tolerance at the ends. For 0.5 to 50 Hz
    // this gives 0.5, 1, 2, 5, 10, 20 and 50.
    for (double decade = std::pow(10.0, std::floor(std::log10(fMin))); decade <= fMax; decade *= 10.0) {
        for (double k : {1.0, 2.0, 5.0}) {
            const double f = decade * k;
            if (f < fMin * 0.999 || f > fMax * 1.001)
                continue;
            const double xf = x(f);
            p.drawLine(QPointF(xf, area.bottom()), QPointF(xf, area.bottom() + 0.3 * h));
            const QString t = testoNumero(f);
            p.drawText(QPointF(xf - fm.horizontalAdvance(t) / 2.0, area.bottom() + 0.3 * h + fm.ascent()), t);
        }
    }
    const QString titoloX = u"Frequenza (Hz)"_s;
    p.drawText(QPointF(area.center().x() - fm.horizontalAdvance(titoloX) / 2.0, area.bottom() + 1.4 * h + fm.ascent()), titoloX);
    // Azimuth labels are every 30° from 0 to 180, limited to those inside the drawn range.
    for (int a = 0; a <= 180; a += 30) {
        if (a < aMin || a > aMax)
            continue;
        const double ya = y(a);
        p.drawLine(QPointF(area.left() - 0.6 * m, ya), QPointF(area.left(), ya));
        const QString t = u"%1°"_s.arg(a);
        p.drawText(QPointF(area.left() - m - fm.horizontalAdvance(t), ya + fm.ascent() / 2.0 - fm.descent() / 2.0), t);
    }
    p.drawText(QPointF(target.left() + 0.5 * m, target.top() + fm.ascent()), u"Azimut"_s);

    // The building's directions.
    if (dati.direzioneL) {
        for (int d = 0; d < 2; ++d) {
            // Draws L at direzioneL and T at 90° from it, both folded into [0, 180). For example,
            // 100° gives L at 100 and T at 10, and −20° becomes 160.
            double a = std::fmod(*dati.direzioneL + 90.0 * d, 180.0);
            if (a < 0.0)
                a += 180.0;
            // An angle above the top edge is moved down half a turn. For example, 178° with a top
            // of 175 is drawn at −2°, which is still inside the bottom half-row.
            if (a > aMax)
                a -= 180.0;
            const double ya = y(a);
            // The pen is never thinner than one unit, even with a small font.
            p.setPen(QPen(Qt::white, std::max(1.0, m / 5.0), Qt::DashLine));
            p.drawLine(QPointF(area.left(), ya), QPointF(area.right(), ya));
            const QString t = d == 0 ? u"L"_s : u"T"_s;
            // The letter sits in a near-opaque white box at the right edge, centred on its line,
            // so it stays readable over any colour.
            const QRectF box(area.right() - fm.horizontalAdvance(t) - 1.6 * m, ya - h / 2.0, fm.horizontalAdvance(t) + m, h);
            p.fillRect(box, QColor(255, 255, 255, 210));
            p.setPen(Qt::black);
            p.drawText(box, Qt::AlignCenter, t);
        }
    }

    // Colour scale.
    const QRectF barra(area.right() + 1.5 * m, area.top(), scalaLarga, area.height());
    // Sixty-four bands, each coloured at its midpoint. Each band is half a unit taller than its
    // share, so neighbouring bands overlap and no seam shows between them.
    for (int i = 0; i < 64; ++i) {
        const QRectF fascia(barra.left(), barra.bottom() - barra.height() * (i + 1) / 64.0, barra.width(), barra.height() / 64.0 + 0.5);
        p.fillRect(fascia, coloreMappa((i + 0.5) / 64.0));
    }
    p.setPen(QPen(stile.testo, 0));
    p.drawRect(barra);
    // Five figures, from vMin at the bottom to vMin + ampiezza at the top. These are the same
    // values the pixels were scaled by.
    for (int i = 0; i <= 4; ++i) {
        const double v = vMin + ampiezza * i / 4.0;
        const double yv = barra.bottom() - barra.height() * i / 4.0;
        p.drawLine(QPointF(barra.right(), yv), QPointF(barra.right() + 0.5 * m, yv));
        p.drawText(QPointF(barra.right() + m, yv + fm.ascent() / 2.0 - fm.descent() / 2.0), testoNumero(v));
    }
    p.drawText(QPointF(barra.left(), target.top() + fm.ascent()), u"H/V"_s);
    p.restore();
}

VistaMappaDirezionale::VistaMappaDirezionale(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void VistaMappaDirezionale::setDati(const DatiMappa &dati)
{
    // Keeps its own copy of the data and only schedules a repaint.
    m_dati = dati;
    update();
}

// The drawing colours and font come from the widget's palette and font, so the map follows the
// screen's current look.
StileGrafico VistaMappaDirezionale::stile() const
{
    StileGrafico s;
    s.sfondo = palette().color(QPalette::Base);
    s.testo = palette().color(QPalette::Text);
    s.griglia = palette().color(QPalette::Midlight);
    s.carattere = font();
    return s;
}

QSize VistaMappaDirezionale::sizeHint() const
{
    // The preferred and minimum sizes are in average character widths and line heights, so they
    // scale with the font.
    return QSize(fontMetrics().averageCharWidth() * 80, fontMetrics().height() * 24);
}

QSize VistaMappaDirezionale::minimumSizeHint() const
{
    return QSize(fontMetrics().averageCharWidth() * 50, fontMetrics().height() * 12);
}

void VistaMappaDirezionale::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Draws over the whole widget with the same function used for pictures and PDF pages.
    disegnaMappaDirezionale(p, QRectF(rect()), m_dati, stile());
}
