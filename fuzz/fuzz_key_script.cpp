// Feeds arbitrary text to the key-script parser, both as a whole script and as a stream read one
// token at a time; a script is either refused with a KeyScriptError or yields steps. The two
// readings must agree on every step they both reach.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "session/key_script.h"

namespace {

// Repeats may run to a billion steps; this many show what a script does.
constexpr int stepsLooked = 2000;

std::vector<froze::ScriptStep> stepsOf(froze::KeyScript& script, bool& refused) {
    std::vector<froze::ScriptStep> steps;
    try {
        for (int i = 0; i < stepsLooked; ++i) {
            const std::optional<froze::ScriptStep> step = script.next();
            if (!step) break;
            steps.push_back(*step);
        }
    } catch (const froze::KeyScriptError&) {
        refused = true;
    }
    return steps;
}

// The stream refuses a token longer than this, where a whole script takes it.
constexpr std::size_t longestStreamToken = 4096;

bool holdsALongToken(std::string_view text) {
    std::size_t run = 0;
    for (const char c : text) {
        run = std::isspace(static_cast<unsigned char>(c)) ? 0 : run + 1;
        if (run > longestStreamToken) return true;
    }
    return false;
}

bool same(const froze::ScriptStep& a, const froze::ScriptStep& b) {
    return a.kind == b.kind && a.key == b.key && a.seconds == b.seconds && a.file == b.file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    bool wholeRefused = false;
    std::vector<froze::ScriptStep> whole;
    try {
        froze::KeyScript script = froze::KeyScript::fromText(text);
        whole = stepsOf(script, wholeRefused);
    } catch (const froze::KeyScriptError&) {
        wholeRefused = true;
    }

    std::FILE* stream = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (!stream) return 0;
    froze::KeyScript lazy = froze::KeyScript::fromStream(stream);
    bool lazyRefused = false;
    const std::vector<froze::ScriptStep> streamed = stepsOf(lazy, lazyRefused);
    std::fclose(stream);

    // Read whole, a bad token anywhere refuses the script; read lazily, only once it is reached.
    if (lazyRefused && !wholeRefused && !holdsALongToken(text)) std::abort();
    if (!wholeRefused && !lazyRefused && streamed.size() != whole.size()) std::abort();
    for (std::size_t i = 0; i < std::min(whole.size(), streamed.size()); ++i)
        if (!same(whole[i], streamed[i])) std::abort();
    return 0;
}
