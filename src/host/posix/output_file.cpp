#include "host/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/file_identity.h"
#include "host/file_lock.h"

namespace froze {

namespace {

constexpr mode_t newFileMode = 0666;  // less the umask, as any file the user creates

// Removes `path` when it still names, without a link between, the regular file that `descriptor`
// has open (and that is empty, when `onlyEmpty`). It needs no descriptor of its own, so that it
// works when a start failed for want of them.
void removeIfStillTheOpenFile(int descriptor, const std::string& path, bool onlyEmpty) {
    struct stat opened {};
    struct stat named {};
    if (fstat(descriptor, &opened) != 0 || lstat(path.c_str(), &named) != 0) return;
    if (S_ISREG(named.st_mode) && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino &&
        (!onlyEmpty || named.st_size == 0))
        ::unlink(path.c_str());
}

}  // namespace

OutputFile::~OutputFile() {
    if (stream_) std::fclose(stream_);
    if (descriptor_ >= 0) ::close(descriptor_);
}

OutputFile::Opening OutputFile::open(const std::string& path, std::string& error) {
    path_ = path;
    // Created here only when it was not there, so that a failed start knows what is its own.
    createdPath_ = path;
    descriptor_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, newFileMode);
    created_ = descriptor_ >= 0;
    if (!created_ && errno == EEXIST) descriptor_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    // A link that leads nowhere yet: its target is made, as any program that writes to it would,
    // and is as much our own as a file made under the name itself.
    if (descriptor_ < 0 && errno == ENOENT) {
        createdPath_ = identifyFile(path).createdAt;
        descriptor_ = ::open(createdPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, newFileMode);
        created_ = descriptor_ >= 0;
    }
    if (descriptor_ < 0) {
        error = std::strerror(errno);
        return Opening::Failed;
    }
    if (!lockForWriting(descriptor_)) {
        abandon();
        return Opening::Locked;
    }
    return Opening::Open;
}

bool OutputFile::start(std::string& error) {
    if (descriptor_ < 0) return true;
    struct stat status {};
    // Devices and pipes (/dev/stderr, a fifo) have nothing to empty.
    const bool emptied =
        fstat(descriptor_, &status) == 0 && (!S_ISREG(status.st_mode) || ftruncate(descriptor_, 0) == 0);
    if (emptied) stream_ = fdopen(descriptor_, "w");
    if (!stream_) {
        error = std::strerror(errno);
        return false;
    }
    descriptor_ = -1;
    return true;
}

void OutputFile::abandon() {
    if (descriptor_ < 0) return;
    if (created_) removeIfStillTheOpenFile(descriptor_, createdPath_, true);
    ::close(descriptor_);
    descriptor_ = -1;
}

void OutputFile::discard() {
    if (!stream_) return;
    if (created_) removeIfStillTheOpenFile(fileno(stream_), createdPath_, false);
    std::fclose(stream_);
    stream_ = nullptr;
}

}  // namespace froze
