// SPDX-License-Identifier: GPL-3.0-or-later
#include "errorefile.h"

#include <QFileInfo>

#include <cerrno>

using namespace Qt::StringLiterals;

namespace erroreFile {

namespace {

QString daErrno(int numero, Accesso accesso)
{
    switch (numero) {
    case ENOENT:
        // A file being written is created: what is missing is its folder.
        return accesso == Accesso::Scrittura ? u"la cartella non esiste"_s : u"il file non esiste"_s;
    case EACCES:
    case EPERM:
        return u"permesso negato"_s;
    case EISDIR:
        return u"è una cartella, non un file"_s;
    case ENOTDIR:
        return u"una parte del percorso non è una cartella"_s;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return u"spazio su disco esaurito"_s;
    case EROFS:
        return u"file system in sola lettura"_s;
    case ENAMETOOLONG:
        return u"nome del file troppo lungo"_s;
    default:
        return {};
    }
}

// What the disk shows when errno is gone or unknown.
QString daDisco(const QString &percorso, Accesso accesso)
{
    if (percorso.isEmpty())
        return {};
    const QFileInfo info(percorso);
    if (info.isDir())
        return u"è una cartella, non un file"_s;
    if (accesso == Accesso::Lettura) {
        if (!info.exists())
            return u"il file non esiste"_s;
        if (!info.isReadable())
            return u"permesso negato"_s;
        return {};
    }
    const QFileInfo cartella(info.absolutePath());
    if (!cartella.exists())
        return u"la cartella non esiste"_s;
    if (!cartella.isDir())
        return u"una parte del percorso non è una cartella"_s;
    if (!cartella.isWritable() || (info.exists() && !info.isWritable()))
        return u"permesso negato"_s;
    return {};
}

} // namespace

QString motivo(QFileDevice::FileError errore, int numeroErrno, const QString &percorso, Accesso accesso)
{
    // A folder opens for reading under Unix; Qt then refuses it without an errno of its own.
    if (!percorso.isEmpty() && QFileInfo(percorso).isDir())
        return u"è una cartella, non un file"_s;
    QString testo = daErrno(numeroErrno, accesso);
    if (testo.isEmpty())
        testo = daDisco(percorso, accesso);
    if (!testo.isEmpty())
        return testo;
    switch (errore) {
    case QFileDevice::PermissionsError:
        return u"permesso negato"_s;
    case QFileDevice::ResourceError:
        return u"risorse del sistema esaurite (spazio su disco o memoria)"_s;
    case QFileDevice::ReadError:
        return u"errore di lettura"_s;
    case QFileDevice::WriteError:
        return u"errore di scrittura"_s;
    default:
        break;
    }
    const QString codice = numeroErrno != 0 ? u" (codice di sistema %1)"_s.arg(numeroErrno) : QString();
    return (accesso == Accesso::Lettura ? u"lettura non riuscita"_s : u"scrittura non riuscita"_s) + codice;
}

QString motivo(const QIODevice &dispositivo, int numeroErrno, Accesso accesso)
{
    if (const auto *file = qobject_cast<const QFileDevice *>(&dispositivo))
        return motivo(file->error(), numeroErrno, file->fileName(), accesso);
    if (QString testo = daErrno(numeroErrno, accesso); !testo.isEmpty())
        return testo;
    return accesso == Accesso::Lettura ? u"lettura non riuscita"_s : u"scrittura non riuscita"_s;
}

} // namespace erroreFile
