#include "host/screenshot_folder.h"

#include <windows.h>

// The known folder's identifier is defined here rather than taken from a library.
#include <initguid.h>

#include <knownfolders.h>
#include <shlobj.h>

namespace froze {

std::optional<std::filesystem::path> screenshotFolder() {
    wchar_t* pictures = nullptr;
    const HRESULT result = SHGetKnownFolderPath(FOLDERID_Pictures, KF_FLAG_DEFAULT, nullptr, &pictures);
    std::optional<std::filesystem::path> folder;
    if (SUCCEEDED(result) && pictures != nullptr && pictures[0] != L'\0')
        folder = std::filesystem::path(pictures) / L"froze";
    CoTaskMemFree(pictures);
    return folder;
}

}  // namespace froze
