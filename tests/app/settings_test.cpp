// The settings file from outside: --settings-show, --set, --settings FILE, and a headless run
// that reads and writes none, so that its screens, sound and record stay the same.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/run_froze.h"
#include "support/temp_folder.h"

namespace froze {
namespace {

using testing::readWholeFile;
using testing::runFroze;

// The user's configuration folder is the test's own while it runs.
class ConfigurationFolder {
public:
    // Points the variable at the temporary folder before a test starts froze, since a program
    // started later inherits the environment as it is then. The old value is copied first, because
    // setenv replaces it.
    ConfigurationFolder() : folder_("settings-home") {
        if (const char* value = std::getenv("XDG_CONFIG_HOME")) saved_ = value;
        setenv("XDG_CONFIG_HOME", folder_.directory().c_str(), 1);
    }
    // The destructor's body runs before the members are destroyed, so the variable has stopped
    // naming the temporary folder by the time folder_ goes.
    ~ConfigurationFolder() {
        if (saved_)
            setenv("XDG_CONFIG_HOME", saved_->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
    // Only builds the path and creates nothing, so a test that never calls write() runs with no
    // settings file.
    std::filesystem::path file() const { return folder_.path() / "froze" / "froze.ini"; }
    // The froze folder has to exist before the file can be written into it, and a fresh home has
    // none.
    void write(const std::string& text) const {
        std::filesystem::create_directories(file().parent_path());
        folder_.write("froze/froze.ini", text);
    }

private:
    testing::TempFolder folder_;
    // Empty when the variable was not set at all, which is not the same as set to an empty text:
    // the first is undone with unsetenv, the second with setenv.
    std::optional<std::string> saved_;
};

constexpr const char* brokenFile = "volume = 40\nthis is not a setting\nfullscreen = yes\nscaling = whole\n";

TEST(Settings, ShowSaysWhereTheFileIsAndWhereEachSettingComesFrom) {
    const ConfigurationFolder home;
    const auto missing = runFroze({"--settings-show"});
    EXPECT_EQ(missing.status, 0) << missing.err;
    // rfind with position 0 can match only at the very start, so a result of 0 means that the
    // output begins with this line.
    EXPECT_EQ(missing.out.rfind("settings file: '" + home.file().string() + "' (not there yet)\n", 0), 0u)
        << missing.out;
    // The line feeds on both sides make this match a whole line: "volume = 1000" or a longer name
    // ending in "volume" would not pass.
    EXPECT_NE(missing.out.find("\nvolume = 100 (default)\n"), std::string::npos) << missing.out;
    EXPECT_EQ(missing.err, "");
    EXPECT_FALSE(std::filesystem::exists(home.file())) << "showing made the file";

    home.write(brokenFile);
    const auto shown = runFroze({"--settings-show", "--set", "fullscreen=no", "--opl=mame", "--set=volume=70"});
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.out.rfind("settings file: '" + home.file().string() + "'\n", 0), 0u) << shown.out;
    for (const char* line :
         {"\nvolume = 70 (command line)\n", "\nfullscreen = no (command line)\n", "\nopl = mame (command line)\n",
          "\nscaling = whole (settings file)\n", "\nmute = no (default)\n", "\npad_a = enter (default)\n"})
        EXPECT_NE(shown.out.find(line), std::string::npos) << line << shown.out;
    // The broken line is said once, with where it is, and the rest of the file still counts.
    EXPECT_EQ(shown.err, "froze: settings file '" + home.file().string() +
                             "', line 2: 'this is not a setting' is not NAME = VALUE (ignored)\n");
    EXPECT_EQ(readWholeFile(home.file()), brokenFile);
}

TEST(Settings, AHostileSettingsFileNameShowsEscapedInOneLine) {
    const ConfigurationFolder home;
    const testing::TempFolder start("settings-hostile");
    // Printed raw, the line feed would start a second line reading like a message of froze's own,
    // and the \x1b byte would begin a terminal control sequence.
    const std::string name = "a\nfroze: forged\x1b[2J.ini";
    start.write(name, "this is not a setting\n");
    const auto shown = runFroze({"--settings", start.file(name), "--settings-show"});
    EXPECT_EQ(shown.status, 0) << shown.err;
    // The doubled backslashes stand for visible text: the one line feed byte must come out as the
    // four characters \x0a.
    EXPECT_EQ(shown.err, "froze: settings file '" + start.file("a\\x0afroze: forged\\x1b[2J.ini") +
                             "', line 1: 'this is not a setting' is not NAME = VALUE (ignored)\n");
    EXPECT_EQ(shown.out.rfind("settings file: '" + start.file("a\\x0afroze: forged\\x1b[2J.ini") + "'\n", 0), 0u)
        << shown.out;
}

TEST(Settings, SettingsFileNamesAnotherFileTakenFromWhereFrozeStarts) {
    const ConfigurationFolder home;
    // A decoy in the usual place: volume 40 in the output would mean that --settings had not
    // replaced it.
    home.write("volume = 40\n");
    const testing::TempFolder start("settings-start");
    start.write("mine.ini", "volume = 20\nmute = yes\n");
    // The name is relative and --data points to another folder, so mine.ini is found only if it is
    // looked up from the working folder, the last argument.
    const auto shown =
        runFroze({"--settings", "mine.ini", "--data", FROZE_GAME_DIR, "--settings-show"}, "", start.directory());
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.out.rfind("settings file: '" + start.file("mine.ini") + "'\n", 0), 0u) << shown.out;
    EXPECT_NE(shown.out.find("\nvolume = 20 (settings file)\n"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("\nmute = yes (settings file)\n"), std::string::npos) << shown.out;
}

// Whatever the settings say or the command line sets, a headless run reads no file, writes none,
// and its screens, trace, sound and record are those of a run without them.
TEST(Settings, AHeadlessRunReadsNoneAndPlaysTheSameWhateverTheSettings) {
    const ConfigurationFolder home;
    // Each source of difference is planted here: a broken line that would be reported if read, and
    // values for opl and mute that are not the defaults.
    home.write(std::string(brokenFile) + "opl = mame\nmute = yes\n");
    const auto shown = runFroze({"--headless", "--settings-show"});
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(shown.out.rfind("settings file: none: a headless run reads no settings file\n", 0), 0u) << shown.out;
    EXPECT_NE(shown.out.find("\nopl = nuked (default)\n"), std::string::npos) << shown.out;
    EXPECT_EQ(shown.err, "");

    const testing::TempFolder outputs("settings-runs");
    // Both runs share one key script and differ only in the extra arguments and in the names of
    // their files, so neither overwrites what the other left for comparison.
    const auto run = [&](const std::string& name, std::vector<std::string> extra) {
        std::vector<std::string> arguments{"--headless",
                                           "--keys",
                                           "1 space down down enter wait:2 esc",
                                           "--trace",
                                           outputs.file(name + ".trace"),
                                           "--wav",
                                           outputs.file(name + ".wav"),
                                           "--record",
                                           outputs.file(name + ".record")};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return runFroze(arguments);
    };
    const auto plain = run("plain", {});
    // Volume 0 and mute would change the samples if they reached the WAV file.
    const auto set = run("set", {"--set", "volume=0", "--set", "mute=yes", "--set", "fullscreen=yes", "--set",
                                 "scaling=whole", "--set", "window_size=320x240"});
    // Stops here on failure, since the plain run is the measure for everything below.
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(set.err, "") << "the broken settings file was read";
    EXPECT_EQ(set.out, plain.out);
    EXPECT_EQ(readWholeFile(outputs.file("set.trace")), readWholeFile(outputs.file("plain.trace")));
    EXPECT_EQ(readWholeFile(outputs.file("set.wav")), readWholeFile(outputs.file("plain.wav")));
    // A WAV header takes 44 bytes, so a larger file holds samples; two files with headers alone
    // would be equal and prove nothing.
    EXPECT_GT(readWholeFile(outputs.file("plain.wav")).size(), 44u) << "the run made no sound to compare";
    // A record holds the time of day the run started at, which differs between two runs only
    // by the clock: headless both start at noon, so the records are the same bytes.
    EXPECT_EQ(readWholeFile(outputs.file("set.record")), readWholeFile(outputs.file("plain.record")));
    EXPECT_EQ(readWholeFile(home.file()), std::string(brokenFile) + "opl = mame\nmute = yes\n");
    // One entry means that froze.ini is still alone in its folder, with no other file left beside
    // it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home.file().parent_path()),
                            std::filesystem::directory_iterator()),
              1);
}

}  // namespace
}  // namespace froze
