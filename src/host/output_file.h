#pragma once
#include <cstdio>
#include <string>

namespace froze {

// A file that the command line names for writing (the trace, the record, the WAV recording). It
// is opened once, when the command line is checked, creating it when missing, so that a name
// that cannot be written is found before the program starts, and kept open to the end (a pipe's
// reader sees one writer). It is locked against another run writing it at the same time. An
// existing file is emptied only when the run really starts. A start that fails removes what it
// created and leaves the rest as it was.
class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    enum class Opening { Open, Failed, Locked };
    // Failed, with the reason in `error`, when the file cannot be opened for writing; Locked
    // when another program holds the file's lock (another run writes it).
    Opening open(const std::string& path, std::string& error);
    // The run starts: the file is emptied and becomes stream(); true when it was never opened.
    bool start(std::string& error);
    std::FILE* stream() const { return stream_; }
    // The start failed: a file that open() created goes again, if it is still empty.
    void abandon();
    // Closes the stream that start() gave; false when what was written did not all reach the file.
    bool finish();
    // As finish(), for a file of lines (the trace, the record): one that failed part way is cut
    // back to its last whole line, so that a record stays one that replays as far as it goes;
    // one that this run made and that keeps no whole line goes. errno is left as the failure set it.
    bool finishWholeLines();
    // The file failed and holds nothing worth keeping: closed, and removed when open() made it.
    void discard();

    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string createdPath_;  // where open() created the file: through a link, its target
    int descriptor_ = -1;
    bool created_ = false;
    std::FILE* stream_ = nullptr;
};

}  // namespace froze
