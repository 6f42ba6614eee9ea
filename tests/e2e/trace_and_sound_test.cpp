/*
 * Checks two records a run can leave behind: the event trace and the WAV file. The trace test lets
 * a ScreenPlayer play two flakes, then rebuilds from the keys alone what should have been played
 * and compares that with the events. The sound test runs a fixed script, walks through the file's
 * chunks, and measures loudness before and after the level begins.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sstream>

#include "common/little_endian.h"
#include "screen_player.h"
#include "support/temp_folder.h"

namespace froze::e2e {
namespace {

using testing::cellsAt;
using testing::parseDumps;
using testing::runFroze;
using testing::ScreenDump;

// One line of the trace: a time, an event name, and the rest of the line as arguments.
struct TraceEvent {
    double seconds = 0;
    std::string name;
    std::string arguments;
};

std::vector<TraceEvent> readTrace(const testing::TempFolder& folder, const std::string& file) {
    std::vector<TraceEvent> events;
    std::istringstream lines(folder.read(file));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        TraceEvent event;
        fields >> event.seconds >> event.name;
        // Takes the whole remainder, since arguments such as "l32 o4 d" contain blanks. A line
        // with no arguments leaves the field empty.
        std::getline(fields >> std::ws, event.arguments);
        events.push_back(event);
    }
    return events;
}

// Keeps the order of the events, so the result can be compared as a sequence.
std::vector<std::string> argumentsOf(const std::vector<TraceEvent>& events, const std::string& name) {
    std::vector<std::string> found;
    for (const TraceEvent& event : events)
        if (event.name == name) found.push_back(event.arguments);
    return found;
}

TEST(Trace, ShortGameShowsOnePausePerDrawnStepTheLandingSoundsKeysModesAndTheEnd) {
    const testing::TempFolder folder("trace", {});
    const std::string trace = (folder.path() / "game.trace").string();
    // Speed setting 8 on level 1 is what makes the pause "p14" in the expectations below.
    ScreenPlayer player(8, {"--trace", trace});
    player.beginGame(Difficulty::Beginner);
    player.startLevel();
    EXPECT_TRUE(player.playFlake(true));
    EXPECT_FALSE(player.playFlake(false));
    // Starts a third flake, so that "q" is pressed in the middle of a fall.
    player.type("x");
    EXPECT_EQ(cellsAt(player.type("q"), 22, 33, 15), "Enter to Select");
    // From the first menu item "up" wraps round to the last one, which ends the program.
    player.type("up");
    player.type("enter");
    const auto result = player.finish();
    ASSERT_FALSE(player.failed());
    EXPECT_EQ(result.status, 0) << result.err;

    const std::vector<TraceEvent> events = readTrace(folder, "game.trace");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().name + " " + events.back().arguments, "end 0");
    EXPECT_EQ(argumentsOf(events, "mode"), (std::vector<std::string>{"12", "13", "12", "0", "12", "0"}));
    EXPECT_EQ(argumentsOf(events, "key"), player.keysTyped());
    EXPECT_EQ(argumentsOf(events, "open"), (std::vector<std::string>{"froze.bmp", "froze.qvx", "froze.bmp"}));

    // From Enter on the briefing on: what each key made the game play. A key that lets the flake
    // step is followed by one pause while the flake is drawn (rows 2 to 25) and by the landing
    // sound at its 25th step; the arrows, "q" and the keys of the menu play nothing.
    std::vector<std::string> expected, played;
    // `steps` counts the falling keys of the current flake and goes back to 0 at its landing.
    int steps = 0, landings = 0, fmWritesWhilePlaying = 0;
    bool playing = false;
    for (const TraceEvent& event : events) {
        if (event.name == "seed") playing = true;
        if (!playing) continue;
        if (event.name == "play") {
            // A sound before the first key gets an entry of its own. Nothing in `expected` matches
            // it, so it makes the comparison fail and does not go unnoticed.
            if (played.empty()) played.emplace_back("before any key");
            played.back() += " [" + event.arguments + "]";
        }
        // Counts only between a flake's first step and its landing key, so register writes made
        // while the level is being set up do not pass for music.
        if (event.name == "fm" && steps > 0) ++fmWritesWhilePlaying;
        if (event.name != "key") continue;
        std::string line = "key " + event.arguments;
        // Stored without a suffix: what was really played is appended by later "play" events,
        // while the suffixes below go to the expected line.
        played.push_back(line);
        if (event.arguments == "q")
            playing = false;
        else if (event.arguments != "left" && event.arguments != "right" && ++steps < 25)
            line += " [p14]";
        else if (steps == 25) {
            // Reached by the 25th falling key: the increment above makes `steps` 25, so the test
            // for less than 25 fails. An arrow skips the increment and finds `steps` at 24 or
            // less. The first flake was caught and the second missed, hence the two sounds.
            line += ++landings == 1 ? " [l32 o4 d]" : " [l32 o2 e]";
            steps = 0;
        }
        expected.push_back(line);
    }
    EXPECT_EQ(landings, 2);
    EXPECT_EQ(played, expected);
    EXPECT_GT(fmWritesWhilePlaying, 0) << "the music is not played during the level";
}

// Covers samples from `from` up to but not including `to`. An empty range gives 0 and avoids a
// division by zero.
double rootMeanSquare(const std::vector<double>& samples, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += samples[i] * samples[i];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0;
}

TEST(Sound, WavOfAShortGameIsAValidPcmFileSilentOnTheMenuAndSoundingWhileTheLevelPlays) {
    const testing::TempFolder folder("sound", {});
    const std::string wav = (folder.path() / "game.wav").string();
    // One second passes on the menu before the three Enters lead into the level. Sixty falling
    // keys are two flakes of 25 steps and ten steps of a third.
    const auto result = runFroze({"--headless", "--wav", wav, "--keys", "8 space wait:1 enter enter enter x*60"});
    EXPECT_EQ(result.status, 0) << result.err;
    const std::vector<ScreenDump> dumps = parseDumps(result.out);
    ASSERT_FALSE(dumps.empty());
    // The clock starts at noon, so taking off 12 hours leaves the running time, which the length
    // of the sound has to match.
    const double programSeconds = dumps.back().time - 12 * 3600;

    const std::string bytes = folder.read("game.wav");
    ASSERT_GE(bytes.size(), 44u);
    ASSERT_EQ(bytes.substr(0, 4), "RIFF");
    // The RIFF size field does not count the 8 bytes of the tag and of the field itself.
    EXPECT_EQ(readLittleEndian(bytes, 4, 4), bytes.size() - 8);
    ASSERT_EQ(bytes.substr(8, 4), "WAVE");
    std::size_t at = 12;
    std::uint32_t channels = 0, rate = 0, bits = 0, dataAt = 0, dataSize = 0;
    while (at + 8 <= bytes.size()) {
        const std::string id = bytes.substr(at, 4);
        const std::uint32_t size = readLittleEndian(bytes, at + 4, 4);
        if (id == "fmt ") {
            ASSERT_GE(size, 16u);
            EXPECT_EQ(readLittleEndian(bytes, at + 8, 2), 1u);  // PCM
            channels = readLittleEndian(bytes, at + 10, 2);
            rate = readLittleEndian(bytes, at + 12, 4);
            bits = readLittleEndian(bytes, at + 22, 2);
            // Bytes per second and bytes per frame both follow from two bytes per sample and the
            // number of channels.
            EXPECT_EQ(readLittleEndian(bytes, at + 16, 4), rate * channels * 2);
            EXPECT_EQ(readLittleEndian(bytes, at + 20, 2), channels * 2);
        } else if (id == "data") {
            dataAt = static_cast<std::uint32_t>(at + 8);
            dataSize = size;
        }
        // Steps over the 8-byte header and the body, plus a padding byte when the size is odd: a
        // chunk of 3 bytes takes 12 in all.
        at += 8 + size + (size & 1);
    }
    // These must stop the test before the sample loop, which reads two bytes at a time and strides
    // by the channel count; with zero channels it would not move on. A `dataAt` of 0 means that no
    // data chunk was found.
    ASSERT_EQ(bits, 16u);
    ASSERT_GE(channels, 1u);
    ASSERT_GT(rate, 8000u);
    ASSERT_GT(dataAt, 0u);
    ASSERT_LE(dataAt + std::size_t{dataSize}, bytes.size());
    ASSERT_EQ(dataSize % (channels * 2), 0u);

    std::vector<double> samples;  // the first channel
    // The cast to a signed 16-bit number turns 0xFFFF into -1; without it quiet negative samples
    // would count as very loud.
    for (std::size_t frame = dataAt; frame + 2 <= dataAt + std::size_t{dataSize}; frame += channels * 2)
        samples.push_back(static_cast<std::int16_t>(readLittleEndian(bytes, frame, 2)));
    EXPECT_NEAR(static_cast<double>(samples.size()) / rate, programSeconds, 0.01);

    // A tenth of a second on either side of the start is left out, so neither measurement
    // straddles the change.
    const std::size_t menuEnd = rate * 9 / 10, levelStart = rate * 11 / 10;  // the level begins after 1 s
    ASSERT_GT(samples.size(), levelStart + rate);
    const double menu = rootMeanSquare(samples, 0, menuEnd);
    const double level = rootMeanSquare(samples, levelStart, samples.size());
    std::printf("%u Hz, %u channel(s), %.2f s; RMS on the menu %.1f, during the level %.1f\n", rate, channels,
                static_cast<double>(samples.size()) / rate, menu, level);
    EXPECT_LT(menu, 1.0);
    EXPECT_GT(level, 300.0);
    // Checks each full second separately, because a gap in the music could hide in the average
    // over the whole level. An incomplete last second is skipped.
    for (std::size_t second = levelStart; second + rate <= samples.size(); second += rate)
        EXPECT_GT(rootMeanSquare(samples, second, second + rate), 30.0) << "silent from sample " << second;
}

}  // namespace
}  // namespace froze::e2e
