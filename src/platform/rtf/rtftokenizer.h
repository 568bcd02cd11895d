// SPDX-License-Identifier: GPL-3.0-or-later
// Splits RTF bytes into tokens following the RTF 1.9.1 syntax rules.
#pragma once

#include <cstdint>
#include <string_view>

namespace rtf::detail {

enum class TokenType : std::uint8_t {
    End,            // no more input
    GroupStart,     // {
    GroupEnd,       // }
    ControlWord,    // \letters[-digits][ ]
    ControlSymbol,  // \ followed by one non-letter (\~ \- \_ \* \: \| ...)
    HexByte,        // \'hh
    Text,           // a run of plain bytes, or one escaped \\ \{ \}
};

struct Token {
    TokenType type = TokenType::End;
    std::string_view text;      // control word name, or the text bytes
    int param = 0;              // saturated to the int range
    bool hasParam = false;
    bool overlong = false;      // control word longer than 32 letters: never a known word
    char symbol = 0;            // for ControlSymbol; '\n' for a backslash before CR or LF
    unsigned char byte = 0;     // for HexByte
};

class Tokenizer
{
public:
    explicit Tokenizer(std::string_view data) : m_pos(data.data()), m_end(data.data() + data.size()) {}

    // The next token. \binN is returned as a control word whose N data bytes are already
    // skipped, so binary data never reaches the parser.
    Token next();

    // Consumes tokens up to and including the '}' that closes the group whose '{' was the
    // last GroupStart returned. Returns false when the input ends first.
    bool skipGroup();

    bool atEnd() const { return m_pos >= m_end; }

private:
    const char *m_pos = nullptr;
    const char *m_end = nullptr;
};

// Depth of the deepest group before the brace that closes the outermost one, counting at
// most up to limit + 1 so that hostile nesting is recognised without reading it all.
int maxGroupDepth(std::string_view data, int limit);

} // namespace rtf::detail
