/*
 * Gives tests real files in folders that vanish with the objects owning them. The constructors do
 * the acquiring (make the folder, open the stream, change directory) and throw when they fail,
 * while the destructors undo it in reverse order. Names passed to the file methods are resolved
 * against the folder's own path, so they work whatever the current directory is. The working
 * directory belongs to the whole process, so nested WorkingFolder objects must end in reverse
 * order of creation.
 */
#include "support/temp_folder.h"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace froze::testing {

TempFolder::TempFolder(const std::string& label, std::initializer_list<const char*> gameFiles) {
    // create_directory makes a folder only where there was none, so a name it made is ours alone
    // (as mkdtemp does; Windows has no mkdtemp).
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0;; ++attempt) {
        if (attempt == 100) throw std::runtime_error("cannot make a temporary folder for " + label);
        path_ =
            std::filesystem::temp_directory_path() / ("froze-" + label + "-" + std::to_string(random() % 1000000000));
        // False means the name is already taken, so another is drawn; other failures throw at
        // once.
        if (std::filesystem::create_directory(path_)) break;
    }
    for (const char* file : gameFiles)
        std::filesystem::copy_file(std::filesystem::path(FROZE_GAME_DIR) / file, path_ / file);
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

// folder_ is declared before file_, so the folder exists before the stream is opened in it, and
// outlives the close.
ScratchFile::ScratchFile() : file_(std::fopen(folder_.file("stream").c_str(), "w+b")) {
    if (!file_) throw std::runtime_error("cannot open a scratch file in " + folder_.directory());
}

ScratchFile::~ScratchFile() { std::fclose(file_); }

std::string ScratchFile::writtenSoFar() const {
    std::string text(static_cast<std::size_t>(std::ftell(file_)), '\0');
    // A stream open for update needs a reposition between writing and reading; the rewind is that
    // too.
    std::rewind(file_);
    text.resize(std::fread(text.data(), 1, text.size(), file_));
    return text;
}

bool TempFolder::holds(const std::string& name) const { return std::filesystem::exists(path_ / name); }

std::string TempFolder::write(const std::string& name, const std::string& bytes) const {
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before the path is returned.
    std::ofstream(path_ / name, std::ios::binary | std::ios::trunc) << bytes;
    return file(name);
}

std::string TempFolder::read(const std::string& name) const { return readWholeFile(path_ / name); }

void TempFolder::remove(const std::string& name) const { std::filesystem::remove(path_ / name); }

WorkingFolder::WorkingFolder(const std::string& label, std::initializer_list<const char*> gameFiles)
    : TempFolder(label, gameFiles), previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(path());
}

// Runs before the base destructor, so the process has left the folder by the time it is removed;
// Windows refuses to delete a current directory.
WorkingFolder::~WorkingFolder() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
}

std::string readWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string gameFile(const std::string& name) { return readWholeFile(std::filesystem::path(FROZE_GAME_DIR) / name); }

}  // namespace froze::testing
