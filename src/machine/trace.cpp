/*
 * Formats events as text lines into a stdio stream, remembering whether a flush is due and the
 * first error noted.
 */
#include "machine/trace.h"

#include <cerrno>

namespace froze {

void Trace::write(double secondsSinceMidnight, std::string_view event, std::string_view args) {
    if (!out_ || std::ferror(out_)) return;
    // A string_view need not end in a null character, so the precision bounds it.
    std::fprintf(out_, "%.4f %.*s", secondsSinceMidnight, static_cast<int>(event.size()), event.data());
    if (!args.empty()) std::fprintf(out_, " %.*s", static_cast<int>(args.size()), args.data());
    if (std::fputc('\n', out_) == EOF) noteFailure();
    unflushed_ = true;
}

void Trace::flush() {
    // Set only after write has found out_ non-null, so out_ needs no check here.
    if (!unflushed_) return;
    if (std::fflush(out_) != 0) noteFailure();
    unflushed_ = false;
}

void Trace::noteFailure() {
    // The first error stays; EIO replaces a zero errno because 0 means no failure.
    if (failure_ == 0) failure_ = errno ? errno : EIO;
}

}  // namespace froze
