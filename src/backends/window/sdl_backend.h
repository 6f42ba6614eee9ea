#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "backends/window/window_settings.h"
#include "machine/backend.h"
#include "sound/audio_device_keeper.h"
#include "sound/mixer.h"

namespace froze {

// The windowed backend: a window titled "TundRalia FroZe", the keyboard, the audio device.
class SdlBackend : public Backend {
public:
    // nullptr and `error` set when no window can be opened (no display).
    static std::unique_ptr<SdlBackend> open(OplCore core, std::string& error);
    ~SdlBackend() override;

    void attach(const Screen& screen, KeyInput& keys) override;
    double now() override;
    double startTimeOfDay() override;
    void waitUntil(double deadline) override;
    void keyboardRead(bool waitingForPress) override;
    SoundSink& sound() override;

    // After the program has ended, with its Machine still there: keep the final screen until a
    // key or the window's close.
    void holdFinalScreen();

    // The screenshot keys save into `folder` (the working directory until this is called).
    void saveScreenshotsIn(const std::filesystem::path& folder);

    // At open: the window's size, place, full screen and volume. At the end: them as they are now.
    void applySettings(const WindowSettings& settings);
    WindowSettings currentSettings() const;

    // Program time at which the window first showed a frame, for start-up measurements.
    std::optional<double> firstPresentTime() const;
    // Waits for a frame whose slack a key or another input cut short (see PresentLoop).
    std::uint64_t waitsCutShortByInput() const;
    // What keeps the audio device open while there is sound; nullptr until it has opened.
    const AudioDeviceKeeper* audioDevice() const;

private:
    struct State;
    explicit SdlBackend(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace froze
