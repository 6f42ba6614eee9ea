#include "capture/png_writer.h"

#include <png.h>

#include <cerrno>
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
    // which may be a link, a device or a file that was there before. Only a file that this write
    // created goes again after a failure, so that no half picture is left.
    std::FILE* file = std::fopen(path.c_str(), "wbx");
    const bool created = file != nullptr;
    if (!file) file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    int failure = 0;
    const auto note = [&] {
        if (failure == 0) failure = errno ? errno : EIO;
    };
    errno = 0;
    if (png_image_write_to_stdio(&image, file, 0, picture.indices.data(), 0, picture.colours.data()) == 0) note();
    png_image_free(&image);
    if (std::fflush(file) != 0 || std::ferror(file)) note();
    if (std::fclose(file) != 0) note();
    if (failure == 0) return true;
    if (created) std::remove(path.c_str());
    errno = failure;
    return false;
}

}  // namespace froze
