// Prints how long showBitmap takes for the game's 640 x 480 title picture, headless; then, for
// pictures whose header fields are as large as they go (3 GB sparse files in the temporary
// folder), the time and the peak memory of one showBitmap each, measured in a child process.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>

#include "backends/headless/virtual_clock_backend.h"
#include "game/pictures/show_bitmap.h"
#include "machine/machine.h"

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void titlePicture() {
    // showBitmap neither waits nor reads keys: the clock stays at 0.
    froze::VirtualClockBackend backend(0.0);
    froze::Machine machine(backend);
    machine.setScreenMode(12);
    constexpr int runs = 300;
    double total = 0, best = 1e9;
    for (int i = 0; i < runs; ++i) {
        // Clearing comes before the clock starts, so every run draws onto the same blank screen
        // and the clearing is not counted.
        machine.clearScreen();
        const auto start = Clock::now();
        froze::showBitmap(machine, "froze.bmp");
        const double ms = millisecondsSince(start);
        total += ms;
        best = std::min(best, ms);
    }
    std::printf("showBitmap 640x480 froze.bmp: %.3f ms mean, %.3f ms best over %d runs\n", total / runs, best, runs);
}

// Appends the value low byte first, the order BMP headers use: 118 becomes 76 00 00 00 in hex. The
// cast to unsigned keeps sign extension out of the shifts.
void put32(std::string& out, std::int32_t value) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF);
}

// A 54-byte header with the given fields and the rest zero, in a sparse file of `fileBytes`.
bool writeSparsePicture(const std::string& path, std::int32_t pixelDataOffset, std::int32_t width, std::int32_t height,
                        off_t fileBytes) {
    // Two letters and three numbers make the 14-byte file header; the 40 is the size of the
    // information header that follows, so the width lands at offset 18 and the height at 22. Only
    // 26 bytes are filled before the padding.
    std::string header = "BM";
    put32(header, 0);
    put32(header, 0);
    put32(header, pixelDataOffset);
    put32(header, 40);
    put32(header, width);
    put32(header, height);
    header.resize(54, '\0');
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // ftruncate runs only after the whole header went out, and it grows the file without writing
    // data: the added range reads as zeros and takes next to no disk space.
    const bool written =
        write(fd, header.data(), header.size()) == static_cast<ssize_t>(header.size()) && ftruncate(fd, fileBytes) == 0;
    close(fd);
    return written;
}

struct HugeCase {
    const char* name;
    std::int32_t pixelDataOffset, width, height;
};

void hugePicture(const HugeCase& c, const std::filesystem::path& folder) {
    const std::string path = (folder / "huge.bmp").string();
    // The shift is done in off_t because 3 << 30 is 3221225472, too large for a 32-bit int.
    constexpr off_t fileBytes = off_t{3} << 30;
    if (!writeSparsePicture(path, c.pixelDataOffset, c.width, c.height, fileBytes)) {
        std::printf("%s: cannot write %s\n", c.name, path.c_str());
        return;
    }
    // The time covers the fork, the machine's setup and the child's exit as well as showBitmap.
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        froze::VirtualClockBackend backend(0.0);
        froze::Machine machine(backend);
        machine.setScreenMode(12);
        // Both ways out use _exit, so the child never returns into main's loop and does not flush
        // its copy of the parent's pending stdout, which would repeat earlier lines when output
        // goes to a file.
        try {
            froze::showBitmap(machine, path);
        } catch (...) {
            _exit(1);
        }
        _exit(0);
    }
    int status = 0;
    rusage usage{};
    // wait4 gives the resource usage of this one child, so its peak is not mixed with that of
    // earlier cases.
    wait4(child, &status, 0, &usage);
    const double ms = millisecondsSince(start);
    std::printf("%s, 3 GB sparse file: %.1f ms, peak %.1f MB%s\n", c.name, ms,
                static_cast<double>(usage.ru_maxrss) / 1024.0,
                WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "" : " (ended by an error)");
    std::filesystem::remove(path);
}

}  // namespace

int main() {
    std::filesystem::current_path(FROZE_GAME_DIR);
    if (!std::filesystem::exists("froze.bmp")) {
        std::fprintf(stderr, "%s/froze.bmp is missing: build the game first\n", FROZE_GAME_DIR);
        return 1;
    }
    titlePicture();

    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("froze_bitmap_speed_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    constexpr std::int32_t largest = std::numeric_limits<std::int32_t>::max();
    const HugeCase cases[] = {
        {"pixel data offset 2^31-1", largest, 640, 480},
        {"width 2^31-1", 118, largest, 480},
        {"height 32767, width 640", 118, 640, 32767},
    };
    for (const HugeCase& c : cases) hugePicture(c, folder);
    // Also clears away a huge.bmp left behind when writing it failed.
    std::filesystem::remove_all(folder);
    return 0;
}
