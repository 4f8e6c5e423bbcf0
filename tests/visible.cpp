/*
 * Quotes a byte string in one pass, escaping line ends, quotes, backslashes and bytes outside
 * printable ASCII.
 */
#include "visible.hpp"

#include <cstdio>

namespace process {

std::string visible(std::string_view bytes)
{
    std::string shown = "\"";
    for (unsigned char const byte : bytes) {
        switch (byte) {
        case '\n': shown += "\\n"; break;
        case '\r': shown += "\\r"; break;
        case '\t': shown += "\\t"; break;
        case '"': shown += "\\\""; break;
        case '\\': shown += "\\\\"; break;
        default:
            if (byte >= 0x20 && byte < 0x7f) {
                shown += static_cast<char>(byte);
            } else {
                // Holds a backslash, x, two hex digits and the final null; byte 0xE9 becomes \xe9.
                char escape[5];
                std::snprintf(escape, sizeof escape, "\\x%02x", byte);
                shown += escape;
            }
        }
    }
    return shown + "\"";
}

} // namespace process
