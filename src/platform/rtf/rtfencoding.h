// SPDX-License-Identifier: GPL-3.0-or-later
// Code pages used by RTF text: \ansicpg, \fcharset and \cpg.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <optional>
#include <vector>

namespace rtf::detail {

// Marks a font whose bytes are symbols (\fcharset2), not letters of a code page.
inline constexpr int kSymbolCodePage = 42;

// The Windows code page of an \fcharset value, or 0 when the charset means "the document's
// code page" (1, DEFAULT_CHARSET) or is unknown.
int codePageForCharset(int charset);

// Windows-1252, from our own table so that the result never depends on how Qt was built.
char16_t cp1252ToUnicode(unsigned char byte);
std::optional<unsigned char> unicodeToCp1252(char16_t c);

// What a byte in a symbol font (\fcharset2) shows, as Unicode. Bullets become U+2022.
char16_t symbolToUnicode(unsigned char byte, bool wingdings);

// Decodes bytes in any code page, keeping one Qt decoder per code page it has seen.
class ByteDecoder
{
public:
    // Appends the text of bytes in codePage to out. Code pages Qt cannot decode fall back to
    // Windows-1252.
    void decode(QByteArrayView bytes, int codePage, QString &out);
    void decodeUtf8(QByteArrayView bytes, QString &out);

private:
    struct Entry {
        int codePage = 0;
        std::optional<QStringDecoder> decoder; // empty when Qt has none for the code page
    };
    QStringDecoder *decoderFor(int codePage);

    std::vector<Entry> m_decoders;
};

} // namespace rtf::detail
