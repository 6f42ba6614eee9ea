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
        std::string error;
        if (!output.path || output.file.open(*output.path, error)) continue;
        abandon();
        return "cannot write " + std::string(output.what) + " " + quote(*output.path, quotedPath) + ": " + error;
    }
    return std::nullopt;
}

std::optional<std::string> SessionOutputs::start() {
    for (OutputFile* file : {&trace, &record}) {
        std::string error;
        if (file->start(error)) continue;
        abandon();
        return "cannot write " + quote(file->path(), quotedPath) + ": " + error;
    }
    wav.closeForLater();
    return std::nullopt;
}

void SessionOutputs::abandon() {
    for (OutputFile* file : {&trace, &record, &wav}) file->abandon();
}

}  // namespace froze
