// The console's requests arrive as the signals they stand for, and a closing console waits for
// the program's files. (wine delivers Ctrl+C alone, so the handler is called here directly.)
#include <gtest/gtest.h>
#include <windows.h>

#include <csignal>
#include <string>

#include "host/stop_signals.h"
#include "host/windows/console_requests.h"

namespace froze {
namespace {

TEST(WindowsStopSignals, EachConsoleRequestIsTheSignalItStandsFor) {
    struct Case {
        DWORD event;
        int signal;
        const char* name;
    };
    const Case cases[] = {
        {CTRL_C_EVENT, SIGINT, "SIGINT"}, {CTRL_BREAK_EVENT, SIGBREAK, "SIGBREAK"}, {CTRL_CLOSE_EVENT, 1, "SIGHUP"},
        {CTRL_LOGOFF_EVENT, 1, "SIGHUP"}, {CTRL_SHUTDOWN_EVENT, 1, "SIGHUP"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(signalOfConsoleRequest(c.event), c.signal) << c.event;
        EXPECT_EQ(std::string(stopSignalName(signalOfConsoleRequest(c.event))), c.name) << c.event;
    }
    EXPECT_EQ(signalOfConsoleRequest(7), 0);
    EXPECT_FALSE(noteStopRequest(7));
}

DWORD WINAPI closeTheConsole(void*) { return noteStopRequest(CTRL_CLOSE_EVENT) ? 0 : 1; }

// The system ends the process as soon as the handler returns: for a closing console it returns
// only when the files are finished (endBySignal says so) or the system's grace is nearly over.
TEST(WindowsStopSignals, AClosingConsoleIsHeldUntilTheFilesAreFinished) {
    catchStopSignals();
    const HANDLE console = CreateThread(nullptr, 0, closeTheConsole, nullptr, 0, nullptr);
    ASSERT_NE(console, nullptr);
    for (int waited = 0; stopSignal() == 0 && waited < 1000; ++waited) Sleep(10);
    ASSERT_EQ(stopSignal(), 1) << "the closing console's request was not noted within 10 s";
    EXPECT_EQ(WaitForSingleObject(console, 1000), static_cast<DWORD>(WAIT_TIMEOUT))
        << "the handler let the process end before its files were finished";
    ASSERT_EQ(WaitForSingleObject(console, 10000), WAIT_OBJECT_0) << "the handler held on beyond 10 s";
    DWORD handled = 1;
    GetExitCodeThread(console, &handled);
    EXPECT_EQ(handled, 0u);
    CloseHandle(console);
    releaseStopSignals();
}

}  // namespace
}  // namespace froze
