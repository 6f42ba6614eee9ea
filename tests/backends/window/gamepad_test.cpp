// A game pad plays through the window's keys: SDL's virtual joystick, made a game controller by
// SDL's own mapping, plugged into a window on Xvfb. Skipped where there is no Xvfb.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backends/window/sdl_backend.h"
#include "machine/key_names.h"
#include "machine/key_queue.h"
#include "machine/machine.h"
#include "machine/screen.h"
#include "session/recording_backend.h"
#include "session/replaying_backend.h"
#include "support/fake_backend.h"
#include "support/temp_folder.h"
#include "window_fixture.h"

namespace froze {
namespace {

class GamepadTest : public testing::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Xvfb has no window manager to give the window the focus.
        setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
        std::string error;
        backend = SdlBackend::open(OplCore::Nuked, error);
        ASSERT_NE(backend, nullptr) << error;
        backend->attach(screen, keys);
        plugIn();
    }
    void TearDown() override {
        if (joystick != nullptr) unplug();
        backend.reset();
        WindowTest::TearDown();
    }

    void plugIn() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "froze test pad";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(index, 0) << SDL_GetError();
        ASSERT_TRUE(SDL_IsGameController(index)) << "SDL made no game controller of the virtual joystick";
        joystick = SDL_JoystickOpen(index);
        ASSERT_NE(joystick, nullptr) << SDL_GetError();
        instance = SDL_JoystickInstanceID(joystick);
        // A button pressed before the window opens the pad as a controller is not seen.
        for (const double end = backend->now() + 5.0;
             SDL_GameControllerFromInstanceID(instance) == nullptr && backend->now() < end;)
            lookOnce();
        ASSERT_NE(SDL_GameControllerFromInstanceID(instance), nullptr) << "the window did not take the pad in";
    }
    void unplug() {
        SDL_JoystickClose(joystick);
        joystick = nullptr;
        for (int index = 0; index < SDL_NumJoysticks(); ++index)
            if (SDL_JoystickGetDeviceInstanceID(index) == instance) SDL_JoystickDetachVirtual(index);
    }

    void set(SDL_GameControllerButton button, bool down) {
        SDL_JoystickSetVirtualButton(joystick, button, down ? 1 : 0);
    }
    // One frame of a polling loop, long enough for the pad to be read.
    void lookOnce() {
        backend->keyboardRead(false);
        backend->waitUntil(backend->now() + Machine::frameSeconds);
        backend->keyboardRead(false);
    }
    // Polls as the game does, a frame at a time, until `count` keys are there or `seconds` pass.
    std::vector<Key> pollFor(std::size_t count, double seconds = 5.0) {
        for (const double end = backend->now() + seconds; keys.size() < count && backend->now() < end;) {
            backend->keyboardRead(false);
            backend->waitUntil(backend->now() + Machine::frameSeconds);
        }
        std::vector<Key> taken;
        while (!keys.empty()) taken.push_back(keys.pop());
        return taken;
    }
    // Presses the buttons in order, releases them in reverse, and returns the keys typed.
    std::vector<Key> chord(const std::vector<SDL_GameControllerButton>& buttons, std::size_t expected) {
        for (const SDL_GameControllerButton button : buttons) {
            set(button, true);
            lookOnce();  // each its own press, in order
        }
        for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) set(*it, false);
        std::vector<Key> typed = pollFor(expected);
        // Nothing more comes once everything is up and looked at.
        const std::vector<Key> after = pollFor(expected + 1, 0.1);
        typed.insert(typed.end(), after.begin(), after.end());
        return typed;
    }

    std::unique_ptr<SdlBackend> backend;
    Screen screen;
    KeyQueue keys;
    SDL_Joystick* joystick = nullptr;
    SDL_JoystickID instance = -1;
};

