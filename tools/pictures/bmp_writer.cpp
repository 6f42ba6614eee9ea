/*
 * Builds a whole 16-colour BMP in memory, with headers, palette and packed pixels in file order,
 * and writes it out in one go. Every put call appends one header field, so their order and widths
 * are the format itself.
 */
#include "bmp_writer.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "common/little_endian.h"

namespace froze::pictures {

namespace {

void put16(std::string& out, int value) { appendLittleEndian(out, static_cast<std::uint32_t>(value), 2); }

void put32(std::string& out, std::int64_t value) { appendLittleEndian(out, static_cast<std::uint32_t>(value), 4); }

char component(float value) { return static_cast<char>(std::clamp<long>(std::lround(value), 0, 255)); }

}  // namespace

bool writeBmp(const std::string& path, int width, int height, const Palette& palette,
              const std::vector<std::uint8_t>& attributes) {
    // Two pixels share a byte and rows are padded to four bytes: a width of 10 gives (17 / 8) * 4
    // = 8 bytes, of which 5 hold pixels.
    const int rowLength = ((width + 7) / 8) * 4;
    const int paletteLength = 16 * 4;
    const int pixelOffset = 14 + 40 + paletteLength;
    const std::int64_t imageLength = static_cast<std::int64_t>(rowLength) * height;

    std::string out;
    out += "BM";
    put32(out, pixelOffset + imageLength);
    put32(out, 0);
    put32(out, pixelOffset);
    put32(out, 40);
    put32(out, width);
    put32(out, height);
    put16(out, 1);
    put16(out, 4);
    put32(out, 0);
    put32(out, imageLength);
    put32(out, 2835);  // 72 dots per inch
    put32(out, 2835);
    put32(out, 16);
    put32(out, 16);
    for (const Colour& c : palette) {
        // BMP palettes store blue first, then a reserved zero byte.
        out += component(c.b);
        out += component(c.g);
        out += component(c.r);
        out += '\0';
    }
    // A positive height in the header means that rows run from the bottom up.
    for (int y = height - 1; y >= 0; --y) {
        std::string row(static_cast<std::size_t>(rowLength), '\0');
        for (int x = 0; x < width; ++x) {
            // The left pixel takes the high half of the byte: 5 followed by 12 gives 0x5C.
            const int value = attributes[static_cast<std::size_t>(y * width + x)] & 15;
            row[static_cast<std::size_t>(x / 2)] =
                static_cast<char>(row[static_cast<std::size_t>(x / 2)] | (x % 2 == 0 ? value << 4 : value));
        }
        out += row;
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(file);
}

}  // namespace froze::pictures
