#include "session/session_record.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/escaped_text.h"
#include "common/number_text.h"
#include "machine/key_names.h"

namespace froze {

namespace {

// The format escapes control characters and the backslash in a name, and only they.
constexpr Escaping recordedName{Escaping::NonAscii::Kept, false, std::string_view::npos};

}  // namespace

void SessionRecordWriter::header(OplCore opl, double startTimeOfDay) {
    line(std::string(recordFormatName) + " " + std::to_string(recordFormatVersion));
    line("opl " + std::string(oplName(opl)));
    line("start " + shortestDoubleText(startTimeOfDay));
}

void SessionRecordWriter::PendingReadings::add(double value, double current) {
    std::string item = "=";
    if (value != current) {
        // A reading of whole microseconds is written as its distance from the current time.
        const double micros = std::round(value * microsecondsPerSecond);
        const double base = std::round(current * microsecondsPerSecond);
        if (micros / microsecondsPerSecond == value && std::abs(micros - base) <= maximumMicroseconds) {
            const auto distance = static_cast<std::int64_t>(micros - base);
            item = (distance < 0 ? "-" : "+") + std::to_string(distance < 0 ? -distance : distance);
        } else {
            item = shortestDoubleText(value);
        }
    }
    // Equal readings in a row are one item; the same relative step in a row too.
    if (const std::string closed = run_.add(item, 1); !closed.empty()) append(closed);
}

void SessionRecordWriter::PendingReadings::append(const std::string& item) {
    text_ += ' ';
    text_ += item;
}

std::string SessionRecordWriter::PendingReadings::takeLine() {
    if (const std::string closed = run_.close(); !closed.empty()) append(closed);
    if (text_.empty()) return {};
    // One reading at the current time is the bare kind, as in the first version.
    std::string line = text_ == " =" ? std::string(1, kind_) : kind_ + text_;
    text_.clear();
    return line;
}

void SessionRecordWriter::add(PendingReadings& pending, double value, double current) {
    pending.add(value, current);
    if (pending.tooLong()) writePending();
}

void SessionRecordWriter::writePending() {
    for (PendingReadings* pending : {&readings_, &traceReadings_})
        if (const std::string text = pending->takeLine(); !text.empty()) line(text);
}

void SessionRecordWriter::key(std::uint64_t call, const Key& key) {
    writePending();
    line("key " + std::to_string(call) + " " + tokenOfKey(key));
}

void SessionRecordWriter::file(const std::string& name, const FileFingerprint& fingerprint) {
    writePending();
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08x", fingerprint.crc32);
    line("file " + std::to_string(fingerprint.size) + " " + crc + " " + escaped(name, recordedName));
}

void SessionRecordWriter::stop(std::uint64_t call) {
    writePending();
    line("stop " + std::to_string(call));
}

void SessionRecordWriter::end(int status) {
    writePending();
    line("end " + std::to_string(status));
}

void SessionRecordWriter::line(const std::string& text) {
    if (!ok_) return;
    ok_ = std::fputs(text.c_str(), out_) >= 0 && std::fputc('\n', out_) != EOF && std::fflush(out_) == 0;
    if (!ok_) failure_ = errno ? errno : EIO;
}

}  // namespace froze
