// Windows' own means for the files rule: only a regular empty file that can be read is deleted.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "host/file_identity.h"
#include "host/files.h"
#include "host/output_file.h"

namespace froze {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder of its own and removes it afterwards. Tests create files through
// write and hand their names on through utf8.
class WindowsFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time apart; what an earlier run
        // left under the same name is removed first.
        folder_ = fs::temp_directory_path() / (L"froze files " + std::to_wstring(GetCurrentProcessId()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override {
        // Windows refuses to delete a read-only file, so the attributes are reset before the
        // folder goes.
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder_))
            SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        fs::remove_all(folder_);
    }
    fs::path write(const std::wstring& name, const std::string& bytes) {
        const fs::path path = folder_ / name;
        // Binary mode keeps the bytes as given; text mode would turn each \n into \r\n.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // The functions under test are given their names as UTF-8 in a plain string. On Windows
    // path.string() uses a narrow code page, which may have no character for a name beyond ASCII.
    static std::string utf8(const fs::path& path) {
        const std::u8string text = path.u8string();
        return std::string(text.begin(), text.end());
    }
    fs::path folder_;
};

TEST_F(WindowsFiles, OnlyAnEmptyFileThatCanBeReadIsRemoved) {
    struct Case {
        const char* what;
        std::wstring name;
        std::string bytes;
        // Runs after the file is written, to make it read-only or hold it open; empty where
        // nothing is to be done.
        std::function<void(const fs::path&)> prepare;
        bool removed;
    };
    // Filled by the last case and kept open through the loop, so the file is still held when
    // removeEmptyFile tries it.
    HANDLE held = INVALID_HANDLE_VALUE;
    const Case cases[] = {
        {"an empty file", L"empty.bmp", "", nullptr, true},
        {"a name beyond ASCII", L"schnee \u2744 \u00fc.bmp", "", nullptr, true},
        {"a file with bytes", L"full.bmp", "BM", nullptr, false},
        {"a read-only empty file", L"readonly.bmp", "",
         [](const fs::path& path) { SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY); }, false},
        {"an empty file another program holds without sharing", L"held.bmp", "",
         [&held](const fs::path& path) {
             // Share mode 0 makes other attempts to open the file for reading, writing or deleting
             // fail until the handle is closed.
             held = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
         },
         false},
    };
    for (const Case& c : cases) {
        const fs::path path = write(c.name, c.bytes);
        if (c.prepare) c.prepare(path);
        removeEmptyFile(utf8(path));
        EXPECT_EQ(!fs::exists(path), c.removed) << c.what;
    }
    // Shows that the file really was held. The handle has to be closed before TearDown, which
    // could not delete the file otherwise.
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    CloseHandle(held);
}

TEST_F(WindowsFiles, AFolderStaysAndOnlyADiskFileOpensForReading) {
    fs::create_directory(folder_ / L"froze.bmp");
    removeEmptyFile(utf8(folder_ / L"froze.bmp"));
    EXPECT_TRUE(fs::is_directory(folder_ / L"froze.bmp"));

    std::int64_t length = -1;
    // A folder, a device and a missing name give nullptr, and asking for the missing one must not
    // create it.
    EXPECT_EQ(openRegularFileForReading(utf8(folder_ / L"froze.bmp"), length), nullptr);
    EXPECT_EQ(openRegularFileForReading("NUL", length), nullptr);
    EXPECT_EQ(openRegularFileForReading(utf8(folder_ / L"missing.bmp"), length), nullptr);
    EXPECT_FALSE(fs::exists(folder_ / L"missing.bmp"));

    // Text mode would change these bytes: \r\n would become \n and \x1a would end the file, so 3
    // bytes would arrive and not 6. The literal is split so that the c is not taken as part of the
    // \x1a escape.
    std::FILE* file = openRegularFileForReading(utf8(write(L"\u00e9t\u00e9.qvx",
                                                           "a\r\nb\x1a"
                                                           "c")),
                                                length);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(length, 6);
    char bytes[8] = {};
    EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, file), 6u);
    EXPECT_EQ(std::string(bytes, 6),
              "a\r\nb\x1a"
              "c");
    std::fclose(file);
}

