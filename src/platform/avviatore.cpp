// SPDX-License-Identifier: GPL-3.0-or-later
#include "avviatore.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

bool AvviatoreSistema::avvia(const QString &programma)
{
    return QProcess::startDetached(programma, {});
}

bool AvviatoreSistema::esiste(const QString &file) const
{
    return QFileInfo(file).isFile();
}

QString AvviatoreSistema::cercaNelPath(const QString &nome) const
{
    return QStandardPaths::findExecutable(nome);
}
