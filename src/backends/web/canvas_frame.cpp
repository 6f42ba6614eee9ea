/*
 * Builds the new colours, cells and attributes in spare buffers, compares them with those held,
 * and swaps them in when the picture differs.
 */
#include "backends/web/canvas_frame.h"

#include "inspect/png_writer.h"
#include "machine/screen.h"

namespace froze {

bool CanvasFrame::update(const Screen& screen) {
    const int width = screen.pixelWidth(), height = screen.pixelHeight();
    const auto& palette = screen.palette();
    newColours_.resize(palette.size());
    for (std::size_t i = 0; i < palette.size(); ++i) {
        newColours_[i] = 0xFF000000u | static_cast<std::uint32_t>(dacTo8Bit(palette[i].red & 63)) << 16 |
                         static_cast<std::uint32_t>(dacTo8Bit(palette[i].green & 63)) << 8 |
                         static_cast<std::uint32_t>(dacTo8Bit(palette[i].blue & 63));
    }
    const bool same = valid_ && width == width_ && height == height_ && newColours_ == colours_;
    // The text screen is compared by its cells, which are far cheaper than its drawn pixels.
    newCells_.clear();
    // In other modes newCells_ stays empty, so the swap below also forgets the cells of an earlier
    // text screen.
    if (screen.mode() == 0) {
        for (int row = 1; row <= screen.rows(); ++row) {
            for (int column = 1; column <= screen.columns(); ++column) {
                const TextCell& cell = screen.cell(row, column);
                newCells_.push_back(static_cast<std::uint16_t>(cell.character << 8 | cell.attribute));
            }
        }
        if (same && newCells_ == cells_) return false;
    }
    screen.renderAttributes(newAttributes_);
    // Leaves before any swap, so the picture held stays whole.
    if (newAttributes_.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) return false;
    // Swapped before the attributes are compared: when different cells draw the same pixels, the
    // next update can already stop at the cells.
    cells_.swap(newCells_);
    if (same && newAttributes_ == attributes_) return false;
    attributes_.swap(newAttributes_);
    colours_.swap(newColours_);
    width_ = width;
    height_ = height;
    valid_ = true;
    return true;
}

}  // namespace froze
