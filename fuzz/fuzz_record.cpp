// Feeds arbitrary bytes to the session record reader, and replays whatever reads as a record
// through the whole program on a virtual clock, in a folder without the game's files.
#include <cstdint>
#include <string>

#include "backends/headless/virtual_clock_backend.h"
#include "game/flow/dispatcher.h"
#include "game/state/program.h"
#include "machine/machine.h"
#include "machine/program_end.h"
#include "session/replaying_backend.h"
#include "session/session_record.h"

namespace {

// The replay brings the keys; the clock below it only follows. A reading may stand for a run of
// millions ("+6*666665"), so a few bytes can be a session of hours, which replays as long as it
// lasted: the replay is cut after some 7 minutes of polling at the frame rate, time enough for a
// record to reach any screen.
class QuietClock : public froze::VirtualClockBackend {
public:
    void keyboardRead(bool) override {
        if (++reads_ > longestReplay) throw froze::ProgramEnd{0, {}};
    }

private:
    static constexpr int longestReplay = 30000;
    int reads_ = 0;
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
