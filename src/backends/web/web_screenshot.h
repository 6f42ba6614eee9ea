#pragma once
#include <cstdint>

namespace froze {

class Screen;

// The screen as a screenshot holds it, laid out for the page: width and height (16 bits each,
// little endian), 256 colours of three bytes, then one attribute a pixel. Valid until the next call.
const std::uint8_t* screenPictureBytes(const Screen& screen);

}  // namespace froze
