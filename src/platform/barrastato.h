// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QStatusBar>

#include <array>

class QLabel;

// One panel of the status bar: a picture and a text. A text longer than the panel is shortened
// with an ellipsis (the whole of it in the tooltip) rather than widening the window.
class PannelloStato : public QWidget
{
    Q_OBJECT

public:
    explicit PannelloStato(QWidget *parent = nullptr);

    void setText(const QString &testo);
    QString text() const;
    // A written picture stays until it is replaced.
    void setPicture(const QIcon &immagine);
    QIcon picture() const { return m_immagine; }

protected:
    void resizeEvent(QResizeEvent *evento) override;

private:
    void mostraTesto();

    QString m_testo;
    QLabel *m_etichettaImmagine;
    QLabel *m_etichettaTesto;
    QIcon m_immagine;
};

// A status bar of five panels addressed from 1, each a picture and a text.
class BarraStato : public QStatusBar
{
    Q_OBJECT

public:
    static constexpr int numeroPannelli = 5;

    explicit BarraStato(QWidget *parent = nullptr);

    PannelloStato *pannello(int indice) const;

private:
    std::array<PannelloStato *, numeroPannelli> m_pannelli{};
};
