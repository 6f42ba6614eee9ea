// Renders an application icon from a scene script drawn in the top-left corner of the picture:
// render_icon [--cpp | --rgba] [--background=RRGGBB] [--colours=N] SCRIPT CROP ART_SIZE ICON_SIZE OUTPUT
// as an indexed PNG (at most 256 colours); with --rgba as a PNG of every colour (Windows takes
// only such a PNG inside an icon); with --cpp as the C++ source of froze::windowIcon()
// (backends/window/window_icon.h). --background lays it over an opaque colour (a web page's
// maskable icon, which the launcher cuts its own shape out of); --colours=N makes the indexed
// PNG's palette at most N colours (a web page's, to be smaller; 256 otherwise).
#include <png.h>

#include <array>
#include <fstream>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "icon.h"
#include "icon_palette.h"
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

// libpng writes the palette, its tRNS entries up to the last that is not opaque, at the fewest
// bits an index that the palette needs.
bool writePalettePng(const std::string& path, const froze::pictures::PaletteIcon& icon) {
    std::vector<std::uint8_t> colours;
    for (const auto& entry : icon.palette) colours.insert(colours.end(), entry.begin(), entry.end());
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(icon.size);
    image.height = static_cast<png_uint_32>(icon.size);
    image.format = PNG_FORMAT_RGBA_COLORMAP;
    image.colormap_entries = static_cast<png_uint_32>(icon.palette.size());
    const bool written = png_image_write_to_file(&image, path.c_str(), 0, icon.indices.data(), 0, colours.data()) != 0;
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

// RRGGBB in hexadecimal digits.
std::optional<std::array<std::uint8_t, 3>> hexColour(const std::string& text) {
    if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return {};
    std::array<std::uint8_t, 3> colour{};
    for (std::size_t c = 0; c < 3; ++c)
        colour[c] = static_cast<std::uint8_t>(std::stoi(text.substr(2 * c, 2), nullptr, 16));
    return colour;
}

}  // namespace

int main(int argc, char** argv) {
    std::string form;
    std::optional<std::array<std::uint8_t, 3>> background;
    bool understood = true;
    std::size_t colours = 256;
    const std::string backgroundOption = "--background=", coloursOption = "--colours=";
    while (argc > 1 && std::string(argv[1]).starts_with("--")) {
        const std::string option = argv[1];
        if (option == "--cpp" || option == "--rgba") {
            understood = understood && form.empty();
            form = option;
        } else if (option.starts_with(coloursOption)) {
            const std::string number = option.substr(coloursOption.size());
            understood = understood && !number.empty() && number.size() <= 3 &&
                         number.find_first_not_of("0123456789") == std::string::npos;
            if (understood) colours = static_cast<std::size_t>(std::stoi(number));
        } else if (option.starts_with(backgroundOption)) {
            background = hexColour(option.substr(backgroundOption.size()));
            understood = understood && background.has_value();
        } else {
            understood = false;
        }
        --argc;
        ++argv;
    }
    if (argc != 6 || !understood) {
        std::cerr << "usage: render_icon [--cpp | --rgba] [--background=RRGGBB] [--colours=N] SCENE_SCRIPT CROP "
                     "ART_SIZE ICON_SIZE OUTPUT\n"
                  << "  the CROP x CROP top-left square of the scene, averaged to ART_SIZE, rounded off\n"
                  << "  and centred on a transparent ICON_SIZE square (or one of the background colour);\n"
                  << "  an indexed PNG, with --rgba a PNG of every colour, with --cpp the C++ source of\n"
                  << "  the window's icon; --colours=N keeps the indexed PNG to N colours (2 to 256)\n";
        return 2;
    }
    const std::optional<froze::pictures::Picture> picture = froze::pictures::renderSceneFile(argv[1]);
    if (!picture) return 1;
    try {
        froze::pictures::Icon icon =
            froze::pictures::makeIcon(picture->canvas, whole(argv[2]), whole(argv[3]), whole(argv[4]));
        if (background) icon = froze::pictures::onBackground(icon, *background);
        const bool written = form == "--cpp"    ? writeCppSource(argv[5], icon)
                             : form == "--rgba" ? writeRgbaPng(argv[5], icon)
                                                : writePalettePng(argv[5], froze::pictures::paletteIcon(icon, colours));
        if (!written) {
            std::cerr << argv[5] << ": cannot write\n";
            return 1;
        }
    } catch (const std::logic_error& error) {
        std::cerr << "render_icon: " << error.what() << "\n";
        return 2;
    }
    return 0;
}
