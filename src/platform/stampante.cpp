// SPDX-License-Identifier: GPL-3.0-or-later
#include "stampante.h"

#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Twips per unit in which a paper size is defined, so that A4 (210 mm) comes out as the
// 11906 twips a word processor shows, not as 595 rounded points times 20.
double twipsPerUnita(QPageSize::Unit unita)
{
    // Twips per unit at 1440 per inch: 1440/25.4 ≈ 56.69 per millimetre, so A4 is 210 × 56.69 ≈
    // 11905.5, rounded to 11906. A Didot point is taken as 0.375 mm, a cicero as 4.5 mm and a pica
    // as 1/6 inch.
    switch (unita) {
    case QPageSize::Millimeter:
        return 1440.0 / 25.4;
    case QPageSize::Point:
        return 20.0;
    case QPageSize::Inch:
        return 1440.0;
    case QPageSize::Pica:
        return 240.0;
    case QPageSize::Didot:
        return 0.375 * 1440.0 / 25.4;
    case QPageSize::Cicero:
        return 4.5 * 1440.0 / 25.4;
    }
    // A unit not listed above is treated as points.
    return 20.0;
}

} // namespace

// Works from the size in the paper's own defining units, avoiding a detour through rounded points.
// Width and height are swapped for landscape.
QSize Stampanti::cartaInTwips() const
{
    const QPageSize carta = formato();
    const QSizeF definita = carta.definitionSize();
    const double scala = twipsPerUnita(carta.definitionUnits());
    QSize twips(static_cast<int>(std::lround(definita.width() * scala)),
                static_cast<int>(std::lround(definita.height() * scala)));
    if (m_orientamento == QPageLayout::Landscape)
        twips.transpose();
    return twips;
}

// Only the US measurement system gets Letter; every other system, the UK imperial one included,
// gets A4.
QPageSize Stampanti::formatoLocale(const QLocale &locale)
{
    return QPageSize(locale.measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter : QPageSize::A4);
}

// A function-local static, built on the first call and shared for the rest of the program, so
// orientation set through it applies to every later call.
Stampanti &Stampanti::sistema()
{
    static StampantiSistema stampanti;
    return stampanti;
}

bool StampantiSistema::disponibile() const
{
    return !QPrinterInfo::defaultPrinter().isNull();
}

// Uses the default printer's paper when there is a printer and its size is valid, and falls back
// to the locale's paper otherwise.
QPageSize StampantiSistema::formato() const
{
    const QPrinterInfo predefinita = QPrinterInfo::defaultPrinter();
    if (!predefinita.isNull()) {
        const QPageSize carta = predefinita.defaultPageSize();
        if (carta.isValid())
            return carta;
    }
    return formatoLocale();
}

// Returns null with no default printer. The printer is created at high resolution, in the shared
// orientation, with full-page painting.
std::unique_ptr<QPrinter> StampantiSistema::crea() const
{
    const QPrinterInfo predefinita = QPrinterInfo::defaultPrinter();
    if (predefinita.isNull())
        return nullptr;
    auto stampante = std::make_unique<QPrinter>(predefinita, QPrinter::HighResolution);
    stampante->setPageOrientation(orientamento());
    stampante->setFullPage(true);
    return stampante;
}

StampantiPdf::StampantiPdf(QString percorso, QPageSize formato)
    : m_percorso(std::move(percorso)), m_formato(std::move(formato))
{
}

std::unique_ptr<QPrinter> StampantiPdf::crea() const
{
    auto stampante = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // The format first: switching it resets the page settings.
    stampante->setOutputFormat(QPrinter::PdfFormat);
    stampante->setOutputFileName(m_percorso);
    // The layout combines the stored paper, the current orientation and zero margins, so the PDF
    // page has no unprintable border.
    stampante->setPageLayout(QPageLayout(m_formato, orientamento(), QMarginsF(0, 0, 0, 0)));
    stampante->setFullPage(true);
    return stampante;
}
