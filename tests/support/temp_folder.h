#pragma once
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>

namespace froze::testing {

// A fresh folder for one test's files, removed with everything in it afterwards. Its name is
// unique (made by the system), so that runs of several builds or users at once never meet.
class TempFolder {
public:
    // `label` goes into the folder's name, to tell whose it is; `gameFiles` are copied in from the
    // build's game folder.
    explicit TempFolder(const std::string& label = "test", std::initializer_list<const char*> gameFiles = {});
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string directory() const { return path_.string(); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    std::string operator/(const std::string& name) const { return file(name); }
    bool holds(const std::string& name) const;
    // Writes `bytes` as the file `name` and returns its path.
    std::string write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;
    void remove(const std::string& name) const;

private:
    std::filesystem::path path_;
};

// A stream to write and read back, in a folder of its own, closed and removed afterwards.
// std::tmpfile makes its file in the drive's root on Windows, and there it may fail.
class ScratchFile {
public:
    ScratchFile();
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    std::FILE* get() const { return file_; }
    // What was written up to the current position, which it moves back to the start.
    std::string writtenSoFar() const;

private:
    TempFolder folder_{"stream"};
    std::FILE* file_;
};

// A TempFolder that is the working directory while it lives.
class WorkingFolder : public TempFolder {
public:
    explicit WorkingFolder(const std::string& label = "test", std::initializer_list<const char*> gameFiles = {});
    ~WorkingFolder();

private:
    std::filesystem::path previous_;
};

// The bytes of a file, or nothing when it cannot be read.
std::string readWholeFile(const std::filesystem::path& path);
// The bytes of one of the game's own files.
std::string gameFile(const std::string& name);

}  // namespace froze::testing
