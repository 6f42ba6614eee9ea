#pragma once
#include <cstdint>

namespace froze {

// The window's own icon, drawn at build time from the desktop icon's 48-pixel design: straight
// RGBA, 8 bits each, rows top to bottom. Window managers that do not look the icon up by the
// window's class show this one.
struct WindowIcon {
    int size;
    const std::uint8_t* rgba;
};

const WindowIcon& windowIcon();

}  // namespace froze
