// Renders a scene script into a 16-colour BMP: render_picture SCRIPT OUTPUT.BMP
#include <fstream>
#include <iostream>
#include <stdexcept>

#include "bmp_writer.h"
#include "scene.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: " << argv[0] << " SCENE_SCRIPT OUTPUT.BMP\n";
        return 2;
    }
    std::ifstream script(argv[1]);
    if (!script) {
        std::cerr << argv[1] << ": cannot read\n";
        return 1;
    }
    try {
        const froze::pictures::Picture picture = froze::pictures::renderScene(script);
        const froze::pictures::Canvas& canvas = picture.canvas;
        if (!froze::pictures::writeBmp(argv[2], canvas.width(), canvas.height(), picture.palette,
                                       canvas.reduce(picture.palette))) {
            std::cerr << argv[2] << ": cannot write\n";
            return 1;
        }
    } catch (const std::exception& error) {
        std::cerr << argv[1] << ": " << error.what() << "\n";
        return 1;
    }
    return 0;
}
