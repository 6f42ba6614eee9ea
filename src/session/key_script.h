#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "machine/key_queue.h"

namespace froze {

class Screen;

// A key script that cannot be used; the message names the problem.
struct KeyScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One thing a key script does: type a key, let program time pass, save or print the screen.
struct ScriptStep {
    enum class Kind { Press, Wait, Shot, Text, Attrs };
    Kind kind = Kind::Press;
    Key key;             // Press
    double seconds = 0;  // Wait
    std::string file;    // Shot
};

// A token of a script: its step and how often it repeats (TOKEN*N).
struct ScriptToken {
    ScriptStep step;
    std::uint64_t count = 1;
};

// Throws KeyScriptError for an unknown token, a bad repeat count or a bad wait.
ScriptToken parseScriptToken(std::string_view token);

// The steps of a script in order, either parsed up front (text, file) or read lazily from a
// stream one token at a time, as they are needed.
class KeyScript {
public:
    // Every token is checked here; throws KeyScriptError.
    static KeyScript fromText(std::string_view text);
    // --keys @FILE; throws KeyScriptError when the file cannot be read or holds a bad token.
    static KeyScript fromFile(const std::string& path);
    // --keys @-: tokens are read only when the next step is needed; a bad one, or a failed read,
    // throws then.
    static KeyScript fromStream(std::FILE* stream);
    // The --keys argument: the text itself, @FILE or @- (standard input).
    static KeyScript fromArgument(std::string_view argument);

    // The next step, or nothing when the script is used up.
    std::optional<ScriptStep> next();
    // A key among the tokens parsed up front (a script from a stream shows its tokens only later).
    std::optional<std::string> firstKeyToken() const;
    // The files that the shot: tokens parsed up front save to, as the script names them.
    std::vector<std::string> shotFiles() const;
    // The file the script was read from (@FILE), if it was.
    const std::optional<std::string>& sourceFile() const { return sourceFile_; }
    bool readsStandardInput() const { return stream_ == stdin; }
    // The first step still to come that saves or prints the screen, as its token, among those
    // known without reading on (a stream shows only the token it is at).
    std::optional<std::string> nextScreenOutput() const;

private:
    std::optional<std::string> readStreamToken();

    std::vector<ScriptToken> tokens_;
    std::optional<std::string> sourceFile_;
    std::size_t nextToken_ = 0;
    std::FILE* stream_ = nullptr;
    std::optional<ScriptToken> current_;
    std::uint64_t repeatsLeft_ = 0;
};

// The complaint about a key in a script beside a replay.
std::string keysBesideReplayMessage(std::string_view token);
// A token as messages show it: a shot: token as the path it names, any other cut short.
std::string quotedToken(std::string_view token);

// Plays a key script against the machine's key queue. Keys are typed one at a time: the next one
// when the program reads the keyboard and the queue is empty (or it waits for a press), and only
// once a preceding wait has passed in program time. Screen dumps go to `dumps`, flushed after each.
class KeyScriptPlayer {
public:
    // A watcher's script only waits, saves and prints the screen, beside keys that come from
    // elsewhere (a replay), and the program goes on once it is used up.
    enum class Role { TypesKeys, Watches };

    // Why a shot may not save to `path` (a file the run reads or writes), or nothing; `token`
    // is the shot: token, as the script gives it.
    using ShotCheck =
        std::function<std::optional<std::string>(const std::filesystem::path& path, const std::string& token)>;

    // Relative shot: paths are taken from `shotDirectory`.
    KeyScriptPlayer(KeyScript script, std::FILE* dumps, std::filesystem::path shotDirectory,
                    Role role = Role::TypesKeys);

    // Every shot is checked when it comes, before anything is written: one refused ends the run
    // as a bad script does.
    void checkShotsWith(ShotCheck check) { checkShot_ = std::move(check); }

    void attach(const Screen& screen, KeyInput& keys);
    // `now` is program time, `timeOfDay` the same instant as seconds since midnight.
    // Throws ProgramEnd{0} when the script is used up, ProgramEnd{2} for a bad lazy token (and for
    // a key in a watcher's script, and a refused shot), OutputFailure when a screen dump or a
    // screenshot cannot be written.
    void keyboardRead(bool waitingForPress, double now, double timeOfDay);
    // After the run: a screenshot or dump of the script that never came, as its token.
    std::optional<std::string> screenOutputNotDone() const { return script_.nextScreenOutput(); }

private:
    // Plays the script's steps until one delivers a key, waits or ends the script.
    void playUntilInput(double now, double timeOfDay);
    void printDump(const std::string& dump);
    void saveShot(const std::string& file);

    KeyScript script_;
    std::FILE* dumps_;
    std::filesystem::path shotDirectory_;
    Role role_;
    ShotCheck checkShot_;
    bool usedUp_ = false;
    const Screen* screen_ = nullptr;
    KeyInput* keys_ = nullptr;
    double resumeAt_ = 0.0;
};

}  // namespace froze
