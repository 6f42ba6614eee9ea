#include "platform/png_writer.h"

#include <png.h>

#include <cstdint>
#include <vector>

#include "platform/screen.h"

namespace froze {

bool writeScreenPng(const Screen& screen, const std::string& path) {
    std::vector<std::uint8_t> pixels;
    screen.renderAttributes(pixels);

    // Always all 256 entries, in every mode: any attribute a pixel holds has its colour, and a
    // reader sees the same layout whatever the mode.
    std::vector<std::uint8_t> colours;
    colours.reserve(256 * 3);
    for (const PaletteColour& colour : screen.palette()) {
        colours.push_back(static_cast<std::uint8_t>(dacTo8Bit(colour.red)));
        colours.push_back(static_cast<std::uint8_t>(dacTo8Bit(colour.green)));
        colours.push_back(static_cast<std::uint8_t>(dacTo8Bit(colour.blue)));
    }

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(screen.pixelWidth());
    image.height = static_cast<png_uint_32>(screen.pixelHeight());
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = 256;
    const bool written = png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, colours.data()) != 0;
    png_image_free(&image);
    return written;
}

}  // namespace froze