TEST_F(GamepadTest, ButtonsTypeTheirKeysAndBackMakesDigits) {
    using B = SDL_GameControllerButton;
    struct Case {
        std::vector<B> buttons;
        std::vector<Key> expected;
    };
    const Key up = extendedKey(scan::up), down = extendedKey(scan::down);
    const Key left = extendedKey(scan::left), right = extendedKey(scan::right);
    const std::vector<Case> cases{
        {{SDL_CONTROLLER_BUTTON_A}, {"\r"}},
        {{SDL_CONTROLLER_BUTTON_B}, {"q"}},
        {{SDL_CONTROLLER_BUTTON_START}, {" "}},
        // A button without a key types Esc, which ends a "press any key" screen and nothing else.
        {{SDL_CONTROLLER_BUTTON_X}, {"\x1b"}},
        {{SDL_CONTROLLER_BUTTON_Y}, {"\x1b"}},
        {{SDL_CONTROLLER_BUTTON_LEFTSHOULDER}, {"\x1b"}},
        {{SDL_CONTROLLER_BUTTON_RIGHTSHOULDER}, {"\x1b"}},
        {{SDL_CONTROLLER_BUTTON_LEFTSTICK}, {"\x1b"}},
        {{SDL_CONTROLLER_BUTTON_GUIDE}, {"\x1b"}},
        {{SDL_CONTROLLER_BUTTON_DPAD_UP}, {up}},
        {{SDL_CONTROLLER_BUTTON_DPAD_DOWN}, {down}},
        {{SDL_CONTROLLER_BUTTON_DPAD_LEFT}, {left}},
        {{SDL_CONTROLLER_BUTTON_DPAD_RIGHT}, {right}},
        {{SDL_CONTROLLER_BUTTON_BACK, SDL_CONTROLLER_BUTTON_DPAD_UP}, {"1"}},
        {{SDL_CONTROLLER_BUTTON_BACK, SDL_CONTROLLER_BUTTON_DPAD_RIGHT}, {"2"}},
        {{SDL_CONTROLLER_BUTTON_BACK, SDL_CONTROLLER_BUTTON_DPAD_DOWN}, {"3"}},
        {{SDL_CONTROLLER_BUTTON_BACK, SDL_CONTROLLER_BUTTON_DPAD_LEFT}, {"4"}},
        {{SDL_CONTROLLER_BUTTON_BACK, SDL_CONTROLLER_BUTTON_A}, {"5"}},
        {{SDL_CONTROLLER_BUTTON_BACK, SDL_CONTROLLER_BUTTON_B}, {"6"}},
        {{SDL_CONTROLLER_BUTTON_BACK, SDL_CONTROLLER_BUTTON_X}, {"7"}},
        {{SDL_CONTROLLER_BUTTON_BACK, SDL_CONTROLLER_BUTTON_Y}, {"8"}},
        {{SDL_CONTROLLER_BUTTON_BACK, SDL_CONTROLLER_BUTTON_START}, {"0"}},
        {{SDL_CONTROLLER_BUTTON_BACK}, {"\x1b"}},
        {{SDL_CONTROLLER_BUTTON_BACK, SDL_CONTROLLER_BUTTON_LEFTSHOULDER}, {"\x1b"}},
    };
    for (const Case& c : cases) {
        std::string name;
        for (const B button : c.buttons) name += std::string(SDL_GameControllerGetStringForButton(button)) + " ";
        EXPECT_EQ(chord(c.buttons, c.expected.size()), c.expected) << name;
    }
}

TEST_F(GamepadTest, TheSettingsChooseTheButtonsKeys) {
    WindowSettings settings;
    settings.padKeys = {Key{"x"}, std::nullopt, Key{"\x1b"}, std::nullopt, Key{"\r"}, Key{"y"}};
    backend->applySettings(settings);
    EXPECT_EQ(chord({SDL_CONTROLLER_BUTTON_A}, 1), std::vector<Key>{"x"});
    EXPECT_EQ(chord({SDL_CONTROLLER_BUTTON_B}, 1), std::vector<Key>{"\x1b"});
    EXPECT_EQ(chord({SDL_CONTROLLER_BUTTON_X}, 1), std::vector<Key>{"\x1b"});
    EXPECT_EQ(chord({SDL_CONTROLLER_BUTTON_START}, 1), std::vector<Key>{"\r"});
    // Back alone types its key once released; with a digit, only the digit.
    EXPECT_EQ(chord({SDL_CONTROLLER_BUTTON_BACK}, 1), std::vector<Key>{"y"});
    EXPECT_EQ(chord({SDL_CONTROLLER_BUTTON_BACK, SDL_CONTROLLER_BUTTON_A}, 1), std::vector<Key>{"5"});
}

