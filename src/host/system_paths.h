#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace froze {

// `path` (UTF-8) taken from `folder` as the system takes it: on Windows a network path
// (\\server\share\...) or one in the device namespace (\\?\..., \\.\...) stands on its own.
std::filesystem::path pathFrom(const std::filesystem::path& folder, std::string_view path);

// Why `path` cannot be an output file, when the system opens a device by that name: Windows'
// CON, PRN, AUX, COM1 to COM9 and LPT1 to LPT9, in any folder and with any extension ("aux.txt"
// is AUX). NUL, which takes an output where none is wanted, is no reason.
std::optional<std::string> deviceOutputRefusal(const std::string& path);

}  // namespace froze
