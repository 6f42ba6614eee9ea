#pragma once
#include "scene_drawing.h"
#include "scene_line.h"

// The drawing commands of scene scripts (assets/pictures/README.md), each reading its values
// from the line. Filed by what they draw.
namespace froze::pictures {

// Sky and light: sky.cpp.
void gradient(SceneDrawing& scene, ScriptLine& line);
void glow(SceneDrawing& scene, ScriptLine& line);
void aurora(SceneDrawing& scene, ScriptLine& line);
void moon(SceneDrawing& scene, ScriptLine& line);

// Points scattered at random, sparing the calm areas: scattered_points.cpp.
void stars(SceneDrawing& scene, ScriptLine& line);
void bigStars(SceneDrawing& scene, ScriptLine& line);
void sparkles(SceneDrawing& scene, ScriptLine& line);
void flakes(SceneDrawing& scene, ScriptLine& line);

// The land and what stands on it: landscape.cpp.
void mountains(SceneDrawing& scene, ScriptLine& line);
void hill(SceneDrawing& scene, ScriptLine& line);
void tree(SceneDrawing& scene, ScriptLine& line);
void snowman(SceneDrawing& scene, ScriptLine& line);

// Shapes drawn over the scene: ornaments.cpp.
void panel(SceneDrawing& scene, ScriptLine& line);
void firework(SceneDrawing& scene, ScriptLine& line);
void fivePointStar(SceneDrawing& scene, ScriptLine& line);

// Big snowy letters: lettering.cpp.
void text(SceneDrawing& scene, ScriptLine& line);

}  // namespace froze::pictures
