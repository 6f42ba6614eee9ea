/*
 * Checks how Machine reads and deletes binary files on a real file system, including files that
 * are missing, shrink while open or cannot be opened. The fixture gives each test its own folder,
 * backend and Machine; a test writes a file, opens it by name, and then reads through the machine,
 * which keeps the file and the read position between calls. Positions count from 1, and a read
 * past the end comes back short instead of failing. The deletion tests open and close a name
 * before deleting it, then look at the folder itself to see what stayed.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "machine/forwarding_backend.h"
#include "machine/machine.h"
#include "support/fake_backend.h"
#include "support/temp_folder.h"

namespace froze {
namespace {

namespace fs = std::filesystem;

class ByteFileTest : public ::testing::Test {
protected:
    // Static so that ArrivingFiles, which has no fixture object, can call it. The temporary stream
    // closes at the end of the statement, so the bytes are written out before the machine opens
    // the file.
    static void writeFile(const fs::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Each call in a test replaces the same data.bin, so a loop starts from fresh contents.
    std::string fileWith(const std::string& bytes) {
        const fs::path path = folder / "data.bin";
        writeFile(path, bytes);
        return path.string();
    }

    // The order matters: folder refers to the path inside temp, and machine is built on backend,
    // so temp and backend must come first.
    testing::TempFolder temp{"byte-file"};
    const fs::path& folder = temp.path();
    testing::FakeBackend backend;
    Machine machine{backend};
};

TEST_F(ByteFileTest, ReadsUpToTheEndAndThenNothing) {
    machine.openBinaryFile(fileWith("hello"));
    EXPECT_EQ(machine.fileLength(), 5);
    EXPECT_EQ(machine.nextReadPosition(), 1);
    EXPECT_EQ(machine.readBytes(2), "he");
    EXPECT_EQ(machine.nextReadPosition(), 3);
    EXPECT_FALSE(machine.atEndOfFile());
    EXPECT_EQ(machine.readBytes(0), "");
    // A count far beyond the file allocates only what is there.
    EXPECT_EQ(machine.readBytes(std::numeric_limits<std::int32_t>::max()), "llo");
    EXPECT_TRUE(machine.atEndOfFile());
    // One past the last of the five bytes; the empty read that follows must not move it.
    EXPECT_EQ(machine.nextReadPosition(), 6);
    EXPECT_EQ(machine.readBytes(1), "");
    EXPECT_EQ(machine.nextReadPosition(), 6);
    EXPECT_THROW(machine.readBytes(-1), RuntimeError);
}

TEST_F(ByteFileTest, ReadIntoTakesLeastSignificantByteFirstAndZeroesWhatIsMissing) {
    // The length is given to take exactly three bytes: 0x34 and 0x12 make 0x1234, and 0x78 is left
    // alone for the second read, whose high byte must become 0 instead of keeping the earlier
    // 0x12.
    machine.openBinaryFile(fileWith(std::string("\x34\x12\x78", 3)));
    std::int16_t value = -1;
    machine.readInto(&value, 2);
    EXPECT_EQ(value, 0x1234);
    machine.readInto(&value, 2);
    EXPECT_EQ(value, 0x0078);
    EXPECT_TRUE(machine.atEndOfFile());
    // Two reads asked for four bytes, but the position counts just the three that were there.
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

TEST_F(ByteFileTest, DeleteRemovesOnlyAnEmptyRegularFileAndNeverALink) {
    const fs::path empty = folder / "empty.bmp";
    writeFile(empty, "");
    const fs::path full = folder / "full.bmp";
    writeFile(full, "BM picture");
    const fs::path subfolder = folder / "folder";
    fs::create_directory(subfolder);
    const fs::path pipe = folder / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const fs::path emptyTarget = folder / "empty_target";
    writeFile(emptyTarget, "");
    struct Case {
        const char* name;
        fs::path linkTarget;  // empty: the name is no link
        bool removed;
    };
    const Case cases[] = {
        {"empty.bmp", {}, true},
        {"full.bmp", {}, false},
        {"folder", {}, false},
        {"pipe", {}, false},
        {"to_zero", "/dev/zero", false},
        {"to_folder", subfolder, false},
        {"to_empty", emptyTarget, false},
        {"dangling", folder / "nothing_here", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = folder / c.name;
        // The first four names were made above and have no target; the others become links here.
        if (!c.linkTarget.empty()) fs::create_symlink(c.linkTarget, path);
        machine.openBinaryFile(path.string());
        machine.closeAllFiles();
        machine.deleteFile(path.string());
        // symlink_status looks at the link itself. Following it would report the dangling link as
        // absent although it is still in the folder.
        EXPECT_EQ(fs::exists(fs::symlink_status(path)), !c.removed);
    }
    EXPECT_TRUE(fs::is_regular_file(emptyTarget)) << "what a link leads to stays too";
    EXPECT_EQ(fs::file_size(full), 10u);
}

// Holds the descriptor limit at the descriptors already open, so that no further file opens:
// a file the process cannot open, even when it runs as root.
class NoDescriptorsLeft {
public:
    NoDescriptorsLeft() {
        getrlimit(RLIMIT_NOFILE, &saved_);
        // open returns the lowest free number, say 5. The limit is one above the highest number
        // allowed, so a limit of 5 leaves no number for a new file.
        const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ::close(lowestFree);
        rlimit limit = saved_;
        // Only the soft limit is lowered; the process may raise it again up to the untouched hard
        // limit, which lets the destructor restore it.
        limit.rlim_cur = static_cast<rlim_t>(lowestFree);
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    ~NoDescriptorsLeft() { setrlimit(RLIMIT_NOFILE, &saved_); }
    NoDescriptorsLeft(const NoDescriptorsLeft&) = delete;
    NoDescriptorsLeft& operator=(const NoDescriptorsLeft&) = delete;

private:
    rlimit saved_{};
};

TEST_F(ByteFileTest, AFileThatCannotBeOpenedReadsAsEmptyAndIsNeverDeleted) {
    const fs::path picture = folder / "froze.bmp";
    const fs::path empty = folder / "empty.bmp";
    writeFile(picture, std::string(1000, 'x'));
    writeFile(empty, "");
    {
        const NoDescriptorsLeft limit;
        for (const fs::path& path : {picture, empty}) {
            SCOPED_TRACE(path.string());
            machine.openBinaryFile(path.string());
            EXPECT_EQ(machine.fileLength(), 0);
            machine.closeAllFiles();
            machine.deleteFile(path.string());
        }
    }
    // The picture also reported length 0 above, so that length alone must not count as proof that
    // a file is empty.
    EXPECT_EQ(fs::file_size(picture), 1000u);
    EXPECT_TRUE(fs::exists(empty)) << "an empty file is removed only when it can be opened";
}

TEST_F(ByteFileTest, AFileThatShrinksWhileOpenEndsWhereItsBytesEnd) {
    const std::string file = fileWith("abcdefghij");
    machine.openBinaryFile(file);
    // The length at opening was 10, so the read has to go by the bytes still present: five are
    // asked for, three arrive, and the position ends at 4.
    fs::resize_file(file, 3);
    EXPECT_EQ(machine.readBytes(5), "abc");
    EXPECT_TRUE(machine.atEndOfFile());
    EXPECT_EQ(machine.nextReadPosition(), 4);
}

// Stepped over, short and long (read past or sought), the bytes that went are not there either.
TEST_F(ByteFileTest, StepsOverAFileThatShrankReachItsEnd) {
    // Both steps stay inside the original 10004 bytes but pass the 3 that remain, so a length
    // remembered from opening would wrongly leave bytes to read.
    for (const std::int32_t step : {5, 9000}) {
        SCOPED_TRACE(step);
        const std::string file = fileWith(std::string(10000, 'x') + "tail");
        machine.openBinaryFile(file);
        fs::resize_file(file, 3);
        machine.skipBytes(step);
        EXPECT_EQ(machine.readBytes(10), "");
        EXPECT_TRUE(machine.atEndOfFile());
        EXPECT_EQ(machine.readBytes(4), "");
    }
}

TEST_F(ByteFileTest, AFolderOrAPipeReadsAsAnEmptyFile) {
    const fs::path pipe = folder / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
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
    EXPECT_EQ(machine.readBytes(2), "ab");
    machine.closeAllFiles();
    EXPECT_EQ(machine.fileLength(), 0);
    EXPECT_EQ(machine.readBytes(1), "");
}

// A backend whose files arrive late (the page's) puts each in place when the program asks for it,
// before it is opened; through a wrapper too.
TEST_F(ByteFileTest, AFileArrivingWhenWantedIsReadWhole) {
    struct ArrivingFiles : testing::FakeBackend {
        void fileWanted(const std::string& name) override { writeFile(name, "arrived"); }
    } arriving;
    // The wrapper has to pass fileWanted on: the file does not exist until that call writes it,
    // and a missing file would read as empty.
    ForwardingBackend wrapper(arriving);
    Machine late(wrapper);
    late.openBinaryFile((folder / "late.qvx").string());
    EXPECT_EQ(late.readBytes(100), "arrived");
}

}  // namespace
}  // namespace froze
