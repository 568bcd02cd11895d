// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace batch {

enum class Codifica { Utf8, Windows1252 };

// How a CSV file is written: what the batch reads, and writes back for the same spreadsheet.
struct Dialetto
{
    char separatore = ';';
    char decimale = ',';
    Codifica codifica = Codifica::Utf8;
    bool bom = false;  // UTF-8 with a byte order mark
    bool crlf = false; // CR LF line ends

    QString descrizione() const; // "separatore ;, decimale ',', UTF-8 con BOM, CR LF"
    QByteArray inByte(const QString &testo) const;
    QString inTesto(QByteArrayView byte) const;
};

// What the user forces; the rest is detected.
struct SceltaDialetto
{
    std::optional<char> separatore;
    std::optional<char> decimale;
    std::optional<Codifica> codifica;
    std::optional<bool> crlf;
};

// The dialect of a file from its first bytes. `completo`: the sample is the whole file, so a
// multi-byte character cut at its end is an error rather than the end of the sample.
Dialetto rilevaDialetto(QByteArrayView inizio, const SceltaDialetto &scelta = {}, bool completo = false);

} // namespace batch
