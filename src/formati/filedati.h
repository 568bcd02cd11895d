#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The data file: seven lines holding the texts of the seven inputs, in this order: height,
// frame type, depth, layer-1 lithology, layer-2 lithology, Vs of layer 1, Vs of layer 2.
// Single-byte Windows-1252 text, each line ended by CR LF.
namespace filedati {

inline constexpr int numeroRighe = 7;

QByteArray componi(const QStringList &testi);

// Every line of the file: a line ends at CR LF, CR or LF; the end of the file ends the last
// line, and a line end at the very end starts no further line.
QStringList righe(const QByteArray &contenuto);

// Numbers are stored with the decimal separator of the locale they were typed in: aligns lines
// 1, 2, 3, 6 and 7 to the reader's separator. The lithology names (lines 4 and 5) stay as read.
void allineaSeparatori(QStringList &righe, bool localeScrivePunto);

// C1 named by a stored frame type: the three types' coefficients, or the number after
// "materiale con C1="; nothing for any other text.
std::optional<float> c1DaStruttura(const QString &testo);

struct Lettura
{
    QStringList righe; // seven or more, aligned; empty when the file was refused
    QString errore;    // why the file was refused, for the user
};

// Reads and checks the whole file before anything is applied: it must be readable, hold at
// least seven lines, and its first line (aligned) must read as a number.
Lettura leggi(const QString &percorso, bool localeScrivePunto);

// Writes the seven texts through a temporary file, so that a failed write leaves an existing
// file as it was. Returns the error for the user, or nothing.
std::optional<QString> salva(const QString &percorso, const QStringList &testi);

} // namespace filedati
