#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace froze {

// How bytes from outside (a record, a key script, a path) are written where they could otherwise
// steer a terminal or flood it: control bytes (below 0x20, and 0x7F) always as \xHH in lower
// case, and other bytes as the kind of text asks.
struct Escaping {
    // What becomes of the bytes past 0x7F.
    enum class NonAscii {
        Escaped,
        KeptInPrintableUtf8,  // as they are where they form printable UTF-8 characters
        Kept,
    };
    NonAscii nonAscii = NonAscii::Escaped;
    // A backslash as it is (a Windows path's separator), else \x5c.
    bool keepsBackslash = false;
    // Past this many bytes of the text, the rest is left out and "..." stands for it.
    std::size_t maximum = std::string_view::npos;
};

bool isControlByte(unsigned char byte);
std::string escaped(std::string_view bytes, const Escaping& how);

// A few bytes of a record or a key script in a message: printable ASCII, 40 bytes at most.
inline constexpr Escaping quotedBytes{Escaping::NonAscii::Escaped, false, 40};
// A few bytes that a person typed (a key script, an option's value) in a message: printable
// UTF-8, 40 bytes at most.
inline constexpr Escaping quotedTyping{Escaping::NonAscii::KeptInPrintableUtf8, false, 40};
// A path in a message: as it reads on its system, control bytes escaped, 4096 bytes at most.
inline constexpr Escaping quotedPath{Escaping::NonAscii::KeptInPrintableUtf8, true, 4096};

// `bytes` escaped as a message quotes them, between single quotes.
std::string quote(std::string_view bytes, const Escaping& how = quotedBytes);

}  // namespace froze
