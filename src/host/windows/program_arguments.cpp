#include "host/program_arguments.h"

#include <windows.h>

#include "host/windows/wide_text.h"

namespace froze {

// argv holds the arguments in the ANSI code page, which cannot spell every file name: they are
// read again from the wide command line.
std::vector<std::string> programArguments(int, char**) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int index = 1; wide && index < count; ++index) arguments.push_back(utf8FromWide(wide[index]));
    LocalFree(wide);
    return arguments;
}

}  // namespace froze
