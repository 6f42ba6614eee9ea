/*
 * Pins the main menu's first appearance as an indexed PNG and compares it with what the machine
 * shows. enterMainMenu runs on a backend without keys until it polls for one, which leaves the
 * finished menu on the screen. That screen is either written out as the new reference or compared
 * with the file read back through libpng: size first, then palette, then pixels as colour numbers.
 * The menu's text is checked afterwards on its own, so a badly recorded image cannot hide an
 * unreadable menu.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include "capture/indexed_picture.h"
#include "capture/png_writer.h"
#include "capture/screen_reader.h"
#include "game/screens/enter_main_menu.h"
#include "game/state/program.h"
#include "support/bmp_fixture.h"
#include "support/fake_backend.h"
#include "support/screen_cells.h"
#include "support/temp_folder.h"

namespace froze {
namespace {

// Pixels lie row by row without padding, one palette index a byte: pixel (3, 2) of a 640-wide
// image is at 2 * 640 + 3 = 1283.
struct IndexedImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    std::vector<std::array<int, 3>> palette;
};

std::optional<IndexedImage> readIndexedPng(const std::filesystem::path& path) {
    std::FILE* file = std::fopen(path.string().c_str(), "rb");
    if (!file) return std::nullopt;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::optional<IndexedImage> result;
    // libpng reports a read error by jumping back here with a nonzero value. That skips the block,
    // leaves result empty and still reaches the cleanup below.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_info(png, info);
        if (png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE) {
            // Widens pixels of 1, 2 or 4 bits to a byte each, so that a row fills exactly width
            // bytes of the buffer. It has to come before png_read_update_info, which applies it.
            png_set_packing(png);
            png_read_update_info(png, info);
            IndexedImage image;
            image.width = int(png_get_image_width(png, info));
            image.height = int(png_get_image_height(png, info));
            png_colorp colours = nullptr;
            int count = 0;
            png_get_PLTE(png, info, &colours, &count);
            for (int i = 0; i < count; ++i)
                image.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
            image.pixels.resize(std::size_t(image.width) * image.height);
            std::vector<png_bytep> rows;
            for (int y = 0; y < image.height; ++y) rows.push_back(&image.pixels[std::size_t(y) * image.width]);
            png_read_image(png, rows.data());
            result = std::move(image);
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return result;
}

// The main menu as it first appears over the title picture, pinned as an image. After a
// deliberate change of the picture or the menu, re-record with FROZE_RECORD=1.
TEST(MainMenuOverTitle, MatchesThePinnedScreen) {
    testing::WorkingFolder scratch;
    std::filesystem::copy_file(std::filesystem::path(FROZE_GAME_DIR) / "froze.bmp", "froze.bmp");
    testing::FakeBackend backend;
    Machine machine(backend);
    Program program(machine);
    machine.setScreenMode(12);
    // After one pass, at the first empty poll.
    EXPECT_TRUE(testing::endsWhenTheKeysRunOut([&] { enterMainMenu(program); }));

    const std::filesystem::path pinned = std::filesystem::path(FROZE_TEST_DIR) / "main_menu_over_title.png";
    // The variable only has to exist, whatever its value. The skip ends the test here, so a
    // recording run does not compare the image with itself.
    if (std::getenv("FROZE_RECORD")) {
        ASSERT_TRUE(writeScreenPng(machine.screen(), pinned.string()));
        GTEST_SKIP() << "recorded " << pinned;
    }
    const std::optional<IndexedImage> expected = readIndexedPng(pinned);
    ASSERT_TRUE(expected) << "cannot read " << pinned << " (record it with FROZE_RECORD=1)";
    const Screen& screen = machine.screen();
    ASSERT_EQ(expected->width, screen.pixelWidth());
    ASSERT_EQ(expected->height, screen.pixelHeight());
    ASSERT_GE(expected->palette.size(), 16u);
    for (std::size_t k = 0; k < 16; ++k) {
        const PaletteColour& c = screen.palette()[k];
        EXPECT_EQ(expected->palette[k], (std::array<int, 3>{dacTo8Bit(c.red), dacTo8Bit(c.green), dacTo8Bit(c.blue)}))
            << "palette entry " << k;
    }
    std::vector<std::uint8_t> shown;
    screen.renderAttributes(shown);
    // Counts every difference but reports the place of the first: index 1283 gives (1283 % 640,
    // 1283 / 640) = (3, 2).
    int changed = 0;
    for (std::size_t i = 0; i < shown.size(); ++i)
        if (shown[i] != expected->pixels[i] && changed++ == 0)
            ADD_FAILURE() << "first changed pixel: (" << i % 640 << ", " << i / 640 << ")";
    EXPECT_EQ(changed, 0) << "pixels differ from " << pinned;

    // Independent of the pinned image: the menu reads as text over the picture's calm panel.
    const std::vector<std::string> text = readTextRows(screen);
    // The trailing blanks are part of the check: anything left of the picture's own text behind a
    // short item would fail it.
    EXPECT_EQ(testing::textCellRange(text[21], 33, 16), "Enter to Select ");
    EXPECT_EQ(testing::textCellRange(text[22], 33, 16), "1)Begin Game    ");
    EXPECT_EQ(testing::textCellRange(text[23], 33, 16), "2)Practice Game ");
    EXPECT_EQ(testing::textCellRange(text[24], 33, 16), "3)About         ");
    EXPECT_EQ(testing::textCellRange(text[25], 33, 16), "4)Exit          ");
}

}  // namespace
}  // namespace froze
