#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

namespace froze::testing {

// A BMP file as the tests write it: the header fields the loader reads, a palette area and the
// pixel bytes, rows bottom-first.
struct BmpFixture {
    std::string signature = "BM";
    std::int32_t pixelDataOffset = 118;
    std::int32_t infoHeaderSize = 40;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int16_t bitsPerPixel = 4;
    std::int32_t compression = 0;
    std::string paletteArea;  // pixelDataOffset - 54 bytes, or fewer to make a short file
    std::string pixelData;

    std::string bytes() const;
};

// Palette entry k of the test palette, as the screen should show it (6-bit components).
struct ExpectedColour {
    int red, green, blue;
};
ExpectedColour testPaletteColour(int k);
// `entries` entries of 4 bytes; the first 16 follow testPaletteColour, the rest are noise.
std::string testPaletteArea(int entries);

// The attribute that the test pictures hold at picture column c, row r (from the top).
int testPictureAttribute(int c, int r);
// Rows of testPictureAttribute, bottom-first, 4 bits per pixel, each row ((width-1) OR 7 + 1) / 2 bytes.
std::string testPixelData(int width, int height);

BmpFixture testPicture(int width, int height);

void writeFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace froze::testing
