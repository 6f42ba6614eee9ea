/*
 * Takes the trace, the record and the WAV file through two passes, `open` and then `start`, each
 * stopping at the first file that fails. A failure in either pass abandons all three files before
 * its message is returned, so the caller need not call `abandon` itself.
 */
#include "app/session_outputs.h"

#include "common/escaped_text.h"

namespace froze {

std::optional<std::string> SessionOutputs::open(const Paths& paths) {
    struct Output {
        OutputFile& file;
        const std::optional<std::string>& path;
        const char* what;
    };
    const Output outputs[] = {
        {trace, paths.trace, "the trace file"}, {record, paths.record, "the record"}, {wav, paths.wav, "the WAV file"}};
    for (const Output& output : outputs) {
        if (!output.path) continue;
        std::string error;
        const OutputFile::Opening opening = output.file.open(*output.path, error);
        if (opening == OutputFile::Opening::Open) continue;
        abandon();
        if (opening == OutputFile::Opening::Locked) error = "another run is writing it";
        return "cannot write " + std::string(output.what) + " " + quote(*output.path, quotedPath) + ": " + error;
    }
    return std::nullopt;
}

std::optional<std::string> SessionOutputs::start() {
    // Files that `open` skipped for want of a path are asked too, so `start` on an unopened file
    // must succeed for the run to begin.
    for (OutputFile* file : {&trace, &record, &wav}) {
        std::string error;
        if (file->start(error)) continue;
        abandon();
        return "cannot write " + quote(file->path(), quotedPath) + ": " + error;
    }
    return std::nullopt;
}

void SessionOutputs::abandon() {
    // Those that had started already (a later one failed to) go too.
    for (OutputFile* file : {&trace, &record, &wav}) {
        file->abandon();
        file->discard();
    }
}

}  // namespace froze
