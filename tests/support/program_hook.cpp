// Asks a running Vantorel through its test hooks (the program started with
// VR_TEST_HOOKS=1), for scripts that must not race the program:
//   program_hook run-over [seconds]   waits until a run has begun and ended
//   program_hook release              lets a held "/x" end go (VR_TEST_HOLD_EXIT=1)
// Exit code 0 when done, 1 when the time ran out or no frame answered.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "resource_ids.h"
#include "test_hooks.h"

namespace {

HWND Frame() { return FindWindowA("VR_Frame", nullptr); }

// -1 when no frame answers in time (a busy frame still answers in the end).
LRESULT Ask(int hook, LPARAM argument = 0) {
    HWND frame = Frame();
    DWORD_PTR answer = 0;
    if (!frame || !SendMessageTimeoutA(frame, kTestHookMessage, hook, argument, SMTO_ABORTIFHUNG, 30000, &answer))
        return -1;
    return static_cast<LRESULT>(answer);
}

// A run counts once one has begun; it is over when none runs and Stop is
// greyed again, the last of the menus given back.
bool WaitRunOver(DWORD timeoutMs) {
    for (DWORD t0 = GetTickCount(); GetTickCount() - t0 < timeoutMs; Sleep(100)) {
        const LRESULT started = Ask(kTestHookRunsStarted);
        if (started <= 0) continue;
        if (Ask(kTestHookRunning) != 0) continue;
        const LRESULT stop = Ask(kTestHookMenuState, IDM_STOP);
        if (stop != -1 && (stop & MF_GRAYED)) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc >= 2 && std::strcmp(argv[1], "run-over") == 0) {
        const DWORD seconds = argc >= 3 ? static_cast<DWORD>(std::atoi(argv[2])) : 600;
        return WaitRunOver(seconds * 1000) ? 0 : 1;
    }
    if (argc == 2 && std::strcmp(argv[1], "release") == 0) return Ask(kTestHookReleaseExit) == 1 ? 0 : 1;
    return 1;
}
