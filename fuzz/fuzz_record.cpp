// Feeds arbitrary bytes to the session record reader, and replays whatever reads as a record
// through the whole program on a virtual clock, in a folder without the game's files.
#include <cstdint>
#include <string>

#include "base/program.h"
#include "flow/dispatcher.h"
#include "platform/machine.h"
#include "platform/replaying_backend.h"
#include "platform/session_record.h"
#include "platform/virtual_clock_backend.h"

namespace {

// The replay brings the keys; the clock below it only follows.
class QuietClock : public froze::VirtualClockBackend {
public:
    void keyboardRead(bool) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    froze::SessionRecord record;
    try {
        record = froze::parseSessionRecord(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const froze::RecordError&) {
        return 0;
    }
    QuietClock clock;
    froze::ReplayingBackend replaying(clock, std::move(record), nullptr);
    froze::Machine machine(replaying);
    froze::Program program(machine);
    try {
        froze::runProgram(program);
    } catch (const froze::ProgramEnd&) {
    } catch (const froze::RuntimeError&) {}
    return 0;
}
