// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the manual page doppia-risonanza(1) from the command line's tables:
//   dr_genera_manuale OUTPUT
#include "modo.h"

#include <QFile>
#include <QString>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fputs("uso: dr_genera_manuale FILE\n", stderr);
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    const QByteArray testo = cli::manuale().toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(testo) != testo.size() || !file.flush()) {
        std::fprintf(stderr, "dr_genera_manuale: impossibile scrivere %s\n", argv[1]);
        return 2;
    }
    return 0;
}
