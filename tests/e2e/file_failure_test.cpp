/*
 * Runs the built game without a window in temporary folders where the song or the title picture is
 * missing, damaged, a link or unreadable. Key scripts take it to the point where the file is
 * needed; the tests then check the exit status, the messages, the dumped screens and which files
 * are left. A script's `text` prints one dump of the characters, and the end of a run prints two
 * for the final screen, characters first and attributes second. The number of dumps therefore
 * shows whether a script got past the loading of the file.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "screen_checks.h"
#include "support/run_froze.h"
#include "support/temp_folder.h"

namespace froze::e2e {
namespace {

using testing::cellsAt;
using testing::parseDumps;
using testing::runExecutable;
using testing::RunningProgram;
using testing::ScreenDump;

// Overwrites bytes without changing the length, so that everything after them keeps its offset.
// The offset must lie within the data, or std::string::replace throws.
std::string withBytesAt(std::string bytes, std::size_t offset, const std::string& replacement) {
    return bytes.replace(offset, replacement.size(), replacement);
}

// Makes a song whose version is the smallest float above 1.1, the tightest case of a version that
// must be refused. The four bytes go to offsets 6 to 9, right after the six that the song_magic
// case replaces.
std::string songVersionAboveSupported() {
    const float version = std::nextafter(1.1f, 2.0f);
    std::string field(sizeof version, '\0');
    std::memcpy(field.data(), &version, sizeof version);  // little-endian, as the format wants
    return withBytesAt(testing::gameFile("froze.qvx"), 6, field);
}

// A failure leaves its message alone on the screen: row 1 from column 1, every other row blank.
void expectOnlyMessage(const ScreenDump& text, const std::string& message) {
    EXPECT_EQ(text.mode, 12);
    // The message is padded to the full 80 columns, so leftovers behind it are caught as well. It
    // must not be longer than 80 characters: the unsigned subtraction would wrap round.
    EXPECT_EQ(cellsAt(text, 1, 1, 80), message + std::string(80 - message.size(), ' '));
    for (int row = 2; row <= 30; ++row) EXPECT_EQ(cellsAt(text, row, 1, 80), std::string(80, ' ')) << "row " << row;
}

// One way to spoil a file and what the game must say about it. The message is expected twice,
// alone on the screen and after "froze: " on the error output.
struct FileCase {
    const char* name;
    const char* file;                  // the file that is missing or replaced
    std::optional<std::string> bytes;  // its replacement; none: the file is missing
    const char* message;
};

TEST(FileFailure, UnusableSongEndsBeginGameWithItsMessageInYellowBeforeTheDifficultyMenu) {
    const FileCase cases[] = {
        {"song_missing", "froze.qvx", std::nullopt, "File not found!"},
        {"song_magic", "froze.qvx", withBytesAt(testing::gameFile("froze.qvx"), 0, "qorvix"), "Invalid .QVX file."},
        {"song_newer", "froze.qvx", songVersionAboveSupported(), "Advanced QVX file encountered."},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The list leaves out the file under test, so a case without bytes runs with that file
        // missing.
        const testing::TempFolder folder(c.name, {"froze.bmp", "win.bmp"});
        if (c.bytes) folder.write(c.file, *c.bytes);
        // The title picture is intact here, so the main menu comes up and `enter` picks Begin
        // Game, which needs the song. The `text` after it must not be reached.
        const auto result =
            runExecutable(FROZE_EXECUTABLE, {"--headless", "--keys", "1 space enter text"}, "", folder.directory());
        EXPECT_EQ(result.status, 1) << result.err;
        EXPECT_EQ(result.err, "froze: " + std::string(c.message) + "\n") << "the screen's message, told once";
        const std::vector<ScreenDump> dumps = parseDumps(result.out);
        ASSERT_EQ(dumps.size(), 2u) << "the final screen only: " << result.out;
        expectOnlyMessage(dumps[0], c.message);
        const std::string message = c.message;
        // 0e is colour 14, the yellow, on background 0. Only the cells of the message are
        // compared.
        EXPECT_EQ(cellsAt(dumps[1], 1, 1, static_cast<int>(message.size())), attrsOf(message, "0e"));
        // A missing file must still be missing afterwards: opening it in a way that creates it
        // would leave an empty one.
        EXPECT_EQ(folder.holds(c.file), c.bytes.has_value()) << "no empty file is left behind";
    }
}

TEST(FileFailure, UnusableTitlePictureEndsTheProgramAtTheMainMenuWithItsMessage) {
    const std::string picture = testing::gameFile("froze.bmp");
    // Offset 30 of a BMP holds the compression as four bytes, low byte first, and 2 means a
    // run-length encoding. The string's length is given because it contains zero bytes. The
    // truncated picture keeps its valid signature but ends after 20 bytes, inside the headers, so
    // it gets past the signature check and fails later with another message.
    const FileCase cases[] = {
        {"title_missing", "froze.bmp", std::nullopt, "File not found!"},
        {"title_signature", "froze.bmp", withBytesAt(picture, 0, "XX"), "Not a valid *.BMP file!"},
        {"title_compressed", "froze.bmp", withBytesAt(picture, 30, std::string("\2\0\0\0", 4)),
         "This program will not diplay RLE encoded files"},
        {"title_truncated", "froze.bmp", picture.substr(0, 20), "Illegal function call"},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const testing::TempFolder folder(c.name, {"win.bmp", "froze.qvx"});
        if (c.bytes) folder.write(c.file, *c.bytes);
        const auto result =
            runExecutable(FROZE_EXECUTABLE, {"--headless", "--keys", "1 space text"}, "", folder.directory());
        EXPECT_EQ(result.status, 1) << result.err;
        EXPECT_EQ(result.err, "froze: " + std::string(c.message) + "\n") << "the screen's message, told once";
        const std::vector<ScreenDump> dumps = parseDumps(result.out);
        ASSERT_EQ(dumps.size(), 2u) << "the final screen only: " << result.out;
        expectOnlyMessage(dumps[0], c.message);
        EXPECT_EQ(folder.holds(c.file), c.bytes.has_value()) << "no empty file is left behind";
    }
}

// Whatever the link leads to, the link itself must survive the run. An endless device, a folder,
// an empty file and a missing target are all reported as a missing file; a real picture is read
// through the link and the menu appears.
TEST(FileFailure, ATitlePictureThatIsALinkIsReadThroughButNeverRemoved) {
    struct LinkCase {
        const char* name;
        const char* target;  // relative to the game folder, or absolute
        bool readable;
    };
    // A relative target is resolved from the folder that holds the link, so "." is the game folder
    // itself.
    const LinkCase cases[] = {
        {"link_to_zero", "/dev/zero", false},     {"link_to_folder", ".", false},
        {"link_to_empty", "empty.bmp", false},    {"link_dangling", "gone.bmp", false},
        {"link_to_picture", "picture.bmp", true},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        const testing::TempFolder folder(c.name, {"win.bmp", "froze.qvx"});
        folder.write("empty.bmp", "");
        folder.write("picture.bmp", testing::gameFile("froze.bmp"));
        std::filesystem::create_symlink(c.target, folder.path() / "froze.bmp");
        const auto result =
            runExecutable(FROZE_EXECUTABLE, {"--headless", "--keys", "1 space text"}, "", folder.directory());
        const std::vector<ScreenDump> dumps = parseDumps(result.out);
        // With a readable picture the script gets as far as `text`, which adds one dump before the
        // two of the final screen.
        ASSERT_EQ(dumps.size(), c.readable ? 3u : 2u) << "the final screen only after a failure";
        if (c.readable) {
            EXPECT_EQ(result.status, 0) << result.err;
            EXPECT_EQ(cellsAt(dumps[0], 23, 33, 12), "1)Begin Game");
        } else {
            EXPECT_EQ(result.status, 1) << result.err;
            expectOnlyMessage(dumps[0], "File not found!");
        }
        // is_symlink looks at the link and not at its target, so this also holds for the dangling
        // one.
        EXPECT_TRUE(std::filesystem::is_symlink(folder.path() / "froze.bmp"));
        EXPECT_TRUE(folder.holds("empty.bmp")) << "what the link leads to stays";
    }
}

// An empty picture that the game may not open could hold bytes it cannot see: it stays, even in
// a folder where the game may remove files. Root opens any file, so the game then runs as nobody.
TEST(FileFailure, AnEmptyPictureThatCannotBeOpenedStaysAndReadsAsMissing) {
    const testing::TempFolder folder("unreadable_empty", {"win.bmp", "froze.qvx"});
    folder.write("froze.bmp", "");
    std::filesystem::permissions(folder.path() / "froze.bmp", std::filesystem::perms::none);
    // Everybody may create and remove files in this folder, so if the picture stays, it is not
    // because the folder forbade its removal.
    std::filesystem::permissions(folder.path(), std::filesystem::perms::all);
    // A copy of the game beside its files, which finds them there: the build's own may lie in a
    // folder that the unprivileged user cannot enter.
    std::filesystem::copy_file(FROZE_EXECUTABLE, folder.path() / "froze");
    std::string program = folder.file("froze");
    std::vector<std::string> arguments{"--headless", "--keys", "1 space text"};
    if (geteuid() == 0) {
        const char* setpriv = "/usr/bin/setpriv";
        if (access(setpriv, X_OK) != 0) GTEST_SKIP() << "running as root and no setpriv to drop privileges";
        // The game's path becomes the first argument after setpriv's options, followed by the
        // game's own arguments. It has to be inserted before `program` is changed to setpriv on
        // the next line.
        arguments.insert(arguments.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", program});
        program = setpriv;
    }
    const auto result = runExecutable(program, arguments, "", folder.directory());
    EXPECT_EQ(result.status, 1) << result.err;
    const std::vector<ScreenDump> dumps = parseDumps(result.out);
    ASSERT_EQ(dumps.size(), 2u) << result.out;
    expectOnlyMessage(dumps[0], "File not found!");
    EXPECT_TRUE(folder.holds("froze.bmp"));
}

// The picture is there for the first main menu and gone for the second, so this passes only if the
// game opens it again on the way back from the credits.
TEST(FileFailure, TitlePictureDeletedDuringTheCreditsEndsTheReturnToTheMainMenu) {
    const testing::TempFolder folder("title_deleted", {"froze.bmp", "win.bmp", "froze.qvx"});
    // `@-` makes the game read its keys from standard input, so the test can act between two keys.
    RunningProgram froze(FROZE_EXECUTABLE, {"--headless", "--keys", "@-"}, folder.directory());
    froze.write("1\nspace\ndown\ndown\nenter\ntext\n");
    // Waiting for the dump keeps the steps in order: once it has come, the credits are on the
    // screen and the first menu is past. Removing the picture earlier could spoil the first load
    // instead.
    const std::vector<ScreenDump> credits = parseDumps(froze.readDump());
    ASSERT_EQ(credits.size(), 1u);
    EXPECT_EQ(cellsAt(credits[0], 20, 34, 13), "[Press Enter]");

    folder.remove("froze.bmp");
    froze.write("enter\n");
    const auto result = froze.finish();
    EXPECT_EQ(result.status, 1) << result.err;
    const std::vector<ScreenDump> dumps = parseDumps(result.out);
    // The credits dump was already taken by readDump, so only the two of the final screen are
    // left.
    ASSERT_EQ(dumps.size(), 2u) << result.out;
    expectOnlyMessage(dumps[0], "File not found!");
    EXPECT_FALSE(folder.holds("froze.bmp"));
}

}  // namespace
}  // namespace froze::e2e
