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

// Where writing to a missing name would make the file: through every link of the name, then the
// folders that exist made real and the rest of the name tidied.
TEST(FileIdentity, AMissingFileIsWhereWritingWouldCreateIt) {
    const testing::WorkingFolder scratch("creation");
    const fs::path real = fs::canonical(scratch.path());
    fs::create_directory(real / "sub");
    fs::create_directory_symlink("sub", real / "sublink");
    fs::create_symlink("missing", real / "dangling");
    fs::create_symlink(real / "elsewhere", real / "absolute");
    fs::create_symlink("../later", real / "sub" / "link");
    fs::create_symlink("sub/link", real / "chain");
    fs::create_symlink("gone/file", real / "far");
    fs::create_symlink("loop", real / "loop");
    // Links in a row up to the system's limit are followed to the end, one more is a loop.
    fs::create_symlink("end", real / "hop40");
    for (int hop = 39; hop >= 0; --hop)
        fs::create_symlink("hop" + std::to_string(hop + 1), real / ("hop" + std::to_string(hop)));
    struct Case {
        std::string name;
        fs::path createdAt;
    };
    const Case cases[] = {
        {"new", real / "new"},
        {(real / "new").string(), real / "new"},
        {"dangling", real / "missing"},
        {"absolute", real / "elsewhere"},
        {"chain", real / "later"},
        {"sub/link", real / "later"},
        {"far", real / "gone" / "file"},
        {(real / "loop").string(), real / "loop"},
        {"hop1", real / "end"},
        {"hop0", real / "hop40"},
        {"sub/../new", real / "new"},
        {"sub/missing/../new", real / "sub" / "new"},
        {"sub//./new", real / "sub" / "new"},
        {"sublink/new", real / "sub" / "new"},
        {"gone/deeper/new", real / "gone" / "deeper" / "new"},
        {"sublink/gone/../../new", real / "new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FileIdentity identity = identifyFile(c.name);
        EXPECT_EQ(identity.kind, FileIdentity::Kind::Missing);
        EXPECT_EQ(identity.createdAt, c.createdAt.string());
    }
}

}  // namespace
}  // namespace froze
