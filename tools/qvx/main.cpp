// qvx: compiles song sources into song files, prints song files as sources, renders songs to WAV.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "render.h"
#include "song_text.h"

namespace {

constexpr const char* usage =
    "usage: qvx compile SONG.txt OUT.qvx      compile a song source into a song file\n"
    "       qvx print FILE.qvx                print a song file as a song source\n"
    "       qvx render FILE.qvx OUT.wav [SECONDS [STEPS_PER_SECOND]]\n"
    "                                         render a song (default 90 seconds, 70 steps a second)\n";

// Gives the whole content of the file as bytes. An empty file gives an empty string, so callers
// must test the optional itself to tell that from a failed read.
std::optional<std::string> readFile(const std::string& path) {
    // Only regular files: a directory opens as a stream and a pipe may never end.
    std::error_code error;
    // With the error code passed in, a missing path gives false here instead of throwing.
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    try {
        return std::string(std::istreambuf_iterator<char>(in), {});
    } catch (const std::ios_base::failure&) {
        return std::nullopt;  // the stream buffer reports a failed read by throwing
    }
}

// Replaces what the file held. A failed open needs no test of its own: the stream stays in its
// failed state through write and flush, and the result is false. The flush comes before the test
// because a full disk may show only when the buffer is written out.
bool writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

// Returns the exit status, so that a command can end with "return fail(...)".
int fail(const std::string& message) {
    std::cerr << "qvx: " << message << "\n";
    return 1;
}

// Takes a number only if it is the whole text: "90s" stops after 2 of 3 characters and gives
// nothing. NaN fails the comparison with 0 and infinity the one with `highest`; stod throws on
// text without a number or out of range.
std::optional<double> numberUpTo(const std::string& text, double highest) {
    try {
        std::size_t used = 0;
        const double value = std::stod(text, &used);
        if (used == text.size() && value > 0 && value <= highest) return value;
    } catch (const std::exception&) {}
    return std::nullopt;
}

// The song is compiled in memory before the output is opened, so a mistake in the source leaves an
// existing output file as it was.
int compile(const std::string& sourcePath, const std::string& outPath) {
    const std::optional<std::string> source = readFile(sourcePath);
    if (!source) return fail(sourcePath + ": cannot be read");
    std::string bytes;
    try {
        bytes = froze::qvx::compileSongText(*source);
    } catch (const froze::qvx::SongTextError& error) {
        return fail(sourcePath + ":" + std::to_string(error.line()) + ": " + error.what());
    }
    if (!writeFile(outPath, bytes)) return fail(outPath + ": cannot be written");
    return 0;
}

int print(const std::string& path) {
    const std::optional<std::string> bytes = readFile(path);
    if (!bytes) return fail(path + ": cannot be read");
    try {
        std::cout << froze::qvx::printSongText(*bytes);
    } catch (const froze::qvx::SongTextError& error) {
        return fail(path + ": " + error.what());
    }
    // Output may still sit in the buffer, so only the flush tells whether it could be written.
    return std::cout.flush() ? 0 : 1;
}

// Needs 4 to 6 arguments, counted with the program's name, which main checks: args[2] is the song,
// args[3] the WAV file, args[4] and args[5] the optional numbers.
int render(const std::vector<std::string>& args) {
    double seconds = 90.0, stepsPerSecond = 70.0;
    if (args.size() > 4) {
        const auto value = numberUpTo(args[4], 3600);
        if (!value) return fail("SECONDS must be a number above 0 and up to 3600, not '" + args[4] + "'");
        seconds = *value;
    }
    if (args.size() > 5) {
        const auto value = numberUpTo(args[5], 1000);
        if (!value) return fail("STEPS_PER_SECOND must be a number above 0 and up to 1000, not '" + args[5] + "'");
        stepsPerSecond = *value;
    }
    const std::string error = froze::qvx::renderSong(args[2], args[3], seconds, stepsPerSecond);
    return error.empty() ? 0 : fail(error);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv, argv + argc);
    const std::string command = args.size() > 1 ? args[1] : "";
    if (command == "compile" && args.size() == 4) return compile(args[2], args[3]);
    if (command == "print" && args.size() == 3) return print(args[2]);
    if (command == "render" && args.size() >= 4 && args.size() <= 6) return render(args);
    // Help that was asked for goes to standard output with status 0; an unknown command or a wrong
    // number of arguments gets the same text on standard error with status 1.
    if (command == "--help" || command == "help") {
        std::cout << usage;
        return 0;
    }
    std::cerr << usage;
    return 1;
}
