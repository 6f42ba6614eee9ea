#pragma once
#include <sys/stat.h>

namespace froze::testing {

// /dev/full takes no byte: it stands for a full disk. A machine may lack it, and a test that named
// it there anyway would create a regular file in /dev: such a test skips instead.
inline bool haveFullDevice() {
    struct stat status {};
    return stat("/dev/full", &status) == 0 && S_ISCHR(status.st_mode);
}

inline constexpr const char* noFullDevice = "/dev/full is not a character device on this machine";

}  // namespace froze::testing
