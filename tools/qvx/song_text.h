#pragma once
#include <stdexcept>
#include <string>
#include <string_view>

namespace froze::qvx {

// A fault in a song source (line counts from 1) or in a song file (line 0).
class SongTextError : public std::runtime_error {
public:
    SongTextError(int line, const std::string& message) : std::runtime_error(message), line_(line) {}
    int line() const { return line_; }

private:
    int line_;
};

// The bytes of the song file that a song source describes.
std::string compileSongText(std::string_view source);

// The source of a song file; compiling it gives the same bytes back.
std::string printSongText(std::string_view fileBytes);

}  // namespace froze::qvx
