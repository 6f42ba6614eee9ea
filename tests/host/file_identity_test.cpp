/*
 * Checks when two paths count as the same file, by building hard links, symbolic links and missing
 * names in a scratch folder and comparing each pair's identities.
 */
#include "host/file_identity.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/temp_folder.h"

namespace froze {
namespace {

namespace fs = std::filesystem;

// Paths that name one file whichever way they go to it, and paths that only look alike.
TEST(FileIdentity, TellsOneFileByWhatItIsAndAMissingOneByWhereItWouldBeMade) {
    const testing::WorkingFolder scratch("identity");
    const fs::path here = scratch.path();
    std::ofstream(here / "file") << "bytes";
    fs::create_hard_link(here / "file", here / "hard");
    fs::create_directory(here / "sub");
    // A relative target is resolved from the link's own folder, so this leads to "later" in the
    // scratch folder, which is not made. The chain below reaches the same place in two steps.
    fs::create_symlink("../later", here / "sub" / "link");
    fs::create_symlink("sub/link", here / "chain");
    fs::create_symlink("loop", here / "loop");
    struct Case {
        fs::path a, b;
        bool same;
    };
    // The bare "later" works because the scratch folder is the current one. A device or a folder
    // is expected to match nothing, not even itself.
    const Case cases[] = {
        {here / "file", here / "hard", true},
        {here / "file", here / "sub" / ".." / "file", true},
        {here / "chain", here / "later", true},
        {here / "sub" / "link", "later", true},
        {here / "sub" / "missing", here / "sub" / ".." / "sub" / "missing", true},
        {here / "later", here / "other", false},
        {here / "file", here / "later", false},
        {here / "loop", here / "other", false},
        {"/dev/null", "/dev/null", false},
        {here / "sub", here / "sub", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.string() + " and " + c.b.string());
        EXPECT_EQ(identifyFile(c.a.string()).sameFileAs(identifyFile(c.b.string())), c.same);
    }
}

}  // namespace
}  // namespace froze
