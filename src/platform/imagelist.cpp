// SPDX-License-Identifier: GPL-3.0-or-later
#include "imagelist.h"

#include "iconasvg.h"

#include <QFileInfo>

void ImageList::add(const QString &chiave, const QIcon &immagine)
{
    m_voci.append({chiave, QString(), immagine});
}

ImageList ImageList::daRisorse(const QStringList &percorsi)
{
    ImageList lista;
    for (const QString &percorso : percorsi)
        lista.m_voci.append({QFileInfo(percorso).baseName(), percorso, QIcon()});
    return lista;
}

const QIcon &ImageList::immagine(qsizetype indice) const
{
    Voce &voce = m_voci[indice];
    if (!voce.percorso.isEmpty()) {
        voce.immagine = voce.percorso.endsWith(u".svg") ? iconaSvg(voce.percorso) : QIcon(voce.percorso);
        voce.percorso.clear();
    }
    return voce.immagine;
}

QIcon ImageList::picture(int posizione) const
{
    if (posizione < 1 || posizione > count())
        return {};
    return immagine(posizione - 1);
}

QIcon ImageList::picture(const QString &chiave) const
{
    for (qsizetype i = 0; i < m_voci.size(); ++i) {
        if (m_voci.at(i).chiave == chiave)
            return immagine(i);
    }
    return {};
}

QString ImageList::key(int posizione) const
{
    if (posizione < 1 || posizione > count())
        return {};
    return m_voci.at(posizione - 1).chiave;
}
