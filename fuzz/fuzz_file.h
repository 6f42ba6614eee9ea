#pragma once
// Puts a fuzzer's input in place as the file that a harness hands to the game. A first byte of
// 0 to 4 picks something other than a readable file of that name, so that the harness also
// reaches the paths of a name that cannot be opened or is no regular file; any other input
// (the seed files among them) becomes the file itself.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace froze::fuzz {

// A folder of this process's own in the temporary folder ($TMPDIR), made anew for each input.
// The fuzzer ends without running exit handlers, so the folder stays behind.
inline const std::filesystem::path& scratchFolder() {
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("froze_fuzz_" + std::to_string(getpid()));
    return folder;
}

inline void writeBytes(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
}

// Returns the name to open, `leaf` in the scratch folder.
inline std::string placeInput(const std::uint8_t* data, std::size_t size, const std::string& leaf) {
    enum Kind : std::uint8_t { missing, folder, pipe, danglingLink, linkToFile, regular };
    const std::filesystem::path& scratch = scratchFolder();
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    std::filesystem::create_directories(scratch, ignored);
    const std::filesystem::path path = scratch / leaf;
    const Kind kind = size > 0 && data[0] < regular ? static_cast<Kind>(data[0]) : regular;
    if (kind != regular) {
        ++data;
        --size;
    }
    switch (kind) {
        case missing: break;
        case folder: std::filesystem::create_directory(path, ignored); break;
        case pipe: mkfifo(path.c_str(), 0600); break;
        case danglingLink: std::filesystem::create_symlink(scratch / "nowhere", path, ignored); break;
        case linkToFile:
            writeBytes(scratch / "target", data, size);
            std::filesystem::create_symlink(scratch / "target", path, ignored);
            break;
        case regular: writeBytes(path, data, size); break;
    }
    return path.string();
}

}  // namespace froze::fuzz
