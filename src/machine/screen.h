#pragma once
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace froze {

// A palette colour: 6-bit components, 0 to 63.
struct PaletteColour {
    std::uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const PaletteColour&) const = default;
};

// 6-bit palette component to 8 bits, as the VGA DAC showed it.
inline int dacTo8Bit(int component) { return (component * 255 + 31) / 63; }

// One cell of the 80 x 25 text screen.
struct TextCell {
    std::uint8_t character = ' ';
    std::uint8_t attribute = 0x07;  // background x 16 + foreground
};

// In text mode a cell is 9 pixels wide: the line-drawing characters (0xC0-0xDF) repeat their
// eighth column in the ninth so that lines join; every other character leaves it blank.
constexpr bool carriesIntoNinthColumn(std::uint8_t code) { return code >= 0xC0 && code <= 0xDF; }

// The display: mode, pixels (one attribute byte each), palette, text cells and cursor, and the
// operations that draw on it. Rows and columns count from 1, pixels from 0.
class Screen {
public:
    Screen();  // text mode 0, cleared, standard palette

    // 0: text 80 x 25; 12: 640 x 480, 80 x 30 cells of 8 x 16; 13: 320 x 200, 40 x 25 cells of 8 x 8.
    // A real change clears, homes the cursor and loads the mode's standard palette; setting the
    // active mode again does nothing. Returns whether the mode changed. Other modes are illegal.
    bool setMode(int mode);
    void clear();
    void setTextColour(int foreground);
    void setTextColour(int foreground, int background);
    void moveCursor(int row, int column);
    void printText(std::string_view text, bool endLine);
    void printNumber(std::int16_t n);
    void plotPixel(int x, int y, int attribute);
    void drawFilledBox(int x1, int y1, int x2, int y2, int attribute);
    void drawCircle(int x, int y, double radius);
    void floodFill(int x, int y);
    void setPaletteEntry(int attribute, std::int32_t colour);  // blue x 65536 + green x 256 + red

    int mode() const { return mode_; }
    int columns() const;
    int rows() const;
    int cellHeight() const;  // 16 or 8
    int cursorRow() const { return cursorRow_; }
    int cursorColumn() const { return cursorColumn_; }
    int foreground() const { return foreground_; }
    int background() const { return background_; }

    // The graphics framebuffer (modes 12, 13): width x height attribute bytes.
    int pixelWidth() const;                  // 640, 320, or 720 for the text screen as shown
    int pixelHeight() const;                 // 480, 200, or 400
    std::uint8_t pixel(int x, int y) const;  // graphics modes only; 0 off the screen
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }  // row by row; empty in text mode
    const TextCell& cell(int row, int column) const;                     // text mode only
    const std::array<PaletteColour, 256>& palette() const { return palette_; }

    // The unscaled image as shown: one attribute per pixel, pixelWidth() x pixelHeight().
    // The text screen is drawn from its cells with 9-pixel-wide cells.
    void renderAttributes(std::vector<std::uint8_t>& out) const;

    // Increases on every change of pixels, cells or palette, so a backend presents only news.
    std::uint64_t version() const { return version_; }

private:
    void changed() { ++version_; }
    void loadStandardPalette();
    void checkGraphicsMode() const;
    void checkAttribute(int attribute) const;
    int textAttribute() const;
    void putCharacter(unsigned char code);
    void endLine();
    void scrollUp();
    void setPixel(int x, int y, int attribute);
    bool onScreen(int x, int y) const { return x >= 0 && y >= 0 && x < pixelWidth() && y < pixelHeight(); }

    int mode_ = 0;
    int cursorRow_ = 1, cursorColumn_ = 1;
    int foreground_ = 7, background_ = 0;
    // A character went into the last column: the next character or line end moves on first.
    bool lineEndPending_ = false;
    std::vector<std::uint8_t> pixels_;
    std::vector<TextCell> cells_;
    std::array<PaletteColour, 256> palette_{};
    std::uint64_t version_ = 0;
};

}  // namespace froze
