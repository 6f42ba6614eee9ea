#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "support/fake_backend.h"

namespace froze::testing {

// A backend under which every file the program opens is cut to `keptBytes` right after the open
// has taken its length and before the first byte is read: a file that shrinks under its reader,
// at the same moment every time.
class ShrinkingFileBackend : public FakeBackend {
public:
    explicit ShrinkingFileBackend(std::uintmax_t keptBytes) : keptBytes_(keptBytes) {}
    void fileOpened(const std::string& name) override {
        std::error_code ignored;
        if (std::filesystem::file_size(name, ignored) > keptBytes_) std::filesystem::resize_file(name, keptBytes_);
    }

private:
    std::uintmax_t keptBytes_;
};

}  // namespace froze::testing
