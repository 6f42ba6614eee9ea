/*
 * Checks key scripts in two stages: single tokens through parseScriptToken and the key name
 * functions, then whole scripts that a headless backend types into a Machine. ScriptedMachine
 * joins script, player, backend and machine, and sends the screen dumps to a scratch stream that
 * printed() reads back. The tests pull keys with readKey or nextKey; a script that is used up or
 * turns out bad reaches them as a ProgramEnd with a status.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "backends/headless/headless_backend.h"
#include "machine/key_names.h"
#include "machine/machine.h"
#include "session/key_script.h"
#include "sound/discarding_sound_sink.h"
#include "support/temp_folder.h"

namespace froze {
namespace {

using Kind = ScriptStep::Kind;

TEST(KeyScriptToken, ReadsEveryKindOfToken) {
    struct Case {
        const char* token;
        Kind kind;
        Key key;
        double seconds;
        const char* file;
        std::uint64_t count;
    };
    // A star can be a key, part of a file name or the mark before a count: '**2' is the star key
    // twice, 'shot:a*b.png' keeps its star in the name, and 'shot:a.png*2' is a.png with count 2.
    // Without a count, the count is 1.
    const Case cases[] = {
        {"q", Kind::Press, "q", 0, "", 1},
        {"*", Kind::Press, "*", 0, "", 1},
        {"enter", Kind::Press, "\r", 0, "", 1},
        {"f12", Kind::Press, extendedKey(scan::f12), 0, "", 1},
        {"down*3", Kind::Press, extendedKey(scan::down), 0, "", 3},
        {"**2", Kind::Press, "*", 0, "", 2},
        {"text", Kind::Text, "", 0, "", 1},
        {"attrs*2", Kind::Attrs, "", 0, "", 2},
        {"wait:0", Kind::Wait, "", 0, "", 1},
        {"wait:1.25*4", Kind::Wait, "", 1.25, "", 4},
        {"shot:a.png", Kind::Shot, "", 0, "a.png", 1},
        {"shot:a*b.png", Kind::Shot, "", 0, "a*b.png", 1},
        {"shot:a.png*2", Kind::Shot, "", 0, "a.png", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        const ScriptToken token = parseScriptToken(c.token);
        EXPECT_EQ(token.step.kind, c.kind);
        EXPECT_EQ(token.step.key, c.key);
        EXPECT_DOUBLE_EQ(token.step.seconds, c.seconds);
        EXPECT_EQ(token.step.file, c.file);
        EXPECT_EQ(token.count, c.count);
    }
}

// The codes are the PC keyboard's (ASCII, or 0 and the scan code), written out here rather than
// taken from the program's own constants, so that a name bound to a neighbouring key shows.
TEST(KeyScriptToken, EveryNamedKeyHasItsPcCodeBothWays) {
    auto ascii = [](int code) { return Key(1, static_cast<char>(code)); };
    // Up is the zero byte followed by 72. The key is built from a list of two characters, since a
    // plain C string would end at the zero.
    auto extended = [](int code) { return Key{'\0', static_cast<char>(code)}; };
    const std::pair<const char*, Key> keys[] = {
        {"enter", ascii(13)},    {"space", ascii(32)},   {"esc", ascii(27)},     {"tab", ascii(9)},
        {"backspace", ascii(8)}, {"up", extended(72)},   {"down", extended(80)}, {"left", extended(75)},
        {"right", extended(77)}, {"home", extended(71)}, {"end", extended(79)},  {"pgup", extended(73)},
        {"pgdn", extended(81)},  {"ins", extended(82)},  {"del", extended(83)},  {"f1", extended(59)},
        {"f2", extended(60)},    {"f3", extended(61)},   {"f4", extended(62)},   {"f5", extended(63)},
        {"f6", extended(64)},    {"f7", extended(65)},   {"f8", extended(66)},   {"f9", extended(67)},
        {"f10", extended(68)},   {"f11", extended(133)}, {"f12", extended(134)},
    };
    for (const auto& [name, key] : keys) {
        SCOPED_TRACE(name);
        EXPECT_EQ(keyFromToken(name), key);
        EXPECT_EQ(tokenOfKey(key), name);
    }
}

TEST(KeyScriptToken, RejectsMalformedTokensNamingThem) {
    for (const char* token :
         {"Enter", "ab", "é", "up*0", "up*", "up*x", "up*-1", "up*99999999999", "a*2*3", "wait:", "wait:*2", "wait:-1",
          "wait:1s", "wait:nan", "wait:inf", "wait:86401", "shot:", "shot:*2"}) {
        SCOPED_TRACE(token);
        try {
            parseScriptToken(token);
            ADD_FAILURE() << "accepted";
        } catch (const KeyScriptError& error) {
            // The quotes are part of the search, so the message must hold the entire token: for
            // 'up*x', naming just the bad count is not enough.
            EXPECT_NE(std::string(error.what()).find(std::string("'") + token + "'"), std::string::npos)
                << error.what();
        }
    }
}

struct ScriptedMachine {
    explicit ScriptedMachine(KeyScript script, double startTimeOfDay = 12 * 3600.0)
        : dumps(dumpStream.get()),
          backend(startTimeOfDay, KeyScriptPlayer(std::move(script), dumps, "/tmp"), silence),
          machine(backend) {}
    // Reads back everything dumped so far. The rewind is also what permits reading after writing
    // on the same stream, and c is an int so that EOF stays distinct from a byte 0xFF.
    std::string printed() {
        std::rewind(dumps);
        std::string text;
        for (int c; (c = std::getc(dumps)) != EOF;) text.push_back(static_cast<char>(c));
        return text;
    }
    // Members are initialised in this order, whatever the constructor's list says: dumps comes
    // from dumpStream, backend takes dumps and silence, and machine takes backend. Moving one up
    // would hand out something not yet constructed.
    testing::ScratchFile dumpStream;
    std::FILE* dumps;
    DiscardingSoundSink silence;
    HeadlessBackend backend;
    Machine machine;
};

// Polls as a screen loop does until a key comes; returns it and when it came.
std::pair<Key, double> nextKey(Machine& machine) {
    // An empty key means that none was waiting. The loop has no limit of its own; once the script
    // is used up, the ProgramEnd from readKey leaves it.
    for (;;) {
        const Key key = machine.readKey();
        if (!key.empty()) return {key, machine.backend().now()};
    }
}

TEST(HeadlessBackend, TypesOneKeyPerReadAndEndsWhenTheScriptIsUsedUp) {
    ScriptedMachine run(KeyScript::fromText("a up*2\nenter"));
    EXPECT_EQ(run.machine.readKey(), "a");
    EXPECT_EQ(run.machine.readKey(), extendedKey(scan::up));
    EXPECT_EQ(run.machine.readKey(), extendedKey(scan::up));
    EXPECT_EQ(run.machine.readKey(), "\r");
    EXPECT_EQ(run.backend.now(), 0.0);
    try {
        run.machine.readKey();
        FAIL() << "the run went on";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.status, 0);
    }
}

TEST(HeadlessBackend, WaitingForAPressTypesTheNextKeyEvenWithKeysQueued) {
    ScriptedMachine run(KeyScript::fromText("a b"));
    run.machine.waitForKey();
    run.machine.waitForKey();
    // waitForKey takes nothing off the queue, so after two waits both keys are still there, in the
    // order typed.
    EXPECT_EQ(run.machine.readKey(), "a");
    EXPECT_EQ(run.machine.readKey(), "b");
}

TEST(HeadlessBackend, WaitLetsProgramTimePassBeforeTheNextToken) {
    ScriptedMachine run(KeyScript::fromText("a wait:0.5 b wait:0 c"));
    EXPECT_EQ(nextKey(run.machine), std::make_pair(Key("a"), 0.0));
    const auto [b, bTime] = nextKey(run.machine);
    EXPECT_EQ(b, "b");
    EXPECT_GE(bTime, 0.5);
    // The wait may overrun its 0.5 seconds, but by less than one frame. The 'wait:0' after b then
    // adds no time at all.
    EXPECT_LT(bTime, 0.5 + Machine::frameSeconds);
    EXPECT_EQ(nextKey(run.machine), std::make_pair(Key("c"), bTime));
}

TEST(HeadlessBackend, DumpsTheScreenWithTheTimeOfDay) {
    ScriptedMachine run(KeyScript::fromText("text wait:2 attrs a"), 23 * 3600.0 + 59 * 60 + 59);
    // Asking for the key a makes the player work through the tokens before it, so both dumps exist
    // afterwards. The start is second 86399 of the day; two seconds later the time has passed
    // midnight and shows as 1, not 86401.
    nextKey(run.machine);
    const std::string printed = run.printed();
    EXPECT_EQ(printed.find("--- text 80x25 mode 0 t=86399"), 0u) << printed;
    EXPECT_NE(printed.find("--- attrs 80x25 mode 0 t=1"), std::string::npos) << printed;
}

TEST(HeadlessBackend, ReadsAStreamScriptOnlyAsFarAsNeeded) {
    const testing::ScratchFile scratch;
    std::FILE* stream = scratch.get();
    std::fputs("a\nup  bogus", stream);
    std::rewind(stream);
    ScriptedMachine run(KeyScript::fromStream(stream));
    EXPECT_EQ(run.machine.readKey(), "a");
    // Position 2 is just past "a" and its line feed: the stream has been read no further than the
    // separator that ends the token, so 'bogus' goes unnoticed until its turn.
    EXPECT_EQ(std::ftell(stream), 2);
    EXPECT_EQ(run.machine.readKey(), extendedKey(scan::up));
    // A bad token read while the game runs ends it as a bad command line does.
    try {
        run.machine.readKey();
        ADD_FAILURE() << "the bad token was taken";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.status, 2);
        EXPECT_EQ(end.message, "unknown key script token 'bogus'");
    }
}

}  // namespace
}  // namespace froze
