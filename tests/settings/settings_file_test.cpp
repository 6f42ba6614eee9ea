#include "settings/settings_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "support/temp_folder.h"

namespace froze {
namespace {

namespace fs = std::filesystem;

// One line each: what a file says, and what follows for the setting it names.
TEST(SettingsFile, ReadsGoodLinesAndSaysEachBrokenOrUnknownOneWithoutStopping) {
    struct Case {
        const char* line;
        const char* name;     // the setting to look at
        const char* value;    // what it reads as afterwards
        const char* problem;  // part of the one problem said, or empty when the line is good
    };
    const Case cases[] = {
        {"fullscreen = yes", "fullscreen", "yes", ""},
        {"  fullscreen=no  \r", "fullscreen", "no", ""},
        {"window_size = 1280x960", "window_size", "1280x960", ""},
        {"window_size = auto", "window_size", "auto", ""},
        {"window_size = 0x480", "window_size", "auto", "bad window_size '0x480'"},
        {"window_size = 640*480", "window_size", "auto", "expected WIDTHxHEIGHT"},
        {"window_size = 99999x480", "window_size", "auto", "bad window_size"},
        {"window_position = -20,35", "window_position", "-20,35", ""},
        {"window_position = 10", "window_position", "auto", "bad window_position '10'"},
        {"volume = 0", "volume", "0", ""},
        {"volume = 100", "volume", "100", ""},
        {"volume = 101", "volume", "100", "bad volume '101'"},
        {"volume = 5.5", "volume", "100", "bad volume"},
        {"volume = ", "volume", "100", "bad volume ''"},
        {"mute = yes", "mute", "yes", ""},
        {"mute = 1", "mute", "no", "expected yes or no"},
        {"opl = mame", "opl", "mame", ""},
        {"opl = adlib", "opl", "nuked", "expected nuked or mame"},
        {"scaling = whole", "scaling", "whole", ""},
        {"scaling = stretch", "scaling", "fill", "bad scaling"},
        {"pad_a = f1", "pad_a", "f1", ""},
        {"pad_start = none", "pad_start", "none", ""},
        {"pad_b = button", "pad_b", "q", "bad pad_b 'button'"},
        {"Volume = 50", "volume", "100", "there is no setting 'Volume'"},
        {"loudness = 50", "volume", "100", "there is no setting 'loudness'"},
        {"volume 50", "volume", "100", "'volume 50' is not NAME = VALUE"},
        {"# volume = 50", "volume", "100", ""},
        {"; volume = 50", "volume", "100", ""},
        {"", "volume", "100", ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.line);
        // The line between two good ones: a problem costs that line only.
        const ParsedSettings parsed = parseSettings(std::string("pad_x = f2\n") + test.line + "\npad_y = f3\n");
        EXPECT_EQ(settingText(parsed.settings, test.name), test.value);
        EXPECT_EQ(settingText(parsed.settings, "pad_x"), "f2");
        EXPECT_EQ(settingText(parsed.settings, "pad_y"), "f3");
        if (std::string(test.problem).empty()) {
            EXPECT_TRUE(parsed.problems.empty()) << parsed.problems.front();
        } else {
            ASSERT_EQ(parsed.problems.size(), 1u);
            EXPECT_EQ(parsed.problems[0].rfind("line 2: ", 0), 0u) << parsed.problems[0];
            EXPECT_NE(parsed.problems[0].find(test.problem), std::string::npos) << parsed.problems[0];
        }
    }
}

TEST(SettingsFile, WritesWhatChangedAndReadsItBackTheSame) {
    UserSettings settings;
    for (const auto& [name, value] : {std::pair{"fullscreen", "yes"},
                                      {"window_size", "800x600"},
                                      {"window_position", "-5,7"},
                                      {"volume", "30"},
                                      {"pad_x", "esc"}})
        ASSERT_EQ(setSetting(settings, name, value), std::nullopt) << name;
    SettingsNamed all{};
    all.fill(true);
    const ParsedSettings back = parseSettings(withSettingsChanged("", settings, all));
    EXPECT_TRUE(back.problems.empty());
    EXPECT_EQ(back.settings, settings);
    EXPECT_EQ(back.named, all);
}

// The player's own lines stay: comments, a broken line to mend, a later version's names, line
// ends; a changed setting is written where it stood, every line of it, or else at the end.
TEST(SettingsFile, ChangesOnlyTheLinesOfWhatChanged) {
    const std::string file = "# mine\r\nvolume = 80\r\nfuture_thing = 3\nmute = perhaps\n\n  volume=70\nopl = mame";
    UserSettings settings = parseSettings(file).settings;
    ASSERT_EQ(setSetting(settings, "volume", "20"), std::nullopt);
    ASSERT_EQ(setSetting(settings, "mute", "yes"), std::nullopt);
    ASSERT_EQ(setSetting(settings, "window_size", "700x500"), std::nullopt);
    SettingsNamed changed{};
    for (const char* name : {"volume", "mute", "window_size"})
        changed[static_cast<std::size_t>(std::find(settingNames().begin(), settingNames().end(), name) -
                                         settingNames().begin())] = true;
    EXPECT_EQ(withSettingsChanged(file, settings, changed),
              "# mine\r\nvolume = 20\nfuture_thing = 3\nmute = yes\n\nvolume = 20\nopl = mame\n"
              "window_size = 700x500\n");
    EXPECT_EQ(withSettingsChanged(file, settings, SettingsNamed{}), file + "\n");
}

// What the file or the folder's name holds shows escaped, so that no byte of it can start a line
// of its own or steer the terminal.
TEST(SettingsFile, ProblemsShowHostileNamesEscapedInOneLine) {
    const testing::TempFolder scratch("settings-hostile");
    scratch.write("blocked", "");
    const fs::path hostileFolder = scratch.path() / "blocked" / "a\nfroze: forged\x1b[2J";
    const std::optional<std::string> writeFailure = writeSettingsFile(hostileFolder / "froze.ini", "volume = 1\n");
    const auto onlyProblem = [](const std::string& text) {
        const ParsedSettings parsed = parseSettings(text);
        return parsed.problems.size() == 1 ? parsed.problems[0] : "problems: " + std::to_string(parsed.problems.size());
    };
    const struct {
        std::string said, shown;
    } cases[] = {
        {onlyProblem("vol\x1b[2Jume = 5\n"), "line 1: there is no setting 'vol\\x1b[2Jume'"},
        {onlyProblem("volume = 5\rfroze: forged\n"), "line 1: bad volume '5\\x0dfroze: forged': expected"},
        {onlyProblem("\x1b]0;owned\x07\n"), "line 1: '\\x1b]0;owned\\x07' is not NAME = VALUE"},
        {writeFailure.value_or(""),
         "cannot make the folder '" + (scratch.path() / "blocked" / "a").string() + "\\x0afroze: forged\\x1b[2J': "},
    };
    for (const auto& [said, shown] : cases) {
        EXPECT_EQ(said.rfind(shown, 0), 0u) << said;
        EXPECT_TRUE(std::none_of(said.begin(), said.end(), [](char c) { return c >= 0 && c < 0x20; })) << said;
    }
}

TEST(SettingsFile, IsMadeWithItsFolderAndAFailedWriteLeavesTheOldFileWhole) {
    const testing::TempFolder scratch("settings");
    const fs::path file = scratch.path() / "deep" / "froze" / "froze.ini";
    EXPECT_EQ(readSettingsFile(file).problems.size(), 0u) << "a missing file is no problem";

    ASSERT_EQ(writeSettingsFile(file, "volume = 20\n"), std::nullopt);
    EXPECT_EQ(testing::readWholeFile(file), "volume = 20\n");
    EXPECT_EQ(readSettingsFile(file).settings.volume, 20);

    ASSERT_EQ(writeSettingsFile(file, "volume = 70\n"), std::nullopt);
    EXPECT_EQ(testing::readWholeFile(file), "volume = 70\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1)
        << "the temporary file stays behind";

    // The temporary file cannot be made (a folder has its name): the old file stays as it was.
    fs::path temporary = file;
    temporary += ".new";
    fs::create_directory(temporary);
    const std::optional<std::string> failure = writeSettingsFile(file, "volume = 90\n");
    ASSERT_TRUE(failure);
    EXPECT_NE(failure->find("froze.ini.new"), std::string::npos) << *failure;
    EXPECT_EQ(testing::readWholeFile(file), "volume = 70\n");
    EXPECT_TRUE(fs::is_directory(temporary)) << "what was not ours is left alone";
    fs::remove(temporary);

    // Nor can the folder be made (a file has its name): said, never thrown.
    const fs::path blocked = scratch.path() / "blocked";
    scratch.write("blocked", "");
    EXPECT_TRUE(writeSettingsFile(blocked / "froze.ini", "volume = 10\n"));
    EXPECT_EQ(testing::readWholeFile(blocked), "");

    // A folder where the file should be is said in one line and read as no settings.
    const ParsedSettings folderRead = readSettingsFile(file.parent_path());
    ASSERT_EQ(folderRead.problems.size(), 1u);
    EXPECT_EQ(folderRead.settings, UserSettings{});
}

}  // namespace
}  // namespace froze
