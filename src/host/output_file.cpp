#include "host/output_file.h"

namespace froze {

// Once the run has started the file is a plain stream, the same on every system.
bool OutputFile::finish() {
    if (!stream_) return true;
    const bool written = std::fflush(stream_) == 0 && !std::ferror(stream_);
    const bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    return written && closed;
}

}  // namespace froze
