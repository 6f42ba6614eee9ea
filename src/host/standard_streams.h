#pragma once

namespace froze {

// Makes sure that descriptors 0, 1 and 2 are open, on /dev/null where one was closed: otherwise
// the first file opened would take its number, and screen dumps or messages would land in it.
// False when that cannot be done.
bool openStandardDescriptors();

// While it lives, whatever the process writes to standard error goes nowhere. Libraries print
// their own diagnostics there (a sound library that finds no card, eight lines of them), which
// mean nothing to a player when the program copes and says so in a line of its own.
class StandardErrorMuted {
public:
    StandardErrorMuted();
    ~StandardErrorMuted();
    StandardErrorMuted(const StandardErrorMuted&) = delete;
    StandardErrorMuted& operator=(const StandardErrorMuted&) = delete;

private:
    int saved_ = -1;  // standard error as it was; -1 when it could not be muted
};

}  // namespace froze
