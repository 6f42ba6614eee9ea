/*
 * Keeps the picture in memory and draws text and shapes into it: mode 0 as character cells, modes
 * 12 and 13 as one byte per pixel. Arguments are checked first, so an illegal one throws before
 * anything is altered, while shapes reaching past the edges are clipped. Text goes from printText
 * through putCharacter, with endLine and scrollUp moving it on. Writing what is already there
 * leaves version_ alone, but clearing and scrolling always raise it. renderAttributes turns either
 * store into one image.
 */
#include "machine/screen.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "machine/fonts.h"
#include "machine/program_end.h"
#include "machine/standard_palettes.h"

namespace froze {

namespace {

constexpr int textColumns = 80, textRows = 25;
// Blinking text sets the attribute's top bit; the picture shows it steadily lit.
constexpr int blinkBit = 0x80;

// The glyph height must equal cellHeight(), by which scrollUp moves the picture: 8 in mode 13, 16
// otherwise.
const Font& fontOfMode(int mode) { return mode == 13 ? biosFont8x8() : vgaFont8x16(); }

// For each row of 8 glyph bits, the 8 pixels as bytes, 0xFF where the bit is set: a glyph row is
// drawn, or found already drawn, in one step instead of eight.
using PixelRow = std::uint64_t;

// Filled byte by byte and then copied in, so the leftmost pixel comes first in memory whatever the
// host's byte order: bits 0x81 give FF, six zeros, FF.
const std::array<PixelRow, 256>& glyphRowMasks() {
    static const std::array<PixelRow, 256> masks = [] {
        std::array<PixelRow, 256> table{};
        for (std::size_t bits = 0; bits < table.size(); ++bits) {
            std::uint8_t pixels[sizeof(PixelRow)];
            for (std::size_t bit = 0; bit < 8; ++bit) pixels[bit] = (bits & (0x80u >> bit)) ? 0xFF : 0x00;
            std::memcpy(&table[bits], pixels, sizeof pixels);
        }
        return table;
    }();
    return masks;
}

}  // namespace

Screen::Screen() : cells_(textColumns * textRows) {
    loadStandardPalette();
    clear();
}

bool Screen::setMode(int mode) {
    if (mode != 0 && mode != 12 && mode != 13) raiseIllegalFunctionCall();
    if (mode == mode_) return false;
    // Set before the rest, because the palette, the pixel size and clear() go by mode_.
    mode_ = mode;
    loadStandardPalette();
    // Each mode starts with its own default colours; a colour of the old mode may not exist here.
    foreground_ = mode == 0 ? 7 : 15;
    background_ = 0;
    pixels_.assign(mode == 0 ? 0 : static_cast<std::size_t>(pixelWidth()) * static_cast<std::size_t>(pixelHeight()), 0);
    clear();
    return true;
}

void Screen::clear() {
    if (mode_ == 0) {
        // Blank cells take the current colours: foreground 7 on background 1 fills the screen with
        // 0x17.
        std::fill(cells_.begin(), cells_.end(), TextCell{' ', static_cast<std::uint8_t>(textAttribute())});
    } else {
        std::fill(pixels_.begin(), pixels_.end(), 0);
    }
    cursorRow_ = cursorColumn_ = 1;
    lineEndPending_ = false;
    changed();
}

void Screen::setTextColour(int foreground) {
    const int limit = mode_ == 0 ? 31 : mode_ == 13 ? 255 : 15;
    if (foreground < 0 || foreground > limit) raiseIllegalFunctionCall();
    foreground_ = foreground;
}

void Screen::setTextColour(int foreground, int background) {
    if (mode_ != 0 || background < 0 || background > 7) raiseIllegalFunctionCall();
    // Checks the foreground before background_ is stored, so a refused call changes neither
    // colour.
    setTextColour(foreground);
    background_ = background;
}

void Screen::moveCursor(int row, int column) {
    if (row < 1 || row > rows() || column < 1 || column > columns()) raiseIllegalFunctionCall();
    cursorRow_ = row;
    cursorColumn_ = column;
    lineEndPending_ = false;
}

void Screen::printText(std::string_view text, bool endLine) {
    // A text that does not fit in the rest of the row starts on the next one, unless nothing
    // could be gained by moving.
    const std::size_t room = lineEndPending_ ? 0 : static_cast<std::size_t>(columns() - cursorColumn_ + 1);
    // At column 75 of 80 there is room for 6 characters, so a text of 7 moves to the next row; one
    // longer than a whole row wraps in putCharacter.
    if (text.size() > room && cursorColumn_ != 1) this->endLine();
    for (char c : text) putCharacter(static_cast<unsigned char>(c));
    // A text that just filled the row left its line end pending; this call uses it up, so no blank
    // row follows.
    if (endLine) this->endLine();
}

// A blank stands where a minus would, and a space follows: 42 prints as " 42 ", -5 as "-5 ".
// Negating as an int keeps -32768 in range.
void Screen::printNumber(std::int16_t n) {
    const std::string digits = std::to_string(n < 0 ? -static_cast<int>(n) : static_cast<int>(n));
    printText((n < 0 ? "-" : " ") + digits + " ", true);
}

void Screen::plotPixel(int x, int y, int attribute) {
    checkGraphicsMode();
    checkAttribute(attribute);
    if (!onScreen(x, y)) return;
    setPixel(x, y, attribute);
}

void Screen::drawFilledBox(int x1, int y1, int x2, int y2, int attribute) {
    checkGraphicsMode();
    checkAttribute(attribute);
    // Corners may come in any order and are clipped: x from 330 to -5 in mode 13 gives 0 to 319. A
    // box wholly off the screen ends with left above right or top above bottom.
    const int left = std::max(std::min(x1, x2), 0), right = std::min(std::max(x1, x2), pixelWidth() - 1);
    const int top = std::max(std::min(y1, y2), 0), bottom = std::min(std::max(y1, y2), pixelHeight() - 1);
    if (left > right || top > bottom) return;
    const auto value = static_cast<std::uint8_t>(attribute);
    const auto length = static_cast<std::size_t>(right - left + 1);
    bool anyChange = false;
    for (int y = top; y <= bottom; ++y) {
        std::uint8_t* row = &pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(pixelWidth()) +
                                     static_cast<std::size_t>(left)];
        // Compares only until a first difference is found; the version then rises once for the
        // whole box.
        if (!anyChange)
            anyChange = std::find_if(row, row + length, [&](std::uint8_t p) { return p != value; }) != row + length;
        std::memset(row, value, length);
    }
    if (anyChange) changed();
}

