// SPDX-License-Identifier: GPL-3.0-or-later
#include "stileprogramma.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QIconEngine>
#include <QImage>
#include <QImageReader>
#include <QWidget>
#include <qdrawutil.h>
#include <QPainter>
#include <QPixmap>
#include <QStyleOption>
#include <QPointer>
#include <QResource>
#include <QStyleFactory>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// An icon that asks the style for the real one the first time it is drawn or measured.
class IconaDifferita : public QIconEngine
{
public:
    IconaDifferita(const QStyle *stile, QStyle::StandardPixmap icona, Qt::LayoutDirection direzione)
        : m_stile(stile), m_icona(icona), m_direzione(direzione)
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        vera().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return vera().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return vera().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return vera().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return vera().availableSizes(mode, state);
    }
    bool isNull() override { return false; }
    QString key() const override { return u"IconaDifferita"_s; }
    QIconEngine *clone() const override { return new IconaDifferita(*this); }

private:
    const QIcon &vera()
    {
        if (!m_vera) {
            // The arrow points the other way in a right-to-left layout.
            QStyleOption opzione;
            opzione.direction = m_direzione;
            m_vera = m_stile ? m_stile->standardIcon(m_icona, &opzione) : QIcon();
        }
        return *m_vera;
    }

    QPointer<const QStyle> m_stile;
    QStyle::StandardPixmap m_icona;
    Qt::LayoutDirection m_direzione;
    std::optional<QIcon> m_vera;
};

// Fusion's frame picture: decoded at build time when the program's resources have it (no PNG
// decoder is woken at start), else read as PNG, with no plugin asked.
const QPixmap &cornice()
{
    static const QPixmap immagine = [] {
        const QResource decodificata(u":/raster/cornice"_s);
        quint32 misura[2] = {0, 0};
        if (decodificata.isValid() && decodificata.compressionAlgorithm() == QResource::NoCompression
            && decodificata.size() >= qint64(sizeof misura)) {
            std::memcpy(misura, decodificata.data(), sizeof misura);
            const qint64 byte = qint64(misura[0]) * misura[1] * 4;
            if (misura[0] > 0 && misura[0] < 1024 && misura[1] > 0 && misura[1] < 1024
                && decodificata.size() == qint64(sizeof misura) + byte) {
                QImage pixel(static_cast<int>(misura[0]), static_cast<int>(misura[1]),
                             QImage::Format_ARGB32_Premultiplied);
                std::memcpy(pixel.bits(), decodificata.data() + sizeof misura, size_t(byte));
                return QPixmap::fromImage(std::move(pixel));
            }
        }
        QImageReader lettore(u":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png"_s, "png");
        lettore.setAutoDetectImageFormat(false);
        return QPixmap::fromImage(lettore.read());
    }();
    return immagine;
}

// Qt's raster engine hands any drawing of more than 96 spans (the rows of a fill, the pixels of a
// one-pixel line) to its thread pool in blocks of 64 and waits for them. For what a style draws
// each wake-up costs more than the drawing: the main window's toolbar and two frames made some
// fifty of them at start, as many again whenever they repaint. Drawn through clips of at most 64
// device pixels across where lines run across (`perColonne`) and 64 down, every piece stays on
// this thread. The clips fall on whole device pixels, so every pixel comes out as drawn in one
// go; a few pixels around the area are covered too, for what a style draws at its edge.
template <typename Disegno>
void aTessere(QPainter *painter, const QRect &area, bool perColonne, Disegno disegna)
{
    const QTransform trasformazione = painter->deviceTransform();
    const qreal scalaX = std::abs(trasformazione.m11());
    const qreal scalaY = std::abs(trasformazione.m22());
    const bool interi = scalaX >= 1 && scalaY >= 1 && scalaX == std::floor(scalaX) && scalaY == std::floor(scalaY)
                        && trasformazione.dx() == std::floor(trasformazione.dx())
                        && trasformazione.dy() == std::floor(trasformazione.dy());
    constexpr int latoTessera = 64;
    const QRect coperta = area.adjusted(-4, -4, 4, 4);
    const int passoX = perColonne ? latoTessera / static_cast<int>(scalaX > 0 ? scalaX : 1) : coperta.width();
    const int passoY = latoTessera / static_cast<int>(scalaY > 0 ? scalaY : 1);
    if (trasformazione.type() > QTransform::TxScale || !interi || passoX < 1 || passoY < 1
        || (coperta.width() <= passoX && coperta.height() <= passoY)) {
        disegna();
        return;
    }
    for (int y = coperta.top(); y <= coperta.bottom(); y += passoY) {
        for (int x = coperta.left(); x <= coperta.right(); x += passoX) {
            painter->save();
            painter->setClipRect(QRect(x, y, passoX, passoY), Qt::IntersectClip);
            disegna();
            painter->restore();
        }
    }
}

} // namespace

