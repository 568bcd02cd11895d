// SPDX-License-Identifier: GPL-3.0-or-later
#include "disegnohv.h"

#include "numeri.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The double-resonance band around a building frequency.
constexpr double fattoreRisonanza = 1.5;

// With a device, the metrics follow its resolution, so margins measured here match what a printer
// or PDF painter draws; without one they use the screen's.
QFontMetricsF metriche(const StileGrafico &stile, const QPaintDevice *dispositivo)
{
    return dispositivo ? QFontMetricsF(stile.carattere, dispositivo) : QFontMetricsF(stile.carattere);
}

// The nearest value of the 1-2-5 sequence at or below (or above) `v`.
double arrotonda125(double v, bool versoAlto)
{
    // Expects a positive finite v. The decade is the power of ten at or below v and the steps are
    // tried from it: v = 0.34 gives 0.5 upwards and 0.2 downwards, v = 20 gives 20 both ways.
    const double decade = std::pow(10.0, std::floor(std::log10(v)));
    const double passi[] = {1.0, 2.0, 5.0, 10.0};
    if (versoAlto) {
        for (double m : passi) {
            // The 1e-12 tolerance stops a value that already is a step, but carries rounding error
            // from log10 and pow, from moving on to the next one.
            if (m * decade >= v * (1.0 - 1e-12))
                return m * decade;
        }
        return 10.0 * decade;
    }
    for (auto it = std::rbegin(passi); it != std::rend(passi); ++it) {
        if (*it * decade <= v * (1.0 + 1e-12))
            return *it * decade;
    }
    return decade;
}

// A step of the 1-2-5 sequence giving about five divisions up to `massimo`.
double passoAmpiezze(double massimo)
{
    // A fifth of the maximum rounded up, so the maximum spans at most five steps: 7.35 gives 1.47,
    // rounded to 2.
    return arrotonda125(massimo / 5.0, true);
}

double sigmaIn(const CurvaHV &c, qsizetype i)
{
    return c.haSigma() ? c.sigma.at(i) : 1.0;
}

// The frequency labels above the plot: one row per label unless it overlaps none before it.
struct Etichetta
{
    QString testo;
    double hz = 0.0;
    QColor colore;
};

// Sorts the labels by frequency and gives each a row; returns the number of rows.
int righeEtichette(QList<Etichetta> &etichette, const QFontMetricsF &fm, const ScalaHV &scala, QList<int> *riga = nullptr)
{
    std::sort(etichette.begin(), etichette.end(), [](const Etichetta &a, const Etichetta &b) { return a.hz < b.hz; });
    QList<double> fineRiga; // right edge of the last label in each row
    if (riga)
        riga->clear();
    for (const Etichetta &e : etichette) {
        const double larghezza = fm.horizontalAdvance(e.testo);
        const double sinistra = scala.x(e.hz) - larghezza / 2.0;
        qsizetype r = 0;
        // Greedy placement: a label takes the first row whose last right edge, plus one average
        // character of gap, lies left of its own left edge; labels at 2 and 2.1 Hz that would
        // touch go to rows 0 and 1, and one further right can return to row 0.
        while (r < fineRiga.size() && fineRiga.at(r) + fm.averageCharWidth() > sinistra)
            ++r;
        if (r == fineRiga.size())
            fineRiga.append(0.0);
        fineRiga[r] = sinistra + larghezza;
        if (riga)
            riga->append(static_cast<int>(r));
    }
    return static_cast<int>(fineRiga.size());
}

QList<Etichetta> etichetteDi(const DatiHV &dati)
{
    QList<Etichetta> etichette;
    if (dati.f0)
        etichette.append({u"f0"_s, *dati.f0, coloriHV::f0});
    for (const FrequenzaEdificio &e : dati.edificio) {
        // The same positive, finite filter the building lines use, so every label has its line.
        if (e.hz > 0.0 && std::isfinite(e.hz))
            etichette.append({e.etichetta, e.hz, coloriHV::edificio});
    }
    return etichette;
}

// The legend under the axis title: only what the drawing holds, in as many rows as the width
// asks for.
struct VoceLegenda
{
    QString testo;
    QColor colore;
    bool riempita = false; // a shaded band rather than a line
};

