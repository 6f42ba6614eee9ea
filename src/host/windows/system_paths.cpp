#include "host/system_paths.h"

#include <windows.h>

#include <array>

#include "common/utf8_path.h"
#include "host/windows/wide_text.h"

namespace froze {

std::filesystem::path pathFrom(const std::filesystem::path& folder, std::string_view path) {
    const std::filesystem::path named = pathFromUtf8(path);
    const std::wstring& text = named.native();
    // The C++ library knows drive letters alone: it would put the folder's drive in front.
    const bool standsAlone =
        text.size() >= 2 && (text[0] == L'\\' || text[0] == L'/') && (text[1] == L'\\' || text[1] == L'/');
    return standsAlone ? named : folder / named;
}

std::optional<std::string> deviceOutputRefusal(const std::string& path) {
    const std::wstring whole = wideFromUtf8(path);
    const std::size_t folderEnd = whole.find_last_of(L"\\/:");
    std::wstring name = whole.substr(folderEnd == std::wstring::npos ? 0 : folderEnd + 1);
    // What Windows looks at: the name before its first dot, without trailing spaces.
    name = name.substr(0, name.find(L'.'));
    while (!name.empty() && name.back() == L' ') name.pop_back();
    CharUpperBuffW(name.data(), static_cast<DWORD>(name.size()));
    static constexpr std::array<const wchar_t*, 3> plain{L"CON", L"PRN", L"AUX"};
    bool device = name.size() == 4 && (name.starts_with(L"COM") || name.starts_with(L"LPT")) && name[3] >= L'1' &&
                  name[3] <= L'9';
    for (const wchar_t* plainName : plain) device = device || name == plainName;
    if (!device) return std::nullopt;
    return utf8FromWide(name) + " is a Windows device, not a file: choose another name";
}

}  // namespace froze
