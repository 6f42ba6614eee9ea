// Feeds arbitrary bytes to showBitmap as a picture file; every outcome but a crash, a hang or a leak
// is fine: a drawn picture, a failure message, or a run-time error.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "pictures/show_bitmap.h"
#include "platform/backend.h"
#include "platform/machine.h"

namespace {

class VirtualClockBackend : public froze::Backend {
public:
    void attach(const froze::Screen&, froze::KeyQueue&) override {}
    double now() override { return now_; }
    double startTimeOfDay() override { return 0.0; }
    void waitUntil(double deadline) override {
        if (deadline > now_) now_ = deadline;
    }
    void keyboardRead(bool) override { throw froze::ProgramEnd{0, "no keys"}; }
    froze::SoundSink& sound() override { return silence_; }

private:
    struct Silence : froze::SoundSink {
        void fmWrite(double, std::uint8_t, std::uint8_t) override {}
        void speakerTone(double, double, double) override {}
    };
    Silence silence_;
    double now_ = 0.0;
};

constexpr const char* pictureName = "picture.bmp";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("froze_fuzz_bitmap_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream file(pictureName, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    VirtualClockBackend backend;
    froze::Machine machine(backend);
    try {
        machine.setScreenMode(12);
        froze::showBitmap(machine, pictureName);
    } catch (const froze::ProgramEnd&) {
    } catch (const froze::RuntimeError&) {
    }
    return 0;
}
