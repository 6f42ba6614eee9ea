/*
 * Suspends the C++ caller until the promise from the page's waitForWatcher resolves.
 */
#include "backends/web/watch_gate.h"

#include <emscripten.h>

namespace {

EM_ASYNC_JS(void, froze_page_wait_for_watcher, (), { await Module.frozePage.waitForWatcher(); });

}  // namespace

namespace froze {

void waitForTheWatcher() { froze_page_wait_for_watcher(); }

}  // namespace froze
