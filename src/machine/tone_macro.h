#pragma once
#include <string_view>
#include <vector>

namespace froze {

// One piece of a played music-macro string: the speaker sounds `frequency` for `sounding`
// seconds (0 Hz or 0 s: silence), then stays quiet for the rest of `length` seconds.
// The player waits for a foreground step (MF) to end; a background step (MB) plays on while the
// program goes on.
struct ToneStep {
    double frequency = 0.0;
    double sounding = 0.0;
    double length = 0.0;
    bool foreground = true;
};

// The music-macro language of the period: notes A-G with # + -, lengths and dots, O < > L T P N,
// MN ML MS, MF MB. Octave, length, tempo, style and foreground/background persist between strings.
class ToneMacroPlayer {
public:
    // Parses a whole string; a malformed one raises "Illegal function call" and changes nothing.
    std::vector<ToneStep> parse(std::string_view text);

private:
    struct Settings {
        int octave = 4;
        int length = 4;                   // the default note: 1 whole, 4 quarter, ... 64
        int tempo = 120;                  // quarter notes per minute
        double articulation = 7.0 / 8.0;  // the part of a note that sounds
        bool foreground = true;
    };

    Settings settings_;
};

}  // namespace froze
