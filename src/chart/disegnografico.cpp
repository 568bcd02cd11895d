// SPDX-License-Identifier: GPL-3.0-or-later
#include "disegnografico.h"

#include "calcoli.h"
#include "errorecalcolo.h"
#include "numeri.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The chart's coordinate window: x from -1 to 17 Hz and y from 16 down to -2 dB, so the 0–15 plot
// keeps room for labels on every side.
constexpr float xSinistra = -1.0f;
constexpr float xDestra = 17.0f;
constexpr float yAlto = 16.0f;
constexpr float yBasso = -2.0f;

// Position on the surface in fractional pixels.
float colonna(float x, const QSize &superficie)
{
    // Linear map of the 18-unit x window onto the width: on a 360-pixel surface that is 20 pixels
    // per Hz, so x = 0 lands at 20 and x = 15 at 320.
    return (x - xSinistra) * (static_cast<float>(superficie.width()) / (xDestra - xSinistra));
}

float riga(float y, const QSize &superficie)
{
    // The y axis runs downwards on screen: on a 360-pixel height y = 16 is row 0, y = 0 is row 320
    // and y = -2 is row 360.
    return (yAlto - y) * (static_cast<float>(superficie.height()) / (yAlto - yBasso));
}

const QColor rosso(255, 0, 0);
const QColor blu(0, 0, 255);

// Rounds to a pixel index; anything beyond the surface becomes the first pixel outside it,
// which also keeps the conversion to int defined for huge values.
int pixel(float valore, int estensione)
{
    // NaN is caught first because std::clamp would pass it through and its conversion to int would
    // be undefined. It goes to the pixel just before the surface; on width 360, 400.6 clamps to
    // 360 and -5 to -1.
    if (std::isnan(valore))
        return -1;
    return static_cast<int>(std::clamp(std::round(valore), -1.0f, static_cast<float>(estensione)));
}

struct Pittore
{
    QPainter &p;
    QSize superficie;
    QColor inchiostro;

    QPoint punto(float x, float y) const { return puntoSuperficie(x, y, superficie); }

    void linea(float x1, float y1, float x2, float y2, const QColor &colore) const
    {
        p.setPen(QPen(colore, 1, Qt::SolidLine, Qt::SquareCap));
        p.drawLine(punto(x1, y1), punto(x2, y2));
    }

    // Filled box with both corners inside it.
    void riquadro(float x1, float y1, float x2, float y2, const QColor &colore) const
    {
        // The corners are mapped separately and sorted with min and max, so a bar from y = 0 up to
        // A works although its top maps to a smaller row than its bottom.
        const QPoint a = punto(x1, y1);
        const QPoint b = punto(x2, y2);
        p.fillRect(QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                         QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y()))),
                   colore);
    }

    void contorno(float x1, float y1, float x2, float y2, const QColor &colore) const
    {
        linea(x1, y1, x2, y1, colore);
        linea(x2, y1, x2, y2, colore);
        linea(x2, y2, x1, y2, colore);
        linea(x1, y2, x1, y1, colore);
    }

    // The text's first character has its top-left corner at the point. Unlike a bar, a text
    // cannot be clamped to the edge: one that starts off the surface is simply not seen.
    void testo(float x, float y, const QString &s) const
    {
        const float sinistra = colonna(x, superficie);
        const float alto = riga(y, superficie);
        const auto w = static_cast<float>(superficie.width());
        const auto h = static_cast<float>(superficie.height());
        // A start up to one surface size before the origin is still drawn, since such text can
        // reach into view; the comparisons also reject NaN and keep the int conversions below in
        // range.
        if (!(sinistra > -w && sinistra < w && alto > -h && alto < h))
            return;
        p.setPen(inchiostro);
        // drawText takes the baseline, so adding the ascent puts the glyphs' top at the mapped
        // point.
        p.drawText(QPoint(static_cast<int>(std::round(sinistra)),
                          static_cast<int>(std::round(alto)) + p.fontMetrics().ascent()),
                   s);
    }
};

QString etichetta(int valore)
{
    // Padded with a space on each side; the grid loop shifts each label 0.42 units left to sit it
    // under its line.
    return u" "_s + numeri::mostraIntero(valore) + u" "_s;
}

} // namespace

DatiGrafico leggiDatiGrafico(const Ingressi &ingressi)
{
    DatiGrafico dati;
    try {
        const Calcoli calcoli(ingressi);
        if (ingressi.profilo()) {
            // The ground is the one the check compares the building with: the profile's peak, or
            // a measured f0 where there is one. Without a peak and without f0 there is no bar.
            const RisultatoVerifica r = calcoli.Verifica();
            dati.F1 = r.F1.valore;
            // Only the first comparison with an estimated source gives the ground frequency;
            // without one, Ft comes from the check only under the normal variant and otherwise
            // stays 0.
            const auto stimato = std::find_if(r.confronti.cbegin(), r.confronti.cend(), [](const Confronto &c) {
                return c.fonte == Confronto::Fonte::Stimata;
            });
            if (stimato != r.confronti.cend())
                dati.Ft = stimato->terreno;
            else if (r.variante == Variante::Normale)
                dati.Ft = r.Ft.valore;
            // Zero amplitude when there is no ground frequency, which keeps the red bar and its
            // label off the chart.
            dati.A = dati.Ft > 0.0f ? r.A.valore : 0.0f;
        } else {
            dati.F1 = calcoli.FrequenzaF1();
            dati.Ft = calcoli.FrequenzaFt();
            dati.A = calcoli.AmpiezzaPicco();
        }
        dati.H = ingressi.AltezzaH();
    } catch (const ErroreCalcolo &errore) {
        // Any calculation error drops the values read so far, H included, so only the message
        // reaches the drawing.
        dati = DatiGrafico{};
        dati.impedimento = errore.messaggio();
    }
    return dati;
}

