// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// Windows-1252, the single-byte code page of the systems the program's text files come from,
// from our own table so that the result never depends on how Qt was built.
namespace cp1252 {

char16_t aUnicode(unsigned char byte);
std::optional<unsigned char> daUnicode(char16_t carattere);

QString decodifica(QByteArrayView byte);
// A character the code page cannot hold becomes one "?" (a surrogate pair included).
QByteArray codifica(QStringView testo);

} // namespace cp1252
