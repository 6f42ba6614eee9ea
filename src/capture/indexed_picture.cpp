/*
 * Copies a screen's pixel attributes and palette into plain byte vectors, a form that can be
 * written out without the screen.
 */
#include "capture/indexed_picture.h"

#include "machine/screen.h"

namespace froze {

IndexedPicture indexedPictureOf(const Screen& screen) {
    IndexedPicture picture;
    picture.width = screen.pixelWidth();
    picture.height = screen.pixelHeight();
    screen.renderAttributes(picture.indices);
    picture.colours.reserve(256 * 3);
    // Colours go in by palette order, so attribute n has its red at 3n.
    for (const PaletteColour& colour : screen.palette()) {
        picture.colours.push_back(static_cast<std::uint8_t>(dacTo8Bit(colour.red)));
        picture.colours.push_back(static_cast<std::uint8_t>(dacTo8Bit(colour.green)));
        picture.colours.push_back(static_cast<std::uint8_t>(dacTo8Bit(colour.blue)));
    }
    return picture;
}

}  // namespace froze
