// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Helpers the readers share; not part of the library's interface.

#include <QByteArrayView>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <cmath>

namespace registrazioni {

// Messages are Italian whatever the program's locale: "2,5 s".
inline QString secondi(double s)
{
    const QLocale italiano(QLocale::Italian, QLocale::Italy);
    return std::fabs(s) < 100.0 ? italiano.toString(s, 'g', 3) : italiano.toString(s, 'f', 0);
}

inline QDateTime daMicrosecondi(qint64 us)
{
    // Floor to the millisecond a QDateTime holds.
    const qint64 ms = us >= 0 ? us / 1000 : -((-us + 999) / 1000);
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

// "10:32:05 UTC", with the day when it is not the day the channel began.
inline QString orario(qint64 us, qint64 inizioCanaleUs)
{
    const QDateTime t = daMicrosecondi(us);
    QString testo = t.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(" UTC");
    if (t.date() != daMicrosecondi(inizioCanaleUs).date())
        testo += QStringLiteral(" del ") + t.toString(QStringLiteral("dd/MM/yyyy"));
    return testo;
}

// The name a message gives a channel: its code, else its file.
QString nomeCanale(const QString &codice, const QString &file);

} // namespace registrazioni