double altezzaBarraF1(float H)
{
    // Natural logarithms divided by ln 10 give log10: H = 28 m gives 10 dB, H = 2.8 m gives 0,
    // lower buildings a negative bar.
    return 10.0 * std::log(static_cast<double>(H) / 2.8) / std::log(10.0);
}

QPoint puntoSuperficie(float x, float y, const QSize &superficie)
{
    return {pixel(colonna(x, superficie), superficie.width()), pixel(riga(y, superficie), superficie.height())};
}

QColor coloreGriglia()
{
    return QApplication::palette("QMenu").color(QPalette::Active, QPalette::Window);
}

QFont carattereGrafico()
{
    const QString preferito = u"@Malgun Gothic"_s;
    // The preferred family only when installed, else the application's font; size and style are
    // set either way.
    QFont carattere = QFontDatabase::hasFamily(preferito) ? QFont(preferito) : QApplication::font();
    carattere.setPointSizeF(8.25);
    carattere.setBold(false);
    carattere.setItalic(false);
    return carattere;
}

StileGrafico stileSchermo()
{
    StileGrafico stile;
    stile.griglia = coloreGriglia();
    stile.carattere = carattereGrafico();
    return stile;
}

void disegnaGrafico(QPainter &p, const QSize &superficie, const DatiGrafico &dati)
{
    disegnaGrafico(p, superficie, dati, stileSchermo());
}

void disegnaGrafico(QPainter &p, const QSize &superficie, const DatiGrafico &dati, const StileGrafico &stile,
                    const QPointF &origine, qreal scala)
{
    // Transform, clip, font and hints all change between save and restore, so the caller's painter
    // comes back as it was.
    p.save();
    p.translate(origine);
    p.scale(scala, scala);
    p.setClipRect(QRect(QPoint(0, 0), superficie));
    // Antialiasing off keeps the one-pixel grid lines sharp.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBackgroundMode(Qt::TransparentMode);
    p.setFont(stile.carattere);
    const QColor nero = stile.testo;
    const Pittore g{p, superficie, nero};

    const QColor griglia = stile.griglia;
    // Sixteen grid lines each way at 0..15; the x labels hang from y = 0, so they sit under the
    // plot.
    for (int i = 0; i <= 15; ++i) {
        const auto v = static_cast<float>(i);
        g.linea(v, 15.0f, v, 0.0f, griglia);
        g.testo(v - 0.42f, 0.0f, etichetta(i));
        g.linea(0.0f, v, 15.0f, v, griglia);
    }
    g.testo(6.0f, -1.0f, u"frequenza (Hz)"_s);
    for (int k = 0; k <= 15; k += 5)
        g.testo(15.0f, static_cast<float>(k) + 0.5f, etichetta(k));

    QString impedimento = dati.impedimento;
    // The negated comparison also catches a NaN height; the logarithm of a non-positive height
    // gives no bar.
    if (impedimento.isEmpty() && !(dati.H > 0.0f))
        impedimento = u"Altezza del fabbricato non positiva"_s;

    if (impedimento.isEmpty()) {
        const auto B = static_cast<float>(altezzaBarraF1(dati.H));
        if (dati.A > 0.0f)
            g.riquadro(dati.Ft - 0.2f, 0.0f, dati.Ft + 0.2f, dati.A, rosso);
        // The building's bar goes over the ground's, narrower, so both stay visible when they meet.
        g.riquadro(dati.F1 - 0.15f, 0.0f, dati.F1 + 0.15f, B, blu);
        g.testo(dati.F1 - 0.25f, B + 1.0f, u"F1"_s);
        if (dati.A > 0.0f)
            g.testo(dati.Ft - 0.25f, dati.A + 1.0f, u"Ft"_s);
    }

    g.contorno(0.0f, 15.0f, 15.0f, 0.0f, nero);
    g.testo(15.3f, 15.0f, u"rapp."_s);
    g.testo(15.0f, 14.0f, u"(dB)"_s);

    if (!impedimento.isEmpty()) {
        // Wrapped across the top of the plot, where no bar could be.
        const QPoint alto = g.punto(0.3f, 14.6f);
        const QPoint basso = g.punto(14.7f, 11.4f);
        p.setPen(nero);
        p.drawText(QRect(alto, basso), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                   u"Grafico non disponibile: "_s + impedimento);
    }
    p.restore();
}

QImage immagineGrafico(const QSize &superficie, const DatiGrafico &dati, qreal rapportoPixel)
{
    // Device pixels are rounded up so the whole logical surface is covered: 101 pixels at ratio
    // 1.25 gives 126.25, so 127.
    const QSize dispositivo(static_cast<int>(std::ceil(superficie.width() * rapportoPixel)),
                            static_cast<int>(std::ceil(superficie.height() * rapportoPixel)));
    QImage immagine(dispositivo, QImage::Format_RGB32);
    immagine.setDevicePixelRatio(rapportoPixel);
    immagine.fill(Qt::white);
    QPainter p(&immagine);
    disegnaGrafico(p, superficie, dati);
    return immagine;
}
