// SPDX-License-Identifier: GPL-3.0-or-later
// Build step: draws SVG pictures at given pixel sizes as raw premultiplied ARGB32, the format
// the program's icon engine draws them in, so that the first window can show them without
// parsing an SVG file. Also writes the index of the pictures' natural sizes and, decoded the same
// way, the frame picture of Qt's Fusion style, which the program's style draws group boxes with.
//   dr_rasterizza SORGENTI USCITA VOCE...
// where VOCE is "percorso.svg=LxA[,LxA...]" and each picture is written to
// USCITA/percorso.svg@LxA; the index goes to USCITA/dimensioni (padded to a multiple of four
// bytes, so that the pictures after it in the resources stay aligned), the frame to
// USCITA/cornice (width and height as two 32-bit numbers, then the pixels).
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

bool scrivi(const QString &percorso, const QByteArray &dati)
{
    QDir().mkpath(QFileInfo(percorso).absolutePath());
    QFile file(percorso);
    if (!file.open(QIODevice::WriteOnly) || file.write(dati) != dati.size()) {
        std::fprintf(stderr, "dr_rasterizza: cannot write %s\n", qPrintable(percorso));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // Widgets for Qt's own resources (the frame picture); no window is shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList argomenti = QCoreApplication::arguments();
    if (argomenti.size() < 4) {
        std::fprintf(stderr, "usage: dr_rasterizza SOURCES OUTPUT PICTURE.svg=WxH[,WxH...]...\n");
        return 2;
    }
    const QDir sorgenti(argomenti.at(1));
    const QString uscita = argomenti.at(2);
    QByteArray indice;
    for (const QString &voce : argomenti.mid(3)) {
        const QString percorso = voce.section(u'=', 0, 0);
        QSvgRenderer lettore(sorgenti.filePath(percorso));
        if (!lettore.isValid()) {
            std::fprintf(stderr, "dr_rasterizza: %s is not a valid SVG file\n", qPrintable(percorso));
            return 1;
        }
        const QSize naturale = lettore.defaultSize();
        indice += QStringLiteral("%1 %2 %3\n").arg(percorso).arg(naturale.width()).arg(naturale.height()).toUtf8();
        for (const QString &misura : voce.section(u'=', 1).split(u',')) {
            const QSize pixel(misura.section(u'x', 0, 0).toInt(), misura.section(u'x', 1).toInt());
            if (pixel.isEmpty()) {
                std::fprintf(stderr, "dr_rasterizza: bad size %s for %s\n", qPrintable(misura), qPrintable(percorso));
                return 2;
            }
            // Drawn exactly as the icon engine draws a size it has no picture for.
            QImage immagine(pixel, QImage::Format_ARGB32_Premultiplied);
            immagine.fill(Qt::transparent);
            QPainter pittore(&immagine);
            lettore.render(&pittore);
            pittore.end();
            const QByteArray pixelGrezzi(reinterpret_cast<const char *>(immagine.constBits()), immagine.sizeInBytes());
            if (!scrivi(uscita + u'/' + percorso + u'@' + misura, pixelGrezzi))
                return 1;
        }
    }
    while (indice.size() % 4 != 0)
        indice += '\n';
    if (!scrivi(uscita + u"/dimensioni"_s, indice))
        return 1;

    QImage cornice(u":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png"_s);
    if (cornice.isNull()) {
        std::fprintf(stderr, "dr_rasterizza: Qt's Fusion frame picture is missing\n");
        return 1;
    }
    cornice.convertTo(QImage::Format_ARGB32_Premultiplied);
    const quint32 misura[2] = {static_cast<quint32>(cornice.width()), static_cast<quint32>(cornice.height())};
    QByteArray dati(reinterpret_cast<const char *>(misura), sizeof misura);
    dati += QByteArray(reinterpret_cast<const char *>(cornice.constBits()), cornice.sizeInBytes());
    return scrivi(uscita + u"/cornice"_s, dati) ? 0 : 1;
}
