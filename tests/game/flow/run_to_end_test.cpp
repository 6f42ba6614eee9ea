/*
 * Checks that an exception thrown deep inside a run comes back from runToEnd as a ProgramEnd value
 * with a status and a message. Each case hands a throwing function to a backend, and the program's
 * first keyboard read sets it off.
 */
#include <gtest/gtest.h>

#include <functional>
#include <new>

#include "game/flow/dispatcher.h"
#include "game/state/program.h"
#include "machine/program_end.h"
#include "support/fake_backend.h"

namespace froze {
namespace {

// The first keyboard read (at the speed question) throws what the case asks for.
class ThrowingBackend : public testing::FakeBackend {
public:
    explicit ThrowingBackend(std::function<void()> raise) : raise_(std::move(raise)) {}
    void keyboardRead(bool) override { raise_(); }

private:
    std::function<void()> raise_;
};

TEST(RunToEnd, EveryWayOutOfTheProgramBecomesAnEndWithAStatusAndAMessage) {
    struct Case {
        const char* name;
        std::function<void()> raise;
        int status;
        const char* message;
    };
    // A ProgramEnd keeps its own status, here 2, while the other exceptions become status 1.
    // std::bad_alloc gets a fixed text, whereas std::length_error passes on its what() text,
    // "vector".
    const Case cases[] = {
        {"memory", [] { throw std::bad_alloc(); }, 1, "out of memory"},
        {"output", [] { throw OutputFailure("cannot write the screenshot 'x.png'"); }, 1,
         "cannot write the screenshot 'x.png'"},
        {"late key script token",
         [] {
             throw ProgramEnd{2, "unknown key script token 'zz'"};
         },
         2, "unknown key script token 'zz'"},
        {"anything else", [] { throw std::length_error("vector"); }, 1, "vector"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ThrowingBackend backend(c.raise);
        Machine machine(backend);
        Program program(machine);
        const ProgramEnd end = runToEnd(program);
        EXPECT_EQ(end.status, c.status);
        EXPECT_EQ(end.message, c.message);
    }
}

}  // namespace
}  // namespace froze
