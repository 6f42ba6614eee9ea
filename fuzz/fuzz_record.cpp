// Feeds arbitrary bytes as a record file to the reader that replays use, and replays whatever
// reads as a record through the whole program on a virtual clock, in the build's folder of the
// game's files, so that a replay goes on past the title picture.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "backends/headless/virtual_clock_backend.h"
#include "fuzz_file.h"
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

// The game opens its files by name from the working folder; the corpus and artifact paths given
// to this target must therefore be absolute.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (chdir(FROZE_GAME_DIR) != 0) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Always a regular file: a pipe would wait at its opening for a writer, as a replay does.
    const std::filesystem::path& scratch = froze::fuzz::scratchFolder();
    std::error_code ignored;
    std::filesystem::create_directories(scratch, ignored);
    const std::string path = (scratch / "fuzzed.record").string();
    froze::fuzz::writeBytes(path, data, size);
    froze::SessionRecord record;
    try {
        record = froze::loadSessionRecord(path);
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
