// SPDX-License-Identifier: GPL-3.0-or-later
#include "picturebox.h"

#include <QPainter>

PictureBox::PictureBox(QWidget *parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
}

void PictureBox::setPicture(const QIcon &immagine)
{
    m_immagine = immagine;
    update();
}

void PictureBox::paintEvent(QPaintEvent *evento)
{
    QFrame::paintEvent(evento);
    if (m_immagine.isNull())
        return;
    const QRect area = contentsRect();
    // Rendered at the device's resolution, then stretched to the box.
    const QPixmap immagine = m_immagine.pixmap(area.size(), devicePixelRatioF());
    QPainter pittore(this);
    pittore.setRenderHint(QPainter::SmoothPixmapTransform);
    pittore.drawPixmap(area, immagine);
}
