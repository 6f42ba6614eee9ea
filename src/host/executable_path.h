#pragma once
#include <filesystem>

namespace froze {

// The running program's own file, links resolved; empty when the system cannot tell.
std::filesystem::path runningExecutable();

}  // namespace froze
