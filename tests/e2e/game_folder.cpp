/*
 * Gives a test its own folder below the temporary directory, filled with copies of the game's
 * files, and deletes it when the object goes.
 */
#include "game_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <iterator>

namespace froze::e2e {

namespace {

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty string, not an error.
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

GameFolder::GameFolder(const std::string& name, std::initializer_list<const char*> gameFiles)
    // The process number keeps test runs of several builds at the same time apart.
    : path_(std::filesystem::path(::testing::TempDir()) / ("froze_e2e_" + std::to_string(getpid())) / name) {
    // Clears leftovers under the same process number, because copy_file fails on a target that
    // exists.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
    for (const char* file : gameFiles)
        std::filesystem::copy_file(std::filesystem::path(FROZE_GAME_DIR) / file, path_ / file);
}

GameFolder::~GameFolder() {
    // The overloads with an error code do not throw on a failed removal, which in a destructor
    // would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    std::filesystem::remove(path_.parent_path(), ignored);  // only once it is empty
}

// Follows links, so a dangling one counts as absent.
bool GameFolder::holds(const std::string& file) const { return std::filesystem::exists(path_ / file); }

void GameFolder::write(const std::string& file, const std::string& bytes) const {
    std::ofstream(path_ / file, std::ios::binary) << bytes;
}

std::string GameFolder::read(const std::string& file) const { return readAll(path_ / file); }

void GameFolder::remove(const std::string& file) const { std::filesystem::remove(path_ / file); }

std::string gameFile(const std::string& name) { return readAll(std::filesystem::path(FROZE_GAME_DIR) / name); }

}  // namespace froze::e2e