void Screen::drawCircle(int x, int y, double radius) {
    checkGraphicsMode();
    // 16-bit coordinates and radius, which also bounds the work.
    constexpr double limit = 32767.0;
    // Written as a negated range so that a NaN radius is refused too.
    if (!(radius >= 0.0 && radius <= limit) || x < -limit || x > limit || y < -limit || y > limit)
        raiseIllegalFunctionCall();
    // The 320 x 200 screen's pixels are 1.2 times taller than wide; squash to stay round.
    const double a = radius, b = mode_ == 13 ? radius * 5.0 / 6.0 : radius;
    const auto plotQuadrants = [&](int dx, int dy) {
        for (const int sx : {-1, 1})
            for (const int sy : {-1, 1})
                if (onScreen(x + sx * dx, y + sy * dy)) setPixel(x + sx * dx, y + sy * dy, foreground_);
    };
    // How far the point (px, py) lies outside the ellipse. Each step moves one pixel at most in
    // each direction, so the outline is closed for a fill; a tie takes the outer pixel.
    const auto outside = [&](double px, double py) { return b * b * px * px + a * a * py * py - a * a * b * b; };
    const int xMax = static_cast<int>(std::lround(a)), yMax = static_cast<int>(std::lround(b));
    int dx = 0, dy = yMax;
    plotQuadrants(dx, dy);
    // Steps along x on the flat part of the outline, then along y on the steep part. Radius 3 in
    // mode 12 plots (0,3), (1,3) and (2,2) up to here, then (3,1) and (3,0) in the next loop.
    while (dx < xMax && b * b * dx < a * a * dy) {
        ++dx;
        if (dy > 0 && outside(dx, dy - 0.5) > 0) --dy;
        plotQuadrants(dx, dy);
    }
    while (dy > 0) {
        --dy;
        if (dx < xMax && outside(dx + 0.5, dy) <= 0) ++dx;
        plotQuadrants(dx, dy);
    }
    while (dx < xMax) plotQuadrants(++dx, 0);
}

