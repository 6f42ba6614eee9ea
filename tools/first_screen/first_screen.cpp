// Writes the program's first screen (the speed question) as a script for the web page, which
// draws it the moment the page is read, long before the program itself has loaded and started.
//
//     first_screen OUTPUT.js
//
// The script sets window.frozeFirstScreen = {width, height, colours, runs}: `colours` the
// screen's colours as "rrggbb", `runs` the pixels row after row as runs, each a letter (the
// colour: a is the first) and a count in decimal. The picture is the one the page's backend
// shows, made by the same code.
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "backends/headless/virtual_clock_backend.h"
#include "backends/present/shown_frame.h"
#include "game/flow/dispatcher.h"
#include "game/state/program.h"
#include "machine/machine.h"

using namespace froze;

namespace {

constexpr std::size_t mostColours = 26;

std::string hexColour(std::uint32_t argb) {
    char text[8];
    std::snprintf(text, sizeof text, "%06x", static_cast<unsigned>(argb & 0xFFFFFFu));
    return text;
}

// The script, or nothing for a screen of more colours than there are letters.
std::optional<std::string> pageScript(const ShownFrame& frame) {
    std::vector<std::uint32_t> colours;
    std::string runs;
    const std::vector<std::uint32_t>& pixels = frame.pixels();
    for (std::size_t at = 0; at < pixels.size();) {
        std::size_t end = at;
        while (end < pixels.size() && pixels[end] == pixels[at]) ++end;
        std::size_t index = 0;
        while (index < colours.size() && colours[index] != pixels[at]) ++index;
        if (index == colours.size()) {
            if (colours.size() == mostColours) return std::nullopt;
            colours.push_back(pixels[at]);
        }
        runs += static_cast<char>('a' + index);
        runs += std::to_string(end - at);
        at = end;
    }
    std::string script = "window.frozeFirstScreen={width:" + std::to_string(frame.width()) +
                         ",height:" + std::to_string(frame.height()) + ",colours:[";
    for (std::size_t i = 0; i < colours.size(); ++i) script += (i ? ",\"" : "\"") + hexColour(colours[i]) + "\"";
    return script + "],runs:\"" + runs + "\"};\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: first_screen OUTPUT.js\n");
        return 2;
    }
    // Without keys, the program ends at its first look at the keyboard: the first screen is up.
    VirtualClockBackend backend;
    Machine machine(backend);
    Program program(machine);
    runToEnd(program);
    ShownFrame frame;
    frame.take(machine.screen());
    const std::optional<std::string> script = pageScript(frame);
    if (!script) {
        std::fprintf(stderr, "first_screen: the first screen has more than %zu colours\n", mostColours);
        return 1;
    }
    std::ofstream out(argv[1], std::ios::binary);
    out << *script;
    out.close();
    if (!out) {
        std::fprintf(stderr, "first_screen: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
