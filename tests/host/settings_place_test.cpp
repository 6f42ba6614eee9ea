/*
 * Sets XDG_CONFIG_HOME and HOME case by case and checks where defaultSettingsFile() puts the
 * settings file, down to the account's home folder when neither variable helps.
 */
#include "host/settings_place.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace froze {
namespace {

// Puts an environment variable back as it was when the test ends.
class EnvironmentVariable {
public:
    explicit EnvironmentVariable(const char* name) : name_(name) {
        // The value is copied because a later setenv may invalidate the pointer from getenv.
        if (const char* value = std::getenv(name)) saved_ = value;
    }
    ~EnvironmentVariable() {
        // Unset and empty are told apart, so a variable that did not exist is removed again and
        // not left as an empty one.
        if (saved_)
            setenv(name_, saved_->c_str(), 1);
        else
            unsetenv(name_);
    }
    void set(const char* value) const {
        if (value)
            setenv(name_, value, 1);
        else
            unsetenv(name_);
    }

private:
    // Kept as a bare pointer, so the name has to outlive the object, as the literals below do.
    const char* name_;
    std::optional<std::string> saved_;
};

TEST(SettingsPlace, FollowsXdgConfigHomeThenHomeAndTakesOnlyAbsoluteFolders) {
    const EnvironmentVariable config("XDG_CONFIG_HOME");
    const EnvironmentVariable home("HOME");
    // HOME plays no part in this lookup, so it gives the expected folder for the cases with HOME
    // empty or unset.
    const passwd* entry = getpwuid(getuid());
    ASSERT_NE(entry, nullptr);
    const std::string accountHome = entry->pw_dir;
    struct Case {
        const char* config;
        const char* home;
        std::string file;
    };
    const Case cases[] = {
        {"/cfg", "/home/p", "/cfg/froze/froze.ini"},
        {nullptr, "/home/p", "/home/p/.config/froze/froze.ini"},
        {"", "/home/p", "/home/p/.config/froze/froze.ini"},
        {"relative/cfg", "/home/p", "/home/p/.config/froze/froze.ini"},
        {nullptr, "", accountHome + "/.config/froze/froze.ini"},
        {nullptr, nullptr, accountHome + "/.config/froze/froze.ini"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.config ? test.config : "(unset)") + " " + (test.home ? test.home : "(unset)"));
        config.set(test.config);
        home.set(test.home);
        const std::optional<std::filesystem::path> file = defaultSettingsFile();
        ASSERT_TRUE(file);
        EXPECT_EQ(file->string(), test.file);
    }
}

}  // namespace
}  // namespace froze
