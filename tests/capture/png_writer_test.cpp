/*
 * Checks writeScreenPng by drawing on a Screen, writing it to a file and decoding that file with
 * libpng. readPng turns the file into a PngContents, whose size, colour type, palette and pixel
 * values the first two tests compare with what was drawn. The other two give paths where writing
 * must fail, and look at the returned value and at what stays on disk.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "capture/indexed_picture.h"
#include "capture/png_writer.h"
#include "machine/screen.h"
#include "support/full_device.h"
#include "support/temp_folder.h"

namespace froze {
namespace {

// The defaults describe no picture at all: -1 is no PNG colour type, so a file that could not be
// read fails the comparisons. `at` checks no bounds, so the size must be checked first.
struct PngContents {
    png_uint_32 width = 0, height = 0;
    int colourType = -1;
    std::vector<std::array<int, 3>> palette;
    std::vector<std::vector<png_byte>> rows;
    png_byte at(int x, int y) const { return rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]; }
};

PngContents readPng(const std::string& path) {
    PngContents contents;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return contents;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here with a nonzero value. The reading is then
    // skipped, the cleanup below still runs, and the caller gets whatever was filled in before the
    // error.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_info(png, info);
        contents.width = png_get_image_width(png, info);
        contents.height = png_get_image_height(png, info);
        contents.colourType = png_get_color_type(png, info);
        png_colorp colours = nullptr;
        int count = 0;
        if (png_get_PLTE(png, info, &colours, &count) != 0)
            for (int i = 0; i < count; ++i)
                contents.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
        // Pixels packed below eight bits are spread to one byte each, so that `at` can index a row
        // by x. This has to come before png_read_update_info, which makes png_get_rowbytes count
        // the spread row.
        png_set_packing(png);
        png_read_update_info(png, info);
        contents.rows.assign(contents.height, std::vector<png_byte>(png_get_rowbytes(png, info)));
        std::vector<png_bytep> rowPointers;
        for (auto& row : contents.rows) rowPointers.push_back(row.data());
        png_read_image(png, rowPointers.data());
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return contents;
}

class PngWriter : public ::testing::Test {
protected:
    testing::TempFolder folder{"png"};
    std::string path = folder.file("screen.png");
};

TEST_F(PngWriter, HoldsAttributesAndTheCurrentPalette) {
    Screen screen;
    screen.setMode(13);
    // The value packs blue, green and red, six bits each: blue 10, green 20, red 63. The file
    // holds them as red, green, blue in eight bits, so 63 comes back as 255.
    screen.setPaletteEntry(200, 10 * 65536 + 20 * 256 + 63);
    screen.plotPixel(319, 199, 200);
    screen.plotPixel(3, 4, 31);
    ASSERT_TRUE(writeScreenPng(screen, path));

    const PngContents png = readPng(path);
    EXPECT_EQ(png.width, 320u);
    EXPECT_EQ(png.height, 200u);
    EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_PALETTE);
    ASSERT_EQ(png.palette.size(), 256u);
    EXPECT_EQ(png.palette[200], (std::array<int, 3>{255, dacTo8Bit(20), dacTo8Bit(10)}));
    EXPECT_EQ(png.palette[6], (std::array<int, 3>{170, 85, 0}));
    EXPECT_EQ(png.at(319, 199), 200);
    EXPECT_EQ(png.at(3, 4), 31);
    EXPECT_EQ(png.at(0, 0), 0);
}

TEST_F(PngWriter, TextModeIsTheNinePixelWideImage) {
    Screen screen;
    screen.setTextColour(14, 1);
    screen.printText("\xdb", false);
    ASSERT_TRUE(writeScreenPng(screen, path));

    const PngContents png = readPng(path);
    EXPECT_EQ(png.width, 720u);
    EXPECT_EQ(png.height, 400u);
    // Cells are 720 / 80 = 9 pixels wide. The block character fills its cell up to the ninth
    // pixel, x = 8; x = 9 is in the next cell, where nothing was printed.
    EXPECT_EQ(png.at(8, 0), 14);
    EXPECT_EQ(png.at(9, 0), 0);
    ASSERT_GE(png.palette.size(), 16u);
    EXPECT_EQ(png.palette[14], (std::array<int, 3>{255, 255, 85}));
}

TEST_F(PngWriter, AnUnwritablePathFails) {
    Screen screen;
    // Nothing exists at `path`, so it cannot serve as a folder and the file cannot be created.
    EXPECT_FALSE(writeScreenPng(screen, (std::filesystem::path(path) / "missing" / "shot.png").string()));
}

TEST_F(PngWriter, AFailedWriteRemovesNothing) {
    if (!testing::haveFullDevice()) GTEST_SKIP() << testing::noFullDevice;
    // /dev/full can be opened, but writing to it fails for lack of space, so the error comes after
    // the opening.
    std::filesystem::create_symlink("/dev/full", path);
    Screen screen;
    EXPECT_FALSE(writeScreenPng(screen, path));
    EXPECT_TRUE(std::filesystem::is_symlink(path)) << "neither the link nor the device it leads to is removed";
}

}  // namespace
}  // namespace froze
