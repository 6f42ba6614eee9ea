#pragma once
#include <cstdio>
#include <memory>
#include <string>

#include "bench_support.h"
#include "platform/sdl/sdl_backend.h"

namespace froze::bench {

// The game's window in the folder of its files, or nullptr after saying why not.
inline std::unique_ptr<SdlBackend> openGameWindow(const char* benchmark) {
    if (!enterGameDirectory()) return nullptr;
    std::string error;
    std::unique_ptr<SdlBackend> backend = SdlBackend::open(OplCore::Nuked, error);
    if (!backend) std::fprintf(stderr, "%s: %s\n", benchmark, error.c_str());
    return backend;
}

}  // namespace froze::bench
