#pragma once
#include <optional>
#include <string>
#include <vector>

#include "host/file_identity.h"

namespace froze {

// A file that a run reads or writes, and how a message names it ("--trace 'run.txt'").
struct RunFile {
    enum class Use { Read, Written, Shot };  // shots may save to one file again and again
    Use use;
    FileIdentity identity;
    std::string naming;
};

// The complaint when a written file is one of the others (the same file, or the same place
// where it does not exist yet), so that writing it would destroy an input or mix two outputs.
std::optional<std::string> findOutputClash(const std::vector<RunFile>& files);

}  // namespace froze
