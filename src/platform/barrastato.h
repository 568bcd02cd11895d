#pragma once

#include <QIcon>
#include <QStatusBar>

#include <array>

class QLabel;

// One panel of the status bar: a picture and a text.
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

private:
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
