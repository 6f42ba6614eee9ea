/*
 * Checks the two screens that end a game against the pictures they are drawn from. EndScreenRun
 * sets up a working folder with the pictures, a recording backend and a program in mode 12.
 * PassRecorder watches the lose screen from inside its keyboard reads and types the key that ends
 * it, while pictureAlone supplies the reference screen for pixel comparisons.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "capture/screen_reader.h"
#include "game/pictures/show_bitmap.h"
#include "game/screens/lose_screen.h"
#include "game/screens/win_screen.h"
#include "game/state/program.h"
#include "machine/key_names.h"
#include "support/bmp_fixture.h"
#include "support/fake_backend.h"
#include "support/temp_folder.h"

namespace froze {
namespace {

using testing::WorkingFolder;

// Records the lose text's colour once per pass (a pass redraws, so the screen has changed since
// the last keyboard read), and can queue a key before the screen starts.
class PassRecorder : public testing::FakeBackend {
public:
    using FakeBackend::FakeBackend;
    void keyboardRead(bool waitingForPress) override {
        // An unchanged version means that the screen read the keyboard again without drawing,
        // which is not a new pass.
        if (screen().mode() == 12 && screen().version() != seenVersion_) {
            seenVersion_ = screen().version();
            // Row 15, column 30 is the first letter of the text, at two hex digits per cell. A
            // cell given as .. is stored as -1, since stoi would throw on it.
            const std::string attributes = readAttributeRows(screen())[14].substr(29 * 2, 2);
            passColours.push_back(attributes == ".." ? -1 : std::stoi(attributes, nullptr, 16));
            // The key is typed before the base class handles this same read. With keyAfterPasses
            // left at 0 nothing is typed, because the size is at least 1 here.
            if (passColours.size() == keyAfterPasses) type("x");
            // Ends a screen that ignores its key after 100 more passes instead of letting the test
            // loop for ever.
            if (passColours.size() > keyAfterPasses + 100) throw ProgramEnd{0, "the key did not end it"};
        }
        FakeBackend::keyboardRead(waitingForPress);
    }
    void typeBeforehand(const Key& key) { keys().push(key); }

    std::vector<int> passColours;
    std::size_t keyAfterPasses = 0;

private:
    std::uint64_t seenVersion_ = 0;
};

// The game's own pictures, copied into a scratch working directory.
struct EndScreenRun {
    EndScreenRun() : machine(backend), program(machine) {
        for (const char* name : {"froze.bmp", "win.bmp"})
            std::filesystem::copy_file(std::filesystem::path(FROZE_GAME_DIR) / name, name);
        machine.setScreenMode(12);
    }
    // The member order matters. The folder exists before the constructor body copies the pictures
    // and is removed last, and backend, machine and program are each built from the one before.
    WorkingFolder scratch;
    PassRecorder backend;
    Machine machine;
    Program program;
};

// The screen that showBitmap alone leaves for the picture.
Screen pictureAlone(const std::string& name) {
    // The picture is opened by its bare name, so an EndScreenRun must be alive to provide the
    // folder. The screen is returned as a copy and outlives this machine.
    testing::FakeBackend backend;
    Machine machine(backend);
    machine.setScreenMode(12);
    showBitmap(machine, name);
    return machine.screen();
}

TEST(LoseScreen, FlashesInColoursOneToFifteenOverTheTitlePictureUntilAKey) {
    EndScreenRun run;
    run.machine.setTextColour(7);
    // One pass in the colour set beforehand, fifteen for colours 1 to 15 and one to see the count
    // return to 1.
    run.backend.keyAfterPasses = 17;
    // The earlier passes find no key waiting, and that must not end the run.
    run.backend.endWhenKeysUsedUp = false;
    EXPECT_EQ(showLoseScreen(run.program), Destination::EnterMainMenu);

    std::vector<int> expected{7};
    for (int colour = 1; colour <= 15; ++colour) expected.push_back(colour);
    expected.push_back(1);
    EXPECT_EQ(run.backend.passColours, expected);

    const Screen& screen = run.machine.screen();
    // The 29 cells to the left show the picture and take three bytes each in the row's string, so
    // column 30 starts at byte 87.
    EXPECT_EQ(readTextRows(screen)[14].find("YOU LOSE!!!!!!!!!"), std::size_t(29 * 3));
    const Screen title = pictureAlone("froze.bmp");
    EXPECT_EQ(screen.palette(), title.palette());
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            // The 17 characters cover columns 30 to 46 of row 15, in cells 8 pixels wide and 16
            // high: x 232 to 367, y 224 to 239.
            const bool inText = y >= 14 * 16 && y < 15 * 16 && x >= 29 * 8 && x < 46 * 8;
            if (!inText && screen.pixel(x, y) != title.pixel(x, y)) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") differs from the title picture";
                return;
            }
        }
}

TEST(LoseScreen, AKeyTypedBeforehandEndsItAfterOnePass) {
    for (const Key& key : {Key("q"), Key(" "), extendedKey(scan::left), extendedKey(scan::f1)}) {
        SCOPED_TRACE(tokenOfKey(key));
        EndScreenRun run;
        run.backend.typeBeforehand(key);
        EXPECT_EQ(showLoseScreen(run.program), Destination::EnterMainMenu);
        // The text is drawn once before the key is looked at, so even a waiting key does not skip
        // the first pass.
        EXPECT_EQ(run.backend.passColours.size(), 1u);
    }
}

TEST(WinScreen, ShowsTheWinPictureAndWaitsForAKeyPressedDuringTheWait) {
    EndScreenRun run;
    // This text must be gone afterwards, as the final comparison allows nothing but the picture.
    run.machine.printText("left over", true);
    run.backend.typeBeforehand("a");
    EXPECT_TRUE(testing::endsWhenTheKeysRunOut([&] { showWinScreen(run.program); }))
        << "a key typed before the wait ended it";

    const Screen win = pictureAlone("win.bmp");
    EXPECT_EQ(run.machine.screen().palette(), win.palette());
    std::vector<std::uint8_t> shown, alone;
    run.machine.screen().renderAttributes(shown);
    win.renderAttributes(alone);
    EXPECT_TRUE(shown == alone) << "the screen is not the win picture alone";

    for (const Key& key : {Key("\r"), extendedKey(scan::down)}) {
        EndScreenRun pressed;
        pressed.backend.type(key);
        EXPECT_EQ(showWinScreen(pressed.program), Destination::ExitScreen);
    }
}

}  // namespace
}  // namespace froze
