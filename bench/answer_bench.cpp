// How long the program keeps a person waiting around a second run into a
// text window that holds many rows (bench/text_window_bench.sh runs it):
//
//   answer_bench Vantorel.exe problem.vr [seconds]
//
// starts the program on the problem with /r, waits until the first run is
// over and its text window holds every kept row, then chooses Start and,
// for `seconds` (default 60) from then on, sends a message to the frame
// every 50 ms and times its answer. As soon as the run is over it reads the
// text window's whole text (which first puts every kept row into its
// control). Prints one line: the worst answer, the read, the rows read and
// the rows of the first run's window, in seconds and rows.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "command_ids.h"
#include "test_hooks.h"

namespace {

double Now() {
    static LARGE_INTEGER frequency;
    if (!frequency.QuadPart) QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return static_cast<double>(c.QuadPart) / static_cast<double>(frequency.QuadPart);
}

struct Search {
    DWORD pid;
    const char *cls;
    HWND found;
};

BOOL CALLBACK FindTop(HWND w, LPARAM lp) {
    auto *s = reinterpret_cast<Search *>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    char cls[64] = "";
    GetClassNameA(w, cls, sizeof cls);
    if (pid == s->pid && std::string(cls) == s->cls) {
        s->found = w;
        return FALSE;
    }
    return TRUE;
}

HWND FrameOf(DWORD pid) {
    Search s = {pid, "VR_Frame", nullptr};
    EnumWindows(FindTop, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

// The first text window's control, found anew each time: the program may
// replace it.
HWND TextControl(HWND frame) {
    HWND client = FindWindowExA(frame, nullptr, "MDIClient", nullptr);
    HWND text = client ? FindWindowExA(client, nullptr, "VR_Text", nullptr) : nullptr;
    return text ? FindWindowExA(text, nullptr, "RICHEDIT", nullptr) : nullptr;
}

// A question to the frame, waiting for its answer however long it takes.
LRESULT Ask(HWND frame, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutA(frame, message, wParam, lParam, SMTO_NORMAL, 3600000, &answer)) return -1;
    return static_cast<LRESULT>(answer);
}

bool RunOverAndShown(HWND frame) {
    return Ask(frame, kTestHookMessage, kTestHookRunsStarted) >= 1 && Ask(frame, kTestHookMessage, kTestHookRunning) == 0 &&
           Ask(frame, kTestHookMessage, kTestHookTextFeeds, 3) == 1;
}

size_t Rows(const std::string &text) {
    size_t rows = text.empty() ? 0 : 1;
    for (char c : text) rows += c == '\n';
    return rows;
}

std::string Read(HWND control) {
    const LRESULT length = SendMessageA(control, WM_GETTEXTLENGTH, 0, 0);
    std::string text(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
    // The first question may have given the control its rows anew.
    const LRESULT n = SendMessageA(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]));
    text.resize(static_cast<size_t>(n > 0 ? n : 0));
    return text;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "answer_bench: Vantorel.exe problem.vr [seconds]\n");
        return 2;
    }
    const double seconds = argc > 3 ? std::atof(argv[3]) : 60;
    // The program answers its test hooks only when asked to.
    SetEnvironmentVariableA("VR_TEST_HOOKS", "1");
    std::string command = std::string("\"") + argv[1] + "\" /r \"" + argv[2] + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        std::fprintf(stderr, "answer_bench: cannot start %s\n", argv[1]);
        return 1;
    }
    HWND frame = nullptr;
    while (!(frame = FrameOf(pi.dwProcessId)) && WaitForSingleObject(pi.hProcess, 100) == WAIT_TIMEOUT) {}
    int status = 1;
    if (frame) {
        while (!RunOverAndShown(frame)) Sleep(200);
        const size_t first = Rows(Read(TextControl(frame)));
        PostMessageA(frame, WM_COMMAND, IDM_START, 0);
        const double start = Now();
        double worst = 0;
        double read = -1;
        size_t rows = 0;
        // The text is read as soon as the run is over, before the program
        // has given the control its rows while idle.
        auto readWhenOver = [&] {
            if (read >= 0 || Ask(frame, kTestHookMessage, kTestHookRunning) != 0) return;
            const double asked = Now();
            rows = Rows(Read(TextControl(frame)));
            read = Now() - asked;
        };
        while (Now() - start < seconds) {
            const double asked = Now();
            Ask(frame, WM_NULL);
            if (Now() - asked > worst) worst = Now() - asked;
            readWhenOver();
            Sleep(50);
        }
        while (read < 0) {
            readWhenOver();
            Sleep(50);
        }
        std::printf("worst answer %.3f s, read %.3f s, %u rows read, %u rows after the first run\n", worst, read,
                    static_cast<unsigned>(rows), static_cast<unsigned>(first));
        status = 0;
    }
    TerminateProcess(pi.hProcess, 0);
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return status;
}
