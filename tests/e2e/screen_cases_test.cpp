#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "support/run_froze.h"
#include "support/temp_folder.h"

namespace froze::e2e {
namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Each NAME.keys in screen_cases/ is a key script run headless on the game's own files. NAME.out
// holds what it must give: "status N" on its first line, then its standard output (the `text` and
// `attrs` dumps). A `shot:FILE.png` of the script must equal FILE.png beside it. A new case is a
// key script alone: FROZE_RECORD=1 writes what it gives as expected; look at it before keeping it.
TEST(ScreenCases, EachKeyScriptShowsWhatItsCaseExpects) {
    const fs::path cases = fs::path(FROZE_TEST_DIR) / "screen_cases";
    const bool record = std::getenv("FROZE_RECORD") != nullptr;
    int run = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(cases)) {
        if (entry.path().extension() != ".keys") continue;
        ++run;
        SCOPED_TRACE(entry.path().filename().string());
        const std::string script = testing::readWholeFile(entry.path());
        const testing::TempFolder folder("screen-case", {"froze.bmp", "win.bmp", "froze.qvx"});
        const testing::RunResult result =
            testing::runFroze({"--headless", "--keys", "@" + entry.path().string()}, {}, folder.directory());
        EXPECT_EQ(result.err, "");
        const std::string given = "status " + std::to_string(result.status) + "\n" + result.out;
        const fs::path expected = fs::path(entry.path()).replace_extension(".out");
        if (record) writeFile(expected, given);
        EXPECT_EQ(given, testing::readWholeFile(expected));
        const std::regex shot(R"(shot:(\S+\.png))");
        for (std::sregex_iterator it(script.begin(), script.end(), shot), end; it != end; ++it) {
            const std::string name = (*it)[1];
            if (record) fs::copy_file(folder.path() / name, cases / name, fs::copy_options::overwrite_existing);
            EXPECT_TRUE(folder.read(name) == testing::readWholeFile(cases / name)) << name << " differs";
        }
    }
    EXPECT_GT(run, 0) << "no case in " << cases;
}

}  // namespace
}  // namespace froze::e2e
