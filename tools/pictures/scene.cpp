/*
 * Runs a scene script by splitting each line into words and looking up its first word in a table
 * of drawing functions. One SceneDrawing serves the whole script, so a command sees the pixels,
 * palette entries and calm areas that earlier lines left.
 */
#include "scene.h"

#include <map>
#include <string>

#include "scene_commands.h"

namespace froze::pictures {

namespace {

void palette(SceneDrawing& scene, ScriptLine& line) {
    const int entry = line.integer();
    if (entry < 0 || entry > 15) line.fail("palette entries are 0 to 15");
    scene.picture.palette[static_cast<std::size_t>(entry)] = line.colour();
}

void run(SceneDrawing& scene, ScriptLine& line) {
    using Command = void (*)(SceneDrawing&, ScriptLine&);
    static const std::map<std::string, Command> commands{
        {"palette", palette}, {"gradient", gradient}, {"glow", glow},         {"aurora", aurora},
        {"stars", stars},     {"bigstars", bigStars}, {"moon", moon},         {"mountains", mountains},
        {"hill", hill},       {"tree", tree},         {"sparkles", sparkles}, {"panel", panel},
        {"text", text},       {"flakes", flakes},     {"firework", firework}, {"star5", fivePointStar},
        {"snowman", snowman},
    };
    const auto command = commands.find(line.command());
    if (command == commands.end()) line.fail("unknown command");
    command->second(scene, line);
    // Leftover values show up only after the command has drawn, but the exception discards the
    // whole picture.
    if (line.more()) line.fail("too many values");
}

}  // namespace

Picture renderScene(std::istream& script) {
    SceneDrawing scene;
    std::string text;
    for (int number = 1; std::getline(script, text); ++number) {
        std::vector<std::string> words = splitWords(text);
        // The mark must stand alone: "# sky" is skipped, "#sky" is an unknown command.
        if (words.empty() || words[0] == "#") continue;
        ScriptLine line(std::move(words), number, scene.picture.palette);
        run(scene, line);
    }
    // A member of a local object is not moved implicitly on return.
    return std::move(scene.picture);
}

}  // namespace froze::pictures