// Spreads in four directions over any colour but the foreground, stopping at that colour or the
// screen's edge. It keeps its own stack of pixels, so a large area does not mean deep recursion.
void Screen::floodFill(int x, int y) {
    checkGraphicsMode();
    const auto border = static_cast<std::uint8_t>(foreground_);
    if (!onScreen(x, y) || pixel(x, y) == border) return;
    // The fill colour is the border colour, so a filled pixel also stops the fill: each pixel
    // enters the stack once.
    std::vector<std::pair<int, int>> pending{{x, y}};
    // Painted when pushed, not when popped; otherwise a second neighbour could push the same pixel
    // again.
    setPixel(x, y, border);
    while (!pending.empty()) {
        const auto [px, py] = pending.back();
        pending.pop_back();
        for (const auto& [nx, ny] : {std::pair{px - 1, py}, {px + 1, py}, {px, py - 1}, {px, py + 1}}) {
            if (onScreen(nx, ny) && pixel(nx, ny) != border) {
                setPixel(nx, ny, border);
                pending.emplace_back(nx, ny);
            }
        }
    }
}

void Screen::setPaletteEntry(int attribute, std::int32_t colour) {
    checkAttribute(attribute);
    // The mask refuses a component above 63 and any bit above the blue. For example 16191 = 63 x
    // 256 + 63 is red 63, green 63, blue 0.
    if (colour < 0 || (colour & ~0x3F3F3F) != 0) raiseIllegalFunctionCall();
    const PaletteColour packed{static_cast<std::uint8_t>(colour & 63), static_cast<std::uint8_t>((colour >> 8) & 63),
                               static_cast<std::uint8_t>((colour >> 16) & 63)};
    PaletteColour& entry = palette_[static_cast<std::size_t>(attribute)];
    if (entry == packed) return;
    entry = packed;
    changed();
}

int Screen::columns() const { return mode_ == 13 ? 40 : 80; }
int Screen::rows() const { return mode_ == 12 ? 30 : 25; }
int Screen::cellHeight() const { return mode_ == 13 ? 8 : 16; }
int Screen::pixelWidth() const { return mode_ == 0 ? 720 : mode_ == 12 ? 640 : 320; }
int Screen::pixelHeight() const { return mode_ == 0 ? 400 : mode_ == 12 ? 480 : 200; }

std::uint8_t Screen::pixel(int x, int y) const {
    if (mode_ == 0 || !onScreen(x, y)) return 0;
    return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(pixelWidth()) + static_cast<std::size_t>(x)];
}

const TextCell& Screen::cell(int row, int column) const {
    // Static because a reference to it is returned.
    static const TextCell outside{};
    if (row < 1 || row > textRows || column < 1 || column > textColumns) return outside;
    return cells_[static_cast<std::size_t>((row - 1) * textColumns + column - 1)];
}

void Screen::renderAttributes(std::vector<std::uint8_t>& out) const {
    if (mode_ != 0) {
        out = pixels_;
        return;
    }
    const Font& font = vgaFont8x16();
    const int width = pixelWidth();
    out.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(pixelHeight()), 0);
    for (int row = 0; row < textRows; ++row) {
        for (int column = 0; column < textColumns; ++column) {
            const TextCell& cell = cells_[static_cast<std::size_t>(row * textColumns + column)];
            const auto foreground = static_cast<std::uint8_t>(cell.attribute & 0x0F);
            // Takes three bits only: the top bit is the blink and must not reach the colour.
            const auto background = static_cast<std::uint8_t>((cell.attribute >> 4) & 0x07);
            const std::uint8_t* glyph = font.glyph(cell.character);
            for (int line = 0; line < font.height; ++line) {
                std::uint8_t* target =
                    out.data() + static_cast<std::size_t>((row * font.height + line) * width + column * 9);
                for (int bit = 0; bit < 8; ++bit) target[bit] = (glyph[line] & (0x80 >> bit)) ? foreground : background;
                target[8] = carriesIntoNinthColumn(cell.character) ? target[7] : background;
            }
        }
    }
}