StileProgramma::StileProgramma() : QProxyStyle(QStyleFactory::create(u"Fusion"_s))
{
}

QIcon StileProgramma::standardIcon(StandardPixmap icona, const QStyleOption *opzione, const QWidget *widget) const
{
    if (icona == SP_ToolBarHorizontalExtensionButton || icona == SP_ToolBarVerticalExtensionButton) {
        const Qt::LayoutDirection direzione = opzione ? opzione->direction
                                              : widget ? widget->layoutDirection()
                                                       : QGuiApplication::layoutDirection();
        return QIcon(new IconaDifferita(baseStyle(), icona, direzione));
    }
    return QProxyStyle::standardIcon(icona, opzione, widget);
}

void StileProgramma::drawPrimitive(PrimitiveElement elemento, const QStyleOption *opzione, QPainter *painter,
                                   const QWidget *widget) const
{
    if (elemento != PE_FrameGroupBox || !opzione || cornice().isNull()) {
        QProxyStyle::drawPrimitive(elemento, opzione, painter, widget);
        return;
    }
    // Fusion's frame: its picture stretched around the box, below the caption line when there is
    // one (a box with neither caption nor check box keeps only the small margin).
    constexpr int margineAlto = 3;
    const auto *riquadro = qobject_cast<const QGroupBox *>(widget);
    const bool senzaTitolo = riquadro && !riquadro->isCheckable() && riquadro->title().isEmpty();
    const int alto = senzaTitolo
                         ? margineAlto
                         : std::max(pixelMetric(PM_ExclusiveIndicatorHeight, opzione, widget), opzione->fontMetrics.height())
                               + margineAlto;
    const QRect area = opzione->rect.adjusted(0, alto, 0, 0);
    // The picture is stretched: its rows are spans, it has no lines across.
    aTessere(painter, area, false, [&] { qDrawBorderPixmap(painter, area, QMargins(6, 6, 6, 6), cornice()); });
}

void StileProgramma::drawControl(ControlElement elemento, const QStyleOption *opzione, QPainter *painter,
                                 const QWidget *widget) const
{
    // Fusion crosses a toolbar with one-pixel lines its whole width.
    if (elemento == CE_ToolBar && opzione) {
        aTessere(painter, opzione->rect, true,
                 [&] { QProxyStyle::drawControl(elemento, opzione, painter, widget); });
        return;
    }
    QProxyStyle::drawControl(elemento, opzione, painter, widget);
}

void StileProgramma::drawComplexControl(ComplexControl controllo, const QStyleOptionComplex *opzione,
                                        QPainter *painter, const QWidget *widget) const
{
    // A vertical scroll bar's groove is filled and outlined along its whole length, and Fusion
    // sets its own clip to draw the groove's inner edge, so it cannot be drawn through clips as
    // the toolbar is. At 100 % it is drawn in pieces of at most 64 rows, each into an image of its
    // own and then copied: Fusion's groove fill is opaque and covers the bar, so the pieces come
    // out as the bar drawn in one go.
    const auto *barra = qstyleoption_cast<const QStyleOptionSlider *>(opzione);
    constexpr int righe = 64;
    // (Fusion places the parts of a scroll bar as if its rectangle began at 0, 0, as a scroll bar
    // widget's does.)
    if (controllo != CC_ScrollBar || !barra || barra->orientation != Qt::Vertical || barra->rect.height() <= righe
        || barra->rect.topLeft() != QPoint(0, 0) || !painter->device() || painter->device()->devicePixelRatio() != 1.0
        || painter->deviceTransform().type() > QTransform::TxTranslate) {
        QProxyStyle::drawComplexControl(controllo, opzione, painter, widget);
        return;
    }
    // A few columns either side too: the handle's outline reaches past the bar.
    const QRect area = barra->rect.adjusted(-4, 0, 4, 0);
    for (int y = area.top(); y <= area.bottom(); y += righe) {
        const QRect pezzo(area.left(), y, area.width(), std::min(righe, area.bottom() - y + 1));
        QImage immagine(pezzo.size(), QImage::Format_ARGB32_Premultiplied);
        immagine.fill(Qt::transparent);
        {
            QPainter pittore(&immagine);
            pittore.translate(-pezzo.topLeft());
            QProxyStyle::drawComplexControl(controllo, opzione, &pittore, widget);
        }
        painter->drawImage(pezzo.topLeft(), immagine);
    }
}
