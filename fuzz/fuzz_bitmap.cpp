// Feeds arbitrary bytes to showBitmap as a picture file; every outcome but a crash, a hang or a leak
// is fine: a drawn picture, a failure message, or a run-time error.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "pictures/show_bitmap.h"
#include "platform/machine.h"
#include "platform/virtual_clock_backend.h"

namespace {

const std::string& pictureName() {
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("froze_fuzz_bitmap_" + std::to_string(getpid()) + ".bmp"))
            .string();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream file(pictureName(), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    froze::VirtualClockBackend backend;
    froze::Machine machine(backend);
    try {
        machine.setScreenMode(12);
        froze::showBitmap(machine, pictureName());
    } catch (const froze::ProgramEnd&) {
    } catch (const froze::RuntimeError&) {
    }
    return 0;
}
