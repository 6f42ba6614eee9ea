#pragma once
// What every window test stands on: a virtual screen of its own, started before the test and
// ended after it, a folder for its files, and what a failing test leaves behind to mend it by.
#include <gtest/gtest.h>

#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "virtual_screen.h"

namespace froze::testing {

// A window's last picture and the game's trace, saved should the test fail.
class FailureEvidence {
public:
    FailureEvidence(const VirtualScreen& screen, std::filesystem::path trace, std::string label);
    FailureEvidence(const FailureEvidence&) = delete;
    FailureEvidence& operator=(const FailureEvidence&) = delete;

    void setWindow(Window window);
    // Takes the window's picture now: the one saved, should the test fail later.
    void look();
    // Into `folder` as LABEL.png and LABEL.trace; the files saved, each after a space.
    std::string save(const std::filesystem::path& folder);

private:
    const VirtualScreen& screen_;
    std::filesystem::path trace_;
    std::string label_;
    std::optional<Window> window_;
    std::optional<WindowPicture> picture_;
};

// Skipped where Xvfb is missing or will not start. When the test has failed, each screen's picture
// and the evidence kept go to Testing/window-failures/SUITE.TEST/ beside ctest's log.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The screen started for the test, which the programs it starts open their windows on.
    VirtualScreen& screen() { return *screens_.front(); }
    Display* display() { return screen().display(); }
    // Another screen, current from now on: for two at once, or a fresh one for each case.
    VirtualScreen& addScreen(const std::string& size = "800x600x24", const std::vector<std::string>& options = {});
    // The test's files; kept until what a failure leaves is saved.
    const TempFolder& folder() const { return *folder_; }
    // Saves the trace at `trace`, and the last look at the window it is given, if the test fails.
    FailureEvidence& keepEvidence(const VirtualScreen& screen, const std::filesystem::path& trace,
                                  const std::string& label = "game");

private:
    void saveFailure();

    std::list<std::unique_ptr<VirtualScreen>> screens_;
    std::list<FailureEvidence> evidence_;
    std::optional<TempFolder> folder_;
    std::map<std::string, std::string> foldersBefore_;
};

}  // namespace froze::testing
