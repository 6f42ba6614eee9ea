/*
 * Runs a program as a child process with pipes on its standard streams, and takes apart the screen
 * dumps it prints. spawn() starts the child; talkTo() then carries a whole run from input to exit,
 * while RunningProgram keeps the child alive between calls so that a test can answer what it
 * reads. Both wait in poll() against a deadline fixed at the start of the call, and both end in
 * reap(), which kills a child that overstays. A descriptor of -1 means closed throughout: poll()
 * passes over it, and closing it again does nothing.
 */
#include "support/run_froze.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/screen_cells.h"

namespace froze::testing {

namespace {

using Clock = std::chrono::steady_clock;

// The parent's side of a started program. The receiver has to close the descriptors and wait for
// the pid; a pid of -1 means that nothing was started.
struct Child {
    int pid = -1;
    int input = -1, output = -1, error = -1;
};

// Standard output goes to a pipe the test reads, or to `output` when the test gives one.
Child spawn(const std::string& executable, const std::vector<std::string>& arguments,
            const std::string& workingDirectory, int output = -1,
            const std::optional<ResourceLimit>& limit = std::nullopt) {
    // A program that ends before reading all its input must not take the test down with it.
    std::signal(SIGPIPE, SIG_IGN);
    int in[2], out[2], err[2];
    // The pipe ends close by themselves at an exec, but the copies that dup2() makes below do not
    // carry that flag, so the child keeps its three standard streams.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return {};

    // argv points into these strings, so the store is filled completely before the first pointer
    // is taken: growing it later could move them. It is built before the fork, which leaves the
    // child nothing to allocate.
    std::vector<std::string> argumentStore{executable};
    argumentStore.insert(argumentStore.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : argumentStore) argv.push_back(argument.data());
    argv.push_back(nullptr);

    const int pid = fork();
    if (pid == 0) {
        // As from an interactive shell, whatever started the tests: the signals at their default
        // effect (the tests ignore SIGPIPE), no descriptor but the three standard ones.
        for (const int signal : {SIGPIPE, SIGXFSZ, SIGINT, SIGTERM, SIGHUP}) std::signal(signal, SIG_DFL);
        // A folder that cannot be entered shows up as exit status 126, a program that cannot be
        // executed as 127. _exit() leaves the stdio buffers copied from the test process
        // unflushed, so their text is not written twice.
        if (chdir(workingDirectory.c_str()) != 0) _exit(126);
        dup2(in[0], 0);
        dup2(output >= 0 ? output : out[1], 1);
        dup2(err[1], 2);
        // Comes after the dup2() calls, since the pipe ends and a given `output` are normally
        // among the descriptors closed here.
        for (int descriptor = 3; descriptor < 1024; ++descriptor) close(descriptor);
        // Set after the fork, so the limit binds the child and not the tests; it stays in force
        // across execv().
        if (limit) {
            const rlimit value{limit->value, limit->value};
            setrlimit(limit->resource, &value);
        }
        execv(executable.c_str(), argv.data());
        _exit(127);
    }
    // The parent gives up the child's ends. If it kept a write end of the output or error pipe,
    // reading that pipe would never come to an end of stream.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (pid < 0) {
        close(in[1]);
        close(out[0]);
        close(err[0]);
        return {};
    }
    // Nothing will arrive on the pipe made for standard output, so callers get -1 and wait for
    // standard error alone. `output` itself stays open and remains the caller's.
    if (output >= 0) {
        close(out[0]);
        return {pid, in[1], -1, err[0]};
    }
    return {pid, in[1], out[0], err[0]};
}

// Appends what `fd` has to `target`; closes it at the end of the stream.
void drain(int& fd, std::string& target) {
    // One read per call, of up to 64 KB: callers come here after poll() has reported the
    // descriptor, and return for the rest. An interrupted read leaves it open for the next round;
    // any other error counts as the end.
    char buffer[65536];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
        target.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
        close(fd);
        fd = -1;
    }
}

Clock::time_point deadlineAfter(double seconds) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

int millisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // A deadline that has passed gives 0, because poll() takes a negative timeout as waiting
    // without end. Parts of a millisecond are cut off, so a wait may end just short of the
    // deadline.
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for the end of the program and notes how it ended; kills it when it has not ended by
// `deadline`.
void reap(int pid, Clock::time_point deadline, RunResult& result) {
    int status = 0;
    for (;;) {
        // Asked before the clock is looked at, so a program that has already ended is reported
        // with its status even when the deadline is over.
        const int done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
            if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
            return;
        }
        if (done < 0) return;
        if (Clock::now() >= deadline) {
            kill(pid, SIGKILL);
            // Collects the killed child so that no zombie stays. Its status is not copied: after a
            // timeout, `result` keeps the status and signal it came with.
            waitpid(pid, &status, 0);
            return;
        }
        usleep(1000);
    }
}

