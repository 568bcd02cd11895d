// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFrame>
#include <QIcon>

// A picture box that stretches its picture to fill it, with a single-line border.
class PictureBox : public QFrame
{
    Q_OBJECT

public:
    explicit PictureBox(QWidget *parent = nullptr);

    void setPicture(const QIcon &immagine);
    QIcon picture() const { return m_immagine; }

protected:
    void paintEvent(QPaintEvent *evento) override;

private:
    QIcon m_immagine;
};
