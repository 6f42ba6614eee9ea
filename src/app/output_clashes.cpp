/*
 * Takes a snapshot of which file each source is, then compares the snapshots in pairs. The search
 * stops at the first clash and returns its complaint, so no result means that no compared pair
 * clashes.
 */
#include "app/output_clashes.h"

namespace froze {

namespace {

// Two reads may share a file and so may two shots, but a shot and a plain written file may not.
bool mayShare(RunFile::Use a, RunFile::Use b) {
    return (a == RunFile::Use::Read && b == RunFile::Use::Read) || (a == RunFile::Use::Shot && b == RunFile::Use::Shot);
}

std::optional<std::string> clashOf(const RunFile& a, const RunFile& b) {
    if (mayShare(a.use, b.use) || !a.identity.sameFileAs(b.identity)) return std::nullopt;
    // Two reads have already returned above, so if `a` is a read, `b` is an output. With a = Read
    // and b = Shot, `written` is b and the message says that b would overwrite a.
    const bool firstWritten = a.use != RunFile::Use::Read;
    const RunFile& written = firstWritten ? a : b;
    const RunFile& other = firstWritten ? b : a;
    const std::string clash = other.use == RunFile::Use::Read
                                  ? written.naming + " would overwrite " + other.naming
                                  : written.naming + " and " + other.naming + " are one file";
    return clash + ": give each output a file of its own";
}

}  // namespace

std::vector<RunFile> identifyRunFiles(const std::vector<RunFileSource>& sources) {
    std::vector<RunFile> files;
    for (const RunFileSource& source : sources) files.push_back({source.use, source.identify(), source.naming});
    return files;
}

std::optional<std::string> findOutputClash(const std::vector<RunFile>& files) {
    for (std::size_t i = 0; i < files.size(); ++i)
        for (std::size_t j = i + 1; j < files.size(); ++j)
            if (std::optional<std::string> clash = clashOf(files[i], files[j])) return clash;
    return std::nullopt;
}

std::optional<std::string> findClashWith(const RunFile& added, const std::vector<RunFile>& files) {
    for (const RunFile& file : files)
        if (std::optional<std::string> clash = clashOf(added, file)) return clash;
    return std::nullopt;
}

}  // namespace froze
