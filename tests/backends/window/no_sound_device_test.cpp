// Without a sound device the window plays silent and says so in one line of its own; what the
// sound libraries print while they look for a device never reaches the terminal. Needs Xvfb;
// skipped where there is none.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "support/run_froze.h"
#include "window_fixture.h"

namespace froze {
namespace {

// An ALSA whose default device names a card that is not there: the library prints four lines of
// its own about it, as it does on a machine without a sound card.
constexpr const char* cardlessAlsa = "pcm.!default { type hw card { @func card_inum card nocard } }\n";

using NoSoundDeviceTest = testing::WindowTest;

TEST_F(NoSoundDeviceTest, TheWindowPlaysSilentAndSaysSoInOneLine) {
    const testing::TempFolder& files = folder();
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    setenv("ALSA_CONFIG_PATH", files.write("asound.conf", cardlessAlsa).c_str(), 1);
    const std::string trace = files / "trace.txt";
    keepEvidence(screen(), trace);
    testing::RunningProgram game(FROZE_EXECUTABLE, {"--trace", trace, "--keys", "5 space"}, FROZE_GAME_DIR);
    // The device is looked for after the first frame; the keys are used up after that.
    const std::string waited = testing::waitFor("the end of the keys in the trace", [&] {
        return files.read("trace.txt").find(" end ") != std::string::npos || game.ended();
    });
    game.sendSignal(SIGTERM);
    const testing::RunResult result = game.finish(20);
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("ALSA_CONFIG_PATH");

    ASSERT_EQ(waited, "") << result.err;
    ASSERT_NE(files.read("trace.txt").find(" end 0"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("ALSA lib"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.rfind("froze: no sound device to play on (", 0), 0u) << result.err;
    EXPECT_NE(result.err.find("): the game plays silent\n"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "one line: " << result.err;
}

}  // namespace
}  // namespace froze