QList<VoceLegenda> vociLegenda(const DatiHV &dati)
{
    QList<VoceLegenda> voci;
    // Entries follow the drawing's order of elements and appear only when their element has data.
    if (dati.curva && dati.curva->size() > 0) {
        voci.append({u"curva H/V media"_s, coloriHV::curva, false});
        if (dati.curva->haSigma())
            voci.append({u"± σ"_s, coloriHV::bandaCurva, true});
        if (!dati.curveFinestre.isEmpty())
            voci.append({u"finestre"_s, coloriHV::finestre, false});
    }
    if (dati.f0) {
        voci.append({u"f0"_s, coloriHV::f0, false});
        if (dati.sigmaF && *dati.sigmaF > 0.0)
            voci.append({u"± σf"_s, coloriHV::bandaF0, true});
    }
    const bool edificio = std::any_of(dati.edificio.cbegin(), dati.edificio.cend(),
                                      [](const FrequenzaEdificio &e) { return e.hz > 0.0 && std::isfinite(e.hz); });
    if (dati.sovrapposta && !dati.sovrapposta->frequenze.isEmpty())
        voci.append({dati.sovrapposta->etichetta + u" (scala a destra)"_s, coloriHV::sovrapposta, false});
    if (edificio) {
        voci.append({u"fabbricato"_s, coloriHV::edificio, false});
        voci.append({u"banda di doppia risonanza (F/1,5 – 1,5·F)"_s, coloriHV::bandaRisonanza, true});
    }
    return voci;
}

// Each entry's row and left edge, for a width; returns the number of rows.
int disponiLegenda(const QList<VoceLegenda> &voci, const QFontMetricsF &fm, double larghezza, QList<QPointF> *posti = nullptr)
{
    const double campione = fm.height() * 1.4;
    const double spazio = fm.averageCharWidth() * 2.5;
    int riga = 0;
    double x = 0.0;
    for (const VoceLegenda &v : voci) {
        const double w = campione + fm.averageCharWidth() * 0.6 + fm.horizontalAdvance(v.testo);
        // A wrap only when something already sits on the row, so an entry wider than the whole
        // width still gets a row of its own instead of leaving one empty.
        if (x > 0.0 && x + w > larghezza) {
            ++riga;
            x = 0.0;
        }
        if (posti)
            posti->append(QPointF(x, riga));
        x += w + spazio;
    }
    // The last entry's row plus one, or zero for an empty legend; scalaCurvaHV reserves 1.2 lines
    // for each row.
    return voci.isEmpty() ? 0 : riga + 1;
}

// The points of a long curve reduced to the lowest and highest per pixel column, so that a
// curve of 10^5 points costs what one of a few hundred does and looks the same.
template<typename Y>
QPolygonF tracciato(const CurvaHV &c, const ScalaHV &s, Y &&y)
{
    QPolygonF punti;
    punti.reserve(std::min<qsizetype>(c.size(), static_cast<qsizetype>(4 * s.area.width()) + 4));
    qsizetype i = 0;
    while (i < c.size()) {
        const double x = s.x(c.frequenze.at(i));
        // Points are grouped in runs of consecutive indices falling in the same pixel column; a
        // run keeps its first point, its lowest and highest y and its last point, so a run of 1000
        // points costs four.
        const double colonna = std::floor(x);
        double alto = y(i), basso = alto, primo = alto, ultimo = alto;
        qsizetype j = i + 1;
        while (j < c.size() && std::floor(s.x(c.frequenze.at(j))) == colonna) {
            const double v = y(j);
            alto = std::min(alto, v);
            basso = std::max(basso, v);
            ultimo = v;
            ++j;
        }
        punti.append(QPointF(x, primo));
        // With two points the extremes are the first and last themselves, so min and max are added
        // only for three or more.
        if (j - i > 2) {
            punti.append(QPointF(x, alto));
            punti.append(QPointF(x, basso));
        }
        if (j - i > 1)
            punti.append(QPointF(s.x(c.frequenze.at(j - 1)), ultimo));
        i = j;
    }
    return punti;
}

} // namespace

double ScalaHV::x(double f) const
{
    // Logarithmic axis: with fMin 1 and fMax 100, f = 10 gives t = 0.5, half-way across the area.
    const double t = (std::log10(f) - std::log10(fMin)) / (std::log10(fMax) - std::log10(fMin));
    return area.left() + t * area.width();
}

double ScalaHV::y(double a) const
{
    // Linear from 0 at the bottom edge to aMax at the top; yDestra does the same for the
    // right-hand scale.
    return area.bottom() - a / aMax * area.height();
}

