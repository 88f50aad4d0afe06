#include "engine/services/Printable.h"

#include <cstdio>

namespace {

constexpr unsigned char FIRST_PRINTABLE = 0x20;
constexpr unsigned char LAST_PRINTABLE = 0x7E;
// UTF-8: the lead byte of a two-byte sequence whose characters include the
// C1 controls U+0080 … U+009F (second bytes 0x80 … 0x9F).
constexpr unsigned char C1_LEAD = 0xC2;
constexpr unsigned char LAST_C1_SECOND = 0x9F;

void AppendEscaped(std::string& shown, unsigned char byte)
{
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
    shown += escaped;
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at text[at] of a character
// that is not a control character, or 0.
std::size_t PrintableSequenceLength(const std::string& text, std::size_t at)
{
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    if (lead >= FIRST_PRINTABLE && lead <= LAST_PRINTABLE)
        return 1;
    // The second byte's range for each lead excludes overlong forms,
    // surrogates and code points past U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    std::size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else
        return 0;
    if (at + length > text.size())
        return 0;
    const unsigned char second = static_cast<unsigned char>(text[at + 1]);
    if (second < low || second > high || (lead == C1_LEAD && second <= LAST_C1_SECOND))
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (!IsContinuation(static_cast<unsigned char>(text[at + i])))
            return 0;
    return length;
}

} // namespace

std::string PrintableExcerpt(const std::string& text)
{
    std::string shown;
    const std::size_t count = text.size() < PRINTABLE_EXCERPT_BYTES ? text.size() : PRINTABLE_EXCERPT_BYTES;
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        if (byte >= FIRST_PRINTABLE && byte <= LAST_PRINTABLE)
            shown += static_cast<char>(byte);
        else
            AppendEscaped(shown, byte);
    }
    if (count < text.size())
        shown += "...";
    return shown;
}

std::string PrintablePath(const std::string& path)
{
    std::string shown;
    for (std::size_t i = 0; i < path.size();) {
        const std::size_t length = PrintableSequenceLength(path, i);
        if (length == 0) {
            AppendEscaped(shown, static_cast<unsigned char>(path[i]));
            ++i;
        } else {
            shown.append(path, i, length);
            i += length;
        }
    }
    return shown;
}
