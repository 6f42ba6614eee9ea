/*
 * Turns key script text into steps and plays them whenever the program reads the keyboard. Text
 * and files are parsed whole before anything plays, while a stream yields one token at a time;
 * both are handed out by the same next(), which unrolls repeat counts. The player must be attached
 * to a screen and a key queue before its first keyboard read, as it uses both unchecked. One read
 * may carry out several steps, stopping at a key, a wait above zero or the script's end.
 */
#include "session/key_script.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

#include "capture/png_writer.h"
#include "capture/screen_reader.h"
#include "common/escaped_text.h"
#include "common/number_text.h"
#include "common/whole_file.h"
#include "host/system_paths.h"
#include "machine/key_names.h"
#include "machine/program_end.h"

namespace froze {

namespace {

constexpr std::uint64_t maximumRepeat = 1'000'000'000;
// A day of program time; a longer wait would keep a run going for hours of real time.
constexpr double maximumWaitSeconds = 86400.0;
// Longer than any real token; bounds what a runaway stream can make us hold.
constexpr std::size_t maximumTokenLength = 4096;
// Far beyond any real script; a device such as /dev/zero would otherwise fill the memory.
constexpr std::size_t maximumScriptFileBytes = 16 * 1024 * 1024;
// Paced polls land on sums of frame lengths; do not miss a wait's end by a rounding error.
constexpr double timeTolerance = 1e-9;

constexpr std::string_view waitPrefix = "wait:";
constexpr std::string_view shotPrefix = "shot:";

// isspace is undefined for negative values, which a plain char above 127 can be; the cast prevents
// that and leaves the 0 to 255 of getc unchanged.
bool isScriptSpace(int c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// `whole` still has the repeat count and serves only the message, so a bad "wait:x*3" is quoted as
// it was typed.
double parseWaitSeconds(std::string_view token, std::string_view whole) {
    const std::string_view number = token.substr(waitPrefix.size());
    const std::optional<double> seconds = parseDecimal(number);
    if (!seconds || *seconds < 0 || *seconds > maximumWaitSeconds)
        throw KeyScriptError("bad wait in key script token " + quotedToken(whole) +
                             ": expected wait:SECONDS with SECONDS from 0 to 86400");
    return *seconds;
}

ScriptStep parseStep(std::string_view token, std::string_view whole) {
    ScriptStep step;
    if (token == "text") {
        step.kind = ScriptStep::Kind::Text;
    } else if (token == "attrs") {
        step.kind = ScriptStep::Kind::Attrs;
    } else if (token.starts_with(waitPrefix)) {
        step.kind = ScriptStep::Kind::Wait;
        step.seconds = parseWaitSeconds(token, whole);
    } else if (token.starts_with(shotPrefix)) {
        step.kind = ScriptStep::Kind::Shot;
        step.file = std::string(token.substr(shotPrefix.size()));
        // Reached by "shot:" and also by "shot:*3", where the digits make the star a repeat and
        // leave no name before it.
        if (step.file.empty()) throw KeyScriptError("key script token " + quotedToken(whole) + " names no file");
    } else if (std::optional<Key> key = keyFromToken(token)) {
        // The kind stays at its default, Press.
        step.key = *key;
    } else {
        throw KeyScriptError("unknown key script token " + quotedToken(whole));
    }
    return step;
}

bool allDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

ScriptToken parseScriptToken(std::string_view token) {
    // The last star counts, so "shot:a*b*2" saves to "a*b" twice, and "**3" is the star key three
    // times.
    const std::size_t star = token.rfind('*');
    const bool isShot = token.starts_with(shotPrefix);
    // A lone "*" is the key; in a shot: token a star without a number is part of the file name.
    const bool repeats = star != std::string_view::npos && star > 0 && (!isShot || allDigits(token.substr(star + 1)));
    if (!repeats) return {parseStep(token, token), 1};

    const std::string_view countText = token.substr(star + 1);
    std::uint64_t count = 0;
    const auto [end, error] = std::from_chars(countText.data(), countText.data() + countText.size(), count);
    // The digit check refuses "x*" and from_chars reports a count too big for 64 bits. A count of
    // 0 must not pass either: next() would skip the token without a word.
    if (!allDigits(countText) || error != std::errc{} || end != countText.data() + countText.size() || count < 1 ||
        count > maximumRepeat)
        throw KeyScriptError("bad repeat count in key script token " + quotedToken(token) +
                             ": expected TOKEN*N with N from 1 to 1000000000");
    return {parseStep(token.substr(0, star), token), count};
}

KeyScript KeyScript::fromText(std::string_view text) {
    KeyScript script;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isScriptSpace(text[i])) ++i;
        const std::size_t start = i;
        while (i < text.size() && !isScriptSpace(text[i])) ++i;
        // Blanks at the end of the text leave start equal to i, which is no token.
        if (i > start) script.tokens_.push_back(parseScriptToken(text.substr(start, i - start)));
    }
    return script;
}

KeyScript KeyScript::fromFile(const std::string& path) {
    const WholeFile file = readWholeFile(path, maximumScriptFileBytes);
    if (file.error)
        throw KeyScriptError("cannot read key script file " + quote(path, quotedPath) + ": " +
                             std::strerror(file.error));
    if (file.tooLong) throw KeyScriptError("key script file " + quote(path, quotedPath) + " is longer than 16 MiB");
    // Windows' editors and PowerShell save text with a byte-order mark, or as UTF-16.
    std::string_view text = file.bytes;
    // Left in place, the mark would become part of the first token and make it unknown.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    // UTF-16 without a mark shows by a zero byte in its first character: "a" is stored as 61 00 or
    // 00 61, in hexadecimal.
    const bool utf16 = text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF") ||
                       (text.size() >= 2 && (text[0] == '\0' || text[1] == '\0'));
    if (utf16)
        throw KeyScriptError("key script file " + quote(path, quotedPath) +
                             ": UTF-16 is not supported, save it as UTF-8");
    KeyScript script = fromText(text);
    script.sourceFile_ = path;
    return script;
}

KeyScript KeyScript::fromStream(std::FILE* stream) {
    KeyScript script;
    script.stream_ = stream;
    return script;
}

KeyScript KeyScript::fromArgument(std::string_view argument) {
    // Must come before the file case, which would take "@-" for a file named "-".
    if (argument == "@-") return fromStream(stdin);
    // "@" followed by a blank or nothing is the key itself, not a file name.
    if (argument.size() > 1 && argument[0] == '@' && !isScriptSpace(argument[1]))
        return fromFile(std::string(argument.substr(1)));
    return fromText(argument);
}

std::optional<std::string> KeyScript::readStreamToken() {
    // A token is complete only when the blank after it, or the end of the stream, has been read,
    // so this can block after the token's last character.
    int c = std::getc(stream_);
    while (c != EOF && isScriptSpace(c)) c = std::getc(stream_);
    std::string token;
    while (c != EOF && !isScriptSpace(c)) {
        if (token.size() == maximumTokenLength) throw KeyScriptError("key script token longer than 4096 characters");
        token.push_back(static_cast<char>(c));
        c = std::getc(stream_);
    }
    // A stream that fails is no script that has ended.
    if (c == EOF && std::ferror(stream_))
        throw KeyScriptError(std::string("cannot read the key script from standard input: ") + std::strerror(errno));
    // Only blanks were left. A token that runs right up to the end is returned, and the next call
    // finds nothing.
    if (token.empty()) return std::nullopt;
    return token;
}

// For "a*3" the first call loads the token, sets repeatsLeft_ to 3 and goes round again to return
// the step; the next two calls return it without touching the source.
std::optional<ScriptStep> KeyScript::next() {
    for (;;) {
        if (current_ && repeatsLeft_ > 0) {
            --repeatsLeft_;
            return current_->step;
        }
        if (stream_) {
            const std::optional<std::string> text = readStreamToken();
            if (!text) return std::nullopt;
            current_ = parseScriptToken(*text);
        } else {
            if (nextToken_ >= tokens_.size()) return std::nullopt;
            current_ = tokens_[nextToken_++];
        }
        repeatsLeft_ = current_->count;
    }
}

// Searches from the first token, however far the script has played.
std::optional<std::string> KeyScript::firstKeyToken() const {
    for (const ScriptToken& token : tokens_)
        if (token.step.kind == ScriptStep::Kind::Press) return tokenOfKey(token.step.key);
    return std::nullopt;
}

// A repeated shot is listed once, but two tokens naming the same file give two entries.
std::vector<std::string> KeyScript::shotFiles() const {
    std::vector<std::string> files;
    for (const ScriptToken& token : tokens_)
        if (token.step.kind == ScriptStep::Kind::Shot) files.push_back(token.step.file);
    return files;
}

// Looks first at the repeats left of the current token, then at the tokens not yet taken up, which
// is playing order. A step counts as past once next() has handed it out, even if carrying it out
// failed.
std::optional<std::string> KeyScript::nextScreenOutput() const {
    const auto output = [](const ScriptStep& step) -> std::optional<std::string> {
        switch (step.kind) {
            case ScriptStep::Kind::Shot: return "shot:" + step.file;
            case ScriptStep::Kind::Text: return "text";
            case ScriptStep::Kind::Attrs: return "attrs";
            default: return std::nullopt;
        }
    };
    if (current_ && repeatsLeft_ > 0)
        if (std::optional<std::string> token = output(current_->step)) return token;
    for (std::size_t i = nextToken_; i < tokens_.size(); ++i)
        if (std::optional<std::string> token = output(tokens_[i].step)) return token;
    return std::nullopt;
}

std::string quotedToken(std::string_view token) {
    return quote(token, token.starts_with(shotPrefix) ? quotedPath : quotedTyping);
}

std::string keysBesideReplayMessage(std::string_view token) {
    return "a key script beside --replay can only wait, save and print the screen; " + quotedToken(token) + " is a key";
}

KeyScriptPlayer::KeyScriptPlayer(KeyScript script, std::FILE* dumps, std::filesystem::path shotDirectory, Role role)
    : script_(std::move(script)), dumps_(dumps), shotDirectory_(std::move(shotDirectory)), role_(role) {}

// Only the addresses are kept, so both objects must outlive the reads that follow.
void KeyScriptPlayer::attach(const Screen& screen, KeyInput& keys) {
    screen_ = &screen;
    keys_ = &keys;
}

void KeyScriptPlayer::keyboardRead(bool waitingForPress, double now, double timeOfDay) {
    if (!keys_->empty() && !waitingForPress) return;
    // With resumeAt_ at 2.0, a read at 1.9999999999 is within the tolerance and plays on.
    if (usedUp_ || now + timeTolerance < resumeAt_) return;
    try {
        playUntilInput(now, timeOfDay);
    } catch (const KeyScriptError& error) {
        // A token read while the game runs is as bad as one given at the start: a bad command line.
        throw ProgramEnd{statusBadCommandLine, error.what()};
    }
}

// With "text wait:2 x" read at time 5, the screen is printed, resumeAt_ becomes 7, and x is typed
// at the first suitable read from then on.
void KeyScriptPlayer::playUntilInput(double now, double timeOfDay) {
    for (;;) {
        const std::optional<ScriptStep> step = script_.next();
        if (!step) {
            if (role_ == Role::TypesKeys) throw ProgramEnd{0, {}};
            // Keeps later reads from asking the script again, which for a stream would mean
            // reading it past its end.
            usedUp_ = true;
            return;
        }
        switch (step->kind) {
            case ScriptStep::Kind::Press:
                if (role_ == Role::Watches) throw KeyScriptError(keysBesideReplayMessage(tokenOfKey(step->key)));
                keys_->push(step->key);
                return;
            case ScriptStep::Kind::Wait:
                // Counts from this read, not from when an earlier wait was due, so the lateness of
                // each read adds up over successive waits.
                resumeAt_ = now + step->seconds;
                // After "wait:0" the next step plays within the same read.
                if (step->seconds > 0) return;
                break;
            case ScriptStep::Kind::Shot: saveShot(step->file); break;
            case ScriptStep::Kind::Text: printDump(textDump(*screen_, timeOfDay)); break;
            case ScriptStep::Kind::Attrs: printDump(attributeDump(*screen_, timeOfDay)); break;
        }
    }
}

void KeyScriptPlayer::printDump(const std::string& dump) {
    // The result is kept so that the flush runs even after a short write; buffered bytes may fail
    // only when flushed.
    const bool written = std::fwrite(dump.data(), 1, dump.size(), dumps_) == dump.size();
    if (std::fflush(dumps_) != 0 || !written)
        throw OutputFailure(std::string("cannot write the screen to standard output: ") + std::strerror(errno));
}

void KeyScriptPlayer::saveShot(const std::string& file) {
    // Both refusals come before the write, so a refused shot leaves its file untouched. The
    // check's refusal is a KeyScriptError, which keyboardRead() turns into a bad command line; the
    // other failures leave as OutputFailure.
    const std::filesystem::path path = pathFrom(shotDirectory_, file);
    if (checkShot_)
        if (const std::optional<std::string> refusal = checkShot_(path, "shot:" + file)) throw KeyScriptError(*refusal);
    if (std::optional<std::string> refusal = deviceOutputRefusal(path.string()))
        throw OutputFailure("cannot write the screenshot " + quote(path.string(), quotedPath) + ": " + *refusal);
    if (!writeScreenPng(*screen_, path.string()))
        throw OutputFailure("cannot write the screenshot " + quote(path.string(), quotedPath) + ": " +
                            std::strerror(errno));
}

}  // namespace froze
