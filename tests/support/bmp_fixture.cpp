/*
 * Builds BMP files in memory from formulas, so that a test can compute the colour of a palette
 * entry or the value of a pixel without decoding the file. The header fields go out little-endian
 * in file order, and the palette and pixel bytes follow exactly as given, which lets a test make
 * them too short or inconsistent.
 */
#include "support/bmp_fixture.h"

#include <fstream>
#include <unistd.h>

#include <random>

#include "common/little_endian.h"

namespace froze::testing {

namespace {

void put16(std::string& out, std::int32_t value) { appendLittleEndian(out, static_cast<std::uint32_t>(value), 2); }

void put32(std::string& out, std::int32_t value) { appendLittleEndian(out, static_cast<std::uint32_t>(value), 4); }

// 8-bit components chosen so that 255 shows as 63, 3 as 0, and every entry differs.
int red8(int k) { return k == 15 ? 255 : k == 1 ? 3 : k * 16 + 2; }
int green8(int k) { return 255 - k * 12; }
// 37 is odd, so the products differ modulo 256 and no two of the 16 entries share a blue value.
int blue8(int k) { return (k * 37 + 5) % 256; }

}  // namespace

std::string BmpFixture::bytes() const {
    std::string out = signature.substr(0, 2);
    put32(out, 0);
    put32(out, 0);
    put32(out, pixelDataOffset);
    put32(out, infoHeaderSize);
    put32(out, width);
    put32(out, height);
    put16(out, 1);
    put16(out, bitsPerPixel);
    put32(out, compression);
    // These 20 bytes complete the 54-byte header, after which the palette starts.
    for (int i = 0; i < 5; ++i) put32(out, 0);
    return out + paletteArea + pixelData;
}

ExpectedColour testPaletteColour(int k) { return {red8(k) / 4, green8(k) / 4, blue8(k) / 4}; }

std::string testPaletteArea(int entries) {
    std::string out;
    // The fixed seed gives the same noise on every run.
    std::mt19937 noise(5);
    for (int k = 0; k < entries; ++k) {
        const bool used = k < 16;
        out += char(used ? blue8(k) : int(noise() & 0xFF));
        out += char(used ? green8(k) : int(noise() & 0xFF));
        out += char(used ? red8(k) : int(noise() & 0xFF));
        // The fourth byte is noise even in the used entries, so a loader that lets it affect the
        // colour is caught.
        out += char(noise() & 0xFF);
    }
    return out;
}

// c / 16 breaks the repeat every 16 columns: in row 0, column 0 holds 0 and column 16 holds 81 %
// 16 = 1.
int testPictureAttribute(int c, int r) { return (c * 5 + r * 3 + c / 16) % 16; }

std::string testPixelData(int width, int height) {
    // Pads rows to a multiple of 4 bytes: width 9 gives (8 | 7) + 1 = 16 pixels, or 8 bytes, of
    // which 5 hold pixels.
    const int rowLength = (((width - 1) | 7) + 1) / 2;
    std::string out;
    for (int r = height - 1; r >= 0; --r) {
        std::string row(static_cast<std::size_t>(rowLength), '\0');
        for (int c = 0; c < width; ++c) {
            const int value = testPictureAttribute(c, r);
            row[static_cast<std::size_t>(c / 2)] |= char(c % 2 == 0 ? value << 4 : value);
        }
        out += row;
    }
    return out;
}

BmpFixture testPicture(int width, int height) {
    BmpFixture bmp;
    bmp.width = width;
    bmp.height = height;
    bmp.paletteArea = testPaletteArea(16);
    bmp.pixelData = testPixelData(width, height);
    return bmp;
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace froze::testing
