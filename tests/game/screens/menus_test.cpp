/*
 * Drives the computer speed, difficulty and practice menus with scripted keys and checks where
 * they lead, what they store and what they draw. A ScriptedProgram owns the backend, machine and
 * program of one run and turns the end of the program into an empty result. Tests of the drawing
 * let the keys run out on purpose, then read text and colours from the screen as it was left. The
 * difficulty menu also loads a song from the working folder, so its tests first set up a folder
 * with a suitable file or none.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstdio>
#include <filesystem>

#include <unistd.h>

#include "game/screens/difficulty_menu.h"
#include "game/screens/practice_menu.h"
#include "game/screens/select_computer_speed.h"
#include "support/game_driver.h"
#include "support/temp_folder.h"

namespace froze {
namespace {

using testing::FakeBackend;
using testing::ScreenText;

const Key up = extendedKey(scan::up), down = extendedKey(scan::down), enter = "\r";

// Runs a screen on scripted keys; when the keys are used up the program ends, and the screen
// shows the state after the last key.
struct ScriptedProgram {
    explicit ScriptedProgram(std::vector<Key> keys) : backend(std::move(keys)) { machine.setScreenMode(12); }
    // An empty result means ProgramEnd was thrown, either because the keys ran out or because the
    // screen ended the program itself; status then holds the exit status.
    template <typename RunScreen>
    std::optional<Destination> run(RunScreen screen) {
        try {
            return screen(program);
        } catch (const ProgramEnd& end) {
            status = end.status;
            return std::nullopt;
        }
    }
    std::vector<std::string> attributes() const { return readAttributeRows(machine.screen()); }
    ScreenText text() const { return ScreenText(machine.screen()); }

    // The order of these three matters: members are built from top to bottom, and machine needs
    // backend as program needs machine.
    FakeBackend backend;
    Machine machine{backend};
    Program program{machine};
    int status = -1;
};

// A cell takes two hex digits and columns count from 1: column 4, length 4 reads 8 characters from
// offset 6.
std::string colours(const std::string& attributeRow, int column, int length) {
    return attributeRow.substr(static_cast<std::size_t>(column - 1) * 2, static_cast<std::size_t>(length) * 2);
}

TEST(ComputerSpeed, StoresTheDigitAndGoesOnToTheSplash) {
    for (int digit = 1; digit <= 8; ++digit) {
        // The first four keys choose nothing, 9 included, so the screen has to keep waiting until
        // the valid digit comes.
        ScriptedProgram p({"a", enter, up, "9", std::to_string(digit)});
        EXPECT_EQ(p.run(selectComputerSpeed), Destination::Splash);
        EXPECT_EQ(p.program.settings.speedSetting, static_cast<float>(digit));
    }
    ScriptedProgram quit({"0"});
    EXPECT_EQ(quit.run(selectComputerSpeed), Destination::ExitScreen);
    EXPECT_EQ(quit.program.settings.speedSetting, 0.0f);
}

TEST(ComputerSpeed, NineIsRefusedWithARebuke) {
    // This run never presses 9. It proves below that row 14 stays blank until the rebuke is drawn.
    ScriptedProgram plain({"x"});
    plain.run(selectComputerSpeed);
    ScriptedProgram liar({"9", "x"});
    liar.run(selectComputerSpeed);
    EXPECT_EQ(liar.program.settings.speedSetting, 0.0f);

    const ScreenText text = liar.text();
    EXPECT_EQ(text.at(2, 33, 14), "TunRalia FroZe");
    EXPECT_EQ(text.at(3, 1, 25), "Enter your Computer Speed");
    const char* choices[] = {"1)Super Suck", "2)33mhz",  "3)66mhz",  "4)75mhz",    "5)100mhz",
                             "6)133mhz",     "7)166mhz", "8)200mhz", "9)Any CRAY", "0)Quit"};
    // Names are padded and cut to 13 cells, so that leftovers behind a short one show: "2)33mhz"
    // is compared with six blanks after it.
    for (int row = 4; row <= 13; ++row)
        EXPECT_EQ(text.at(row, 1, 13), (choices[row - 4] + std::string(13, ' ')).substr(0, 13));
    EXPECT_EQ(text.at(14, 1, 30), "   Yeah right you liar!!!     ");
    EXPECT_EQ(colours(liar.attributes()[13], 4, 4), "02020202");
    EXPECT_EQ(text.at(18, 10, 44), "Isn't this a dated selection? Just pick one.");
    // One pair a character: the R and the Z are in colour 01, the blank in 00 and the rest in 0f.
    EXPECT_EQ(colours(liar.attributes()[1], 33, 14), "0f0f0f010f0f0f0f000f0f0f010f");
    EXPECT_EQ(plain.text().row(14), std::string(80, ' '));
}

// Runs the test inside a fresh folder holding only the given song file (none when empty).
class SongFolder : public testing::WorkingFolder {
public:
    explicit SongFolder(const std::string& song) : WorkingFolder("song") {
        if (!song.empty()) write("froze.qvx", song);
    }
};

std::string songHeader(float version) {
    std::string bytes = "Qorvix";
    bytes.append(reinterpret_cast<const char*>(&version), sizeof version);
    return bytes;
}

// One silent track, two rows of events.
std::string playableSong() {
    std::string bytes = songHeader(1.1f);
    // The lengths are given because the data holds zero bytes: without one, the first literal
    // would end after a single byte.
    bytes += std::string("\x01\x00", 2) + std::string(16, '\0') + std::string("\x02\x00\x01\x00", 4);
    return bytes + std::string(8, '\0');
}

TEST(DifficultyMenu, ShowsItsHeaderAndChoosesTheDifficulty) {
    SongFolder folder(playableSong());
    for (int choice = 1; choice <= 3; ++choice) {
        // One Down less than the choice: choice 3 becomes Down, Down, Enter.
        std::vector<Key> keys(static_cast<std::size_t>(choice - 1), down);
        keys.push_back(enter);
        ScriptedProgram p(keys);
        EXPECT_EQ(p.run(runDifficultyMenu), Destination::StartLevel);
        EXPECT_EQ(p.program.settings.difficulty, static_cast<float>(choice));
        EXPECT_EQ(p.program.settings.songFileName, "froze.qvx");
        EXPECT_EQ(p.program.song.trackCount, 1);
    }

    // Up wraps from the first item to the fourth, and with no Enter after it the menu stays on the
    // screen with row 8 highlighted.
    ScriptedProgram p({up});
    p.run(runDifficultyMenu);
    const ScreenText text = p.text();
    const std::vector<std::string> attributes = p.attributes();
    EXPECT_EQ(text.at(2, 33, 21), "TunRalia FroZe  V 1.1");
    EXPECT_EQ(colours(attributes[1], 33, 21), "0f0f0f010f0f0f0f000f0f0f010f00000100010101");
    const char* items[] = {"1)Beginner", "2)Intermediate", "3)Advanced", "4)Back to menu"};
    for (int row = 5; row <= 8; ++row) {
        EXPECT_EQ(text.at(row, 33, 14), (items[row - 5] + std::string(14, ' ')).substr(0, 14));
        EXPECT_EQ(colours(attributes[row - 1], 33, 2), row == 8 ? "0f0f" : "0202") << row;
    }

    ScriptedProgram back({up, enter});
    EXPECT_EQ(back.run(runDifficultyMenu), Destination::EnterMainMenu);
}

TEST(DifficultyMenu, AnUnusableSongEndsTheProgramWithItsMessage) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "File not found!"},
        {"Qorvi", "Invalid .QVX file."},
        {songHeader(2.0f) + std::string(20, '\0'), "Advanced QVX file encountered."},
    };
    for (const auto& [song, message] : cases) {
        // A new folder for each case, so that no song of an earlier one is found; the first case
        // writes none.
        SongFolder folder(song);
        ScriptedProgram p({enter});
        EXPECT_FALSE(p.run(runDifficultyMenu).has_value());
        EXPECT_EQ(p.status, 1);
        EXPECT_EQ(p.text().at(1, 1, static_cast<int>(message.size()) + 1), message + " ");
        EXPECT_EQ(colours(p.attributes()[0], 1, 1), "0e");
        EXPECT_EQ(p.text().row(2), std::string(80, ' '));
    }
}

TEST(PracticeMenu, WordsOnTheDiagonalAndEnterStartsFromAnyPosition) {
    for (int downs = 0; downs <= 3; ++downs) {
        std::vector<Key> keys(static_cast<std::size_t>(downs), down);
        keys.push_back(enter);
        ScriptedProgram p(keys);
        // The menu starts from the state it finds in program.menu, so the second word is made the
        // highlighted one: choice 2, with 15 as the second colour.
        p.program.menu.menuChoice = 2.0f;
        p.program.menu.itemColour = {2.0f, 15.0f, 2.0f, 2.0f};
        EXPECT_EQ(p.run(runPracticeMenu), Destination::PracticeGame) << downs;
    }

    // From "Your": down to "Self!", down again leaves no word highlighted.
    const auto wordColours = [](int downs) {
        ScriptedProgram p(std::vector<Key>(static_cast<std::size_t>(downs), down));
        p.program.menu.menuChoice = 2.0f;
        p.program.menu.itemColour = {2.0f, 15.0f, 2.0f, 2.0f};
        p.run(runPracticeMenu);
        const std::vector<std::string> attributes = p.attributes();
        // Takes the colour of each word's first letter, top to bottom; 0f is the highlight's 15,
        // 02 the plain colour.
        return colours(attributes[4], 33, 1) + colours(attributes[5], 36, 1) + colours(attributes[6], 39, 1);
    };
    EXPECT_EQ(wordColours(0), "020f02");
    EXPECT_EQ(wordColours(1), "02020f");
    EXPECT_EQ(wordColours(2), "020202");
    // The third Down leaves the position without a word and comes round to "Prepare".
    EXPECT_EQ(wordColours(3), "0f0202");

    ScriptedProgram p({});
    p.program.menu.menuChoice = 2.0f;
    p.program.menu.itemColour = {2.0f, 15.0f, 2.0f, 2.0f};
    p.run(runPracticeMenu);
    const ScreenText text = p.text();
    // This title is a cell shorter than the difficulty menu's, so the 21 cells read end in a blank
    // and 20 colours are compared.
    EXPECT_EQ(text.at(2, 33, 21), "TunRlia FroZe  V 1.1 ");
    EXPECT_EQ(colours(p.attributes()[1], 33, 20), "0f0f0f010f0f0f000f0f0f010f00000100010101");
    EXPECT_EQ(text.at(5, 33, 7), "Prepare");
    EXPECT_EQ(text.at(6, 36, 4), "Your");
    EXPECT_EQ(text.at(7, 39, 5), "Self!");
}

}  // namespace
}  // namespace froze
