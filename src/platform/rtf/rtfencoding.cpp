// SPDX-License-Identifier: GPL-3.0-or-later
#include "rtfencoding.h"

#include "cp1252.h"


namespace rtf::detail {

namespace {

// Qt codec names for the code pages this decoder tries through QStringDecoder. A code page not
// listed yields nullptr, and ByteDecoder::decode then reads its bytes as Windows-1252. 1252 is
// absent because decode never asks for it.
const char *codecName(int codePage)
{
    switch (codePage) {
    case 437: return "IBM437";
    case 850: return "IBM850";
    case 852: return "IBM852";
    case 866: return "IBM866";
    case 874: return "windows-874";
    case 932: return "windows-932";
    case 936: return "GBK";
    case 949: return "windows-949";
    case 950: return "Big5";
    case 1250: return "windows-1250";
    case 1251: return "windows-1251";
    case 1253: return "windows-1253";
    case 1254: return "windows-1254";
    case 1255: return "windows-1255";
    case 1256: return "windows-1256";
    case 1257: return "windows-1257";
    case 1258: return "windows-1258";
    case 10000: return "macintosh";
    default: return nullptr;
    }
}

} // namespace

// Maps an RTF \fcharset number to a Windows code page. 1 and any unlisted value give 0, which
// callers read as "the document's code page". The symbol charset yields kSymbolCodePage, which
// callers treat as a font of glyphs rather than as a code page.
int codePageForCharset(int charset)
{
    switch (charset) {
    case 0: return 1252;
    case 2: return kSymbolCodePage;
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    // 1361 has no name in codecName, so bytes in this charset end up decoded as Windows-1252.
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    default: return 0;
    }
}

char16_t cp1252ToUnicode(unsigned char byte)
{
    return cp1252::aUnicode(byte);
}

std::optional<unsigned char> unicodeToCp1252(char16_t c)
{
    // The C1 placeholders of the undefined bytes are not characters worth writing as bytes.
    if (c >= 0x80 && c < 0xA0)
        return std::nullopt;
    return cp1252::daUnicode(c);
}

char16_t symbolToUnicode(unsigned char byte, bool wingdings)
{
    // 0xB7 becomes the bullet whether or not the font is Wingdings, so it is tested before the
    // Wingdings table.
    if (byte == 0xB7)
        return 0x2022;
    if (wingdings) {
        switch (byte) {
        case 0x6C: return 0x25CF; // black circle
        case 0x6E: return 0x25A0; // black square
        case 0x71: return 0x2751; // shadowed white square
        case 0x76: return 0x2756; // black diamond minus white X
        case 0xA7: return 0x25AA; // small black square
        case 0xD8: return 0x27A2; // arrowhead
        case 0xFC: return 0x2713; // check mark
        default: break;
        }
    }
    // Bytes below 0x80 that no table lists pass through as the same code point.
    if (byte < 0x80)
        return byte;
    // Word's convention for the other symbol glyphs: the private use area at U+F000.
    return static_cast<char16_t>(0xF000 + byte);
}

// Finds or creates the cached decoder for codePage. A code page Qt cannot decode is stored too,
// with an empty decoder, so its name is tried only once. The returned pointer points into
// m_decoders and can be moved by a later push_back, so callers use it at once.
QStringDecoder *ByteDecoder::decoderFor(int codePage)
{
    for (Entry &e : m_decoders) {
        if (e.codePage == codePage)
            return e.decoder ? &*e.decoder : nullptr;
    }
    Entry e;
    e.codePage = codePage;
    if (const char *name = codecName(codePage)) {
        QStringDecoder d(name);
        if (d.isValid())
            e.decoder.emplace(std::move(d));
    }
    m_decoders.push_back(std::move(e));
    return m_decoders.back().decoder ? &*m_decoders.back().decoder : nullptr;
}

void ByteDecoder::decode(QByteArrayView bytes, int codePage, QString &out)
{
    if (codePage != 1252 && codePage != kSymbolCodePage) {
        if (QStringDecoder *d = decoderFor(codePage)) {
            // Resetting drops any partial multi-byte sequence left by the previous call, so each
            // call decodes its bytes on their own and callers must pass whole runs.
            d->resetState();
            out += d->decode(bytes);
            return;
        }
    }
    // Table path: exactly one UTF-16 unit per byte, written in place after growing out once. The
    // symbol code page lands here too and is read as Windows-1252.
    const qsizetype base = out.size();
    out.resize(base + bytes.size());
    QChar *dst = out.data() + base;
    for (const char b : bytes)
        *dst++ = QChar(cp1252ToUnicode(static_cast<unsigned char>(b)));
}

void ByteDecoder::decodeUtf8(QByteArrayView bytes, QString &out)
{
    out += QString::fromUtf8(bytes);
}

} // namespace rtf::detail
