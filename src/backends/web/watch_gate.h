#pragma once

namespace froze {

// Holds a watched record's start until the viewer's first key or tap, which also starts its
// sound: the page asks for it only once the record has been found good.
void waitForTheWatcher();

}  // namespace froze
