#pragma once
#include <memory>
#include <string>

#include "machine/backend.h"
#include "sound/mixer.h"

namespace froze {

// Where the game's keys come from: the page's own events, or a record being watched, whose keys
// are due at their recorded times whatever the page does.
enum class WebKeys { FromPage, FromRecord };

// The browser backend: the page's canvas, its key events (and on-screen keys), Web Audio. Waits
// hand control back to the browser (Asyncify), so the page stays responsive while the game runs
// as the one straight-line program it is everywhere else.
class WebBackend : public Backend {
public:
    explicit WebBackend(OplCore core, WebKeys keys = WebKeys::FromPage);
    ~WebBackend() override;
    WebBackend(const WebBackend&) = delete;
    WebBackend& operator=(const WebBackend&) = delete;

    void attach(const Screen& screen, KeyInput& keys) override;
    double now() override;
    double startTimeOfDay() override;
    void waitUntil(double deadline) override;
    void keyboardRead(bool waitingForPress) override;
    SoundSink& sound() override;
    void fileWanted(const std::string& name) override;

    // After the program has ended: shows the final screen and tells the page, with the file that
    // holds the session's record if there is one.
    void finish(int status, const char* recordFile);

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace froze
