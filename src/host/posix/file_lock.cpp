#include "host/file_lock.h"

#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

namespace froze {

bool lockForWriting(int descriptor) {
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) return true;
    // A lock of the open file, not of the process: a second run's open of the same file is refused
    // whichever name it came by, and the lock goes with the last descriptor however the run ends.
    return flock(descriptor, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
}

}  // namespace froze
