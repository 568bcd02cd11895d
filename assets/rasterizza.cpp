// SPDX-License-Identifier: GPL-3.0-or-later
// Build step: draws SVG pictures at given pixel sizes as raw premultiplied ARGB32, the format
// the program's icon engine draws them in, so that the first window can show them without
// parsing an SVG file. Also writes the index of the pictures' natural sizes.
//   dr_rasterizza SORGENTI USCITA VOCE...
// where VOCE is "percorso.svg=LxA[,LxA...]" and each picture is written to
// USCITA/percorso.svg@LxA; the index goes to USCITA/dimensioni.
#include <QCoreApplication>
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
    QCoreApplication app(argc, argv);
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
    return scrivi(uscita + u"/dimensioni"_s, indice) ? 0 : 1;
}
