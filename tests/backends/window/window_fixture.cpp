/*
 * Gives each window test a virtual X screen and a temporary folder, and gathers pictures and
 * traces when the test fails. SetUp starts the first screen and makes it current; a test may add
 * screens and register evidence, which refers to its screen without owning it. TearDown therefore
 * depends on order: failures are saved while screens and folder still exist, then evidence goes,
 * then screens, then the folder.
 */
#include "window_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <utility>

namespace froze::testing {

FailureEvidence::FailureEvidence(const VirtualScreen& screen, std::filesystem::path trace, std::string label)
    : screen_(screen), trace_(std::move(trace)), label_(std::move(label)) {}

void FailureEvidence::setWindow(Window window) { window_ = window; }

void FailureEvidence::look() {
    if (!window_ || screen_.display() == nullptr) return;
    // A failed capture leaves the earlier picture in place, so a window that is gone by teardown
    // can still be shown as it last looked.
    if (std::optional<WindowPicture> now = captureVisiblePart(screen_.display(), *window_)) picture_ = std::move(now);
}

std::string FailureEvidence::save(const std::filesystem::path& folder) {
    std::string saved;
    // The label alone names the files, "game" giving game.png and game.trace, so evidence within
    // one test needs distinct labels.
    if (picture_ && savePicture(*picture_, folder / (label_ + ".png")))
        saved += " " + (folder / (label_ + ".png")).string();
    std::error_code error;
    const std::filesystem::path trace = folder / (label_ + ".trace");
    // With the error_code overload a missing trace is merely left out of the list instead of
    // throwing during teardown.
    if (std::filesystem::copy_file(trace_, trace, std::filesystem::copy_options::overwrite_existing, error))
        saved += " " + trace.string();
    return saved;
}

namespace {

const std::pair<const char*, const char*> ownFolders[] = {{"XDG_CONFIG_HOME", "configuration"},
                                                          {"XDG_CACHE_HOME", "cache"}};

}  // namespace

void WindowTest::SetUp() {
    if (access(xvfbPath, X_OK) != 0) GTEST_SKIP() << "no Xvfb to open a window on";
    screens_.push_back(std::make_unique<VirtualScreen>());
    if (screen().name().empty()) GTEST_SKIP() << "Xvfb is there but would not start";
    ASSERT_NE(display(), nullptr) << "no connection to the virtual screen " << screen().name();
    screen().makeCurrent();
    folder_.emplace("window");
    // The games and window managers the test starts keep their settings and caches in its
    // folder: the player's own settings neither steer a test nor take what a test changed, and
    // nothing is left in the home folder.
    for (const auto& [name, subfolder] : ownFolders) {
        // Copied into the map before setenv, which may invalidate the pointer that getenv
        // returned.
        if (const char* before = std::getenv(name)) foldersBefore_[name] = before;
        setenv(name, (folder().path() / subfolder).c_str(), 1);
    }
}

VirtualScreen& WindowTest::addScreen(const std::string& size, const std::vector<std::string>& options) {
    VirtualScreen& added = *screens_.emplace_back(std::make_unique<VirtualScreen>(size, options));
    // ASSERT_NE cannot be used in a function that returns a value, so callers check display()
    // themselves before relying on it.
    EXPECT_NE(added.display(), nullptr) << "another virtual screen (" << size << ") would not start";
    added.makeCurrent();
    return added;
}

FailureEvidence& WindowTest::keepEvidence(const VirtualScreen& screen, const std::filesystem::path& trace,
                                          const std::string& label) {
    // A list keeps the returned reference valid as more evidence is added, and builds in place
    // what cannot be copied.
    return evidence_.emplace_back(screen, trace, label);
}

void WindowTest::TearDown() {
    if (HasFailure()) saveFailure();
    evidence_.clear();
    // The screens end last to first: a window manager before the server under it.
    while (!screens_.empty()) screens_.pop_back();
    folder_.reset();
    for (const auto& [name, subfolder] : ownFolders) {
        if (const auto before = foldersBefore_.find(name); before != foldersBefore_.end())
            setenv(name, before->second.c_str(), 1);
        else
            unsetenv(name);
    }
    foldersBefore_.clear();
}

void WindowTest::saveFailure() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::filesystem::path folder =
        std::filesystem::path(FROZE_FAILURE_DIR) / (std::string(test->test_suite_name()) + "." + test->name());
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::string saved;
    int number = 0;
    for (const std::unique_ptr<VirtualScreen>& each : screens_) {
        // Counted before the skip, so numbers follow starting order: if the second of three
        // screens has no display, the files are screen-1.png and screen-3.png.
        ++number;
        if (each->display() == nullptr) continue;
        const std::optional<WindowPicture> whole = captureWindow(each->display(), DefaultRootWindow(each->display()));
        const std::filesystem::path path = folder / ("screen-" + std::to_string(number) + ".png");
        if (whole && savePicture(*whole, path)) saved += " " + path.string();
    }
    for (FailureEvidence& each : evidence_) {
        each.look();
        saved += each.save(folder);
    }
    std::cerr << "window test failed: saved" << (saved.empty() ? " nothing (no screen, no trace)" : saved) << "\n";
}

}  // namespace froze::testing
