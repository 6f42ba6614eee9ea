/*
 * Checks screenshotFolder() against different user-dirs.dirs files, with the configuration folder
 * named by XDG_CONFIG_HOME and with the default one under HOME.
 */
#include "host/screenshot_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "support/temp_folder.h"

namespace froze {
namespace {

TEST(ScreenshotFolder, IsThePicturesFolderOfUserDirsElsePicturesInHome) {
    const testing::TempFolder folder("screenshot-folder");
    const std::string home = folder.directory();
    setenv("HOME", home.c_str(), 1);
    struct Case {
        const char* userDirs;  // nullptr: no such file
        std::string shots;
    };
    // Where the file gives no usable absolute folder, Pictures in HOME is expected: a relative
    // path, a variable other than $HOME, an unclosed quote or no pictures entry. The last of
    // several entries wins, and an escaped quote loses its backslash.
    const Case cases[] = {
        {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", home + "/Bilder/froze"},
        {"# made by xdg-user-dirs-update\nXDG_MUSIC_DIR=\"$HOME/Music\"\n  XDG_PICTURES_DIR=\"/srv/pics\"\n",
         "/srv/pics/froze"},
        {"XDG_PICTURES_DIR=\"$HOME/My\\\"Pics\"\n", home + "/My\"Pics/froze"},
        {"XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"$HOME/B\"\n", home + "/B/froze"},
        {"XDG_PICTURES_DIR=\"relative\"\n", home + "/Pictures/froze"},
        {"XDG_PICTURES_DIR=\"$HOMEX\"\n", home + "/Pictures/froze"},
        {"XDG_PICTURES_DIR=\"$HOME/unclosed\n", home + "/Pictures/froze"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", home + "/Pictures/froze"},
        {nullptr, home + "/Pictures/froze"},
    };
    for (const bool ownConfigFolder : {true, false}) {
        const std::string config = ownConfigFolder ? home + "/cfg" : home + "/.config";
        if (ownConfigFolder)
            setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        for (const Case& test : cases) {
            SCOPED_TRACE(std::string(ownConfigFolder ? "XDG_CONFIG_HOME " : "~/.config ") +
                         (test.userDirs ? test.userDirs : "(no file)"));
            // Without this the file of the case before would still answer for the one that has
            // none.
            std::filesystem::remove_all(config);
            if (test.userDirs) {
                std::filesystem::create_directories(config);
                // The helper is given a path inside its folder, here cfg/user-dirs.dirs or
                // .config/user-dirs.dirs.
                folder.write(std::filesystem::relative(config, home) / "user-dirs.dirs", test.userDirs);
            }
            EXPECT_EQ(screenshotFolder(), std::filesystem::path(test.shots));
        }
    }
}

}  // namespace
}  // namespace froze
