// The platform services of engine/platform.h on real Win32 calls.
#include "platform_win32.h"

#include "command_state.h"  // CommandOfChoice
#include "graph_batch.h"
#include "msgbox_win32.h"
#include "platform.h"
#include "run_host.h"
#include "ui_lock.h"

namespace {

int MessageBoxOnScreen(const char *text, const char *caption, unsigned style, int helpId) {
    // A box in a run shows over everything the run gave the windows so far.
    if (gRunHost.flushRunOutput) gRunHost.flushRunOutput(1);
    SuspendGraphBatch();
    const int answer = ShowWin32MessageBox(text, caption, style, helpId);
    ResumeGraphBatch();
    return answer;
}

// Keys pressed while a paste or a save of points drains the queue still
// reach the frame's commands, as from the main loop.
void PumpWaitingMessages() {
    SuspendGraphBatch();
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Left for the main loop, which would otherwise never end.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        if (TakenByAccelerators(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    ResumeGraphBatch();
}

void SetChoiceOnMenu(RunChoice choice, bool enabled) {
    if (!gFrameWindow) return;
    if (HMENU menu = GetMenu(gFrameWindow))
        EnableMenuItem(menu, static_cast<UINT>(CommandOfChoice(choice)),
                       MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

int LoadStringResource(int id, char *buffer, int size) {
    if (size <= 0) return 0;
    int length = LoadStringA(GetModuleHandleA(nullptr), static_cast<UINT>(id), buffer, size);
    if (length <= 0) buffer[0] = 0;
    return length;
}

// Written while writable, then made runnable and no longer writable.
void *AllocateRunnableCode(const void *bytes, unsigned size) {
    void *code = VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!code) return nullptr;
    CopyMemory(code, bytes, size);
    DWORD old;
    if (!VirtualProtect(code, size, PAGE_EXECUTE_READ, &old)) {
        VirtualFree(code, 0, MEM_RELEASE);
        return nullptr;
    }
    FlushInstructionCache(GetCurrentProcess(), code, size);
    return code;
}

void FreeRunnableCode(void *code, unsigned) { VirtualFree(code, 0, MEM_RELEASE); }

}  // namespace

void InstallWin32PlatformHost() {
    gPlatformHost.messageBox = MessageBoxOnScreen;
    gPlatformHost.pumpMessages = PumpWaitingMessages;
    gPlatformHost.setChoiceState = SetChoiceOnMenu;
    gPlatformHost.loadString = LoadStringResource;
    gPlatformHost.compilerErrorDialog = ShowCompilerErrorDialog;
    gPlatformHost.channelDialog = ShowChannelDialog;
    gPlatformHost.inputDialog = ShowInputValueDialog;
    gPlatformHost.allocateCode = AllocateRunnableCode;
    gPlatformHost.freeCode = FreeRunnableCode;
    gPlatformHost.memoryExhausted = ShowMemoryExhausted;
}
