#pragma once
#include <string_view>
#include <vector>

namespace froze {

// One piece of a played music-macro string: the speaker sounds `frequency` for `sounding`
// seconds (0 Hz or 0 s: silence), then stays quiet for the rest of `length` seconds.
struct ToneStep {
    double frequency = 0.0;
    double sounding = 0.0;
    double length = 0.0;
};

// The music-macro language of the period: notes A-G with # + -, lengths and dots, O < > L T P N,
// MN ML MS, MF MB. Octave, length, tempo, style and foreground/background persist between strings.
class MusicMacroPlayer {
public:
    // Parses a whole string; a malformed one raises "Illegal function call" and changes nothing.
    std::vector<ToneStep> parse(std::string_view text);
    bool background() const { return background_; }

private:
    int octave_ = 4;
    int length_ = 4;
    int tempo_ = 120;
    double articulation_ = 7.0 / 8.0;
    bool background_ = false;
};

}  // namespace froze
