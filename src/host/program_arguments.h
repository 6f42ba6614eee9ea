#pragma once
#include <string>
#include <vector>

namespace froze {

// The command line's arguments after the program's name, in UTF-8 whatever the system's own
// encoding of them.
std::vector<std::string> programArguments(int argc, char** argv);

}  // namespace froze
