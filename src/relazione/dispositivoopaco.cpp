// SPDX-License-Identifier: GPL-3.0-or-later
#include "dispositivoopaco.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <optional>

namespace {

// Blends the colour's effective alpha (colour alpha × opacity) over white, channel by channel: c'
// = a·c + (1 − a). Red at alpha 0.25 gives (1, 0.75, 0.75), fully opaque. Colours that are already
// opaque and invalid colours come back unchanged.
QColor suBianco(QColor colore, qreal opacita)
{
    const qreal a = colore.alphaF() * opacita;
    if (a >= 1.0 || !colore.isValid())
        return colore;
    const auto miscela = [a](qreal c) { return a * c + (1.0 - a); };
    return QColor::fromRgbF(static_cast<float>(miscela(colore.redF())), static_cast<float>(miscela(colore.greenF())),
                            static_cast<float>(miscela(colore.blueF())));
}

// Only the colour is blended; the style is kept, and NoBrush stays empty.
QBrush pennelloOpaco(QBrush pennello, qreal opacita)
{
    // Gradients and textures are left as they are: the charts use plain colours only.
    if (pennello.style() != Qt::NoBrush && pennello.gradient() == nullptr && pennello.textureImage().isNull())
        pennello.setColor(suBianco(pennello.color(), opacita));
    return pennello;
}

} // namespace

class MotoreOpaco : public QPaintEngine
{
public:
    explicit MotoreOpaco(QPainter &destinazione) : QPaintEngine(QPaintEngine::AllFeatures), m_d(destinazione) {}

    // The destination's state is saved on begin and restored on end, so whatever the inner painter
    // changes is undone. The transform at begin becomes the base that every later transform is
    // composed onto.
    bool begin(QPaintDevice *) override
    {
        m_d.save();
        m_base = m_d.worldTransform();
        return true;
    }
    bool end() override
    {
        m_d.restore();
        return true;
    }

    void updateState(const QPaintEngineState &stato) override
    {
        const DirtyFlags f = stato.state();
        // The transform first: a clip is given in the coordinates in force when it is set.
        if (f & DirtyTransform) {
            m_trasformazione = stato.transform();
            // QTransform multiplies in order of application: the inner painter's transform first,
            // then the base taken at begin.
            m_d.setWorldTransform(m_trasformazione * m_base);
        }
        // The pen and brush are stored unblended, so a later change of opacity blends from the
        // original colours, not from already-lightened ones.
        if (f & DirtyOpacity) {
            m_opacita = stato.opacity();
            m_d.setPen(penna(m_penna));
            m_d.setBrush(pennelloOpaco(m_pennello, m_opacita));
        }
        if (f & DirtyPen) {
            m_penna = stato.pen();
            m_d.setPen(penna(m_penna));
        }
        if (f & DirtyBrush) {
            m_pennello = stato.brush();
            m_d.setBrush(pennelloOpaco(m_pennello, m_opacita));
        }
        if (f & DirtyBrushOrigin)
            m_d.setBrushOrigin(stato.brushOrigin());
        // The background follows the opacity in force at this point; a later opacity change does
        // not touch it again.
        if (f & DirtyBackground)
            m_d.setBackground(pennelloOpaco(stato.backgroundBrush(), m_opacita));
        if (f & DirtyBackgroundMode)
            m_d.setBackgroundMode(stato.backgroundMode());
        if (f & DirtyFont)
            m_d.setFont(stato.font());
        if (f & DirtyHints)
            m_d.setRenderHints(stato.renderHints());
        if (f & DirtyClipRegion)
            m_d.setClipRegion(stato.clipRegion(), stato.clipOperation());
        if (f & DirtyClipPath)
            m_d.setClipPath(stato.clipPath(), stato.clipOperation());
        if (f & DirtyClipEnabled)
            m_d.setClipping(stato.isClipEnabled());
    }

