#pragma once
#include <filesystem>
#include <initializer_list>
#include <string>

namespace froze::e2e {

// A fresh working folder for one run, holding copies of some of the game's files; removed afterwards.
class GameFolder {
public:
    GameFolder(const std::string& name, std::initializer_list<const char*> gameFiles);
    ~GameFolder();
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string directory() const { return path_.string(); }
    bool holds(const std::string& file) const;
    void write(const std::string& file, const std::string& bytes) const;
    std::string read(const std::string& file) const;
    void remove(const std::string& file) const;

private:
    std::filesystem::path path_;
};

// The bytes of one of the game's own files.
std::string gameFile(const std::string& name);

}  // namespace froze::e2e
