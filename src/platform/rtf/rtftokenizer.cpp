// SPDX-License-Identifier: GPL-3.0-or-later
#include "rtftokenizer.h"

#include <limits>

namespace rtf::detail {

namespace {

// Control word names longer than this are still read whole; the token only gets its overlong flag
// set.
constexpr std::size_t kMaxWordLength = 32;

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Gives 0 to 15 for a hex digit in either case and -1 for anything else, which the \' escape
// treats as broken.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

// Returns one token per call and loops only past things it drops: raw line ends and broken hex
// escapes. At the end of input it returns a default Token, which skipGroup and maxGroupDepth read
// as TokenType::End.
Token Tokenizer::next()
{
    for (;;) {
        Token t;
        if (m_pos >= m_end)
            return t;
        const char c = *m_pos;
        switch (c) {
        case '{':
            ++m_pos;
            t.type = TokenType::GroupStart;
            return t;
        case '}':
            ++m_pos;
            t.type = TokenType::GroupEnd;
            return t;
        case '\r':
        case '\n':
            // Raw line ends are only there to keep lines short.
            ++m_pos;
            continue;
        case '\\':
            break;
        // A text run stops at the next backslash, brace or raw line end, so one text token never
        // crosses a group boundary.
        default: {
            const char *start = m_pos;
            while (m_pos < m_end) {
                const char d = *m_pos;
                if (d == '\\' || d == '{' || d == '}' || d == '\r' || d == '\n')
                    break;
                ++m_pos;
            }
            t.type = TokenType::Text;
            t.text = std::string_view(start, static_cast<std::size_t>(m_pos - start));
            return t;
        }
        }

        // A backslash.
        ++m_pos;
        if (m_pos >= m_end)
            return t; // a lone backslash at the end means nothing
        const char s = *m_pos;
        if (isLetter(s)) {
            const char *start = m_pos;
            while (m_pos < m_end && isLetter(*m_pos))
                ++m_pos;
            t.type = TokenType::ControlWord;
            t.text = std::string_view(start, static_cast<std::size_t>(m_pos - start));
            t.overlong = t.text.size() > kMaxWordLength;
            bool negative = false;
            // A minus sign counts only when a digit follows it, so in \foo- the '-' stays content.
            if (m_pos + 1 < m_end && *m_pos == '-' && isDigit(m_pos[1])) {
                negative = true;
                ++m_pos;
            }
            if (m_pos < m_end && isDigit(*m_pos)) {
                // Any number of digits is read; the value saturates instead of overflowing.
                long long value = 0;
                // Digits stop adding once value reaches cap. For example, 99999999999 passes cap
                // at its tenth digit and is then clamped to INT_MAX, while -2147483648 stops
                // exactly at cap and negates to INT_MIN.
                constexpr long long cap = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
                while (m_pos < m_end && isDigit(*m_pos)) {
                    if (value < cap)
                        value = value * 10 + (*m_pos - '0');
                    ++m_pos;
                }
                if (negative)
                    value = -value;
                if (value > std::numeric_limits<int>::max())
                    value = std::numeric_limits<int>::max();
                if (value < std::numeric_limits<int>::min())
                    value = std::numeric_limits<int>::min();
                t.param = static_cast<int>(value);
                t.hasParam = true;
            }
            // Only one blank belongs to the control word; any other character is content.
            if (m_pos < m_end && *m_pos == ' ')
                ++m_pos;
            // \bin with a positive parameter skips that many raw bytes after the delimiting blank,
            // or the rest of the input if fewer remain, so the binary data never becomes tokens.
            if (t.text == "bin" && t.hasParam && t.param > 0) {
                const auto left = static_cast<long long>(m_end - m_pos);
                m_pos += t.param < left ? t.param : left;
            }
            return t;
        }
        ++m_pos;
        switch (s) {
        // Escaped backslashes and braces become one-character text tokens that point into the
        // input.
        case '\\':
        case '{':
        case '}':
            t.type = TokenType::Text;
            t.text = std::string_view(m_pos - 1, 1);
            return t;
        // A backslash before a raw line end is a ControlSymbol '\n', unlike bare line ends, which
        // are skipped.
        case '\r':
        case '\n':
            t.type = TokenType::ControlSymbol;
            t.symbol = '\n';
            return t;
        // The escape needs two hex digits; \'e9 gives byte 14*16+9 = 233. With fewer than two,
        // only the backslash and quote are consumed.
        case '\'': {
            const int hi = m_pos < m_end ? hexValue(m_pos[0]) : -1;
            const int lo = m_pos + 1 < m_end ? hexValue(m_pos[1]) : -1;
            if (hi < 0 || lo < 0)
                continue; // a broken escape is dropped; what follows is read as usual
            m_pos += 2;
            t.type = TokenType::HexByte;
            t.byte = static_cast<unsigned char>(hi * 16 + lo);
            return t;
        }
        default:
            t.type = TokenType::ControlSymbol;
            t.symbol = s;
            return t;
        }
    }
}

// Call after a GroupStart has been consumed. It returns true on the matching GroupEnd, or false
// when the input ends first.
bool Tokenizer::skipGroup()
{
    int depth = 1;
    for (;;) {
        const Token t = next();
        switch (t.type) {
        case TokenType::End:
            return false;
        case TokenType::GroupStart:
            ++depth;
            break;
        case TokenType::GroupEnd:
            if (--depth == 0)
                return true;
            break;
        default:
            break;
        }
    }
}

// Uses its own tokenizer and stops early once the depth exceeds limit, so a result above limit is
// only a lower bound. It also stops when the depth falls to zero or below, that is, when the first
// outer group closes or a stray '}' comes first.
int maxGroupDepth(std::string_view data, int limit)
{
    Tokenizer tokenizer(data);
    int depth = 0;
    int deepest = 0;
    for (;;) {
        const Token t = tokenizer.next();
        if (t.type == TokenType::End)
            return deepest;
        if (t.type == TokenType::GroupStart) {
            if (++depth > deepest) {
                deepest = depth;
                if (deepest > limit)
                    return deepest;
            }
        } else if (t.type == TokenType::GroupEnd) {
            if (--depth <= 0)
                return deepest;
        }
    }
}

} // namespace rtf::detail
