// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPaintDevice>
#include <QRectF>
#include <QSize>

#include <memory>

class QPainter;
class MotoreOpaco;

// A paint device that hands every drawing on to another painter with translucent colours
// blended over white. PDF/A-1 allows no transparency and Qt's PDF writer then paints a
// translucent band fully opaque, hiding the curve under it; blended beforehand, the band keeps
// the light shade it has on screen. Begin a QPainter on it while `destinazione` is active: the
// coordinates are those of `destinazione` at that moment.
//
// It can also leave out text outside an area: a text layout draws the line just above its clip
// too, and a PDF keeps such a line (clipped, unseen) as text that a search or a copy still finds.
class DispositivoOpaco : public QPaintDevice
{
public:
    DispositivoOpaco(QPainter &destinazione, const QSize &dimensione);
    ~DispositivoOpaco() override;

    // Text whose middle lies outside `area` (in the coordinates above) is not drawn.
    void limitaTesto(const QRectF &area);

    QPaintEngine *paintEngine() const override;

protected:
    int metric(PaintDeviceMetric metrica) const override;

private:
    QPainter &m_destinazione;
    QSize m_dimensione;
    std::unique_ptr<MotoreOpaco> m_motore;
};
