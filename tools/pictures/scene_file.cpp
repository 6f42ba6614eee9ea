/*
 * Opens a scene script and runs it, turning a file that does not open and a standard exception
 * alike into one message and an empty result.
 */
#include "scene_file.h"

#include <fstream>
#include <iostream>
#include <exception>

namespace froze::pictures {

std::optional<Picture> renderSceneFile(const std::string& path) {
    std::ifstream script(path);
    if (!script) {
        std::cerr << path << ": cannot read\n";
        return std::nullopt;
    }
    try {
        return renderScene(script);
    } catch (const std::exception& error) {
        std::cerr << path << ": " << error.what() << "\n";
        return std::nullopt;
    }
}

}  // namespace froze::pictures
