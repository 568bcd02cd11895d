#include "imagelist.h"

#include <QFileInfo>

void ImageList::add(const QString &chiave, const QIcon &immagine)
{
    m_voci.append({chiave, immagine});
}

ImageList ImageList::daRisorse(const QStringList &percorsi)
{
    ImageList lista;
    for (const QString &percorso : percorsi)
        lista.add(QFileInfo(percorso).baseName(), QIcon(percorso));
    return lista;
}

QIcon ImageList::picture(int posizione) const
{
    if (posizione < 1 || posizione > count())
        return {};
    return m_voci.at(posizione - 1).immagine;
}

QIcon ImageList::picture(const QString &chiave) const
{
    for (const Voce &voce : m_voci) {
        if (voce.chiave == chiave)
            return voce.immagine;
    }
    return {};
}

QString ImageList::key(int posizione) const
{
    if (posizione < 1 || posizione > count())
        return {};
    return m_voci.at(posizione - 1).chiave;
}
