#pragma once
#include <string>

namespace froze {

class Screen;

// The unscaled screen as an indexed-colour PNG: each pixel value its attribute, the palette the
// current one at 8 bits. Returns false (and writes nothing usable) when the file cannot be written.
bool writeScreenPng(const Screen& screen, const std::string& path);

}  // namespace froze
