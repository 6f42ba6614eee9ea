/*
 * Checks how showBitmap draws picture files, sets the palette and ends the program on files it
 * refuses. Fixtures build a test picture whose header fields, palette area and pixel bytes can be
 * changed one by one. The result is read back from the machine's screen and compared with the
 * expected attribute of every pixel and with the palette. Refusals with a message arrive as
 * ProgramEnd and files too short for the loader as RuntimeError. Further tests bound the memory a
 * load may take and cut the file while it is being read.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>

#include "capture/screen_reader.h"
#include "game/pictures/show_bitmap.h"
#include "machine/machine.h"
#include "support/bmp_fixture.h"
#include "support/fake_backend.h"
#include "support/shrinking_file_backend.h"
#include "support/temp_folder.h"

namespace froze {
namespace {

using testing::BmpFixture;
using testing::FakeBackend;
using testing::testPicture;
using testing::WorkingFolder;

// A cleared mode-12 screen, as every caller leaves it, with the picture file written first.
struct BitmapRun {
    // Members are built in the order they are declared, so the folder and the backend exist before
    // the machine that uses the backend.
    BitmapRun() : machine(backend) { machine.setScreenMode(12); }
    void show(const BmpFixture& bmp) {
        testing::writeFile("picture.bmp", bmp.bytes());
        showBitmap(machine, "picture.bmp");
    }
    WorkingFolder scratch;
    FakeBackend backend;
    Machine machine;
};

// Every screen pixel against the expected attribute; reports the first mismatch.
void expectScreen(const Screen& screen, const std::function<int(int, int)>& expected) {
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (screen.pixel(x, y) != expected(x, y)) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(screen.pixel(x, y)) << ", expected "
                              << expected(x, y);
                return;
            }
}

void expectTestPalette(const Screen& screen) {
    for (int k = 0; k < 16; ++k) {
        const testing::ExpectedColour c = testing::testPaletteColour(k);
        EXPECT_EQ(screen.palette()[std::size_t(k)],
                  (PaletteColour{std::uint8_t(c.red), std::uint8_t(c.green), std::uint8_t(c.blue)}))
            << "attribute " << k;
    }
}

// Picture pixel (c, r) shows at (c + 2, r + 1) for the columns drawn; the rest stays 0.
std::function<int(int, int)> placed(int drawnColumns, int rows) {
    return [=](int x, int y) {
        const int c = x - 2, r = y - 1;
        return c >= 0 && r >= 0 && c < drawnColumns && r < rows ? testing::testPictureAttribute(c, r) : 0;
    };
}

TEST(ShowBitmap, DrawsPicturesFromTwoOneWithTheirPalette) {
    struct Case {
        const char* what;
        int width, height, paletteEntries;
        std::int16_t bitsPerPixel;
        int drawnColumns;
    };
    // Rows are stored at 4 bits a pixel and padded to 4 bytes. A row 5 wide takes 3 bytes and is
    // padded to 4, and one 12 wide takes 6 and is padded to 8. With an odd width the last pixel
    // shares its byte with no other and is not drawn, hence 4 columns out of 5.
    const Case cases[] = {
        {"640 x 480 loses its last two columns and its bottom row", 640, 480, 16, 4, 640},
        {"320 x 200 sits at the top left", 320, 200, 16, 4, 320},
        {"odd width: the last column is not drawn, rows stay 4 bytes", 5, 3, 16, 4, 4},
        {"12 wide: each row is padded to 8 bytes, a whole number of 32-bit words", 12, 6, 16, 4, 12},
        {"256 palette entries: the first 16 are used", 64, 20, 256, 4, 64},
        {"2000 palette entries, far more than a read buffer", 64, 20, 2000, 4, 64},
        {"larger than the screen: cut at the right and bottom edges", 701, 530, 16, 4, 701},
        {"8 bits per pixel is drawn as 4", 48, 10, 16, 8, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BitmapRun run;
        BmpFixture bmp = testPicture(c.width, c.height);
        bmp.paletteArea = testing::testPaletteArea(c.paletteEntries);
        // The palette begins at byte 54, after the 14-byte file header and the 40-byte info
        // header, with 4 bytes per entry. For 16 entries the pixels start at 54 + 64 = 118, for
        // 2000 at 8054.
        bmp.pixelDataOffset = 54 + 4 * c.paletteEntries;
        // Only the header field changes. The pixel bytes stay packed at 4 bits, which is why the
        // 8-bit case must look the same as a 4-bit one.
        bmp.bitsPerPixel = c.bitsPerPixel;
        run.show(bmp);
        EXPECT_EQ(run.machine.screen().mode(), 12);
        expectTestPalette(run.machine.screen());
        expectScreen(run.machine.screen(), placed(c.drawnColumns, c.height));
    }
}

TEST(ShowBitmap, NegativeHeightShowsNothingButSetsThePalette) {
    BitmapRun run;
    BmpFixture bmp = testPicture(16, 4);
    // The palette is set before any row is drawn, so it changes even though the picture area stays
    // 0.
    bmp.height = -4;
    run.show(bmp);
    expectTestPalette(run.machine.screen());
    expectScreen(run.machine.screen(), [](int, int) { return 0; });
}

TEST(ShowBitmap, SpareBytesAfterTheLastRowDrawAShortRowAtTheTop) {
    BitmapRun run;
    BmpFixture bmp = testPicture(16, 3);
    // Rows are stored from the bottom up: the first is drawn at y = 3 and the third at y = 1,
    // which leaves y = 0 for the spare bytes. 0x12 and 0xAB hold the pixels 1, 2, A and B, shown
    // from x = 2 to x = 5.
    bmp.pixelData += "\x12\xAB";
    run.show(bmp);
    expectScreen(run.machine.screen(), [](int x, int y) {
        if (y == 0) return x == 2 ? 0x1 : x == 3 ? 0x2 : x == 4 ? 0xA : x == 5 ? 0xB : 0;
        return placed(16, 3)(x, y);
    });
}

TEST(ShowBitmap, HugeHeaderSizesReadOnlyWhatTheFileHolds) {
    BitmapRun run;
    BmpFixture bmp = testPicture(16, 1);
    bmp.width = 0x7FFFFFFF;
    // Only the low half of the height counts, so the first row is drawn at y = 5. The three bytes
    // give six pixels, 1 to 6, from x = 2 to x = 7, and the rest of the enormous row is not in the
    // file.
    bmp.height = 0x00010005;  // low 16 bits: 5
    bmp.pixelData = "\x12\x34\x56";
    run.show(bmp);
    expectScreen(run.machine.screen(), [](int x, int y) {
        const int row[] = {0, 0, 1, 2, 3, 4, 5, 6};
        return y == 5 && x < 8 ? row[x] : 0;
    });
}

// Shows the picture in a child process whose address space may grow by `headroomMb` at most;
// true when it was shown (or refused) within that.
bool showsWithin(const std::string& file, long headroomMb) {
    // The limit on address space cannot be taken back once the hard limit is lowered, so it is set
    // in a child and the test process keeps its own.
    const pid_t child = fork();
    if (child == 0) {
        long pages = 0;
        if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
            // The first number in statm is the size of the whole address space in pages. The limit
            // is that size plus the headroom, so what the test program already occupies is not
            // charged to the picture.
            if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
            std::fclose(statm);
        }
        const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) +
                             static_cast<rlim_t>(headroomMb) * 1024 * 1024;
        const rlimit bound{limit, limit};
        // Without a known size or a working limit the child reports failure, so the test cannot
        // pass with no bound in force. _exit leaves without running the exit handlers copied from
        // the parent.
        if (pages == 0 || setrlimit(RLIMIT_AS, &bound) != 0) _exit(2);
        FakeBackend backend;
        Machine machine(backend);
        try {
            machine.setScreenMode(12);
            showBitmap(machine, file);
        } catch (const ProgramEnd&) {
        } catch (const RuntimeError&) {
        } catch (...) {
            _exit(1);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal has not exited normally and counts as a failure too.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(ShowBitmap, AnyPictureCostsMemoryBoundedByTheScreenWhateverItsHeaderSays) {
    struct Case {
        const char* what;
        std::int32_t pixelDataOffset, width;
    };
    // Both sizes are far above the 256 MB of headroom: the offset announces nearly 2 GB of
    // palette, and 0x7FFFFFFF pixels at 4 bits make rows of about 1 GB. A loader that reserved
    // what the header claims would hit the limit.
    const Case cases[] = {
        {"a palette area of 2 GB", 0x7FFFFFFF, 640},
        {"rows of 1 GB", 118, 0x7FFFFFFF},
    };
    const WorkingFolder scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BmpFixture bmp = testPicture(16, 480);
        bmp.pixelDataOffset = c.pixelDataOffset;
        bmp.width = c.width;
        bmp.pixelData.clear();
        testing::writeFile("huge.bmp", bmp.bytes());
        // A 3 GB file that takes no room on the disk: its bytes past the header read as 0.
        std::filesystem::resize_file("huge.bmp", std::uintmax_t{3} << 30);
        EXPECT_TRUE(showsWithin("huge.bmp", 256));
    }
}

TEST(ShowBitmap, RefusedFilesPrintTheirMessageAtTheTopLeftAndEndWithStatusOne) {
    struct Case {
        const char* what;
        std::function<void(BmpFixture&)> change;
        const char* message;
    };
    // Each case spoils the header of a good picture. The one with two faults fixes the order of
    // the checks: the signature message must win over the one about compression.
    const Case cases[] = {
        {"signature", [](BmpFixture& b) { b.signature = "MB"; }, "Not a valid *.BMP file!"},
        {"header size", [](BmpFixture& b) { b.infoHeaderSize = 12; }, "Not a valid *.BMP file!"},
        {"signature before compression",
         [](BmpFixture& b) {
             b.signature = "BA";
             b.compression = 2;
         },
         "Not a valid *.BMP file!"},
        {"compression", [](BmpFixture& b) { b.compression = 1; }, "This program will not diplay RLE encoded files"},
        {"zero width", [](BmpFixture& b) { b.width = 0; }, "Not a valid *.BMP file!"},
        {"negative width", [](BmpFixture& b) { b.width = -8; }, "Not a valid *.BMP file!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BitmapRun run;
        run.machine.setTextColour(15);
        BmpFixture bmp = testPicture(8, 2);
        c.change(bmp);
        try {
            run.show(bmp);
            ADD_FAILURE() << "the program went on";
        } catch (const ProgramEnd& end) {
            EXPECT_EQ(end.status, 1);
            EXPECT_EQ(end.message, c.message);
        }
        const std::string row = readTextRows(run.machine.screen())[0];
        EXPECT_EQ(row.substr(0, std::string(c.message).size()), c.message);
        // The message takes row 1 and ends its line, which leaves the cursor on row 2.
        EXPECT_EQ(run.machine.screen().cursorRow(), 2);
        // The header is checked before the palette is set, so a refused file must leave the
        // standard colours in place.
        EXPECT_EQ(run.machine.screen().palette(), Screen().palette()) << "the palette was touched";
    }
}

TEST(ShowBitmap, MissingOrEmptyFileIsNotFoundAndLeavesNoFileBehind) {
    for (const bool exists : {false, true}) {
        SCOPED_TRACE(exists ? "empty file" : "missing file");
        BitmapRun run;
        // An empty file is treated like a missing one, down to the message, and is removed as
        // well.
        if (exists) testing::writeFile("picture.bmp", "");
        try {
            showBitmap(run.machine, "picture.bmp");
            ADD_FAILURE() << "the program went on";
        } catch (const ProgramEnd& end) {
            EXPECT_EQ(end.status, 1);
            EXPECT_EQ(end.message, "File not found!");
        }
        EXPECT_EQ(readTextRows(run.machine.screen())[0].substr(0, 15), "File not found!");
        EXPECT_FALSE(std::filesystem::exists("picture.bmp"));
    }
}

TEST(ShowBitmap, BlankNameEndsTheProgramQuietly) {
    BitmapRun run;
    try {
        // A blank name is no error: the status is 0, nothing is printed and no file is created.
        showBitmap(run.machine, "   ");
        ADD_FAILURE() << "the program went on";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.status, 0);
        EXPECT_EQ(end.message, "");
    }
    EXPECT_EQ(readTextRows(run.machine.screen())[0], std::string(80, ' '));
    EXPECT_TRUE(std::filesystem::is_empty(run.scratch.path()));
}

TEST(ShowBitmap, FilesTooShortForTheLoaderAreAnIllegalFunctionCall) {
    struct Case {
        const char* what;
        std::function<std::string()> bytes;
    };
    // The limits are 54 bytes of header and 63 bytes of palette, so 53 and 62 each fall one short.
    // An offset of 53 would end the palette area before it begins.
    const Case cases[] = {
        {"one byte", [] { return std::string("B"); }},
        {"53 bytes", [] { return testPicture(8, 2).bytes().substr(0, 53); }},
        {"pixel data offset below 54",
         [] {
             BmpFixture b = testPicture(8, 2);
             b.pixelDataOffset = 53;
             return b.bytes();
         }},
        {"palette area of 62 bytes",
         [] {
             BmpFixture b = testPicture(8, 2);
             b.paletteArea.resize(62);
             b.pixelDataOffset = 54 + 62;
             return b.bytes();
         }},
        {"file ends inside the palette",
         [] {
             BmpFixture b = testPicture(8, 2);
             // The pixel data offset stays as it was, so the header still promises a full palette
             // while the file ends after 40 bytes of it.
             b.paletteArea.resize(40);
             b.pixelData.clear();
             return b.bytes();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BitmapRun run;
        testing::writeFile("picture.bmp", c.bytes());
        EXPECT_THROW(showBitmap(run.machine, "picture.bmp"), RuntimeError);
    }
}

TEST(ShowBitmap, AShortPaletteAreaSetsTheEntriesBeforeTheFirstOneItCannotFill) {
    struct Case {
        std::size_t areaBytes;
        int entriesSet;
    };
    // Entry k uses the three bytes from 4k on, so it needs an area of at least 4k + 3 bytes. With
    // 42 bytes, entry 9 needs 39 and fits, entry 10 needs 43 and does not, so 10 entries are set.
    // With 62, only entry 15 is left out.
    for (const Case& c : {Case{2, 0}, Case{3, 1}, Case{42, 10}, Case{62, 15}}) {
        SCOPED_TRACE(c.areaBytes);
        BitmapRun run;
        BmpFixture bmp = testPicture(8, 2);
        bmp.paletteArea.resize(c.areaBytes);
        bmp.pixelDataOffset = 54 + static_cast<std::int32_t>(c.areaBytes);
        // The load fails, yet the entries set before the failure stay, and the others keep their
        // standard colours.
        EXPECT_THROW(run.show(bmp), RuntimeError);
        const auto standard = Screen().palette();
        for (int k = 0; k < 16; ++k) {
            const testing::ExpectedColour e = testing::testPaletteColour(k);
            const PaletteColour fromFile{std::uint8_t(e.red), std::uint8_t(e.green), std::uint8_t(e.blue)};
            EXPECT_EQ(run.machine.screen().palette()[std::size_t(k)],
                      k < c.entriesSet ? fromFile : standard[std::size_t(k)])
                << "attribute " << k;
        }
    }
}

TEST(ShowBitmap, PaletteAreaOf63BytesIsEnough) {
    BitmapRun run;
    BmpFixture bmp = testPicture(8, 2);
    // 15 x 4 + 3 = 63: the fourth byte of the last entry is not needed. The pixels then start at
    // byte 117.
    bmp.paletteArea.resize(63);
    bmp.pixelDataOffset = 54 + 63;
    run.show(bmp);
    expectTestPalette(run.machine.screen());
    expectScreen(run.machine.screen(), placed(8, 2));
}

// How a picture load ended and what it left on the screen.
struct BitmapOutcome {
    std::string end;  // "shown", or the message the program ended with
    std::vector<std::uint8_t> pixels;
    std::array<PaletteColour, 256> palette;
};

// Writes the file anew on each call, because a shrinking backend cuts it. Both ways of ending the
// program are turned into text, so two runs can be compared by value whether the picture was shown
// or not.
BitmapOutcome showUnder(Backend& backend, const std::string& bytes) {
    testing::writeFile("picture.bmp", bytes);
    Machine machine(backend);
    machine.setScreenMode(12);
    std::string end = "shown";
    try {
        showBitmap(machine, "picture.bmp");
    } catch (const ProgramEnd& programEnd) {
        end = programEnd.message;
    } catch (const RuntimeError& error) {
        end = error.what();
    }
    return {end, machine.screen().pixels(), machine.screen().palette()};
}

// A picture cut under the loader, after it took the length, at every byte of the header, the
// palette and the rows: each cut shows as that cut would at rest. A cut to nothing is a header
// too short, not a missing file, since the file was there when it was opened. The large palette
// area makes the loader step past bytes that are no longer there.
TEST(ShowBitmap, APictureThatShrinksWhileReadCountsOnlyTheBytesThatArrived) {
    const testing::WorkingFolder scratch;
    BmpFixture small = testPicture(16, 4);
    BmpFixture widePalette = testPicture(16, 2);
    widePalette.paletteArea = testing::testPaletteArea(2000);
    // Of these 8000 palette bytes only the first 16 entries are used, so the loader has to pass
    // over the rest to reach the rows.
    widePalette.pixelDataOffset = 54 + 4 * 2000;
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t step;
    };
    for (const Case& c : {Case{"small picture", small.bytes(), 1}, Case{"wide palette", widePalette.bytes(), 37}}) {
        // Up to byte 140 every cut is tried, which takes in the header and the 16 palette entries
        // in use, ending at byte 118. Beyond that the wide picture goes on in steps of 37 to keep
        // the number of loads down.
        for (std::size_t kept = 0; kept < c.bytes.size(); kept += kept < 140 ? 1 : c.step) {
            SCOPED_TRACE(std::string(c.what) + " cut to " + std::to_string(kept) + " bytes");
            testing::ShrinkingFileBackend shrinking(kept);
            const BitmapOutcome shrunk = showUnder(shrinking, c.bytes);
            FakeBackend atRestBackend;
            const BitmapOutcome atRest = showUnder(atRestBackend, c.bytes.substr(0, kept));
            // At rest a file of 0 bytes gives "File not found!", so the cut to nothing has its own
            // expected end, and its screen is not compared.
            EXPECT_EQ(shrunk.end, kept == 0 ? std::string(illegalFunctionCall) : atRest.end);
            if (kept == 0) continue;
            EXPECT_TRUE(shrunk.pixels == atRest.pixels) << "the screens differ";
            EXPECT_EQ(shrunk.palette, atRest.palette);
        }
    }
}

}  // namespace
}  // namespace froze
