// Screenshots go into the froze folder of the user's Pictures folder, wherever the user moved it.
#include "host/screenshot_folder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>

namespace froze {
namespace {

// The per-user place of the Pictures folder, put back as it was when the test ends.
class MovedPicturesFolder {
public:
    // Reads the current value before overwriting it, since the destructor has nothing else to
    // restore from.
    explicit MovedPicturesFolder(const std::wstring& folder) {
        RegCreateKeyExW(HKEY_CURRENT_USER, keyName, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key_, nullptr);
        // Goes in as the buffer's capacity in bytes and comes back as the length of the stored
        // data, which the destructor writes back.
        DWORD type = 0, size = sizeof saved_;
        hadValue_ =
            RegQueryValueExW(key_, valueName, nullptr, &type, reinterpret_cast<BYTE*>(saved_), &size) == ERROR_SUCCESS;
        savedType_ = type;
        savedSize_ = size;
        // The registry counts bytes, terminating null included: a path of 10 characters is passed
        // as 22.
        RegSetValueExW(key_, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                       static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
    }
    ~MovedPicturesFolder() {
        // Where no value existed before, it is deleted, so that the key does not keep pointing at
        // the test's folder.
        if (hadValue_)
            RegSetValueExW(key_, valueName, 0, savedType_, reinterpret_cast<const BYTE*>(saved_), savedSize_);
        else
            RegDeleteValueW(key_, valueName);
        RegCloseKey(key_);
    }
    MovedPicturesFolder(const MovedPicturesFolder&) = delete;
    MovedPicturesFolder& operator=(const MovedPicturesFolder&) = delete;

private:
    static constexpr const wchar_t* keyName =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    static constexpr const wchar_t* valueName = L"My Pictures";
    HKEY key_ = nullptr;
    bool hadValue_ = false;
    DWORD savedType_ = 0, savedSize_ = 0;
    wchar_t saved_[MAX_PATH * 2] = {};
};

TEST(WindowsScreenshotFolder, IsFrozeInThePicturesFolderWhereverTheUserMovedIt) {
    wchar_t temp[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    // GetTempPathW ends its path with a backslash, so the name is appended directly.
    const std::wstring moved = std::wstring(temp) + L"Bilder J\u00f6rg \u5317";
    ASSERT_TRUE(CreateDirectoryW(moved.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    {
        // Lives to the end of this block, so the Pictures folder is back in place before the
        // second lookup below.
        const MovedPicturesFolder picturesMoved(moved);
        const std::optional<std::filesystem::path> folder = screenshotFolder();
        ASSERT_TRUE(folder);
        EXPECT_EQ(folder->wstring(), moved + L"\\froze");
    }
    RemoveDirectoryW(moved.c_str());
    const std::optional<std::filesystem::path> usual = screenshotFolder();
    ASSERT_TRUE(usual);
    EXPECT_EQ(usual->filename().wstring(), L"froze");
    // Fails if the folder found first were remembered instead of looked up again.
    EXPECT_NE(usual->wstring(), moved + L"\\froze");
}

}  // namespace
}  // namespace froze
