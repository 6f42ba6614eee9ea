/*
 * Writes events as text lines to a stream it never closes; with no stream, both calls do nothing.
 */
#include "machine/trace.h"

namespace froze {

void Trace::write(double secondsSinceMidnight, std::string_view event, std::string_view args) {
    if (!out_ || std::ferror(out_)) return;
    // A view may lack a terminating zero, so its length bounds the output.
    std::fprintf(out_, "%.4f %.*s", secondsSinceMidnight, static_cast<int>(event.size()), event.data());
    if (!args.empty()) std::fprintf(out_, " %.*s", static_cast<int>(args.size()), args.data());
    std::fputc('\n', out_);
    unflushed_ = true;
}

void Trace::flush() {
    if (!unflushed_) return;
    std::fflush(out_);
    unflushed_ = false;
}

}  // namespace froze
