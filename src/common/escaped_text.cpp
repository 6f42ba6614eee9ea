/*
 * Walks the bytes once, copying each through or writing it as \xHH, so that no byte below 0x20 and
 * no 0x7F is left in the result. When the Escaping keeps printable UTF-8, escaped asks
 * printableUtf8Length about bytes from 0x80 up and copies a whole character at a time. The maximum
 * counts input bytes, so the text can grow to four times that, plus the dots.
 */
#include "common/escaped_text.h"

#include <cstdio>

namespace froze {

namespace {

// The length of the printable UTF-8 character that `bytes` begins with; 0 when it begins with
// none (a stray or overlong byte, a surrogate, a C1 control character, past U+10FFFF).
std::size_t printableUtf8Length(std::string_view bytes) {
    // Needs at least one byte; the loop in escaped passes only a non-empty rest.
    const auto lead = static_cast<unsigned char>(bytes[0]);
    std::size_t length = 0;
    char32_t point = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, point = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, point = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, point = lead & 0x07u;
    } else {
        return 0;
    }
    if (bytes.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(bytes[i]);
        if ((next & 0xC0) != 0x80) return 0;
        point = point << 6 | (next & 0x3Fu);
    }
    // Indexed by length: the smallest code point that needs so many bytes. E0 80 AF decodes to
    // 0x2F, below 0x800, so it is refused.
    const char32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < shortest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF) ||
        (point >= 0x80 && point <= 0x9F))
        return 0;
    return length;
}

void appendEscape(std::string& text, unsigned char byte) {
    char escape[5];
    std::snprintf(escape, sizeof escape, "\\x%02x", byte);
    text += escape;
}

}  // namespace

bool isControlByte(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

std::string escaped(std::string_view bytes, const Escaping& how) {
    std::string text;
    // The cut can split a character; its leading bytes then fail the length check and are escaped
    // one by one.
    const std::string_view shown = bytes.substr(0, how.maximum);
    for (std::size_t i = 0; i < shown.size();) {
        const auto byte = static_cast<unsigned char>(shown[i]);
        if (byte >= 0x80 && how.nonAscii == Escaping::NonAscii::KeptInPrintableUtf8) {
            if (const std::size_t length = printableUtf8Length(shown.substr(i)); length > 0) {
                text += shown.substr(i, length);
                i += length;
                continue;
            }
        }
        // With KeptInPrintableUtf8, a high byte gets here only if no printable character begins at
        // it; it alone is escaped, and the next byte is tried afresh.
        const bool escapedAbove = byte >= 0x80 && how.nonAscii != Escaping::NonAscii::Kept;
        if (isControlByte(byte) || escapedAbove || (byte == '\\' && !how.keepsBackslash)) {
            appendEscape(text, byte);
        } else {
            text += static_cast<char>(byte);
        }
        ++i;
    }
    if (bytes.size() > shown.size()) text += "...";
    return text;
}

std::string quote(std::string_view bytes, const Escaping& how) {
    std::string text(1, '\'');
    text += escaped(bytes, how);
    text += '\'';
    return text;
}

}  // namespace froze
