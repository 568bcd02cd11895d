// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QList>
#include <QString>

// Pictures in a fixed order, addressed by position from 1 and by key.
class ImageList
{
public:
    void add(const QString &chiave, const QIcon &immagine);
    // Each picture from a resource path, loaded when first asked for; the key is the file's
    // base name.
    static ImageList daRisorse(const QStringList &percorsi);

    int count() const { return static_cast<int>(m_voci.size()); }
    // A null icon for a position or key that the list does not hold.
    QIcon picture(int posizione) const;
    QIcon picture(const QString &chiave) const;
    QString key(int posizione) const;

private:
    struct Voce
    {
        QString chiave;
        QString percorso; // the picture is still to be loaded from here
        QIcon immagine;
    };
    const QIcon &immagine(qsizetype indice) const;

    // Mutable: a picture is loaded on its first read (an SVG icon parses its file when made,
    // and most of a list is never shown).
    mutable QList<Voce> m_voci;
};
