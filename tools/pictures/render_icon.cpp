// Renders an application icon from a scene script drawn in the top-left corner of the picture:
// render_icon SCRIPT CROP ART_SIZE ICON_SIZE OUTPUT.PNG
#include <png.h>

#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>

#include "icon.h"
#include "scene_file.h"

namespace {

bool writeRgbaPng(const std::string& path, const froze::pictures::Icon& icon) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(icon.size);
    image.height = static_cast<png_uint_32>(icon.size);
    image.format = PNG_FORMAT_RGBA;
    const bool written = png_image_write_to_file(&image, path.c_str(), 0, icon.rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return written;
}

int whole(const char* text) {
    std::size_t used = 0;
    const int value = std::stoi(text, &used);
    if (text[used] != '\0') throw std::invalid_argument(std::string("'") + text + "' is not a whole number");
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::cerr << "usage: " << argv[0] << " SCENE_SCRIPT CROP ART_SIZE ICON_SIZE OUTPUT.PNG\n"
                  << "  the CROP x CROP top-left square of the scene, averaged down to ART_SIZE,\n"
                  << "  rounded off and centred on a transparent ICON_SIZE square\n";
        return 2;
    }
    const std::optional<froze::pictures::Picture> picture = froze::pictures::renderSceneFile(argv[1]);
    if (!picture) return 1;
    try {
        const froze::pictures::Icon icon =
            froze::pictures::makeIcon(picture->canvas, whole(argv[2]), whole(argv[3]), whole(argv[4]));
        if (!writeRgbaPng(argv[5], icon)) {
            std::cerr << argv[5] << ": cannot write\n";
            return 1;
        }
    } catch (const std::logic_error& error) {
        std::cerr << argv[0] << ": " << error.what() << "\n";
        return 2;
    }
    return 0;
}
