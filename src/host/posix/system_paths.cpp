#include "host/system_paths.h"

#include "common/utf8_path.h"

namespace froze {

std::filesystem::path pathFrom(const std::filesystem::path& folder, std::string_view path) {
    return folder / pathFromUtf8(path);
}

// Every name is a file's here: a device is reached through its own path in /dev.
std::optional<std::string> deviceOutputRefusal(const std::string&) { return std::nullopt; }

}  // namespace froze
