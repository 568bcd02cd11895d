// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesicuro.h"

#include "errorefile.h"

#include <QSaveFile>

#include <cerrno>

using namespace Qt::StringLiterals;

std::optional<QString> scriviFileSicuro(const QString &percorso, const QByteArray &contenuto)
{
    QSaveFile file(percorso);
    if (!file.open(QIODevice::WriteOnly))
        return erroreFile::motivo(file.error(), errno, percorso, erroreFile::Accesso::Scrittura);
    // commit() alone lets a short write or a failed last flush through (a full disk, a file
    // size limit) and would replace the old file with a truncated one.
    if (file.write(contenuto) != contenuto.size() || !file.flush()) {
        file.cancelWriting();
        return u"scrittura interrotta, il file non è stato scritto per intero"_s;
    }
    if (!file.commit())
        return erroreFile::motivo(file.error(), errno, percorso, erroreFile::Accesso::Scrittura);
    return std::nullopt;
}
