/*
 * Copies argv from index 1 up to argc, without the program's name.
 */
#include "host/program_arguments.h"

namespace froze {

std::vector<std::string> programArguments(int argc, char** argv) { return {argv + 1, argv + argc}; }

}  // namespace froze
