#pragma once
#include <string>

namespace froze {

// The program keeps text and file names in UTF-8; Windows' own calls take UTF-16.
std::wstring wideFromUtf8(const std::string& text);
std::string utf8FromWide(const std::wstring& text);

}  // namespace froze
