// An output file's lock: a second writer is refused while the first holds the file, whichever
// name it comes by, and a device is never locked.
#include "host/output_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_folder.h"

namespace froze {
namespace {

namespace fs = std::filesystem;

TEST(OutputFileLock, ASecondWriterIsRefusedWhileTheFirstHoldsTheFileAndADeviceIsNeverLocked) {
    const testing::TempFolder folder("lock");
    const std::string path = folder.write("held.txt", "old");
    fs::create_symlink("held.txt", folder.path() / "link");
    std::string error;
    {
        OutputFile first;
        ASSERT_EQ(first.open(path, error), OutputFile::Opening::Open) << error;
        for (const std::string& name : {path, folder.file("link")}) {
            OutputFile second;
            EXPECT_EQ(second.open(name, error), OutputFile::Opening::Locked) << name;
        }
        EXPECT_EQ(folder.read("held.txt"), "old") << "the refused writer changed nothing";
    }
    OutputFile later;
    EXPECT_EQ(later.open(path, error), OutputFile::Opening::Open) << error;

    OutputFile nowhere;
    OutputFile nowhereAgain;
    EXPECT_EQ(nowhere.open("/dev/null", error), OutputFile::Opening::Open) << error;
    EXPECT_EQ(nowhereAgain.open("/dev/null", error), OutputFile::Opening::Open) << error;
}

}  // namespace
}  // namespace froze
