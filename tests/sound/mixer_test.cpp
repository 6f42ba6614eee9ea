/*
 * Exercises the mixer as its two users do: FM writes and speaker tones are booked at program
 * times, then samples are rendered and measured for loudness, first audible sample and pitch.
 * Rendering moves the mixer's clock on, so the order of booking and rendering decides whether an
 * event is ahead or late. The tests cover event timing, tones that meet or overlap, a full queue,
 * two threads at once, and the rest, skip and resume behaviour that lets output pause. Each test
 * has its own mixers, and the shared helpers hold no state.
 */
#include "sound/mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "support/sound_fixture.h"

namespace froze::testing {
namespace {

constexpr double rate = Mixer::sampleRate;
constexpr int quiet = 200;

// Rounds to the nearest sample, since a product that lands just under a whole number would lose a
// sample if it were truncated.
std::size_t sampleAt(double time) { return static_cast<std::size_t>(std::lround(time * rate)); }

void writeSineVoice(Mixer& mixer, double time) {
    for (auto [reg, value] : sineVoice)
        mixer.fmWrite(time, static_cast<std::uint8_t>(reg), static_cast<std::uint8_t>(value));
}

void keyOn(Mixer& mixer, double time) { mixer.fmWrite(time, keyOnChannel0.first, keyOnChannel0.second); }

// Rendered in blocks like an audio callback's, so that events fall inside blocks.
std::vector<std::int16_t> render(Mixer& mixer, double seconds, std::size_t block = 1000) {
    // The length is counted from where the mixer stands, so a second call continues the stream and
    // index 0 is then not time 0.
    std::vector<std::int16_t> out(sampleAt(seconds));
    for (std::size_t done = 0; done < out.size(); done += block)
        mixer.render(out.data() + done, std::min(block, out.size() - done));
    return out;
}

TEST(MixerTest, ToneBookedAheadDoesNotHoldBackEarlierWrites) {
    Mixer mixer(OplCore::Mame);
    writeSineVoice(mixer, 0.0);
    // Booked before the key-on though due after it: a queue played in order of arrival would hold
    // the note until 0.3. Rendering stops at 0.2, so the tone cannot be mistaken for the note.
    mixer.speakerTone(0.3, 0.4, 1175.0);
    keyOn(mixer, 0.1);
    const auto out = render(mixer, 0.2);
    EXPECT_LE(firstAudible(out, 0, quiet), sampleAt(0.101));
}

struct TimingCase {
    OplCore core;
    double latency;
};

class FmTimingTest : public ::testing::TestWithParam<TimingCase> {};

TEST_P(FmTimingTest, WriteSoundsWithinOneMillisecondOfItsTime) {
    const auto [core, latency] = GetParam();
    Mixer mixer(core);
    mixer.setLatency(latency);
    writeSineVoice(mixer, 0.0);
    const double keyTime = 0.2503;
    keyOn(mixer, keyTime);
    const auto out = render(mixer, 0.5);

    // With a latency of 0.04 the key-on at 0.2503 is due at 0.2903. The first check catches a note
    // that comes early, the second one that comes over a millisecond late.
    const std::size_t expected = sampleAt(keyTime + latency);
    EXPECT_LE(peak(out, 0, expected), silence);
    const std::size_t heard = firstAudible(out, 0, quiet);
    EXPECT_LE(heard, expected + sampleAt(0.001));
}

INSTANTIATE_TEST_SUITE_P(CoresAndLatencies, FmTimingTest,
                         ::testing::Values(TimingCase{OplCore::Nuked, 0.0}, TimingCase{OplCore::Mame, 0.0},
                                           TimingCase{OplCore::Nuked, 0.04}, TimingCase{OplCore::Mame, 0.04}));

TEST(MixerTest, RenderingInAnyBlockSizeGivesTheSameStream) {
    auto play = [](std::size_t block) {
        Mixer mixer(OplCore::Nuked);
        writeSineVoice(mixer, 0.0);
        keyOn(mixer, 0.0311);
        mixer.fmWrite(0.0702, 0xB0, 0x00);
        mixer.speakerTone(0.0123, 0.0577, 1175.0);
        return render(mixer, 0.1, block);
    };
    // The reference comes from a single call. The note and the tone overlap from 0.0311 to 0.0577,
    // so both sources have to carry their state across block edges.
    const auto whole = play(sampleAt(0.1));
    for (std::size_t block : {1u, 7u, 441u, 4096u}) EXPECT_EQ(play(block), whole) << "block " << block;
}

TEST(MixerTest, EventThatArrivesLateSoundsAtTheNextSample) {
    Mixer mixer(OplCore::Mame);
    std::vector<std::int16_t> out(2000);
    mixer.render(out.data(), 1000);
    // These times lie in the part already rendered. The voice and the key-on are both late and
    // must still take effect in order, or the note would start without its voice.
    writeSineVoice(mixer, 0.0);
    keyOn(mixer, 0.001);
    mixer.render(out.data() + 1000, 1000);
    EXPECT_LE(peak(out, 0, 1000), silence);
    EXPECT_LE(firstAudible(out, 1000, quiet), 1000 + sampleAt(0.001));
}

class SpeakerToneTest : public ::testing::TestWithParam<double> {};

TEST_P(SpeakerToneTest, SoundsAtItsFrequencyForItsLengthOnly) {
    const double frequency = GetParam();
    Mixer mixer(OplCore::Nuked);
    mixer.speakerTone(0.1, 0.2, frequency);
    const auto out = render(mixer, 0.3);

    // The millisecond of slack allows for the tone's edges; pitch is measured only after it, and
    // silence is required only once it has passed.
    const std::size_t start = sampleAt(0.1), end = sampleAt(0.2), slack = sampleAt(0.001);
    EXPECT_LE(peak(out, 0, start), silence);
    EXPECT_LE(firstAudible(out, start, quiet), start + slack);
    EXPECT_NEAR(zeroCrossingFrequency(out, start + slack, end, Mixer::sampleRate), frequency, frequency * 0.02);
    const int loudest = peak(out, start, end);
    EXPECT_GT(loudest, 2000);
    EXPECT_LT(loudest, 5000) << "moderate beside a loud FM voice";
    EXPECT_LE(peak(out, end + slack, out.size()), silence);
}

INSTANTIATE_TEST_SUITE_P(LowAndHigh, SpeakerToneTest, ::testing::Values(330.0, 1175.0, 4000.0));

TEST(MixerTest, SpeakerPhaseRunsOnFromToneToTone) {
    auto play = [](const std::vector<std::pair<double, double>>& tones) {
        Mixer mixer(OplCore::Nuked);
        for (auto [start, end] : tones) mixer.speakerTone(start, end, 440.0);
        return render(mixer, 0.3);
    };
    // The first part holds 0.0503 x 440 = 22.13 cycles, not a whole number, so a phase that
    // restarted at the join, or a gap there, would change the samples.
    EXPECT_EQ(play({{0.1, 0.1503}, {0.1503, 0.2}}), play({{0.1, 0.2}}));
}

TEST(MixerTest, EarlierToneEndingDoesNotCutALaterOne) {
    Mixer mixer(OplCore::Nuked);
    mixer.speakerTone(0.05, 0.15, 440.0);
    mixer.speakerTone(0.1, 0.25, 660.0);
    const auto out = render(mixer, 0.3);
    // Measured after the first tone's end at 0.15, which must not switch off the 660 Hz tone that
    // replaced it at 0.1.
    EXPECT_NEAR(zeroCrossingFrequency(out, sampleAt(0.16), sampleAt(0.24), Mixer::sampleRate), 660.0, 15.0);
}

TEST(MixerTest, WithNobodyRenderingTheQueueStaysBoundedAndKeepsTheChipState) {
    Mixer mixer(OplCore::Mame);
    writeSineVoice(mixer, 0.0);
    keyOn(mixer, 0.0);
    // Three times what the queue holds, all dated 1.0 or later while only 0.5 is rendered. If
    // overflow simply dropped the oldest events, the voice and the key-on would be lost and no
    // note would sound at its pitch.
    for (std::size_t i = 0; i < 3 * Mixer::maxQueuedEvents; ++i) mixer.fmWrite(1.0 + i * 1e-5, 0xA0, 0x41);
    const auto out = render(mixer, 0.5);
    EXPECT_NEAR(zeroCrossingFrequency(out, 2000, out.size(), Mixer::sampleRate), sineVoiceHz, 2.0);
}

// A skipped stretch costs no emulation, yet what was written during it is in effect afterwards,
// and what is booked for later still sounds at its own time.
TEST(MixerTest, SkippingAheadAppliesTheEventsOfTheGapAndKeepsLaterOnesInPlace) {
    Mixer mixer(OplCore::Mame);
    writeSineVoice(mixer, 0.0);
    keyOn(mixer, 30.0);
    mixer.fmWrite(30.0, 0xA0, 0x41);
    mixer.fmWrite(61.0, 0xB0, 0x00);  // key-off a second after the skip
    mixer.skip(sampleAt(60.0));
    EXPECT_EQ(mixer.renderedFrames(), sampleAt(60.0));
    const auto out = render(mixer, 2.0);
    // Index 0 is now 60 s, so the key-off falls at 1.0. Pitch is taken up to 0.9, before it, and
    // quiet is expected from 1.5, which leaves the note half a second to die away.
    EXPECT_NEAR(zeroCrossingFrequency(out, 2000, sampleAt(0.9), Mixer::sampleRate), sineVoiceHz, 2.0);
    EXPECT_LT(peak(out, sampleAt(1.5), out.size()), quiet);
}

// The program thread books events while the audio thread renders (ThreadSanitizer watches this
// one in CI). Every event must arrive: the note sounds while the writes run, and the last write,
// a key-on, leaves it sounding at its pitch afterwards.
TEST(MixerTest, ProgramThreadAndAudioThreadRunTogether) {
    Mixer mixer(OplCore::Nuked);
    const std::size_t writes = 2 * Mixer::maxQueuedEvents;
    std::thread program([&] {
        writeSineVoice(mixer, 0.0);
        for (std::size_t i = 0; i < writes; ++i) {
            // The two values differ only in bit 0x20, the chip's key-on bit, so the pitch bits
            // stay put. The number of writes is even, which makes the last i odd and the last
            // write a key-on.
            mixer.fmWrite(static_cast<double>(i) * 1e-4, 0xB0, i % 2 ? 0x32 : 0x12);
            if (i % 1000 == 0)
                mixer.speakerTone(static_cast<double>(i) * 1e-4, static_cast<double>(i) * 1e-4 + 0.01, 880.0);
        }
    });
    std::vector<std::int16_t> block(512);
    int loudest = 0;
    while (mixer.renderedFrames() < sampleAt(7.0)) {
        mixer.render(block.data(), block.size());
        loudest = std::max(loudest, peak(block, 0, block.size()));
    }
    program.join();
    EXPECT_GT(loudest, 4000);

    // Rendered after the join, so every write has been booked by now; only the second half is
    // measured, to let the note settle.
    const auto after = render(mixer, 0.5);
    EXPECT_GT(peak(after, after.size() / 2, after.size()), 4000);
    EXPECT_NEAR(zeroCrossingFrequency(after, after.size() / 2, after.size(), Mixer::sampleRate), sineVoiceHz, 3.0);
}

TEST(MixerTest, AtRestOnlyOnceNothingSoundsOrWaitsForASecond) {
    Mixer fresh(OplCore::Nuked);
    EXPECT_FALSE(fresh.atRest()) << "the chip has not been heard silent yet";
    render(fresh, 1.05);
    EXPECT_TRUE(fresh.atRest());

    Mixer beeped(OplCore::Nuked);
    beeped.speakerTone(0.0, 0.05, 880.0);
    render(beeped, 1.0);
    // The tone ended at 0.05, so 0.95 s of quiet have passed here and 1.05 s after the next
    // render.
    EXPECT_FALSE(beeped.atRest()) << "quiet for less than a second";
    render(beeped, 0.1);
    EXPECT_TRUE(beeped.atRest());
    beeped.speakerTone(5.0, 5.1, 880.0);
    EXPECT_FALSE(beeped.atRest()) << "a tone waits";

    Mixer held(OplCore::Nuked);
    writeSineVoice(held, 0.0);
    keyOn(held, 0.0);
    render(held, 3.0);
    EXPECT_FALSE(held.atRest()) << "a note held";
    held.fmWrite(3.0, 0xB0, 0x00);
    render(held, 2.1);
    EXPECT_TRUE(held.atRest());
}

struct ResumeCase {
    const char* name;
    double soundAt;   // program time of the first sound, the second 0.1 s after it
    double resumeAt;  // the output starts again
    double delay;     // the sound's, as a whole
};

class ResumeTest : public ::testing::TestWithParam<ResumeCase> {};

// After resuming, the stream sounds as one that was rendered all along with the sound `delay`
// later: none of it cut, its spacing kept.
TEST_P(ResumeTest, PassesOverTheGapAndDelaysLateSoundWhole) {
    const auto [name, soundAt, resumeAt, delay] = GetParam();
    auto play = [](Mixer& mixer, double at) {
        writeSineVoice(mixer, at);
        keyOn(mixer, at);
        mixer.fmWrite(at + 0.05, 0xB0, 0x00);
        mixer.speakerTone(at + 0.1, at + 0.15, 1175.0);
    };
    Mixer resumed(OplCore::Nuked);
    render(resumed, 1.5, 512);
    ASSERT_TRUE(resumed.atRest());
    // Booked while the output stands still, before resume, which has to find the waiting sound to
    // work out how late it is.
    play(resumed, soundAt);
    const double resumeDelay = resumed.resume(resumeAt);
    EXPECT_NEAR(resumeDelay, delay, 1.0 / rate);
    EXPECT_EQ(resumed.renderedFrames(), sampleAt(resumeAt));

    Mixer continuous(OplCore::Nuked);
    render(continuous, 1.5, 512);
    // Both mixers have rendered 1.5 s, so resumeAt in one matches 1.5 in the other. For the late
    // case that gives 1.5 + 9.9 + 0.1 - 10.0 = 1.5, and for the one ahead 1.55.
    play(continuous, 1.5 + soundAt + resumeDelay - resumeAt);
    EXPECT_EQ(render(resumed, 0.4, 512), render(continuous, 0.4, 512));
}

INSTANTIATE_TEST_SUITE_P(SoundDueOrAhead, ResumeTest,
                         ::testing::Values(ResumeCase{"late", 9.9, 10.0, 0.1}, ResumeCase{"ahead", 10.05, 10.0, 0.0},
                                           ResumeCase{"onTime", 10.0, 10.0, 0.0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace froze::testing
