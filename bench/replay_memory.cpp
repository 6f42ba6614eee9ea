// Peak memory of `froze --headless --replay` for a record of 100 MB (or of the size given), in
// each version's window form (the main menu left alone, one clock reading a frame just past the
// frame's deadline) and in the headless form (every reading the current time). Runs the program as
// a child and takes its ru_maxrss.
//   replay_memory [--megabytes N] [--froze PATH]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench_support.h"
#include "common/number_text.h"

using namespace froze;

namespace {

// The speed question and the splash answered, then the main menu for as long as the record holds.
// `reading` gives the line of the frame's reading; returns the program seconds written.
template <typename Reading>
double writeRecord(const std::string& path, int version, std::size_t bytes, Reading reading) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) return 0;
    std::fprintf(file, "froze-record %d\nopl nuked\nstart 43200\nkey 1 5\nkey 40 space\n", version);
    const double frame = 1.0 / 70.0;
    double seconds = 0;
    for (std::size_t written = 0; written < bytes;) {
        seconds += frame;
        const std::string line = reading(seconds) + "\n";
        std::fputs(line.c_str(), file);
        written += line.size();
    }
    std::fclose(file);
    return seconds;
}

struct Child {
    int status = -1;
    double peakMb = 0;
    double seconds = 0;
};

Child runReplay(const std::string& froze, const std::string& record) {
    const double start = bench::monotonicSeconds();
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        // The final screen, and the warnings about the game's files, which the record leaves out.
        if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr)) _exit(127);
        execl(froze.c_str(), froze.c_str(), "--headless", "--replay", record.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    Child child;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return child;
    child.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    child.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    child.seconds = bench::monotonicSeconds() - start;
    return child;
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t megabytes = 100;
    std::string froze = std::string(FROZE_GAME_DIR) + "/froze";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--megabytes") == 0) megabytes = std::strtoul(argv[i + 1], nullptr, 10);
        if (std::strcmp(argv[i], "--froze") == 0) froze = argv[i + 1];
    }
    if (!bench::enterGameDirectory()) return 1;
    const std::string record = std::string(P_tmpdir) + "/froze_replay_memory_" + std::to_string(getpid()) + ".record";
    const struct {
        const char* form;
        int version;
        std::string (*reading)(double);
    } forms[] = {
        // The first version wrote every window reading whole.
        {"first version, every reading whole", 1,
         [](double seconds) { return "t " + shortestDoubleText(seconds + 0.0000523); }},
        // A headless session's readings are all the current time.
        {"first version, every reading the current time", 1, [](double) { return std::string("t"); }},
        // The second writes it as microseconds past the current time (the deadline of the wait).
        {"second version, readings from the deadline", 2, [](double) { return std::string("t +52"); }},
    };
    int failures = 0;
    for (const auto& form : forms) {
        const double seconds = writeRecord(record, form.version, megabytes * 1000 * 1000, form.reading);
        const Child child = runReplay(froze, record);
        std::printf(
            "replay of a %zu MB record (%s, %.1f h of the main menu): status %d, peak memory %.1f MB, "
            "%.1f s\n",
            megabytes, form.form, seconds / 3600.0, child.status, child.peakMb, child.seconds);
        failures += child.status != 0;
    }
    std::remove(record.c_str());
    return failures == 0 ? 0 : 1;
}
