// The settings file in the user's application data folder, whatever characters its name holds.
#include "host/settings_place.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace froze {
namespace {

TEST(WindowsSettingsPlace, IsInTheApplicationDataFolderAndNoneWithoutOne) {
    const wchar_t* saved = _wgetenv(L"APPDATA");
    const std::optional<std::wstring> previous = saved ? std::optional<std::wstring>(saved) : std::nullopt;

    ASSERT_EQ(_wputenv_s(L"APPDATA", L"C:\\Users\\J\u00f6rg \u5317\\AppData\\Roaming"), 0);
    const std::optional<std::filesystem::path> file = defaultSettingsFile();
    ASSERT_TRUE(file);
    EXPECT_EQ(file->wstring(), L"C:\\Users\\J\u00f6rg \u5317\\AppData\\Roaming\\froze\\froze.ini");

    // An empty value removes the variable.
    ASSERT_EQ(_wputenv_s(L"APPDATA", L""), 0);
    EXPECT_EQ(defaultSettingsFile(), std::nullopt);

    _wputenv_s(L"APPDATA", previous ? previous->c_str() : L"");
}

}  // namespace
}  // namespace froze
