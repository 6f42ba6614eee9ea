/*
 * Checks how a string of tone commands becomes steps, each with a frequency, a length, a sounding
 * part and a foreground flag. The tables of lengths and pitches give every case a new player,
 * because octave, default length, tempo, articulation and mode live on in a player from one parse
 * to the next. The later tests keep one player on purpose, to show what carries over and that a
 * rejected string leaves those settings as they were.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/program_end.h"
#include "machine/tone_macro.h"

namespace froze {
namespace {

// The player comes by reference, so settings made in the text stay for the caller's next string. A
// wrong count is recorded without stopping the test; with no steps a default ToneStep is returned,
// since front() on an empty vector is undefined.
ToneStep onlyStep(ToneMacroPlayer& player, std::string_view text) {
    const std::vector<ToneStep> steps = player.parse(text);
    EXPECT_EQ(steps.size(), 1u) << text;
    return steps.empty() ? ToneStep{} : steps.front();
}

struct LengthCase {
    std::string text;
    double seconds;
};

TEST(ToneMacroTest, NotesAndPausesLastTheirLength) {
    // A new player has quarter notes at tempo 120, and a whole note lasts 240 / tempo seconds, so
    // "c" is 240 / 120 / 4 = 0.5. Each dot multiplies by 1.5: "c8.." is 0.25 * 2.25. Spaces may
    // even split a number: "c  1 6" is a sixteenth, 0.125.
    const std::vector<LengthCase> cases{
        {"p14", 1.0 / 7.0}, {"p55", 2.0 / 55.0},
        {"p20", 0.1},       {"P64", 2.0 / 64.0},
        {"c", 0.5},         {"c8", 0.25},
        {"c.", 0.75},       {"c8..", 0.25 * 2.25},
        {"p4.", 0.75},      {"l16 c", 0.125},
        {"l2 c4", 0.5},     {"t240 c", 0.25},
        {"t32 l1 c", 7.5},  {"t255 p64", 240.0 / 255.0 / 64.0},
        {"l8 n30", 0.25},   {"n0", 0.5},
        {"n0.", 0.75},      {"  c  1 6 ", 0.125},
    };
    for (const LengthCase& c : cases) {
        ToneMacroPlayer player;
        EXPECT_DOUBLE_EQ(onlyStep(player, c.text).length, c.seconds) << c.text;
    }
}

struct PitchCase {
    std::string text;
    double frequency;
};

TEST(ToneMacroTest, NotesSoundAtTheirPitch) {
    // Accidentals may cross an octave: "o2 c-" is the b of octave 1. The n numbers count semitones
    // from 1 at "o0 c", so "o2 a" is 1 + 2 * 12 + 9 = 34. Shifts stop at octaves 0 and 6, so "o0
    // <<c" is still 65.41.
    const std::vector<PitchCase> cases{
        {"o2 c", 261.63},  {"o4 d", 1174.66}, {"o2 e", 329.63},    {"o2 a", 440.0},   {"O3A", 880.0},
        {"o2 c#", 277.18}, {"o2 c+", 277.18}, {"o2 d-", 277.18},   {"o2 e#", 349.23}, {"o2 c-", 246.94},
        {"o2 b#", 523.25}, {"o0 c", 65.41},   {"o6 b", 7902.13},   {"n1", 65.41},     {"n34", 440.0},
        {"N84", 7902.13},  {"o0 <<c", 65.41}, {"o6 >>b", 7902.13}, {"o3 <a", 440.0},  {"o1 >a", 440.0},
    };
    for (const PitchCase& c : cases) {
        ToneMacroPlayer player;
        EXPECT_NEAR(onlyStep(player, c.text).frequency, c.frequency, 0.005) << c.text;
    }
}

TEST(ToneMacroTest, ArticulationSetsTheSoundingPart) {
    ToneMacroPlayer player;
    const ToneStep normal = onlyStep(player, "l32 o4 d");
    EXPECT_DOUBLE_EQ(normal.length, 1.0 / 16.0);
    // Normal articulation sounds 7/8 of the length, ms 3/4 and ml all of it. The l32 set above
    // still holds for the strings below, so they share the length 1/16.
    EXPECT_DOUBLE_EQ(normal.sounding, 7.0 / 128.0);
    EXPECT_DOUBLE_EQ(onlyStep(player, "ms c").sounding, 3.0 / 64.0);
    EXPECT_DOUBLE_EQ(onlyStep(player, "ml c").sounding, 1.0 / 16.0);
    EXPECT_DOUBLE_EQ(onlyStep(player, "mn c").sounding, 7.0 / 128.0);
    const ToneStep pause = onlyStep(player, "p4");
    EXPECT_EQ(pause.frequency, 0.0);
    EXPECT_EQ(pause.sounding, 0.0);
}

TEST(ToneMacroTest, SettingsPersistBetweenStrings) {
    ToneMacroPlayer player;
    EXPECT_TRUE(player.parse("l32 o4 t60 ms mb").empty());
    const ToneStep step = onlyStep(player, "d");
    EXPECT_NEAR(step.frequency, 1174.66, 0.005);
    EXPECT_DOUBLE_EQ(step.length, 1.0 / 8.0);
    EXPECT_DOUBLE_EQ(step.sounding, 3.0 / 32.0);
    EXPECT_FALSE(step.foreground);
    // A note's own length is for that note only.
    EXPECT_DOUBLE_EQ(onlyStep(player, "d2").length, 2.0);
    EXPECT_DOUBLE_EQ(onlyStep(player, "d").length, 1.0 / 8.0);
    EXPECT_TRUE(onlyStep(player, "mf p8").foreground);
    EXPECT_TRUE(onlyStep(player, "p8").foreground);
}

TEST(ToneMacroTest, ForegroundAndBackgroundApplyToTheStepsThatFollow) {
    ToneMacroPlayer player;
    const std::vector<ToneStep> steps = player.parse("c mb d mf e");
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_TRUE(steps[0].foreground);
    EXPECT_FALSE(steps[1].foreground);
    EXPECT_TRUE(steps[2].foreground);
}

TEST(ToneMacroTest, MalformedStringsRaiseAndChangeNothing) {
    const std::vector<std::string> malformed{
        "h",
        "x",
        "xc;",
        "o=5;",
        "c;",
        "4",
        ".",
        "c.#",
        "#",
        "o",
        "o7",
        "o-1",
        "l",
        "l0",
        "l65",
        "t",
        "t31",
        "t256",
        "p",
        "p0",
        "p65",
        "n",
        "n85",
        "c0",
        "c65",
        "m",
        "mx",
        "o0 c-",
        "o6 b#",
        "c\t",
        "o99999999999",
        "c" + std::string(30, '.'),
    };
    ToneMacroPlayer player;
    // Each setting differs from its counterpart in the prefix below, so one that leaked would
    // show. Kept intact, they give c in octave 3 a length of 240 / 150 / 8 = 0.2 s, of which 0.15
    // s sounds.
    player.parse("o3 l8 t150 ms mb");
    for (const std::string& text : malformed) {
        // Settings changed earlier in a malformed string are not kept either.
        EXPECT_THROW(player.parse("o5 l16 t200 c ml mf " + text), RuntimeError) << text;
        const ToneStep step = onlyStep(player, "c");
        EXPECT_NEAR(step.frequency, 523.25, 0.005) << text;
        EXPECT_DOUBLE_EQ(step.length, 240.0 / 150.0 / 8.0) << text;
        EXPECT_DOUBLE_EQ(step.sounding, step.length * 3.0 / 4.0) << text;
        EXPECT_FALSE(step.foreground) << text;
    }
    // EXPECT_THROW checks only the type, so the message needs a catch of its own; FAIL() is
    // reached only if nothing was thrown.
    try {
        player.parse("z");
        FAIL();
    } catch (const RuntimeError& error) {
        EXPECT_STREQ(error.what(), "Illegal function call");
    }
}

}  // namespace
}  // namespace froze
