/*
 * Packs the screen's picture into one static byte buffer, so the returned pointer outlives the
 * call.
 */
#include "backends/web/web_screenshot.h"

#include <vector>

#include "capture/indexed_picture.h"

namespace froze {

const std::uint8_t* screenPictureBytes(const Screen& screen) {
    static std::vector<std::uint8_t> bytes;
    const IndexedPicture picture = indexedPictureOf(screen);
    bytes.clear();
    for (const int side : {picture.width, picture.height}) {
        // Low byte first: a side of 320 (0x140) is stored as 0x40, then 0x01.
        bytes.push_back(static_cast<std::uint8_t>(side & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(side >> 8));
    }
    bytes.insert(bytes.end(), picture.colours.begin(), picture.colours.end());
    bytes.insert(bytes.end(), picture.indices.begin(), picture.indices.end());
    return bytes.data();
}

}  // namespace froze
