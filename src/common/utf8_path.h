#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace froze {

// The program keeps file names in UTF-8. A path made from a plain string would take it in the
// system's own narrow encoding, which on Windows is not UTF-8.
inline std::filesystem::path pathFromUtf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// The other way: a path as UTF-8 text, to show it.
inline std::string utf8FromPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace froze
