/*
 * Walks the pairs of a run's files and words a complaint about the first two that are one file
 * although their uses do not allow sharing.
 */
#include "app/output_clashes.h"

namespace froze {

namespace {

bool mayShare(RunFile::Use a, RunFile::Use b) {
    return (a == RunFile::Use::Read && b == RunFile::Use::Read) || (a == RunFile::Use::Shot && b == RunFile::Use::Shot);
}

}  // namespace

std::optional<std::string> findOutputClash(const std::vector<RunFile>& files) {
    for (std::size_t i = 0; i < files.size(); ++i) {
        for (std::size_t j = i + 1; j < files.size(); ++j) {
            if (mayShare(files[i].use, files[j].use) || !files[i].identity.sameFileAs(files[j].identity)) continue;
            // Two reads were skipped above, so at least one of the pair is an output and `written`
            // never names an input. With {Read, Written} the two change places and the message
            // begins with the second file.
            const bool firstWritten = files[i].use != RunFile::Use::Read;
            const RunFile& written = firstWritten ? files[i] : files[j];
            const RunFile& other = firstWritten ? files[j] : files[i];
            const std::string clash = other.use == RunFile::Use::Read
                                          ? written.naming + " would overwrite " + other.naming
                                          : written.naming + " and " + other.naming + " are one file";
            return clash + ": give each output a file of its own";
        }
    }
    return std::nullopt;
}

}  // namespace froze