double ScalaHV::yDestra(double a) const
{
    return area.bottom() - a / aMaxDestra * area.height();
}

ScalaHV scalaCurvaHV(const QRectF &target, const DatiHV &dati, const StileGrafico &stile, const QPaintDevice *dispositivo)
{
    ScalaHV s;

    // The frequency range: the curve, f0 with its deviation, each building's band.
    double lo = std::numeric_limits<double>::infinity();
    double hi = 0.0;
    const auto includi = [&](double f) {
        // Non-positive and non-finite frequencies are ignored, as the axis is logarithmic.
        if (f > 0.0 && std::isfinite(f)) {
            lo = std::min(lo, f);
            hi = std::max(hi, f);
        }
    };
    if (dati.curva && dati.curva->size() > 0) {
        includi(dati.curva->frequenze.first());
        includi(dati.curva->frequenze.last());
    }
    if (dati.f0) {
        const double sf = dati.sigmaF.value_or(0.0);
        // Below f0 the nearer of f0 - σf and f0/1.2, above it the farther of f0 + σf and 1.2·f0:
        // f0 = 2 with σf = 0.1 spans 1.9 to 2.4, with σf = 1 it spans 1.667 to 3.
        includi(std::max(*dati.f0 - sf, *dati.f0 / 1.2));
        includi(*dati.f0 + std::max(sf, *dati.f0 * 0.2));
    }
    for (const FrequenzaEdificio &e : dati.edificio) {
        // Each building's resonance band with 5% to spare: 4 Hz spans about 2.54 to 6.3 Hz.
        includi(e.hz / (fattoreRisonanza * 1.05));
        includi(e.hz * fattoreRisonanza * 1.05);
    }
    // The overlaid curve spans its own range; without an H/V curve it sets the axis.
    const bool sovrapposta = dati.sovrapposta && !dati.sovrapposta->frequenze.isEmpty();
    if (sovrapposta && !(dati.curva && dati.curva->size() > 0)) {
        includi(dati.sovrapposta->frequenze.first());
        includi(dati.sovrapposta->frequenze.last());
    }
    // hi stays 0 when nothing was included, and the range is then left as the ScalaHV was built.
    if (hi > 0.0) {
        s.fMin = arrotonda125(lo, false);
        s.fMax = arrotonda125(hi, true);
        // Both ends can round to one value when everything sits on one 1-2-5 step: 2 and 2 give
        // fMin 2, then fMax becomes the step above 2.02, which is 5.
        if (s.fMax <= s.fMin)
            s.fMax = arrotonda125(s.fMin * 1.01, true);
    }

    // The amplitude range: up to the top of the ±σ band.
    if (dati.curva && dati.curva->size() > 0) {
        double massimo = 0.0;
        const CurvaHV &c = *dati.curva;
        // The top of the ±σ band, mean times sigma, at each point.
        for (qsizetype i = 0; i < c.size(); ++i)
            massimo = std::max(massimo, c.media.at(i) * sigmaIn(c, i));
        // The windows' curves count up to twice that, so that one wild window cannot flatten
        // the mean.
        double finestre = 0.0;
        for (const QList<double> &f : dati.curveFinestre) {
            for (qsizetype i = 0; i < std::min(f.size(), c.size()); ++i) {
                if (std::isfinite(f.at(i)))
                    finestre = std::max(finestre, f.at(i));
            }
        }
        // A mean band up to 3 with a window reaching 10 sets the maximum to 6.
        massimo = std::max(massimo, std::min(finestre, 2.0 * massimo));
        if (massimo > 0.0 && std::isfinite(massimo)) {
            // 5% headroom rounded up to a whole step: 3.4 becomes 3.57, the step is 1 and aMax is
            // 4.
            const double passo = passoAmpiezze(massimo * 1.05);
            s.aMax = std::ceil(massimo * 1.05 / passo) * passo;
            s.ampiezze = true;
        }
    }

    if (sovrapposta) {
        double massimo = 0.0;
        for (const double v : dati.sovrapposta->ampiezze) {
            if (std::isfinite(v))
                massimo = std::max(massimo, v);
        }
        if (massimo > 0.0) {
            const double passo = passoAmpiezze(massimo * 1.05);
            // The overlaid curve gets its own maximum the same way, for the right-hand scale.
            s.aMaxDestra = std::ceil(massimo * 1.05 / passo) * passo;
        }
    }

    // Margins: amplitude labels on the left, frequency labels and title below, the frequency
    // labels of f0 and the building above.
    const QFontMetricsF fm = metriche(stile, dispositivo);
    const double riga = fm.height();
    const double sinistra = fm.horizontalAdvance(u"00,0"_s) + riga;
    // Below: 2.6 lines for ticks and the axis title, then 1.2 lines per legend row, laid out on
    // the same width the drawing uses.
    const double sotto = riga * (2.6 + disponiLegenda(vociLegenda(dati), fm, target.width() - riga) * 1.2);
    // The right margin matches the left when the overlay's scale needs room for its labels.
    const double destra = s.aMaxDestra > 0.0 ? sinistra : riga;
    // The rows of labels depend on where they fall: measured on the area under one row.
    s.area = target.adjusted(sinistra, riga * 1.5, -destra, -sotto);
    QList<Etichetta> etichette = etichetteDi(dati);
    const int righe = std::max(1, righeEtichette(etichette, fm, s));
    s.area = target.adjusted(sinistra, riga * (righe + 0.5), -destra, -sotto);
    // A target too small for its margins still gets a one-pixel area, so the scale functions never
    // divide by a zero size.
    if (s.area.width() < 1.0 || s.area.height() < 1.0)
        s.area = QRectF(target.center(), QSizeF(1.0, 1.0));
    return s;
}

