#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders every picture in assets/ with Qt's own SVG renderer (the one the
# program uses) into contact sheets, one PNG per group:
#   litologie.png  lithology patterns at 49 and 98 px, framed, plus a 3x3 tiling
#   toolbar.png    main toolbar icons at 16 and 32 px, plus the 16 px one x8
#   editor.png     report editor icons, the same way
#   varie.png      verdict discs, buttons, arrow and building at their sizes
#   icona.png      program icon at 16, 32, 48 (x8) and 128 px
# Every picture is drawn on a light and a dark ground. Exits non-zero when Qt
# cannot load a picture or warns about one.
#   scripts/preview-assets.sh [OUTPUT_DIR]     (default: build/asset-preview)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$(realpath -m "${1:-build/asset-preview}")
work="$root/build/asset-preview-tool"
mkdir -p "$work" "$out"

cat > "$work/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(asset_preview LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 20)
find_package(Qt6 6.4 REQUIRED COMPONENTS Gui Svg)
add_executable(asset-preview main.cpp)
target_link_libraries(asset-preview PRIVATE Qt6::Gui Qt6::Svg)
EOF

cat > "$work/main.cpp" <<'EOF'
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

static int problems = 0;

static void onMessage(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    std::fprintf(stderr, "%s\n", qPrintable(msg));
    if (msg.startsWith(QLatin1String("QStandardPaths")))
        return;
    if (type != QtDebugMsg && type != QtInfoMsg)
        ++problems;
}

struct Item { QString file; QSize size; };
enum Extra { None, Framed = 1, Tiled = 2, Magnified = 4 };

static QImage render(const QString &path, QSize px)
{
    QSvgRenderer r(path);
    if (!r.isValid()) {
        std::fprintf(stderr, "cannot load %s\n", qPrintable(path));
        ++problems;
    }
    QImage img(px, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    r.render(&p);
    return img;
}

static void sheet(const QString &dir, const QString &out, const QList<Item> &items, int extra)
{
    const int pad = 8, label = 170;
    int width = 0, rowH = 0;
    for (const Item &it : items) {
        const QSize s = it.size;
        int w = label + 2 * (s.width() + pad) + 2 * (2 * s.width() + pad);
        int h = 2 * s.height();
        if (extra & Magnified) { w += 8 * s.width() + pad; h = std::max(h, 8 * s.height()); }
        if (extra & Tiled) { w += 3 * s.width() + pad; h = std::max(h, 3 * s.height()); }
        width = std::max(width, w);
        rowH = std::max(rowH, h + pad);
    }
    QImage img(width + 2 * pad, int(items.size()) * rowH + pad, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(0xf0, 0xf0, 0xf0));
    QPainter p(&img);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(11);
    p.setFont(f);
    int y = pad;
    for (const Item &it : items) {
        const QString path = dir + QLatin1Char('/') + it.file;
        int x = pad;
        p.setPen(Qt::black);
        p.drawText(QRect(x, y, label, 20), Qt::AlignLeft, it.file);
        x += label;
        for (int scale = 1; scale <= 2; ++scale) {
            const QSize s = it.size * scale;
            const QImage im = render(path, s);
            for (QColor ground : {QColor(Qt::white), QColor(0x30, 0x30, 0x30)}) {
                p.fillRect(QRect(QPoint(x - 2, y - 2), s + QSize(4, 4)), ground);
                p.drawImage(x, y, im);
                if (extra & Framed) {
                    p.setPen(Qt::black);
                    p.drawRect(QRect(QPoint(x, y), s).adjusted(0, 0, -1, -1));
                }
                x += s.width() + pad;
            }
        }
        const QImage one = render(path, it.size);
        if (extra & Magnified) {
            QImage onWhite(it.size, QImage::Format_ARGB32_Premultiplied);
            onWhite.fill(Qt::white);
            QPainter(&onWhite).drawImage(0, 0, one);
            p.drawImage(x, y, onWhite.scaled(it.size * 8) /* nearest neighbour */);
            x += 8 * it.size.width() + pad;
        }
        if (extra & Tiled) {
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    p.drawImage(x + i * it.size.width(), y + j * it.size.height(), one);
        }
        y += rowH;
    }
    p.end();
    if (!img.save(out)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
        ++problems;
    }
}

int main(int argc, char **argv)
{
    qInstallMessageHandler(onMessage);
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: asset-preview ASSETS_DIR OUTPUT_DIR\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(out);
    auto group = [&](const char *folder, std::initializer_list<const char *> names, QSize size) {
        QList<Item> items;
        for (const char *n : names) {
            const QString file = QString::fromLatin1(folder) + QString::fromLatin1(n) + QStringLiteral(".svg");
            if (!QFile::exists(dir + QLatin1Char('/') + file)) {
                std::fprintf(stderr, "missing %s\n", qPrintable(file));
                ++problems;
                continue;
            }
            items.append({file, size});
        }
        return items;
    };
    sheet(dir, out + QStringLiteral("/litologie.png"),
          group("litologie/", {"torba", "argilla", "limo", "sabbia", "stratificata", "breccia",
                               "arenaria", "marna", "granito", "calcare"}, QSize(49, 49)),
          Framed | Tiled);
    sheet(dir, out + QStringLiteral("/toolbar.png"),
          group("toolbar/", {"apri", "salva", "grafico", "relazione", "aiuto", "info", "esci"}, QSize(16, 16)),
          Magnified);
    sheet(dir, out + QStringLiteral("/editor.png"),
          group("editor/", {"nuovo", "stampa", "sinistra", "centro", "destra", "carattere",
                            "grassetto", "sottolineato", "corsivo", "colore"}, QSize(16, 16)),
          Magnified);
    QList<Item> misc = group("esito/", {"rosso", "verde", "grigio"}, QSize(16, 16));
    misc += group("", {"domanda"}, QSize(17, 17));
    misc += group("", {"ingranaggio"}, QSize(20, 20));
    misc += group("", {"freccia"}, QSize(37, 21));
    misc += group("", {"fabbricato"}, QSize(87, 87));
    sheet(dir, out + QStringLiteral("/varie.png"), misc, None);
    QList<Item> icon;
    for (int s : {16, 32, 48})
        icon += group("", {"icona"}, QSize(s, s));
    sheet(dir, out + QStringLiteral("/icona.png"), icon, Magnified);
    sheet(dir, out + QStringLiteral("/icona-grande.png"), group("", {"icona"}, QSize(128, 128)), None);
    std::printf("contact sheets written to %s\n", qPrintable(QDir(out).absolutePath()));
    if (problems)
        std::fprintf(stderr, "%d problem(s)\n", problems);
    return problems ? 1 : 0;
}
EOF

cmake -S "$work" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/build" >/dev/null
QT_QPA_PLATFORM=offscreen "$work/build/asset-preview" "$root/assets" "$out"
