/*
 * Recognises the screenshot keys and saves the game's screen as a PNG named after the local time.
 * Saving makes the folder, looks for a name not yet in use, writes the picture and returns the
 * text for the window's note. Failures end in that text and a line on standard error, not in an
 * error value.
 */
#include "backends/window/window_screenshot.h"

#include <cstdio>
#include <system_error>

#include "capture/png_writer.h"
#include "common/escaped_text.h"
#include "common/utf8_path.h"

namespace froze {

namespace {

// More shots in one second than this is no player at a key.
constexpr int mostShotsInASecond = 999;

}  // namespace

bool isScreenshotKey(const SDL_KeyboardEvent& event) {
    const SDL_Keysym& keysym = event.keysym;
    if (keysym.sym == SDLK_PRINTSCREEN) return true;
    // Caps Lock and Num Lock are not in the mask, so F12 still counts while they are on.
    return keysym.sym == SDLK_F12 && (keysym.mod & (KMOD_SHIFT | KMOD_CTRL | KMOD_ALT | KMOD_GUI)) == 0;
}

std::optional<std::filesystem::path> freeScreenshotPath(const std::filesystem::path& folder, const std::tm& time) {
    char stamp[32];
    // The stamp takes 23 characters and its end mark, within the 32 given. Shots in the same
    // second share it, and the number tells them apart: the third ends in -3.png.
    std::strftime(stamp, sizeof stamp, "froze-%Y-%m-%d-%H%M%S", &time);
    for (int number = 1; number <= mostShotsInASecond; ++number) {
        const std::string name =
            number == 1 ? std::string(stamp) + ".png" : std::string(stamp) + "-" + std::to_string(number) + ".png";
        const std::filesystem::path path = folder / name;
        // A name that cannot be looked at counts as taken; so does a link, even one to nowhere.
        std::error_code error;
        if (std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::not_found) return path;
    }
    return std::nullopt;
}

std::string saveWindowScreenshot(const Screen& screen, const std::filesystem::path& folder) {
    std::error_code error;
    // The return value is false for a folder that already exists too, so `error` alone tells a
    // failure.
    std::filesystem::create_directories(folder, error);
    const std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    // The folder's error or a time that cannot be converted leaves `path` empty, which leads to
    // the same failure message as a write that fails.
    const std::optional<std::filesystem::path> path =
        error || local == nullptr ? std::nullopt : freeScreenshotPath(folder, *local);
    if (path && writeScreenPng(screen, path->string())) return "saved " + path->filename().string();
    // Only a folder that could not be made has a reason to print; for the other failures this
    // stays empty.
    const std::string reason = error ? " (" + error.message() + ")" : "";
    std::fprintf(stderr, "froze: cannot save a screenshot in %s%s\n", quote(utf8FromPath(folder), quotedPath).c_str(),
                 reason.c_str());
    return "screenshot not saved";
}

}  // namespace froze
