/*
 * Reads the /proc/self/exe link for the program's path; a failed read gives an empty path.
 */
#include "host/executable_path.h"

namespace froze {

std::filesystem::path runningExecutable() {
    std::error_code error;
    std::filesystem::path file = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : file;
}

}  // namespace froze
