#pragma once
#include <functional>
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

// A file of the run by the way to tell which file it is: told anew at each look, since the run
// creates its outputs and a shot: read while it runs comes at any moment.
struct RunFileSource {
    RunFile::Use use;
    std::function<FileIdentity()> identify;
    std::string naming;
};

// What each of `sources` is at this moment.
std::vector<RunFile> identifyRunFiles(const std::vector<RunFileSource>& sources);

// The complaint when a written file is one of the others (the same file, or the same place
// where it does not exist yet), so that writing it would destroy an input or mix two outputs.
std::optional<std::string> findOutputClash(const std::vector<RunFile>& files);

// The same complaint for one more file, `added`, against `files` alone.
std::optional<std::string> findClashWith(const RunFile& added, const std::vector<RunFile>& files);

}  // namespace froze
