// A game pad plays through the window's keys: SDL's virtual joystick, made a game controller by
// SDL's own mapping, plugged into a window on Xvfb. Skipped where there is no Xvfb.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "backends/window/sdl_backend.h"
#include "capture/screen_reader.h"
#include "game/flow/dispatcher.h"
#include "game/state/program.h"
#include "machine/forwarding_backend.h"
#include "machine/key_names.h"
#include "machine/key_queue.h"
#include "machine/machine.h"
#include "machine/screen.h"
#include "session/recording_backend.h"
#include "session/replaying_backend.h"
#include "sound/discarding_sound_sink.h"
#include "support/fake_backend.h"
#include "support/game_driver.h"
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

// Plays the game's own flow in the window with the pad alone. The pad is played at the game's
// keyboard reads, by what the screen shows, while program time stands still, so that how busy
// the machine is never changes what the pad does. Program time runs at `speedUp` times the
// window's clock, its waits ended by the window's own (drawing frames, taking in the pad): a
// level's 98 s of falling flakes pass in 5.
class PadPlayer : public ForwardingBackend {
public:
    // A screen to wait for, and the buttons to play on it (together, as a chord).
    struct Step {
        std::string awaited;
        std::function<bool(const Screen&)> shown;
        std::vector<SDL_GameControllerButton> buttons;
    };
    static constexpr double speedUp = 20.0;
    static constexpr double longestWaitSeconds = 60.0;  // of the window's clock, for one screen

    PadPlayer(SdlBackend& window, SDL_Joystick* pad, std::vector<Step> steps)
        : ForwardingBackend(window), pad_(pad), steps_(std::move(steps)), time_(window.now()) {}

    void attach(const Screen& screen, KeyInput& keys) override {
        screen_ = &screen;
        ForwardingBackend::attach(screen, keys);
    }
    double now() override { return time_; }
    double nowForTrace() override { return time_; }
    void waitUntil(double deadline) override {
        inner().waitUntil(inner().now() + std::max(0.0, deadline - time_) / speedUp);
        time_ = std::max(time_, deadline);
    }
    void keyboardRead(bool waitingForPress) override {
        if (keys().empty()) playOn();
        inner().keyboardRead(waitingForPress);
    }
    // Sped up, the sound would run ahead of the device; the game's trace still has every note.
    SoundSink& sound() override { return silence_; }
    bool push(Key key) override {
        ++typed_;
        return ForwardingBackend::push(std::move(key));
    }

    // The D-pad presses that steered the target, and those after which it did not move so.
    int moves() const { return moves_; }
    const std::vector<std::string>& wrongMoves() const { return wrongMoves_; }

private:
    struct Move {
        int from, step;
    };

    // Plays what the screen asks for, once it has changed; gives up on a screen that never comes.
    void playOn() {
        if (!waitStart_) waitStart_ = inner().now();
        if (screen_->version() != lookedAt_) {
            lookedAt_ = screen_->version();
            if (next_ < steps_.size()) {
                if (steps_[next_].shown(*screen_)) {
                    play(steps_[next_].buttons);
                    ++next_;
                    waitStart_.reset();
                    return;
                }
            } else {
                const testing::ScreenText text(*screen_);
                if (levelEnded(text)) throw ProgramEnd{0, {}};
                steer(testing::PlayView(text));
            }
        }
        if (inner().now() > *waitStart_ + longestWaitSeconds) {
            const std::string awaited = next_ < steps_.size() ? steps_[next_].awaited : "the level's end";
            throw ProgramEnd{statusFailure, "waited " + std::to_string(longestWaitSeconds) + " s for " + awaited};
        }
    }

    static bool levelEnded(const testing::ScreenText& text) {
        for (int row = 1; row <= 30; ++row) {
            const std::string line = text.row(row);
            if (line.find("Next Level:") != std::string::npos || line.find("YOU LOSE") != std::string::npos)
                return true;
        }
        return false;
    }

    // The D-pad moves the target under the falling flake; each move is checked on the next screen.
    void steer(const testing::PlayView& view) {
        if (view.flakeRow == 0 || view.targetColumn == 0 || view.briefing) return;
        if (move_) {
            int expected = move_->from + move_->step;
            if (expected < 5) expected = 75;
            if (expected > 75) expected = 5;
            if (view.targetColumn != expected)
                wrongMoves_.push_back(std::to_string(move_->from) + (move_->step < 0 ? " left to " : " right to ") +
                                      std::to_string(view.targetColumn));
            move_.reset();
        }
        const Key key = testing::towards(view.targetColumn, view.columnUnderFlake());
        if (key.empty()) return;
        const bool left = key == testing::leftKey;
        play({left ? SDL_CONTROLLER_BUTTON_DPAD_LEFT : SDL_CONTROLLER_BUTTON_DPAD_RIGHT});
        move_ = Move{view.targetColumn, left ? -5 : 5};
        ++moves_;
    }

