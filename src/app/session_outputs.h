#pragma once
#include <optional>
#include <string>

#include "host/output_file.h"

namespace froze {

// The files a run writes, by the names the command line gives. They are opened before the run,
// creating what is missing, so that a name that cannot be written (or that another run writes)
// is found before anything happens; they are emptied only when the run starts, and a start that
// fails leaves none of them created.
struct SessionOutputs {
    struct Paths {
        std::optional<std::string> trace;
        std::optional<std::string> record;
        std::optional<std::string> wav;
    };

    // Why one cannot be opened, or nothing.
    std::optional<std::string> open(const Paths& paths);
    // The run starts. Why one cannot be emptied, or nothing; after a failure none is left created.
    std::optional<std::string> start();
    // The run does not start: what open() created goes again.
    void abandon();

    OutputFile trace;
    OutputFile record;
    OutputFile wav;
};

}  // namespace froze
