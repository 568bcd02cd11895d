// SPDX-License-Identifier: GPL-3.0-or-later
#include "iconasvg.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QResource>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

std::atomic<int> fileLetti{0};

// The pictures drawn at build time (":/raster/<path>@<W>x<H>"), by the path of their SVG file:
// their natural sizes.
const QHash<QString, QSize> &dimensioniPronte()
{
    static const QHash<QString, QSize> dimensioni = [] {
        QHash<QString, QSize> elenco;
        QFile indice(u":/raster/dimensioni"_s);
        if (!indice.open(QIODevice::ReadOnly))
            return elenco;
        for (const QByteArray &riga : indice.readAll().split('\n')) {
            const QList<QByteArray> campi = riga.split(' ');
            if (campi.size() == 3)
                elenco.insert(u":/"_s + QString::fromUtf8(campi.at(0)),
                              QSize(campi.at(1).toInt(), campi.at(2).toInt()));
        }
        return elenco;
    }();
    return dimensioni;
}

// The picture drawn at build time for this size, if there is one. It points into the program's
// resources, stored uncompressed, which stay in place as long as the program runs.
QImage disegnoPronto(const QString &percorso, const QSize &pixel)
{
    if (!dimensioniPronte().contains(percorso))
        return {};
    const QResource risorsa(u":/raster/"_s + QStringView(percorso).mid(2) + u'@' + QString::number(pixel.width()) +
                            u'x' + QString::number(pixel.height()));
    const qint64 byte = qint64(pixel.width()) * pixel.height() * 4;
    if (!risorsa.isValid() || risorsa.compressionAlgorithm() != QResource::NoCompression || risorsa.size() != byte)
        return {};
    // The build keeps every picture's pixels at a multiple of four bytes, as QImage needs them;
    // copied if they are not.
    if (reinterpret_cast<quintptr>(risorsa.data()) % 4 == 0)
        return QImage(risorsa.data(), pixel.width(), pixel.height(), pixel.width() * 4,
                      QImage::Format_ARGB32_Premultiplied);
    QImage copia(pixel, QImage::Format_ARGB32_Premultiplied);
    std::memcpy(copia.bits(), risorsa.data(), static_cast<std::size_t>(byte));
    return copia;
}

// What the copies of one icon share: the file, parsed on first use, and the sizes drawn so far.
struct DisegnoSvg
{
    QString percorso;
    std::unique_ptr<QSvgRenderer> lettore;
    struct Disegnata
    {
        QSize pixel;
        QIcon::Mode modo;
        QPixmap immagine;
    };
    std::vector<Disegnata> disegnate;

    QSvgRenderer &renderer()
    {
        if (!lettore) {
            lettore = std::make_unique<QSvgRenderer>(percorso);
            ++fileLetti;
        }
        return *lettore;
    }

    QSize naturale()
    {
        const auto pronta = dimensioniPronte().constFind(percorso);
        return pronta != dimensioniPronte().cend() ? *pronta : renderer().defaultSize();
    }

    // A picture drawn at build time was a valid SVG file then.
    bool valido() { return dimensioniPronte().contains(percorso) || renderer().isValid(); }
};

class MotoreSvg : public QIconEngine
{
public:
    explicit MotoreSvg(std::shared_ptr<DisegnoSvg> disegno) : m_disegno(std::move(disegno)) {}

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        // The picture's proportions, as large as fits.
        QSize naturale = m_disegno->naturale();
        if (naturale.isEmpty())
            return size;
        naturale.scale(size, Qt::KeepAspectRatio);
        return naturale;
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // Qt asks with the size in device pixels and sets the ratio on what it gets.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal) override
    {
        const QSize pixel = actualSize(size, mode, state);
        if (pixel.isEmpty() || !m_disegno->valido())
            return {};
        for (const DisegnoSvg::Disegnata &d : m_disegno->disegnate) {
            if (d.pixel == pixel && d.modo == mode)
                return d.immagine;
        }
        QImage immagine = disegnoPronto(m_disegno->percorso, pixel);
        if (immagine.isNull()) {
            if (!m_disegno->renderer().isValid())
                return {};
            immagine = QImage(pixel, QImage::Format_ARGB32_Premultiplied);
            immagine.fill(Qt::transparent);
            QPainter pittore(&immagine);
            m_disegno->renderer().render(&pittore);
        }
        QPixmap risultato = QPixmap::fromImage(immagine);
        // Disabled and selected pictures look as the style makes them of any icon.
        if (mode != QIcon::Normal) {
            QStyleOption opzione;
            opzione.palette = QApplication::palette();
            risultato = QApplication::style()->generatedIconPixmap(mode, risultato, &opzione);
        }
        m_disegno->disegnate.push_back({pixel, mode, risultato});
        return risultato;
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal scala = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        QPixmap immagine = scaledPixmap(rect.size() * scala, mode, state, scala);
        if (immagine.isNull())
            return;
        immagine.setDevicePixelRatio(scala);
        painter->drawPixmap(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, immagine.deviceIndependentSize().toSize(), rect),
                            immagine);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {}; }
    bool isNull() override { return !m_disegno->valido(); }
    QString key() const override { return u"svg"_s; }
    QIconEngine *clone() const override { return new MotoreSvg(m_disegno); }

private:
    std::shared_ptr<DisegnoSvg> m_disegno;
};

} // namespace

QIcon iconaSvg(const QString &percorso)
{
    auto disegno = std::make_shared<DisegnoSvg>();
    disegno->percorso = percorso;
    return QIcon(new MotoreSvg(std::move(disegno)));
}

int iconaSvgFileLetti()
{
    return fileLetti;
}