void closeIfOpen(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// Reads standard output and error until both end or the deadline passes.
void collect(int& output, int& error, std::string& out, std::string& err, Clock::time_point deadline) {
    while (output >= 0 || error >= 0) {
        pollfd fds[2] = {{output, POLLIN, 0}, {error, POLLIN, 0}};
        const int ready = poll(fds, 2, millisecondsUntil(deadline));
        if (ready == 0) break;
        if (ready < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // Every event leads to a read, not just POLLIN: a pipe whose writer is gone may report
        // POLLHUP alone, and it takes the read to find the end and close it.
        if (fds[0].revents) drain(output, out);
        if (fds[1].revents) drain(error, err);
    }
}

// Feeds `input` to the child and collects what it writes until it ends or `deadline` passes.
RunResult talkTo(Child child, const std::string& input, Clock::time_point deadline) {
    RunResult result;
    if (child.pid < 0) return result;

    std::size_t written = 0;
    // With nothing to send, the child finds its standard input at the end from the start.
    if (input.empty()) closeIfOpen(child.input);
    // The loop lasts as long as the child's output streams, not its input: once both have ended,
    // input still unsent is dropped.
    while (child.output >= 0 || child.error >= 0) {
        pollfd fds[3] = {{child.output, POLLIN, 0}, {child.error, POLLIN, 0}, {child.input, POLLOUT, 0}};
        const int ready = poll(fds, 3, millisecondsUntil(deadline));
        if (ready == 0) break;
        if (ready < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[0].revents) drain(child.output, result.out);
        if (fds[1].revents) drain(child.error, result.err);
        if (fds[2].revents) {
            const ssize_t sent = ::write(child.input, input.data() + written, input.size() - written);
            if (sent > 0) written += static_cast<std::size_t>(sent);
            // A child that no longer reads makes the write fail with EPIPE, as SIGPIPE is ignored.
            // Counting the rest as sent closes the input on the next line, and collecting goes on.
            if (sent < 0 && errno != EINTR) written = input.size();
            if (written == input.size()) closeIfOpen(child.input);
        }
    }
    closeIfOpen(child.input);
    closeIfOpen(child.output);
    closeIfOpen(child.error);
    // The child may have closed its streams and still be running; it then has what is left of the
    // same deadline to end.
    reap(child.pid, deadline, result);
    return result;
}

}  // namespace

RunResult runExecutable(const std::string& executable, const std::vector<std::string>& arguments,
                        const std::string& input, const std::string& workingDirectory, double timeoutSeconds) {
    // Taken before the child starts, so starting it counts towards the timeout.
    const auto deadline = deadlineAfter(timeoutSeconds);
    return talkTo(spawn(executable, arguments, workingDirectory), input, deadline);
}

RunResult runExecutableWritingTo(int output, const std::string& executable, const std::vector<std::string>& arguments,
                                 const std::string& workingDirectory, std::optional<ResourceLimit> limit,
                                 double timeoutSeconds) {
    const auto deadline = deadlineAfter(timeoutSeconds);
    // The child gets an empty standard input, and `out` of the result stays empty because its
    // standard output goes to the caller's descriptor.
    return talkTo(spawn(executable, arguments, workingDirectory, output, limit), "", deadline);
}

RunningProgram::RunningProgram(const std::string& executable, const std::vector<std::string>& arguments,
                               const std::string& workingDirectory) {
    // After a failed start all four members are -1: write() and sendSignal() then do nothing, and
    // ended() is true.
    const Child child = spawn(executable, arguments, workingDirectory);
    pid_ = child.pid;
    input_ = child.input;
    output_ = child.output;
    error_ = child.error;
}

RunningProgram::~RunningProgram() {
    closeIfOpen(input_);
    closeIfOpen(output_);
    closeIfOpen(error_);
    // finish() sets pid_ to -1 once it has waited for the child. The check matters, as kill() with
    // -1 would signal every process it may reach.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

void RunningProgram::write(std::string_view text) {
    while (input_ >= 0 && !text.empty()) {
        const ssize_t sent = ::write(input_, text.data(), text.size());
        if (sent < 0) {
            if (errno == EINTR) continue;
            // The program has stopped reading: the rest of the text is dropped, and later calls
            // return at once.
            closeIfOpen(input_);
            return;
        }
        text.remove_prefix(static_cast<std::size_t>(sent));
    }
}

void RunningProgram::closeInput() { closeIfOpen(input_); }

void RunningProgram::sendSignal(int signal) {
    if (pid_ > 0) kill(pid_, signal);
}

bool RunningProgram::ended() const {
    if (pid_ <= 0) return true;
    siginfo_t info{};
    // WNOWAIT leaves the ended child to be waited for, so finish() can still get its status. While
    // the child runs, the call succeeds and si_pid keeps the 0 it was given above. An error counts
    // as ended.
    if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return true;
    return info.si_pid != 0;
}

std::string RunningProgram::readLines(int count, double timeoutSeconds) {
    const auto deadline = deadlineAfter(timeoutSeconds);
    // Gives the position just after the count-th newline, or npos while there are fewer. With
    // "a\nb\nc" pending and a count of 2 it is 4: "a\nb\n" is returned and "c" waits for the next
    // call.
    const auto endOfLines = [&]() -> std::size_t {
        std::size_t at = 0;
        for (int line = 0; line < count; ++line) {
            const std::size_t newline = pending_.find('\n', at);
            if (newline == std::string::npos) return std::string::npos;
            at = newline + 1;
        }
        return at;
    };
    std::size_t end = endOfLines();
    while (end == std::string::npos && output_ >= 0) {
        pollfd fds[2] = {{output_, POLLIN, 0}, {error_, POLLIN, 0}};
        const int ready = poll(fds, 2, millisecondsUntil(deadline));
        if (ready == 0) break;
        if (ready < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[0].revents) drain(output_, pending_);
        // Standard error is emptied along the way, so a child that writes much of it does not
        // stall on a full pipe; finish() hands it over.
        if (fds[1].revents) drain(error_, err_);
        end = endOfLines();
    }
    // At the deadline or the end of the output, the caller gets what there is, perhaps fewer lines
    // or an unfinished one.
    if (end == std::string::npos) end = pending_.size();
    std::string lines = pending_.substr(0, end);
    pending_.erase(0, end);
    return lines;
}

std::string RunningProgram::readDump(double timeoutSeconds) {
    std::string header = readLines(1, timeoutSeconds);
    char kind[16] = {};
    int columns = 0, rows = 0;
    // A first line that is no dump header is returned alone, for the test to show. From "--- attrs
    // 80x30" it takes 30 rows to read, with the timeout starting afresh for them.
    if (std::sscanf(header.c_str(), "--- %15s %dx%d", kind, &columns, &rows) != 3 || rows <= 0) return header;
    return header + readLines(rows, timeoutSeconds);
}

RunResult RunningProgram::finish(double timeoutSeconds) {
    const auto deadline = deadlineAfter(timeoutSeconds);
    // Closed first, so that a program waiting for more input sees its end and can finish.
    closeIfOpen(input_);
    RunResult result;
    // Text read earlier but not yet handed out goes in front of what collect() appends; lines that
    // readLines() has returned are not repeated.
    result.out = std::move(pending_);
    result.err = std::move(err_);
    collect(output_, error_, result.out, result.err, deadline);
    closeIfOpen(output_);
    closeIfOpen(error_);
    if (pid_ > 0) reap(pid_, deadline, result);
    pid_ = -1;
    return result;
}

std::vector<ScreenDump> parseDumps(const std::string& output) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < output.size()) {
        std::size_t newline = output.find('\n', at);
        if (newline == std::string::npos) newline = output.size();
        lines.push_back(output.substr(at, newline - at));
        at = newline + 1;
    }
    std::vector<ScreenDump> dumps;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        ScreenDump dump;
        char kind[16] = {};
        // A line that does not yield all five values is passed over, so other output may stand
        // between dumps.
        if (std::sscanf(lines[i].c_str(), "--- %15s %dx%d mode %d t=%lf ---", kind, &dump.columns, &dump.rows,
                        &dump.mode, &dump.time) != 5)
            continue;
        dump.kind = kind;
        // Moves the outer index along, so the rows of a dump are not searched for headers. Output
        // cut short gives a dump with fewer lines than `rows`.
        for (int row = 0; row < dump.rows && i + 1 < lines.size(); ++row) dump.lines.push_back(lines[++i]);
        dumps.push_back(std::move(dump));
    }
    return dumps;
}

std::vector<std::string> cellsOfRow(const ScreenDump& dump, int row) {
    std::vector<std::string> cells;
    // Rows count from 1; one outside the dump has no cells.
    if (row < 1 || row > static_cast<int>(dump.lines.size())) return cells;
    const std::string& line = dump.lines[static_cast<std::size_t>(row - 1)];
    if (dump.kind == "attrs") {
        // An attribute cell takes two characters: "1F07" gives "1F" and "07". A single character
        // left at the end is dropped.
        for (std::size_t i = 0; i + 1 < line.size(); i += 2) cells.push_back(line.substr(i, 2));
        return cells;
    }
    return textCells(line);
}

std::string cellsAt(const ScreenDump& dump, int row, int column, int length) {
    const std::vector<std::string> cells = cellsOfRow(dump, row);
    std::string joined;
    // Columns count from 1 and the range is cut at the right edge: 5 cells from column 79 of an
    // 80-column row give the last two. A start below 1 gives an empty string.
    for (int c = column; c < column + length && c >= 1 && c <= static_cast<int>(cells.size()); ++c)
        joined += cells[static_cast<std::size_t>(c - 1)];
    return joined;
}

}  // namespace froze::testing
