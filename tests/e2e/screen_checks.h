#pragma once
#include <string>

#include "support/run_froze.h"

namespace froze::e2e {

std::string repeated(const std::string& piece, int times);
// The `attrs` cells of `text` printed in attribute `attribute`: blanks read as 00.
std::string attrsOf(const std::string& text, const std::string& attribute);

// The closing notice of every normal end: 22 full-width coloured rows on the text screen.
void expectExitScreen(const testing::ScreenDump& text, const testing::ScreenDump& attrs);

// The main menu as it opens: "1)Begin Game" highlighted, over the title picture.
void expectFreshMainMenu(const testing::ScreenDump& text, const testing::ScreenDump& attrs);

}  // namespace froze::e2e
