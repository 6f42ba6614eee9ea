#include "game/pictures/show_bitmap.h"

#include <algorithm>
#include <cstdint>

#include "common/little_endian.h"
#include "machine/machine.h"

namespace froze {

namespace {

constexpr std::int32_t headerLength = 54;
constexpr int paletteEntriesUsed = 16;
constexpr std::int32_t paletteBytesUsed = 4 * paletteEntriesUsed;

std::int32_t int32At(const std::string& bytes, std::size_t offset) {
    return static_cast<std::int32_t>(readLittleEndian(bytes, offset, 4));
}

int byteAt(const std::string& bytes, std::size_t offset) { return static_cast<unsigned char>(bytes[offset]); }

bool isBlankName(const std::string& name) { return name.find_first_not_of(' ') == std::string::npos; }

void loadPalette(Machine& machine, const std::string& palette) {
    for (int k = 0; k < paletteEntriesUsed; ++k) {
        const std::size_t entry = static_cast<std::size_t>(4 * k);
        // A short area fails at the first entry it cannot fill; the entries before it are set.
        // The reserved byte is never read.
        if (palette.size() < entry + 3) raiseIllegalFunctionCall();
        const int blue = byteAt(palette, entry) / 4;
        const int green = byteAt(palette, entry + 1) / 4;
        const int red = byteAt(palette, entry + 2) / 4;
        machine.setPaletteEntry(k, blue * 65536 + green * 256 + red);
    }
}

// Rows come bottom-first; the high nibble is the left pixel, the odd pixel is plotted first.
// Only what can show is read: the rows that land on the screen, and of each the pairs whose
// pixels do; the rest is passed over, so a picture costs no more than the screen, whatever its
// header says.
void drawRows(Machine& machine, std::int32_t width, std::int32_t height) {
    const auto rowLength = static_cast<std::int32_t>((((static_cast<std::int64_t>(width) - 1) | 7) + 1) / 2);
    // Pair x (from 1) lands on screen columns 2x and 2x + 1.
    const std::int32_t visiblePairs = std::min(width / 2, machine.screen().pixelWidth() / 2 - 1);
    const std::int32_t readLength = std::min(rowLength, visiblePairs);
    const int screenHeight = machine.screen().pixelHeight();
    // Wider than 16 bits so that a file of many short rows cannot wrap y back onto the screen.
    std::int32_t y = static_cast<std::int16_t>(height);
    do {
        if (y >= 0 && y < screenHeight) {
            const std::string row = machine.readBytes(readLength);
            for (std::size_t i = 0; i < row.size(); ++i) {
                const int b = static_cast<unsigned char>(row[i]);
                const int x = static_cast<int>(i) + 1;
                machine.plotPixel(2 * x + 1, y, b & 15);
                machine.plotPixel(2 * x, y, b / 16);
            }
            machine.skipBytes(rowLength - readLength);
        } else {
            machine.skipBytes(rowLength);
        }
        --y;
        // Rows above the screen cannot show, so the rest of a long file need not be read.
    } while (!machine.atEndOfFile() && y >= 0);
}

}  // namespace

void showBitmap(Machine& machine, const std::string& fileName) {
    if (isBlankName(fileName)) machine.endProgram();
    machine.openBinaryFile(fileName);
    if (machine.fileLength() == 0) {
        machine.closeAllFiles();
        machine.deleteFile(fileName);
        machine.failProgram("File not found!");
    }
    const std::string header = machine.readBytes(headerLength);
    if (header.size() < static_cast<std::size_t>(headerLength)) raiseIllegalFunctionCall();
    const std::int32_t pixelDataOffset = int32At(header, 10);
    const std::int32_t infoHeaderSize = int32At(header, 14);
    const std::int32_t width = int32At(header, 18);
    const std::int32_t height = int32At(header, 22);
    const std::int32_t compression = int32At(header, 30);

    if (header[0] != 'B' || header[1] != 'M' || infoHeaderSize != 40) machine.failProgram("Not a valid *.BMP file!");
    if (compression != 0) machine.failProgram("This program will not diplay RLE encoded files");
    // A row of no bytes would never reach the end of the file.
    if (width < 1) machine.failProgram("Not a valid *.BMP file!");

    machine.setScreenMode(12);
    if (pixelDataOffset < headerLength) raiseIllegalFunctionCall();
    // Only the entries that are used are read; the rest of the palette area is passed over.
    const std::int32_t paletteArea = pixelDataOffset - headerLength;
    loadPalette(machine, machine.readBytes(std::min(paletteArea, paletteBytesUsed)));
    machine.skipBytes(paletteArea - paletteBytesUsed);
    drawRows(machine, width, height);
    machine.closeAllFiles();
}

}  // namespace froze
