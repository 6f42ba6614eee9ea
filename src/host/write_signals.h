#pragma once

namespace froze {

// A write to a pipe whose reader has gone (SIGPIPE) or past the file-size limit (SIGXFSZ) fails
// with its reason instead of ending the process on the spot: the run then ends as for any output
// that cannot be written, with its other files finished and one line that says why.
void failWritesInsteadOfDying();

}  // namespace froze