void disegnaCurvaHV(QPainter &p, const QRectF &target, const DatiHV &dati, const StileGrafico &stile)
{
    p.save();
    p.setClipRect(target);
    p.fillRect(target, stile.sfondo);
    p.setFont(stile.carattere);
    p.setRenderHint(QPainter::Antialiasing, true);

    const ScalaHV s = scalaCurvaHV(target, dati, stile, p.device());
    const QRectF &a = s.area;
    const QFontMetricsF fm(p.font(), p.device());
    const QColor griglia = stile.griglia.isValid() ? stile.griglia : QColor(215, 215, 215);
    // Vertical lines sit on whole units so that they stay sharp.
    const auto xNetta = [&](double f) { return std::round(s.x(f)); };

    const auto fascia = [&](double f1, double f2, const QColor &colore) {
        const double x1 = std::clamp(s.x(f1), a.left(), a.right());
        const double x2 = std::clamp(s.x(f2), a.left(), a.right());
        if (x2 > x1)
            p.fillRect(QRectF(x1, a.top(), x2 - x1, a.height()), colore);
    };

    // Double-resonance bands, under everything else.
    for (const FrequenzaEdificio &e : dati.edificio) {
        if (e.hz > 0.0 && std::isfinite(e.hz))
            fascia(e.hz / fattoreRisonanza, e.hz * fattoreRisonanza, coloriHV::bandaRisonanza);
    }

    // Grid: every 1..9 of each decade, the amplitude steps.
    p.setPen(QPen(griglia, 0));
    QList<double> etichetteX;
    // Decades from floor(log10 fMin) to ceil(log10 fMax), lines at 1..9 times each inside the
    // range: fMin 0.5 and fMax 20 give 0.5..0.9, 1..9, 10 and 20, labelled at 0.5, 1, 2, 5, 10 and
    // 20.
    for (int k = static_cast<int>(std::floor(std::log10(s.fMin))); k <= static_cast<int>(std::ceil(std::log10(s.fMax))); ++k) {
        const double decade = std::pow(10.0, k);
        for (int m = 1; m <= 9; ++m) {
            const double f = m * decade;
            if (f < s.fMin * (1 - 1e-9) || f > s.fMax * (1 + 1e-9))
                continue;
            p.drawLine(QPointF(xNetta(f) + 0.5, a.top()), QPointF(xNetta(f) + 0.5, a.bottom()));
            if (m == 1 || m == 2 || m == 5)
                etichetteX.append(f);
        }
    }
    const double passo = s.ampiezze ? passoAmpiezze(s.aMax) : 0.0;
    if (s.ampiezze) {
        for (double v = passo; v < s.aMax * (1 - 1e-9); v += passo)
            p.drawLine(QPointF(a.left(), std::round(s.y(v)) + 0.5), QPointF(a.right(), std::round(s.y(v)) + 0.5));
    }

    p.save();
    // Intersected with the area, so curves and bands stay inside the frame until the restore
    // below.
    p.setClipRect(a, Qt::IntersectClip);

    // f0 ± σf.
    if (dati.f0 && dati.sigmaF && *dati.sigmaF > 0.0)
        fascia(std::max(*dati.f0 - *dati.sigmaF, s.fMin * 1e-3), *dati.f0 + *dati.sigmaF, coloriHV::bandaF0);

    // The curve's ±σ band, then the mean over it.
    if (dati.curva && s.ampiezze) {
        const CurvaHV &c = *dati.curva;
        if (c.haSigma()) {
            // One polygon: the upper edge mean·σ left to right, then the lower edge mean/σ
            // appended in reverse to close it.
            QPolygonF banda = tracciato(c, s, [&](qsizetype i) { return s.y(c.media.at(i) * c.sigma.at(i)); });
            const QPolygonF sotto = tracciato(c, s, [&](qsizetype i) { return s.y(c.media.at(i) / c.sigma.at(i)); });
            for (auto it = sotto.crbegin(); it != sotto.crend(); ++it)
                banda.append(*it);
            p.setPen(Qt::NoPen);
            p.setBrush(coloriHV::bandaCurva);
            p.drawPolygon(banda);
            p.setBrush(Qt::NoBrush);
        }
    }

    // The windows' curves, under the mean.
    if (dati.curva && s.ampiezze && !dati.curveFinestre.isEmpty()) {
        const CurvaHV &c = *dati.curva;
        p.setPen(QPen(coloriHV::finestre, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        for (const QList<double> &f : dati.curveFinestre) {
            // A window is drawn only with one value per frequency, since its values are read by
            // the curve's indices.
            if (f.size() == c.size())
                p.drawPolyline(tracciato(c, s, [&](qsizetype i) { return s.y(f.at(i)); }));
        }
    }

    // Building lines and f0.
    for (const FrequenzaEdificio &e : dati.edificio) {
        if (e.hz > 0.0 && std::isfinite(e.hz)) {
            p.setPen(QPen(coloriHV::edificio, 2.0, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(QPointF(xNetta(e.hz), a.top()), QPointF(xNetta(e.hz), a.bottom()));
        }
    }
    if (dati.f0) {
        p.setPen(QPen(coloriHV::f0, 2.0, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(xNetta(*dati.f0), a.top()), QPointF(xNetta(*dati.f0), a.bottom()));
    }

    // The mean goes last among the curves so it lies over the bands, windows and frequency lines.
    if (dati.curva && s.ampiezze) {
        const CurvaHV &c = *dati.curva;
        p.setPen(QPen(coloriHV::curva, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(tracciato(c, s, [&](qsizetype i) { return s.y(c.media.at(i)); }));
    }
    if (s.aMaxDestra > 0.0) {
        const CurvaSovrapposta &c = *dati.sovrapposta;
        QPolygonF linea;
        // Points with a non-positive frequency or non-finite amplitude are left out, and the
        // dashed line joins across them.
        for (qsizetype i = 0; i < c.frequenze.size() && i < c.ampiezze.size(); ++i) {
            if (c.frequenze.at(i) > 0.0 && std::isfinite(c.ampiezze.at(i)))
                linea.append(QPointF(s.x(c.frequenze.at(i)), s.yDestra(c.ampiezze.at(i))));
        }
        p.setPen(QPen(coloriHV::sovrapposta, 1.6, Qt::DashLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(linea);
    }
    p.restore();

    // Frame, ticks and their labels.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(stile.testo, 0));
    p.setBrush(Qt::NoBrush);
    const QRectF cornice(std::round(a.left()), std::round(a.top()), std::round(a.right()) - std::round(a.left()),
                         std::round(a.bottom()) - std::round(a.top()));
    p.drawRect(cornice);
    const double tacca = fm.height() * 0.3;
    for (double f : etichetteX) {
        const double x = xNetta(f) + 0.5;
        p.drawLine(QPointF(x, cornice.bottom()), QPointF(x, cornice.bottom() + tacca));
        const QString testo = numeri::mostra(f);
        const double w = fm.horizontalAdvance(testo);
        p.drawText(QPointF(x - w / 2.0, cornice.bottom() + tacca + fm.ascent()), testo);
    }
    const QString titoloX = u"Frequenza (Hz)"_s;
    p.drawText(QPointF(a.center().x() - fm.horizontalAdvance(titoloX) / 2.0,
                       cornice.bottom() + tacca + fm.height() + fm.ascent()),
               titoloX);

    const QList<VoceLegenda> voci = vociLegenda(dati);
    QList<QPointF> posti;
    // Laid out on the same width as in scalaCurvaHV, so the rows fill exactly the margin reserved
    // there.
    disponiLegenda(voci, fm, target.width() - fm.height(), &posti);
    const double campione = fm.height() * 1.4;
    const double inizioLegenda = cornice.bottom() + tacca + 2.2 * fm.height();
    for (qsizetype i = 0; i < voci.size(); ++i) {
        const VoceLegenda &v = voci.at(i);
        const double x = target.left() + fm.height() * 0.5 + posti.at(i).x();
        const double y = inizioLegenda + posti.at(i).y() * fm.height() * 1.2;
        const QRectF riquadro(x, y + fm.height() * 0.2, campione, fm.height() * 0.6);
        if (v.riempita) {
            p.fillRect(riquadro, stile.sfondo);
            p.fillRect(riquadro, v.colore);
        } else {
            p.fillRect(QRectF(x, riquadro.center().y() - 1.0, campione, 2.0), v.colore);
        }
        p.setPen(stile.testo);
        p.drawText(QPointF(x + campione + fm.averageCharWidth() * 0.6, y + fm.ascent()), v.testo);
    }
    p.setPen(QPen(stile.testo, 0));
    if (s.ampiezze) {
        // Ticks from 0 up to aMax inclusive, the 1e-9 tolerance keeping the top one despite
        // repeated addition; each label is right-aligned against its tick.
        for (double v = 0.0; v <= s.aMax * (1 + 1e-9); v += passo) {
            const double y = std::round(s.y(v)) + 0.5;
            p.drawLine(QPointF(cornice.left() - tacca, y), QPointF(cornice.left(), y));
            const QString testo = numeri::mostra(v);
            p.drawText(QPointF(cornice.left() - tacca - 2.0 - fm.horizontalAdvance(testo), y + fm.ascent() / 2.0 - 1.0), testo);
        }
        const QString titoloY = u"H/V"_s;
        p.drawText(QPointF(target.left() + 2.0, target.top() + fm.ascent() + 1.0), titoloY);
    }
    if (s.aMaxDestra > 0.0) {
        // The overlaid curve's own scale, on the right, in its colour.
        p.setPen(QPen(coloriHV::sovrapposta, 0));
        const double passoDestra = passoAmpiezze(s.aMaxDestra);
        for (double v = 0.0; v <= s.aMaxDestra * (1 + 1e-9); v += passoDestra) {
            const double y = std::round(s.yDestra(v)) + 0.5;
            p.drawLine(QPointF(cornice.right(), y), QPointF(cornice.right() + tacca, y));
            p.drawText(QPointF(cornice.right() + tacca + 2.0, y + fm.ascent() / 2.0 - 1.0), numeri::mostra(v));
        }
        const QString titolo = u"FT"_s;
        p.drawText(QPointF(target.right() - fm.horizontalAdvance(titolo) - 2.0, target.top() + fm.ascent() + 1.0), titolo);
        p.setPen(QPen(stile.testo, 0));
    }

    // Labels of f0 and the building frequencies above the plot.
    QList<Etichetta> etichette = etichetteDi(dati);
    QList<int> righe;
    // Same font and area as in scalaCurvaHV, so the rows found here match the top margin reserved
    // there.
    const int numeroRighe = righeEtichette(etichette, fm, s, &righe);
    for (qsizetype i = 0; i < etichette.size(); ++i) {
        const Etichetta &e = etichette.at(i);
        const double x = xNetta(e.hz);
        if (x < a.left() - 0.5 || x > a.right() + 0.5)
            continue;
        const double w = fm.horizontalAdvance(e.testo);
        // Row 0 goes highest: with two rows its labels sit one line above those of row 1, which
        // rests just over the frame.
        const double riga = numeroRighe - 1 - righe.at(i);
        const double base = cornice.top() - fm.height() * 0.25 - riga * fm.height() - fm.descent();
        p.setPen(e.colore);
        p.drawText(QPointF(std::clamp(x - w / 2.0, target.left(), target.right() - w), base), e.testo);
    }
    p.restore();
}