    void drawRects(const QRectF *rettangoli, int quanti) override { m_d.drawRects(rettangoli, quanti); }
    void drawLines(const QLineF *linee, int quante) override { m_d.drawLines(linee, quante); }
    void drawEllipse(const QRectF &r) override { m_d.drawEllipse(r); }
    void drawPath(const QPainterPath &percorso) override { m_d.drawPath(percorso); }
    void drawPoints(const QPointF *punti, int quanti) override { m_d.drawPoints(punti, quanti); }
    void drawPolygon(const QPointF *punti, int quanti, PolygonDrawMode modo) override
    {
        switch (modo) {
        case PolylineMode:
            m_d.drawPolyline(punti, quanti);
            break;
        case ConvexMode:
            m_d.drawConvexPolygon(punti, quanti);
            break;
        case OddEvenMode:
            m_d.drawPolygon(punti, quanti, Qt::OddEvenFill);
            break;
        case WindingMode:
            m_d.drawPolygon(punti, quanti, Qt::WindingFill);
            break;
        }
    }
    void drawTextItem(const QPointF &p, const QTextItem &testo) override
    {
        // The item's box is mapped through the inner transform only, without the base, which
        // matches the coordinates limitaTesto expects. The text is dropped when the box's vertical
        // middle falls above or below the area. The width is kept at least 1 so the mapped box is
        // not empty.
        if (m_areaTesto) {
            const QRectF r = m_trasformazione.mapRect(
                QRectF(p.x(), p.y() - testo.ascent(), std::max(testo.width(), 1.0), testo.ascent() + testo.descent()));
            const qreal mezzo = r.center().y();
            if (mezzo < m_areaTesto->top() || mezzo > m_areaTesto->bottom())
                return;
        }
        m_d.drawTextItem(p, testo);
    }
    void drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &sr) override { m_d.drawPixmap(r, pm, sr); }
    void drawImage(const QRectF &r, const QImage &im, const QRectF &sr, Qt::ImageConversionFlags flags) override
    {
        m_d.drawImage(r, im, sr, flags);
    }
    void drawTiledPixmap(const QRectF &r, const QPixmap &pm, const QPointF &s) override
    {
        m_d.drawTiledPixmap(r, pm, s);
    }

    Type type() const override { return QPaintEngine::User; }

    // While unset, all text is drawn.
    std::optional<QRectF> m_areaTesto;

private:
    // The pen's brush gets the same blend as fills, so translucent strokes come out lightened too.
    QPen penna(QPen p) const
    {
        p.setBrush(pennelloOpaco(p.brush(), m_opacita));
        return p;
    }

    QPainter &m_d;
    QTransform m_base;
    QTransform m_trasformazione;
    QPen m_penna;
    QBrush m_pennello;
    qreal m_opacita = 1.0;
};

DispositivoOpaco::DispositivoOpaco(QPainter &destinazione, const QSize &dimensione)
    : m_destinazione(destinazione), m_dimensione(dimensione),
      m_motore(std::make_unique<MotoreOpaco>(destinazione))
{
}

DispositivoOpaco::~DispositivoOpaco() = default;

void DispositivoOpaco::limitaTesto(const QRectF &area)
{
    m_motore->m_areaTesto = area;
}

QPaintEngine *DispositivoOpaco::paintEngine() const
{
    return m_motore.get();
}

int DispositivoOpaco::metric(PaintDeviceMetric metrica) const
{
    // Pixel size comes from the given dimension and resolution from the destination's device.
    // Millimetres follow from both: 794 px at 96 dpi gives 794 × 25.4 / 96 ≈ 210.
    const QPaintDevice *d = m_destinazione.device();
    switch (metrica) {
    case PdmWidth:
        return m_dimensione.width();
    case PdmHeight:
        return m_dimensione.height();
    case PdmWidthMM:
        return qRound(m_dimensione.width() * 25.4 / d->logicalDpiX());
    case PdmHeightMM:
        return qRound(m_dimensione.height() * 25.4 / d->logicalDpiY());
    case PdmNumColors:
        return INT_MAX;
    case PdmDepth:
        return 32;
    case PdmDpiX:
        return d->logicalDpiX();
    case PdmDpiY:
        return d->logicalDpiY();
    case PdmPhysicalDpiX:
        return d->physicalDpiX();
    case PdmPhysicalDpiY:
        return d->physicalDpiY();
    case PdmDevicePixelRatio:
        // Reported as 1, so the inner painter works in the destination's logical pixels.
        return 1;
    case PdmDevicePixelRatioScaled:
        return static_cast<int>(devicePixelRatioFScale());
    }
    // Any metric not listed reads as 0.
    return 0;
}
