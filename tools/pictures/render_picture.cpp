// Renders a scene script into a 16-colour BMP: render_picture SCRIPT OUTPUT.BMP
#include <iostream>

#include "bmp_writer.h"
#include "scene_file.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: " << argv[0] << " SCENE_SCRIPT OUTPUT.BMP\n";
        return 2;
    }
    // renderSceneFile has already told the user what went wrong, so only the exit code is left: 1
    // for a failed run, against 2 for wrong usage.
    const std::optional<froze::pictures::Picture> picture = froze::pictures::renderSceneFile(argv[1]);
    if (!picture) return 1;
    // The palette is read after the whole script has run.
    const froze::pictures::Canvas& canvas = picture->canvas;
    if (!froze::pictures::writeBmp(argv[2], canvas.width(), canvas.height(), picture->palette,
                                   canvas.reduce(picture->palette))) {
        std::cerr << argv[2] << ": cannot write\n";
        return 1;
    }
    return 0;
}