TEST_F(GamepadTest, AHeldDirectionRepeatsLikeAKeyAndTheStickIsTheArrows) {
    const Key right = extendedKey(scan::right), up = extendedKey(scan::up);
    set(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    // The typematic's first repeat comes half a second after the press.
    const std::vector<Key> held = pollFor(3);
    set(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    ASSERT_GE(held.size(), 3u) << "the held direction did not repeat";
    EXPECT_EQ(std::vector<Key>(held.begin(), held.begin() + 3), (std::vector<Key>{right, right, right}));
    pollFor(1, 0.2);

    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, -30000);
    EXPECT_EQ(pollFor(1), std::vector<Key>{up});
    // Resting near the middle, short of letting go, types nothing more.
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, -12000);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 12000);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, 0);
    EXPECT_EQ(pollFor(1, 0.2), std::vector<Key>{});
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    EXPECT_EQ(pollFor(1), std::vector<Key>{right});
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 0);
}

TEST_F(GamepadTest, APadUnpluggedWhileHeldStopsRepeatingAndAnotherIsTakenIn) {
    set(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
    EXPECT_EQ(pollFor(1), std::vector<Key>{extendedKey(scan::down)});
    unplug();
    // A repeat would come half a second after the press.
    EXPECT_EQ(pollFor(1, 1.0), std::vector<Key>{});
    plugIn();
    EXPECT_EQ(chord({SDL_CONTROLLER_BUTTON_A}, 1), std::vector<Key>{"\r"});
}

// A stretch of program that reads keys between short pauses and writes down what it saw and when.
// `beforeRound` plays the pad.
std::string playSomething(Machine& machine, const std::function<void(int)>& beforeRound) {
    std::string seen;
    try {
        for (int round = 0; round < 60; ++round) {
            beforeRound(round);
            machine.playMusicString("p64");
            seen += tokenOfKey(machine.readKey()) + "|" + std::to_string(machine.secondsSinceMidnight()) + " ";
        }
    } catch (const ProgramEnd& end) {
        seen += "end " + std::to_string(end.status);
    }
    return seen;
}

TEST_F(GamepadTest, ARecordHoldsThePadsKeysAndReplaysWithoutThePad) {
    const testing::ScratchFile scratch;
    std::FILE* file = scratch.get();
    SessionRecordWriter writer(file);
    RecordingBackend recording(*backend, writer, OplCore::Nuked);
    Machine recorded(recording);
    const std::map<int, std::pair<SDL_GameControllerButton, bool>> plan{
        {3, {SDL_CONTROLLER_BUTTON_A, true}},           {5, {SDL_CONTROLLER_BUTTON_A, false}},
        {8, {SDL_CONTROLLER_BUTTON_BACK, true}},        {10, {SDL_CONTROLLER_BUTTON_DPAD_UP, true}},
        {12, {SDL_CONTROLLER_BUTTON_DPAD_UP, false}},   {13, {SDL_CONTROLLER_BUTTON_BACK, false}},
        {16, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true}}, {55, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false}},
    };
    const std::string original = playSomething(recorded, [&](int round) {
        if (const auto step = plan.find(round); step != plan.end()) set(step->second.first, step->second.second);
    });
    recording.finish(0);
    ASSERT_TRUE(writer.ok());
    for (const char* key : {" enter|", " 1|", " right|"})
        EXPECT_NE(original.find(key), std::string::npos) << key << " in " << original;

    testing::FakeBackend headless;
    headless.endWhenKeysUsedUp = false;
    ReplayingBackend replaying(headless, parseSessionRecord(scratch.writtenSoFar()), nullptr);
    Machine replayed(replaying);
    EXPECT_EQ(playSomething(replayed, [](int) {}), original);
}

}  // namespace
}  // namespace froze
