/*
 * Checks the machine's binary file reading and deleting against real files, folders and pipes in
 * the temporary directory. The fixture gives a test its own empty folder and a machine on a fake
 * backend; the tests open a path and then compare the bytes read with the length, the position and
 * the end-of-file state. What cannot be read as a file counts as an empty one, and reading past
 * the end gives fewer bytes, not an error.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "platform/machine.h"
#include "support/fake_backend.h"

namespace froze {
namespace {

namespace fs = std::filesystem;

class ByteFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test's name keeps tests apart that run at the same time. Removing the folder first
        // clears what an interrupted run left behind.
        folder = fs::temp_directory_path() / ("froze_byte_file_" + std::string(test->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // The name is fixed, so a second call in one test replaces the first file. The temporary
    // stream closes at the end of its statement, so the bytes are in the file before the path is
    // returned.
    std::string fileWith(const std::string& bytes) {
        const fs::path path = folder / "data.bin";
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    fs::path folder;
    testing::FakeBackend backend;
    Machine machine{backend};
};

TEST_F(ByteFileTest, ReadsUpToTheEndAndThenNothing) {
    machine.openBinaryFile(fileWith("hello"));
    EXPECT_EQ(machine.fileLength(), 5);
    // Positions count from 1: with 5 bytes the position after the last is 6, and a read that finds
    // nothing leaves it there.
    EXPECT_EQ(machine.nextReadPosition(), 1);
    EXPECT_EQ(machine.readBytes(2), "he");
    EXPECT_EQ(machine.nextReadPosition(), 3);
    EXPECT_FALSE(machine.atEndOfFile());
    EXPECT_EQ(machine.readBytes(0), "");
    // A count far beyond the file allocates only what is there.
    EXPECT_EQ(machine.readBytes(std::numeric_limits<std::int32_t>::max()), "llo");
    EXPECT_TRUE(machine.atEndOfFile());
    EXPECT_EQ(machine.nextReadPosition(), 6);
    EXPECT_EQ(machine.readBytes(1), "");
    EXPECT_EQ(machine.nextReadPosition(), 6);
    EXPECT_THROW(machine.readBytes(-1), RuntimeError);
}

TEST_F(ByteFileTest, ReadIntoTakesLeastSignificantByteFirstAndZeroesWhatIsMissing) {
    machine.openBinaryFile(fileWith(std::string("\x34\x12\x78", 3)));
    std::int16_t value = -1;
    machine.readInto(&value, 2);
    EXPECT_EQ(value, 0x1234);
    machine.readInto(&value, 2);
    // Only 0x78 is left for two bytes. The high byte is set to zero; left alone, it would keep the
    // 0x12 of the first read and give 0x1278.
    EXPECT_EQ(value, 0x0078);
    EXPECT_TRUE(machine.atEndOfFile());
    // The position counts the 3 bytes that were there, not the 4 asked for.
    EXPECT_EQ(machine.nextReadPosition(), 4);
}

TEST_F(ByteFileTest, AMissingFileReadsEmptyAndIsNeitherCreatedNorAnError) {
    const fs::path missing = folder / "missing.qvx";
    machine.openBinaryFile(missing.string());
    EXPECT_EQ(machine.fileLength(), 0);
    EXPECT_TRUE(machine.atEndOfFile());
    EXPECT_EQ(machine.readBytes(4), "");
    EXPECT_EQ(machine.nextReadPosition(), 1);
    machine.closeFile();
    machine.deleteFile(missing.string());
    EXPECT_FALSE(fs::exists(missing));
}

TEST_F(ByteFileTest, DeleteRemovesAFileButNeverAFolderOrAPipe) {
    const std::string file = fileWith("x");
    machine.deleteFile(file);
    EXPECT_FALSE(fs::exists(file));

    // The folder is empty on purpose: the C library's remove() would delete an empty folder but
    // fail on a full one.
    const fs::path emptyFolder = folder / "empty";
    fs::create_directory(emptyFolder);
    machine.deleteFile(emptyFolder.string());
    EXPECT_TRUE(fs::is_directory(emptyFolder));

    const fs::path pipe = folder / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    machine.deleteFile(pipe.string());
    EXPECT_TRUE(fs::is_fifo(pipe));
}

TEST_F(ByteFileTest, AFileThatShrinksWhileOpenEndsWhereItsBytesEnd) {
    const std::string file = fileWith("abcdefghij");
    machine.openBinaryFile(file);
    // The file had 10 bytes when it was opened. The end must come from what the read finds, since
    // position 4 is still far from that first length.
    fs::resize_file(file, 3);
    EXPECT_EQ(machine.readBytes(5), "abc");
    EXPECT_TRUE(machine.atEndOfFile());
    EXPECT_EQ(machine.nextReadPosition(), 4);
}

TEST_F(ByteFileTest, AFolderOrAPipeReadsAsAnEmptyFile) {
    const fs::path pipe = folder / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // The second round opens the pipe while the folder is still open, with no close between them.
    for (const fs::path& path : {folder, pipe}) {
        SCOPED_TRACE(path.string());
        machine.openBinaryFile(path.string());  // a pipe without a writer must not block
        EXPECT_EQ(machine.fileLength(), 0);
        EXPECT_TRUE(machine.atEndOfFile());
        EXPECT_EQ(machine.readBytes(1000000), "");
    }
}

TEST_F(ByteFileTest, OpeningAgainStartsOverAndClosingForgetsTheFile) {
    const std::string file = fileWith("abc");
    machine.openBinaryFile(file);
    EXPECT_EQ(machine.readBytes(2), "ab");
    machine.openBinaryFile(file);
    // The second opening starts again at "ab"; going on from the old position would give "c".
    EXPECT_EQ(machine.readBytes(2), "ab");
    machine.closeAllFiles();
    EXPECT_EQ(machine.fileLength(), 0);
    EXPECT_EQ(machine.readBytes(1), "");
}

}  // namespace
}  // namespace froze
