// SPDX-License-Identifier: GPL-3.0-or-later
#include "cp1252.h"

#include <array>

namespace cp1252 {

namespace {

// 0x80..0x9F. The five bytes Windows leaves undefined map to the C1 controls of the same
// value, as Windows itself decodes them, so that they survive a round trip.
constexpr std::array<char16_t, 32> alti = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

char16_t aUnicode(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return alti[byte - 0x80];
    return byte;
}

std::optional<unsigned char> daUnicode(char16_t carattere)
{
    if (carattere < 0x80 || (carattere >= 0xA0 && carattere <= 0xFF))
        return static_cast<unsigned char>(carattere);
    for (std::size_t i = 0; i < alti.size(); ++i) {
        if (alti[i] == carattere)
            return static_cast<unsigned char>(0x80 + i);
    }
    return std::nullopt;
}

QString decodifica(QByteArrayView byte)
{
    QString testo(byte.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < byte.size(); ++i)
        testo[i] = QChar(aUnicode(static_cast<unsigned char>(byte[i])));
    return testo;
}

QByteArray codifica(QStringView testo)
{
    QByteArray byte;
    byte.reserve(testo.size());
    for (qsizetype i = 0; i < testo.size(); ++i) {
        const QChar c = testo[i];
        if (c.isHighSurrogate() && i + 1 < testo.size() && testo[i + 1].isLowSurrogate())
            ++i;
        const auto codice = daUnicode(c.unicode());
        byte.append(codice ? static_cast<char>(*codice) : '?');
    }
    return byte;
}

} // namespace cp1252