    // Presses the buttons in order, releases them in reverse, each once the window has seen the
    // one before, and returns once their key has come.
    void play(const std::vector<SDL_GameControllerButton>& buttons) {
        const int before = typed_;
        for (const SDL_GameControllerButton button : buttons) setAndSee(button, true);
        for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) setAndSee(*it, false);
        lookUntil([&] { return typed_ > before; }, "the key of " + namesOf(buttons));
    }
    void setAndSee(SDL_GameControllerButton button, bool down) {
        SDL_JoystickSetVirtualButton(pad_, button, down ? 1 : 0);
        lookUntil(
            [&] {
                SDL_GameController* controller = SDL_GameControllerFromInstanceID(SDL_JoystickInstanceID(pad_));
                return controller != nullptr && (SDL_GameControllerGetButton(controller, button) == 1) == down;
            },
            "the window to see " + namesOf({button}) + (down ? " pressed" : " released"));
    }
    // One frame of the window's loop at a time, for five seconds at most.
    void lookUntil(const std::function<bool()>& done, const std::string& awaited) {
        for (const double end = inner().now() + 5.0; !done();) {
            if (inner().now() > end) throw ProgramEnd{statusFailure, "waited 5 s for " + awaited};
            inner().keyboardRead(false);
            inner().waitUntil(inner().now() + Machine::frameSeconds);
        }
    }
    static std::string namesOf(const std::vector<SDL_GameControllerButton>& buttons) {
        std::string names;
        for (const SDL_GameControllerButton button : buttons)
            names += (names.empty() ? "" : "+") + std::string(SDL_GameControllerGetStringForButton(button));
        return names;
    }

    SDL_Joystick* pad_;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    double time_;
    const Screen* screen_ = nullptr;
    std::uint64_t lookedAt_ = ~std::uint64_t{0};
    std::optional<double> waitStart_;
    int typed_ = 0;
    std::optional<Move> move_;
    int moves_ = 0;
    std::vector<std::string> wrongMoves_;
    DiscardingSoundSink silence_;
};

bool shows(const Screen& screen, const std::string& text) {
    for (const std::string& row : readTextRows(screen))
        if (row.find(text) != std::string::npos) return true;
    return false;
}

// The main menu's item in the highlight's colour.
std::string highlighted(const Screen& screen) {
    const std::vector<std::string> rows = readTextRows(screen), attrs = readAttributeRows(screen);
    for (std::size_t row = 0; row < rows.size(); ++row) {
        for (const char* item : {"1)Begin Game", "2)Practice Game", "3)About", "4)Exit"}) {
            const std::size_t at = rows[row].find(item);
            if (at == std::string::npos) continue;
            const int column = testing::textCellCount(rows[row].substr(0, at));
            if (attrs[row].substr(2 * static_cast<std::size_t>(column), 2) == "0f") return item;
        }
    }
    return {};
}

std::vector<std::string> tracedKeys(const std::string& trace) {
    std::vector<std::string> keys;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);)
        if (const std::size_t at = line.find(" key "); at != std::string::npos) keys.push_back(line.substr(at + 5));
    return keys;
}

TEST_F(GamepadTest, AWholeLevelIsPlayedWithThePadAlone) {
    const testing::WorkingFolder files("pad-level", {"froze.bmp", "win.bmp", "froze.qvx"});
    const std::string tracePath = folder() / "trace.txt";
    testing::FailureEvidence& evidence = keepEvidence(testing::WindowTest::screen(), tracePath);
    std::string failure;
    const std::optional<Window> window = testing::findGameWindow(display(), nullptr, failure);
    ASSERT_TRUE(window.has_value()) << failure;
    evidence.setWindow(*window);

    const auto showing = [](std::string text) { return [text](const Screen& s) { return shows(s, text); }; };
    const auto highlighting = [](std::string item) {
        return [item](const Screen& s) { return highlighted(s) == item; };
    };
    PadPlayer player(*backend, joystick,
                     {
                         {"the speed question",
                          showing("Enter your Computer Speed"),
                          {SDL_CONTROLLER_BUTTON_BACK, SDL_CONTROLLER_BUTTON_DPAD_UP}},
                         {"the splash", showing("Presents"), {SDL_CONTROLLER_BUTTON_START}},
                         {"the main menu", highlighting("1)Begin Game"), {SDL_CONTROLLER_BUTTON_DPAD_DOWN}},
                         {"the highlight moved down", highlighting("2)Practice Game"), {SDL_CONTROLLER_BUTTON_DPAD_UP}},
                         {"the highlight moved back up", highlighting("1)Begin Game"), {SDL_CONTROLLER_BUTTON_A}},
                         {"the difficulty menu", showing("1)Beginner"), {SDL_CONTROLLER_BUTTON_A}},
                         {"the briefing", showing("<Enter to begin>"), {SDL_CONTROLLER_BUTTON_A}},
                     });
    std::FILE* traceFile = std::fopen(tracePath.c_str(), "w");
    ASSERT_NE(traceFile, nullptr);
    Machine machine(player, Trace(traceFile));
    Program program(machine);
    const ProgramEnd end = runToEnd(program);
    evidence.look();
    std::fclose(traceFile);
    ASSERT_EQ(end.message, "");
    ASSERT_EQ(end.status, 0);

    // Every flake of the first level landed, each under the target, none fell after the last,
    // and the next level's briefing came: all of it from the pad's keys.
    const std::string trace = testing::readWholeFile(tracePath);
    EXPECT_EQ(testing::linesContaining(tracePath, " play l32 o4 d"), 40) << "flakes caught";
    EXPECT_EQ(testing::linesContaining(tracePath, " play l32 o2 e"), 0) << "flakes missed";
    EXPECT_EQ(trace.find(" play p", trace.rfind(" play l32 ")), std::string::npos) << "a flake fell after the level";
    EXPECT_TRUE(shows(machine.screen(), "Next Level:  2")) << textDump(machine.screen(), 0);
    EXPECT_EQ(player.wrongMoves(), std::vector<std::string>{});
    ASSERT_GT(player.moves(), 0);

    std::vector<std::string> expected{"1", "space", "down", "up", "enter", "enter", "enter"};
    const std::vector<std::string> keys = tracedKeys(trace);
    ASSERT_GE(keys.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 7), expected);
    const std::vector<std::string> steering(keys.begin() + 7, keys.end());
    EXPECT_EQ(steering.size(), static_cast<std::size_t>(player.moves()));
    for (const std::string& key : steering) EXPECT_TRUE(key == "left" || key == "right") << key;
}

}  // namespace
}  // namespace froze
