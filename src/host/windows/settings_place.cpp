/*
 * Builds the path froze\froze.ini under the user's APPDATA folder, or gives nothing when that
 * variable is unset or empty.
 */
#include "host/settings_place.h"

#include <cstdlib>

namespace froze {

std::optional<std::filesystem::path> defaultSettingsFile() {
    const wchar_t* appData = _wgetenv(L"APPDATA");
    if (appData == nullptr || appData[0] == L'\0') return std::nullopt;
    return std::filesystem::path(appData) / L"froze" / L"froze.ini";
}

}  // namespace froze
