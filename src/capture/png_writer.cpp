#include "capture/png_writer.h"

#include <png.h>

#include <cstdio>

#include "capture/indexed_picture.h"

namespace froze {

bool writeScreenPng(const Screen& screen, const std::string& path) {
    // Always all 256 entries, in every mode: any attribute a pixel holds has its colour, and a
    // reader sees the same layout whatever the mode.
    const IndexedPicture picture = indexedPictureOf(screen);

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = 256;
    // The file is ours, not libpng's: after a failed write libpng removes the name it was given,
    // which may be a link, a device or a file that was there before.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool written = png_image_write_to_stdio(&image, file, 0, picture.indices.data(), 0, picture.colours.data()) != 0;
    png_image_free(&image);
    if (std::fflush(file) != 0 || std::ferror(file)) written = false;
    if (std::fclose(file) != 0) written = false;
    return written;
}

}  // namespace froze
