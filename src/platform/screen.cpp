/*
 * Keeps the mode, cursor, text colours and pixel buffer, and derives the picture's size from the
 * mode. A change of mode makes a new zeroed buffer; the text and drawing calls leave it as it is.
 */
#include "platform/screen.h"

namespace froze {

Screen::Screen() : cells_(80 * 25) {}
bool Screen::setMode(int mode) {
    if (mode == mode_) return false;
    mode_ = mode;
    // The size functions read mode_, so it has to be set first: mode 13 gives 320 x 200, or 64000
    // zeros.
    pixels_.assign(static_cast<std::size_t>(pixelWidth() * pixelHeight()), 0);
    changed();
    return true;
}
void Screen::clear() { cursorRow_ = cursorColumn_ = 1; }
void Screen::setTextColour(int foreground) { foreground_ = foreground; }
void Screen::setTextColour(int foreground, int background) { foreground_ = foreground; background_ = background; }
void Screen::moveCursor(int row, int column) { cursorRow_ = row; cursorColumn_ = column; }
void Screen::printText(std::string_view, bool) {}
void Screen::printNumber(std::int16_t) {}
void Screen::plotPixel(int, int, int) {}
void Screen::drawFilledBox(int, int, int, int, int) {}
void Screen::drawCircle(int, int, double) {}
void Screen::floodFill(int, int) {}
void Screen::setPaletteEntry(int, std::int32_t) {}
int Screen::columns() const { return mode_ == 13 ? 40 : 80; }
int Screen::rows() const { return mode_ == 0 ? 25 : mode_ == 12 ? 30 : 25; }
int Screen::cellWidth() const { return mode_ == 0 ? 9 : 8; }
int Screen::cellHeight() const { return mode_ == 13 ? 8 : 16; }
int Screen::pixelWidth() const { return mode_ == 0 ? 720 : mode_ == 12 ? 640 : 320; }
int Screen::pixelHeight() const { return mode_ == 0 ? 400 : mode_ == 12 ? 480 : 200; }
std::uint8_t Screen::pixel(int, int) const { return 0; }
// Rows and columns count from 1, and a row is 80 cells apart from the next even in mode 13: row 2,
// column 1 is index 80.
const TextCell& Screen::cell(int row, int column) const { return cells_[static_cast<std::size_t>((row - 1) * 80 + column - 1)]; }
void Screen::renderAttributes(std::vector<std::uint8_t>& out) const { out = pixels_; }

}  // namespace froze
