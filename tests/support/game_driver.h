#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "capture/screen_reader.h"
#include "game/music/song_format.h"
#include "game/state/program.h"
#include "machine/screen.h"
#include "support/fake_backend.h"
#include "support/screen_cells.h"
#include "support/temp_folder.h"

namespace froze::testing {

// The screen as read back from its pixels, one UTF-8 character per cell.
class ScreenText {
public:
    explicit ScreenText(const Screen& screen) {
        for (const std::string& row : readTextRows(screen)) cells_.push_back(textCells(row));
    }

    std::string at(int row, int column, int length) const {
        std::string text;
        for (int c = column; c < column + length; ++c) text += cell(row, c);
        return text;
    }
    std::string row(int row) const { return at(row, 1, columnCount(row)); }
    // The column of the first cell from `from` on that shows `glyph`, or 0.
    int find(int row, std::string_view glyph, int from = 1) const {
        for (int c = from; c <= columnCount(row); ++c)
            if (cell(row, c) == glyph) return c;
        return 0;
    }
    // The number that printNumber wrote after `label` at the start of the row.
    std::optional<int> numberAfter(int row, std::string_view label) const {
        const std::string text = this->row(row);
        if (text.rfind(label, 0) != 0) return std::nullopt;
        try {
            return std::stoi(text.substr(label.size()));
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }

private:
    int columnCount(int row) const {
        return row >= 1 && row <= static_cast<int>(cells_.size()) ? static_cast<int>(cells_[row - 1].size()) : 0;
    }
    std::string cell(int row, int column) const {
        if (column < 1 || column > columnCount(row)) return " ";
        return cells_[row - 1][column - 1];
    }
    std::vector<std::vector<std::string>> cells_;
};

inline const std::string flakeGlyph = "\u263c";   // ☼
inline const std::string targetGlyph = "\u2588";  // █
inline const Key leftKey = extendedKey(scan::left), rightKey = extendedKey(scan::right);
inline const Key upKey = extendedKey(scan::up), downKey = extendedKey(scan::down);

// Where the falling flake and the target are on the screen (0: not shown).
struct PlayView {
    int flakeRow = 0, flakeColumn = 0, targetColumn = 0;
    bool briefing = false;

    explicit PlayView(const ScreenText& text) {
        for (int row = 2; row <= 25 && flakeRow == 0; ++row) {
            if (int column = text.find(row, flakeGlyph)) {
                flakeRow = row;
                flakeColumn = column;
            }
        }
        targetColumn = text.find(27, targetGlyph);
        briefing = text.row(29).find("<Enter to begin>") != std::string::npos;
    }
    // The target column that shares the slot of the flake's lane.
    int columnUnderFlake() const { return flakeColumn / 5 * 5; }
};

inline Key towards(int targetColumn, int wanted) {
    if (targetColumn < wanted) return rightKey;
    if (targetColumn > wanted) return leftKey;
    return {};
}

// A FakeBackend whose keys are chosen, one at a time, when the program reads the keyboard, from
// what the screen shows then. Each arrow key it gives is checked against the next screen.
class DrivenBackend : public FakeBackend {
public:
    using Steer = std::function<Key(const ScreenText&, const PlayView&)>;
    Steer steer;
    int readsLeft = 3'000'000;  // a loop that never ends fails instead of hanging

    void keyboardRead(bool) override {
        if (!keys().empty()) return;
        if (--readsLeft < 0) throw ProgramEnd{2, "too many keyboard reads"};
        const ScreenText text(screen());
        const PlayView view(text);
        checkMove(view);
        Key key = steer(text, view);
        if (key == leftKey || key == rightKey) pendingMove_ = Move{view.targetColumn, key == leftKey ? -5 : 5};
        if (!key.empty()) keys().push(std::move(key));
    }

private:
    struct Move {
        int from, step;
    };
    void checkMove(const PlayView& view) {
        if (!pendingMove_ || view.briefing) return;
        int expected = pendingMove_->from + pendingMove_->step;
        if (expected < 5) expected = 75;
        if (expected > 75) expected = 5;
        EXPECT_EQ(view.targetColumn, expected)
            << "target moved by " << pendingMove_->step << " from " << pendingMove_->from;
        pendingMove_.reset();
    }
    std::optional<Move> pendingMove_;
};

// A one-track song of waveform commands: every musicStep call takes the next one and writes it to
// the chip, so the trace shows each poll and an extra or a missing poll changes the music.
inline void loadPollCountingSong(SongState& song) {
    song.trackCount = 1;
    song.trackTable.assign(1, TrackState{});
    song.trackTable[0].enabled = 1;
    song.trackTable[0].position = 1;
    song.eventTable.clear();
    for (std::int16_t waveform = 0; waveform < 4; ++waveform)
        song.eventTable.insert(song.eventTable.end(),
                               {qvx::setWaveform, static_cast<std::int16_t>(qvx::waveformBias + waveform)});
}

inline std::string repeated(std::string_view text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// A program on a DrivenBackend with its trace in a temporary file.
struct DrivenProgram {
    DrivenProgram() {
        machine.setScreenMode(12);
        program.settings.speedSetting = 8.0f;
        program.settings.difficulty = 1.0f;
        program.settings.levelNumber = 1;
    }

    struct Event {
        std::string name, args;
    };
    // Every traced event, in order.
    std::vector<Event> events() {
        std::fflush(traceFile);
        std::rewind(traceFile);
        std::vector<Event> found;
        char line[512];
        while (std::fgets(line, sizeof line, traceFile)) {
            std::string text(line);
            if (!text.empty() && text.back() == '\n') text.pop_back();
            const std::size_t nameAt = text.find(' ');
            if (nameAt == std::string::npos) continue;
            const std::size_t argsAt = text.find(' ', nameAt + 1);
            found.push_back({text.substr(nameAt + 1, argsAt - nameAt - 1),
                             argsAt == std::string::npos ? std::string() : text.substr(argsAt + 1)});
        }
        std::fseek(traceFile, 0, SEEK_END);
        return found;
    }
    // The arguments of every traced event of that name, in order.
    std::vector<std::string> traced(std::string_view event) {
        std::vector<std::string> found;
        for (const Event& e : events())
            if (e.name == event) found.push_back(e.args);
        return found;
    }
    // One letter per event: K a key read, M a music poll (with the poll-counting song, every poll
    // writes the chip once), P a pause, S a landing sound.
    std::string pollTimeline() {
        std::string letters;
        for (const Event& e : events()) {
            if (e.name == "key") letters += 'K';
            if (e.name == "fm") letters += 'M';
            if (e.name == "play") letters += e.args.rfind('p', 0) == 0 ? 'P' : 'S';
        }
        return letters;
    }

    DrivenBackend backend;
    ScratchFile traceStream;
    std::FILE* traceFile = traceStream.get();
    Machine machine{backend, Trace(traceFile)};
    Program program{machine};
};

}  // namespace froze::testing