TEST_F(WindowsFiles, AnOutputFileTakesTheBytesAsWrittenAndAFailedStartLeavesWhatWasThere) {
    std::string error;
    {
        // The calls go in the order open, start, write, finish, and the block ends before the file
        // is read back.
        OutputFile trace;
        ASSERT_EQ(trace.open(utf8(folder_ / L"spur \u2744.txt"), error), OutputFile::Opening::Open) << error;
        ASSERT_TRUE(trace.start(error)) << error;
        std::fputs("12.0000 mode 12\n", trace.stream());
        EXPECT_TRUE(trace.finish());
    }
    std::ifstream written(folder_ / L"spur \u2744.txt", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "12.0000 mode 12\n");

    // Abandoned before start, an opened output leaves the old file its 4 bytes and no trace of the
    // new one.
    const fs::path existing = write(L"old.wav", "RIFF");
    for (const fs::path& path : {existing, folder_ / L"new.wav"}) {
        OutputFile wav;
        ASSERT_EQ(wav.open(utf8(path), error), OutputFile::Opening::Open) << error;
        wav.abandon();
    }
    EXPECT_EQ(fs::file_size(existing), 4u);
    EXPECT_FALSE(fs::exists(folder_ / L"new.wav"));
}

// A file that one writer holds is refused to a second while the first has it, and only then.
TEST_F(WindowsFiles, AnOutputFileIsLockedAgainstASecondWriterUntilTheFirstCloses) {
    const std::string path = utf8(write(L"held.txt", "old"));
    std::string error;
    {
        OutputFile first;
        ASSERT_EQ(first.open(path, error), OutputFile::Opening::Open) << error;
        // The second object is refused even though both belong to one process.
        OutputFile second;
        EXPECT_EQ(second.open(path, error), OutputFile::Opening::Locked);
    }
    OutputFile later;
    EXPECT_EQ(later.open(path, error), OutputFile::Opening::Open) << error;
    // A device is no file of its own: two writers of it at once are no clash.
    OutputFile nowhere;
    OutputFile nowhereAgain;
    EXPECT_EQ(nowhere.open("NUL", error), OutputFile::Opening::Open) << error;
    EXPECT_EQ(nowhereAgain.open("NUL", error), OutputFile::Opening::Open) << error;
}

// Two names of one file are one file; a missing one is known by where it would be made, in
// either case, as Windows' names are.
TEST_F(WindowsFiles, TellsOneFileByWhatItIsAndAMissingOneByWhereItWouldBeMade) {
    const fs::path file = write(L"file", "bytes");
    ASSERT_TRUE(CreateHardLinkW((folder_ / L"hard").c_str(), file.c_str(), nullptr));
    fs::create_directory(folder_ / L"sub");
    struct Case {
        fs::path a, b;
        bool same;
    };
    // Names that differ in case, such as FILE and file, match whether or not the file exists, and
    // the way through sub and back makes no difference. A device and a folder do not match even
    // themselves.
    const Case cases[] = {
        {file, folder_ / L"hard", true},
        {file, folder_ / L"sub" / L".." / L"FILE", true},
        {folder_ / L"later \u2744", folder_ / L"sub" / L".." / L"LATER \u2744", true},
        {folder_ / L"later", folder_ / L"other", false},
        {file, folder_ / L"later", false},
        {L"NUL", L"NUL", false},
        {folder_ / L"sub", folder_ / L"sub", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(identifyFile(utf8(c.a)).sameFileAs(identifyFile(utf8(c.b))), c.same)
            << utf8(c.a) << " and " << utf8(c.b);
}

}  // namespace
}  // namespace froze
