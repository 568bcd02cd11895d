// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QSize>
#include <QString>

#include <memory>

class QPrinter;

// Where the program prints: the system's default printer, or a PDF file standing in for it.
// The orientation is the layer's own setting, as the one shared printer of the program.
class Stampanti
{
public:
    virtual ~Stampanti() = default;

    // Whether there is a printer to print on.
    virtual bool disponibile() const = 0;
    // The paper the printer uses by default, in portrait.
    virtual QPageSize formato() const = 0;
    // A printer for one job, in the layer's orientation, painting from the paper's corner
    // (full page); null when there is none.
    virtual std::unique_ptr<QPrinter> crea() const = 0;

    void setOrientamento(QPageLayout::Orientation orientamento) { m_orientamento = orientamento; }
    QPageLayout::Orientation orientamento() const { return m_orientamento; }

    // The paper's width and height in twips, in the layer's orientation.
    QSize cartaInTwips() const;

    // The paper of a locale with no printer: Letter where the US measures are used, A4
    // everywhere else (what Qt's own print dialogs propose there too).
    static QPageSize formatoLocale(const QLocale &locale = QLocale());

    // The system's printers; one object for the whole program.
    static Stampanti &sistema();

private:
    QPageLayout::Orientation m_orientamento = QPageLayout::Portrait;
};

// The default printer of the system (QPrinterInfo::defaultPrinter).
class StampantiSistema : public Stampanti
{
public:
    bool disponibile() const override;
    QPageSize formato() const override;
    std::unique_ptr<QPrinter> crea() const override;
};

// A printer that writes the pages into a PDF file, at a printer's resolution, on the given
// paper with no unprintable border.
class StampantiPdf : public Stampanti
{
public:
    explicit StampantiPdf(QString percorso, QPageSize formato = formatoLocale());

    bool disponibile() const override { return true; }
    QPageSize formato() const override { return m_formato; }
    std::unique_ptr<QPrinter> crea() const override;

    QString percorso() const { return m_percorso; }

private:
    QString m_percorso;
    QPageSize m_formato;
};
