// Renders an application icon from a scene script drawn in the top-left corner of the picture:
// render_icon [--cpp] SCRIPT CROP ART_SIZE ICON_SIZE OUTPUT
// as a PNG, or with --cpp as the C++ source of froze::windowIcon() (backends/window/window_icon.h).
#include <png.h>

#include <fstream>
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

bool writeCppSource(const std::string& path, const froze::pictures::Icon& icon) {
    std::ofstream out(path);
    out << "// Made by render_icon from the icon's scene script.\n"
           "#include \"backends/window/window_icon.h\"\n\nnamespace froze {\n\nnamespace {\n"
           "const std::uint8_t rgba[] = {";
    for (std::size_t i = 0; i < icon.rgba.size(); ++i) {
        if (i % 16 == 0) out << "\n   ";
        out << ' ' << static_cast<int>(icon.rgba[i]) << ',';
    }
    out << "\n};\n}  // namespace\n\nconst WindowIcon& windowIcon() {\n    static const WindowIcon icon{" << icon.size
        << ", rgba};\n    return icon;\n}\n\n}  // namespace froze\n";
    out.close();
    return static_cast<bool>(out);
}

int whole(const char* text) {
    std::size_t used = 0;
    const int value = std::stoi(text, &used);
    if (text[used] != '\0') throw std::invalid_argument(std::string("'") + text + "' is not a whole number");
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    const bool cpp = argc > 1 && std::string(argv[1]) == "--cpp";
    if (cpp) {
        --argc;
        ++argv;
    }
    if (argc != 6) {
        std::cerr << "usage: render_icon [--cpp] SCENE_SCRIPT CROP ART_SIZE ICON_SIZE OUTPUT\n"
                  << "  the CROP x CROP top-left square of the scene, averaged down to ART_SIZE,\n"
                  << "  rounded off and centred on a transparent ICON_SIZE square; a PNG, or with\n"
                  << "  --cpp the C++ source of the window's icon\n";
        return 2;
    }
    const std::optional<froze::pictures::Picture> picture = froze::pictures::renderSceneFile(argv[1]);
    if (!picture) return 1;
    try {
        const froze::pictures::Icon icon =
            froze::pictures::makeIcon(picture->canvas, whole(argv[2]), whole(argv[3]), whole(argv[4]));
        if (!(cpp ? writeCppSource(argv[5], icon) : writeRgbaPng(argv[5], icon))) {
            std::cerr << argv[5] << ": cannot write\n";
            return 1;
        }
    } catch (const std::logic_error& error) {
        std::cerr << "render_icon: " << error.what() << "\n";
        return 2;
    }
    return 0;
}
