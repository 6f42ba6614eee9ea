// Feeds arbitrary bytes to showBitmap as a picture file (or, by the first byte, a name that is
// missing, a folder, a pipe or a link); every outcome but a crash, a hang or a leak is fine: a
// drawn picture, a failure message, or a run-time error.
#include <cstddef>
#include <cstdint>
#include <string>

#include "backends/headless/virtual_clock_backend.h"
#include "fuzz_file.h"
#include "game/pictures/show_bitmap.h"
#include "machine/machine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string picture = froze::fuzz::placeInput(data, size, "picture.bmp");
    froze::VirtualClockBackend backend;
    froze::Machine machine(backend);
    try {
        machine.setScreenMode(12);
        froze::showBitmap(machine, picture);
    } catch (const froze::ProgramEnd&) {
    } catch (const froze::RuntimeError&) {}
    return 0;
}