void Screen::loadStandardPalette() {
    if (mode_ == 13) {
        palette_ = standardPalette256();
    } else {
        palette_.fill(PaletteColour{});
        std::copy(standardPalette16().begin(), standardPalette16().end(), palette_.begin());
    }
}

void Screen::checkGraphicsMode() const {
    if (mode_ == 0) raiseIllegalFunctionCall();
}

void Screen::checkAttribute(int attribute) const {
    if (attribute < 0 || attribute > (mode_ == 13 ? 255 : 15)) raiseIllegalFunctionCall();
}

int Screen::textAttribute() const {
    if (mode_ != 0) return foreground_;
    // Foreground 20 on background 1 gives 16 + 4 + 128 = 148: the foreground's fifth bit becomes
    // the blink bit.
    return background_ * 16 + (foreground_ & 0x0F) + ((foreground_ & 0x10) ? blinkBit : 0);
}

void Screen::putCharacter(unsigned char code) {
    // Put off until now so that filling the bottom right cell does not scroll the screen by
    // itself.
    if (lineEndPending_) endLine();
    if (mode_ == 0) {
        TextCell& cell = cells_[static_cast<std::size_t>((cursorRow_ - 1) * textColumns + cursorColumn_ - 1)];
        const TextCell written{code, static_cast<std::uint8_t>(textAttribute())};
        if (cell.character != written.character || cell.attribute != written.attribute) {
            cell = written;
            changed();
        }
    } else {
        const Font& font = fontOfMode(mode_);
        const std::uint8_t* glyph = font.glyph(code);
        const auto width = static_cast<std::size_t>(pixelWidth());
        std::uint8_t* cellTop = &pixels_[static_cast<std::size_t>((cursorRow_ - 1) * font.height) * width +
                                         static_cast<std::size_t>((cursorColumn_ - 1) * 8)];
        // Repeats the colour in each of the 8 bytes, 15 as 0x0F0F and so on, for the mask to cut
        // out. Unset glyph bits write attribute 0 over what was there.
        const PixelRow colour = 0x0101010101010101u * static_cast<std::uint8_t>(foreground_);
        const std::array<PixelRow, 256>& masks = glyphRowMasks();
        bool anyChange = false;
        for (int line = 0; line < font.height; ++line) {
            std::uint8_t* row = cellTop + static_cast<std::size_t>(line) * width;
            const PixelRow wanted = masks[glyph[line]] & colour;
            PixelRow shown;
            std::memcpy(&shown, row, sizeof shown);
            if (shown == wanted) continue;
            std::memcpy(row, &wanted, sizeof wanted);
            anyChange = true;
        }
        if (anyChange) changed();
    }
    // The cursor stays in the last column while the line end is pending, so it never points past
    // the row.
    if (cursorColumn_ == columns()) {
        lineEndPending_ = true;
    } else {
        ++cursorColumn_;
    }
}

void Screen::endLine() {
    lineEndPending_ = false;
    cursorColumn_ = 1;
    if (cursorRow_ == rows()) {
        scrollUp();
    } else {
        ++cursorRow_;
    }
}

void Screen::scrollUp() {
    if (mode_ == 0) {
        // The ranges overlap, which a forward copy allows because the target starts before the
        // source. The new bottom row gets attribute 0, not the current colours.
        std::copy(cells_.begin() + textColumns, cells_.end(), cells_.begin());
        std::fill(cells_.end() - textColumns, cells_.end(), TextCell{' ', 0});
    } else {
        const auto rowBytes = static_cast<std::ptrdiff_t>(pixelWidth()) * cellHeight();
        std::copy(pixels_.begin() + rowBytes, pixels_.end(), pixels_.begin());
        std::fill(pixels_.end() - rowBytes, pixels_.end(), 0);
    }
    changed();
}

// Does no range check: x and y must have passed onScreen, as the callers here see to.
void Screen::setPixel(int x, int y, int attribute) {
    std::uint8_t& pixel =
        pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(pixelWidth()) + static_cast<std::size_t>(x)];
    if (pixel == attribute) return;
    pixel = static_cast<std::uint8_t>(attribute);
    changed();
}

}  // namespace froze
