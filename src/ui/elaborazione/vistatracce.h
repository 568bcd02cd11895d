// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "elaborazionehv.h"
#include "registrazione.h"

#include <QWidget>

#include <memory>
#include <vector>

// The three components over the whole recording, one strip each, drawn as the lowest and the
// highest sample of every pixel column; the processing's windows as bands behind them, kept and
// rejected in different colours. A click on a band announces its window.
class VistaTracce : public QWidget
{
    Q_OBJECT

public:
    explicit VistaTracce(QWidget *parent = nullptr);

    void setRegistrazione(std::shared_ptr<const Registrazione> registrazione);
    void setFinestre(const std::vector<FinestraHV> &finestre, qsizetype campioniFinestra);

    // The window whose band holds x (the one whose middle is nearest, where bands overlap); -1
    // when none.
    int finestraIn(double x) const;
    // Where a window's band is drawn, for the tests.
    QRectF rettangoloFinestra(int indice) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void finestraCliccata(int indice);

protected:
    void paintEvent(QPaintEvent *evento) override;
    void mouseReleaseEvent(QMouseEvent *evento) override;

private:
    QRectF area() const;
    double xDi(double campione) const;

    std::shared_ptr<const Registrazione> m_registrazione;
    std::vector<FinestraHV> m_finestre;
    qsizetype m_campioniFinestra = 0;
};
