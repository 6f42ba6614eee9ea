/*
 * Checks the game's picture files themselves rather than the code that draws them. One test draws
 * the title through showBitmap and looks at the resulting pixels and palette; the other reads the
 * raw bytes of both files and compares their header fields with the one format expected.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/little_endian.h"
#include "game/pictures/show_bitmap.h"
#include "machine/machine.h"
#include "support/fake_backend.h"

namespace froze {
namespace {

// The game's own pictures as showBitmap leaves them on the screen.
Screen shownPicture(const char* name) {
    testing::FakeBackend backend;
    Machine machine(backend);
    machine.setScreenMode(12);
    // The picture is named without a folder, so the working folder has to be the game's while it
    // loads; it is put back for later tests.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(FROZE_GAME_DIR);
    showBitmap(machine, name);
    std::filesystem::current_path(previous);
    return machine.screen();
}

TEST(GamePictures, TitleKeepsTheMenuCellsCalmAndItsColoursReadable) {
    // The checks use the drawn screen, not the file's own pixels, so any shift made in drawing is
    // already included.
    const Screen title = shownPicture("froze.bmp");
    const auto& palette = title.palette();
    EXPECT_EQ(palette[0], (PaletteColour{0, 0, 0}));
    EXPECT_EQ(palette[15], (PaletteColour{63, 63, 63}));
    // The lose text flashes in 1 to 15 on black; the menu's plain items are in 2.
    for (int k = 1; k <= 15; ++k) {
        const PaletteColour& c = palette[std::size_t(k)];
        EXPECT_GE(std::max({c.red, c.green, c.blue}), 32) << "attribute " << k << " hardly shows on black";
    }
    EXPECT_GE(palette[2].green, 48);
    // Text rows 22 to 26, columns 33 to 48: the menu prints there on attribute 0.
    for (int y = 21 * 16; y < 26 * 16; ++y)
        for (int x = 32 * 8; x < 48 * 8; ++x) ASSERT_EQ(title.pixel(x, y), 0) << "(" << x << ", " << y << ")";
}

TEST(GamePictures, AreUncompressedFourBitPicturesOfTheWholeScreen) {
    auto field = [](const std::string& bytes, std::size_t offset, std::size_t size) {
        return readLittleEndian(bytes, offset, size);
    };
    for (const char* name : {"froze.bmp", "win.bmp"}) {
        SCOPED_TRACE(name);
        std::ifstream file(std::filesystem::path(FROZE_GAME_DIR) / name, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // 14 + 40 header bytes and 16 palette entries of 4 bytes make 118; a row of 640 pixels at
        // 4 bits takes 320. Stopping here on a wrong size keeps the field reads below within the
        // data.
        ASSERT_EQ(bytes.size(), 118u + 320u * 480u);
        EXPECT_EQ(bytes.substr(0, 2), "BM");
        EXPECT_EQ(field(bytes, 10, 4), 118u);
        EXPECT_EQ(field(bytes, 14, 4), 40u);
        EXPECT_EQ(field(bytes, 18, 4), 640u);
        EXPECT_EQ(field(bytes, 22, 4), 480u);
        EXPECT_EQ(field(bytes, 28, 2), 4u);
        EXPECT_EQ(field(bytes, 30, 4), 0u);
        shownPicture(name);  // loads without a failure
    }
}

}  // namespace
}  // namespace froze
