#pragma once
#include <string>

namespace froze {

class Screen;

// The unscaled screen as an indexed-colour PNG: each pixel value its attribute, the palette the
// current one at 8 bits. Returns false, with errno saying why, when the file cannot be written: a
// file that the write created is removed again, so that no half picture is left.
bool writeScreenPng(const Screen& screen, const std::string& path);

}  // namespace froze
