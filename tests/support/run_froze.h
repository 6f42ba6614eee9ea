#pragma once
#include <sys/resource.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace froze::testing {

// What a run of a program left behind.
struct RunResult {
    int status = -1;  // the exit status; -1 when it did not exit normally (killed, timed out)
    int signal = 0;   // the signal that ended it, if one did
    std::string out;
    std::string err;
};

// Runs `executable` with `arguments` (passed as they are, no shell) in `workingDirectory`, feeds
// it `input` on standard input and collects its output. A run that takes longer than
// `timeoutSeconds` is killed.
RunResult runExecutable(const std::string& executable, const std::vector<std::string>& arguments,
                        const std::string& input, const std::string& workingDirectory, double timeoutSeconds = 60);

// A limit of the system's that a program runs under (setrlimit's resource and its value).
struct ResourceLimit {
    int resource;
    rlim_t value;
};

// As runExecutable with nothing on standard input, but standard output goes to the test's
// descriptor `output` (a pipe nobody reads, a file on a full disk), and the program runs under
// `limit` when there is one. The result's `out` stays empty.
RunResult runExecutableWritingTo(int output, const std::string& executable, const std::vector<std::string>& arguments,
                                 const std::string& workingDirectory, std::optional<ResourceLimit> limit = std::nullopt,
                                 double timeoutSeconds = 60);

// A running program to talk to: write to its standard input, read its standard output back.
class RunningProgram {
public:
    RunningProgram(const std::string& executable, const std::vector<std::string>& arguments,
                   const std::string& workingDirectory);
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    void write(std::string_view text);
    // Closes standard input: the end of a script read from it.
    void closeInput();
    void sendSignal(int signal);
    // Whether the program has ended; its status stays for finish().
    bool ended() const;
    // Standard output up to and including the next `count` lines; what it got when the program
    // ends or `timeoutSeconds` pass first.
    std::string readLines(int count, double timeoutSeconds = 30);
    // Reads one `text` or `attrs` dump: its header line and as many rows as the header says.
    std::string readDump(double timeoutSeconds = 30);
    // Closes standard input, collects the rest of the output and waits for the exit.
    RunResult finish(double timeoutSeconds = 60);

private:
    int pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    int error_ = -1;
    std::string pending_;  // read from standard output, not yet handed out
    std::string err_;
};

// One `text` or `attrs` dump from standard output.
struct ScreenDump {
    std::string kind;  // "text" or "attrs"
    int columns = 0;
    int rows = 0;
    int mode = -1;
    double time = 0;
    std::vector<std::string> lines;
};

// Every dump in `output`, in order.
std::vector<ScreenDump> parseDumps(const std::string& output);

// The cells of a dump row: text rows split into UTF-8 characters, attrs rows into hex pairs.
std::vector<std::string> cellsOfRow(const ScreenDump& dump, int row);
// The `length` cells from `column` of `row` (both counting from 1), joined.
std::string cellsAt(const ScreenDump& dump, int row, int column, int length);

#if defined(FROZE_EXECUTABLE) && defined(FROZE_GAME_DIR)
inline RunResult runFroze(const std::vector<std::string>& arguments, const std::string& input = {},
                          const std::string& workingDirectory = FROZE_GAME_DIR) {
    return runExecutable(FROZE_EXECUTABLE, arguments, input, workingDirectory);
}
#endif

}  // namespace froze::testing
