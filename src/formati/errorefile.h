// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFileDevice>
#include <QString>

class QIODevice;

// Why a file could not be read or written, in Italian: Qt's own texts are the system's English
// strerror ("No such file or directory"), which would end an Italian message in English.
namespace erroreFile {

enum class Accesso { Lettura, Scrittura };

// The reason from Qt's error, the errno taken right after the failure (0: unknown) and the
// path, looked at on disk when errno does not tell: "il file non esiste", "permesso negato",
// "è una cartella, non un file", "la cartella non esiste", "spazio su disco esaurito",
// "file system in sola lettura", else a general reason.
QString motivo(QFileDevice::FileError errore, int numeroErrno, const QString &percorso, Accesso accesso);

// The same for any device: a file's error and name, else the general reason.
QString motivo(const QIODevice &dispositivo, int numeroErrno, Accesso accesso);

} // namespace erroreFile
