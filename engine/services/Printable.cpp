#include "engine/services/Printable.h"

#include <cstdio>

namespace {

constexpr unsigned char FIRST_PRINTABLE = 0x20;
constexpr unsigned char LAST_PRINTABLE = 0x7E;

} // namespace

std::string PrintableExcerpt(const std::string& text)
{
    std::string shown;
    const std::size_t count = text.size() < PRINTABLE_EXCERPT_BYTES ? text.size() : PRINTABLE_EXCERPT_BYTES;
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        if (byte >= FIRST_PRINTABLE && byte <= LAST_PRINTABLE) {
            shown += static_cast<char>(byte);
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            shown += escaped;
        }
    }
    if (count < text.size())
        shown += "...";
    return shown;
}
