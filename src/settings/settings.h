#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "sound/fm_emulator.h"

namespace froze {

// How the window fills itself: whole multiples of the screen's pixels only (bars around), or
// the largest 4:3 picture that fits.
enum class Scaling { WholePixels, Fill };

struct WindowSize {
    int width = 0, height = 0;
    bool operator==(const WindowSize&) const = default;
};

struct WindowPosition {
    int x = 0, y = 0;
    bool operator==(const WindowPosition&) const = default;
};

// The buttons of a game pad that take a key of the game.
enum class PadButton { A, B, X, Y, Start, Back };
inline constexpr std::size_t padButtonCount = 6;

// What the player chose around the game; nothing here reaches the game itself.
struct UserSettings {
    static constexpr int loudest = 100;
    static constexpr int volumeStep = 10;

    bool fullscreen = false;
    std::optional<WindowSize> windowSize;  // the system's choice when absent
    std::optional<WindowPosition> windowPosition;
    int volume = loudest;  // per cent of the full output
    bool muted = false;
    OplCore opl = OplCore::Nuked;
    Scaling scaling = Scaling::Fill;
    // Key-script names of the key each button types ("none" for nothing).
    std::array<std::string, padButtonCount> padKeys{"enter", "q", "none", "none", "space", "none"};

    bool operator==(const UserSettings&) const = default;
};

}  // namespace froze
