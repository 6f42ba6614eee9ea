/*
 * Repaints the playing screen in one pass: clears it, fills a band of clouds, then prints the
 * title and the status text. No cursor position is set here, so the printed pieces follow one
 * another and their order is the layout. Each call also moves the clouds on to their next colour,
 * which the game state keeps between calls. The flake and the target are wiped by the clear and
 * not redrawn here, so the caller places them afterwards.
 */
#include "game/play/game_scene.h"

#include <array>

#include "common/rounding.h"
#include "game/state/program.h"

namespace froze {

namespace {

// The fill point is kept apart from the centre because circles overlap. The fifth centre, (215,
// 40), is 25 from (200, 60) and so inside the first circle of radius 30; its fill point (215, 33)
// is about 31 away and still unfilled.
struct Cloud {
    int x, y, radius, fillX, fillY;
};

// Each fill point lies inside its own circle and outside the ones before it, so the band
// fills as one shape.
constexpr std::array<Cloud, 18> cloudBand{{
    {200, 60, 30, 200, 60},
    {150, 55, 25, 140, 55},
    {175, 40, 25, 175, 40},
    {170, 70, 20, 170, 75},
    {215, 40, 20, 215, 33},
    {300, 50, 20, 300, 50},
    {310, 60, 25, 310, 70},
    {315, 40, 20, 315, 35},
    {335, 35, 25, 340, 30},
    {340, 65, 15, 340, 60},
    {360, 50, 25, 360, 50},
    {500, 50, 30, 500, 50},
    {460, 40, 25, 460, 40},
    {440, 35, 15, 430, 35},
    {480, 25, 15, 480, 20},
    {530, 40, 20, 530, 35},
    {550, 55, 25, 550, 55},
    {570, 30, 25, 570, 30},
}};

constexpr int statusColour = 4;
constexpr int accentColour = 15;

// Cycles 15, 7, 8 and back to 15. Exact comparison works because small whole numbers are exact in
// a float; a value outside the cycle is returned unchanged and would stay for good.
float nextSceneColour(float colour) {
    if (colour == 15.0f) return 7.0f;
    if (colour == 8.0f) return 15.0f;
    if (colour == 7.0f) return 8.0f;
    return colour;
}

// Only the last piece ends the line, so the pieces join into one title while the R and Z take the
// accent colour.
void drawTitle(Machine& machine, bool practice) {
    machine.setTextColour(statusColour);
    machine.printText("                              Tund", false);
    machine.setTextColour(accentColour);
    machine.printText("R", false);
    machine.setTextColour(statusColour);
    machine.printText(practice ? "lia Fro" : "alia Fro", false);
    machine.setTextColour(accentColour);
    machine.printText("Z", false);
    machine.setTextColour(statusColour);
    machine.printText("e ", true);
}

void drawGameStatus(Machine& machine, const Program& program) {
    machine.printText("Level: ", false);
    machine.printNumber(program.settings.levelNumber);
    machine.printText("Score%", false);
    machine.printNumber(program.game.score);
    machine.printText("Flakes left: ", false);
    machine.printNumber(program.game.flakesLeft);
    machine.printText("(Q)uit", true);
}

// \x18 and \x19 are the up and down arrows of the PC character set (code page 437).
void drawPracticeStatus(Machine& machine, const Program& program) {
    machine.printText("Score%", false);
    machine.printNumber(program.game.score);
    machine.printText("(Q)uit", true);
    machine.printText("\x18 Speed Up!", true);
    machine.printText("\x19 Slow Down!", true);
    machine.printText("Speed: ", false);
    machine.printNumber(program.game.practiceSpeed);
}

}  // namespace

void drawGameScene(Program& program, bool practice) {
    Machine& machine = program.machine;
    machine.clearScreen();
    // Stepped before drawing, so a game state that starts at 15 shows its first clouds in 7.
    program.game.sceneColour = nextSceneColour(program.game.sceneColour);
    machine.setTextColour(roundHalfEven(program.game.sceneColour));
    for (const Cloud& cloud : cloudBand) {
        machine.drawCircle(cloud.x, cloud.y, cloud.radius);
        // Filled before the next circle is drawn, since a later outline crossing this one could
        // stop the fill part way.
        machine.floodFill(cloud.fillX, cloud.fillY);
    }
    drawTitle(machine, practice);
    machine.setTextColour(statusColour);
    if (practice)
        drawPracticeStatus(machine, program);
    else
        drawGameStatus(machine, program);
}

}  // namespace froze
