#include "machine/tone_macro.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "machine/program_end.h"

namespace froze {

namespace {

constexpr int lowestOctave = 0;
constexpr int highestOctave = 6;
constexpr int shortestLength = 64;
constexpr int lowestTempo = 32;
constexpr int highestTempo = 255;
constexpr int highestNoteNumber = 84;  // B of octave 6; N 0 is a rest
constexpr int semitonesPerOctave = 12;
// The note number of A 440 Hz, counted from C of octave 0.
constexpr int concertPitchNote = 33;
constexpr double concertPitch = 440.0;
// Seconds of a whole note at a tempo of one quarter note per minute.
constexpr double wholeNoteSeconds = 240.0;
// No note lasts longer than an hour: enough dots would otherwise make one last for ever.
constexpr double longestStepSeconds = 3600.0;
// Any larger number is out of range for every command; saturating keeps "o99999999999" harmless.
constexpr int numberCeiling = 100000;

constexpr double normalArticulation = 7.0 / 8.0;
constexpr double legatoArticulation = 1.0;
constexpr double staccatoArticulation = 3.0 / 4.0;

// Semitones above C of the letters A to G.
constexpr std::array<int, 7> semitoneOfLetter{9, 11, 0, 2, 4, 5, 7};

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a string with blanks skipped and letters in upper case.
class MacroReader {
public:
    explicit MacroReader(std::string_view text) : text_(text) {}

    bool atEnd() {
        skipBlanks();
        return position_ >= text_.size();
    }
    char take() {
        if (atEnd()) raiseIllegalFunctionCall();
        return upper(text_[position_++]);
    }
    bool takeIf(char wanted) {
        if (atEnd() || upper(text_[position_]) != wanted) return false;
        ++position_;
        return true;
    }
    std::optional<int> number() {
        if (atEnd() || !isDigit(text_[position_])) return std::nullopt;
        int value = 0;
        while (!atEnd() && isDigit(text_[position_]))
            value = std::min(value * 10 + (text_[position_++] - '0'), numberCeiling);
        return value;
    }
    int numberIn(int low, int high) {
        const std::optional<int> value = number();
        if (!value || *value < low || *value > high) raiseIllegalFunctionCall();
        return *value;
    }

private:
    void skipBlanks() {
        while (position_ < text_.size() && text_[position_] == ' ') ++position_;
    }

    std::string_view text_;
    std::size_t position_ = 0;
};

double frequencyOfNote(int note) {
    return concertPitch * std::pow(2.0, (note - concertPitchNote) / static_cast<double>(semitonesPerOctave));
}

// A note or pause of length n (4 a quarter) with its dots, each making it half as long again.
double secondsOf(int length, int tempo, MacroReader& reader) {
    double seconds = wholeNoteSeconds / tempo / length;
    while (reader.takeIf('.')) {
        seconds *= 1.5;
        if (seconds > longestStepSeconds) raiseIllegalFunctionCall();
    }
    return seconds;
}

}  // namespace

std::vector<ToneStep> ToneMacroPlayer::parse(std::string_view text) {
    Settings settings = settings_;
    std::vector<ToneStep> steps;
    MacroReader reader(text);

    const auto addNote = [&](int note, int length) {
        const double seconds = secondsOf(length, settings.tempo, reader);
        steps.push_back({frequencyOfNote(note), seconds * settings.articulation, seconds, settings.foreground});
    };
    const auto addPause = [&](int length) {
        steps.push_back({0.0, 0.0, secondsOf(length, settings.tempo, reader), settings.foreground});
    };

    while (!reader.atEnd()) {
        const char command = reader.take();
        switch (command) {
            case 'A':
            case 'B':
            case 'C':
            case 'D':
            case 'E':
            case 'F':
            case 'G': {
                int note =
                    settings.octave * semitonesPerOctave + semitoneOfLetter[static_cast<std::size_t>(command - 'A')];
                if (reader.takeIf('#') || reader.takeIf('+'))
                    ++note;
                else if (reader.takeIf('-'))
                    --note;
                // C- of octave 0 and B# of octave 6 lie outside the 84 notes.
                if (note < 0 || note >= highestNoteNumber) raiseIllegalFunctionCall();
                const std::optional<int> length = reader.number();
                if (length && (*length < 1 || *length > shortestLength)) raiseIllegalFunctionCall();
                addNote(note, length.value_or(settings.length));
                break;
            }
            case 'N': {
                const int number = reader.numberIn(0, highestNoteNumber);
                if (number == 0)
                    addPause(settings.length);
                else
                    addNote(number - 1, settings.length);
                break;
            }
            case 'P': addPause(reader.numberIn(1, shortestLength)); break;
            case 'O': settings.octave = reader.numberIn(lowestOctave, highestOctave); break;
            case '<': settings.octave = std::max(settings.octave - 1, lowestOctave); break;
            case '>': settings.octave = std::min(settings.octave + 1, highestOctave); break;
            case 'L': settings.length = reader.numberIn(1, shortestLength); break;
            case 'T': settings.tempo = reader.numberIn(lowestTempo, highestTempo); break;
            case 'M':
                switch (reader.take()) {
                    case 'N': settings.articulation = normalArticulation; break;
                    case 'L': settings.articulation = legatoArticulation; break;
                    case 'S': settings.articulation = staccatoArticulation; break;
                    case 'F': settings.foreground = true; break;
                    case 'B': settings.foreground = false; break;
                    default: raiseIllegalFunctionCall();
                }
                break;
            default:
                // Also X and =: the substring and variable forms refer to variables, which a string here lacks.
                raiseIllegalFunctionCall();
        }
    }
    settings_ = settings;
    return steps;
}

}  // namespace froze
