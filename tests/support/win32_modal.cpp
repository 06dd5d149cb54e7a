#include "win32_modal.h"

#include <cstdio>
#include <cstdlib>

namespace {

std::string WindowText(HWND w) {
    std::string text(static_cast<size_t>(GetWindowTextLengthA(w)) + 1, '\0');
    const int n = GetWindowTextA(w, &text[0], static_cast<int>(text.size()));
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return text;
}

// Read without a message to the dialog's thread: a static's or a button's
// text is the window's own, and a message across threads can meet the
// dialog between its states.
std::string StoredText(HWND w) {
    WCHAR wide[1024] = L"";
    InternalGetWindowText(w, wide, 1024);
    char text[2048] = "";
    WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
    return text;
}

HWND gModelessToIgnore;
const char *gCaptionToIgnore;

bool Ignored(HWND w) {
    if (w == gModelessToIgnore) return true;
    if (!gCaptionToIgnore) return false;
    // Read without a message to the dialog's thread, which may be busy.
    return StoredText(w) == gCaptionToIgnore;
}

BOOL CALLBACK FindDialog(HWND w, LPARAM found) {
    char cls[32];
    if (!Ignored(w) && IsWindowVisible(w) && GetClassNameA(w, cls, sizeof cls) && lstrcmpA(cls, "#32770") == 0) {
        *reinterpret_cast<HWND *>(found) = w;
        return FALSE;
    }
    return TRUE;
}

const int kBoxIconId = 0x440;  // every system message box has its icon control

}  // namespace

bool IsBoxText(HWND w) {
    char cls[32] = "";
    GetClassNameA(w, cls, sizeof cls);
    if (lstrcmpiA(cls, "Static") != 0) return false;
    const int id = GetDlgCtrlID(w);
    return id == 0xFFFF || (id != kBoxIconId && GetDlgItem(GetParent(w), kBoxIconId) != nullptr);
}

namespace {

BOOL CALLBACK FindBoxText(HWND w, LPARAM found) {
    if (!IsBoxText(w)) return TRUE;
    *reinterpret_cast<bool *>(found) = true;
    return FALSE;
}

bool HasBoxText(HWND dialog) {
    bool found = false;
    EnumChildWindows(dialog, FindBoxText, reinterpret_cast<LPARAM>(&found));
    return found;
}

BOOL CALLBACK ReadChild(HWND w, LPARAM capture) {
    ModalCapture *c = reinterpret_cast<ModalCapture *>(capture);
    char cls[32];
    GetClassNameA(w, cls, sizeof cls);
    const int id = GetDlgCtrlID(w);
    const bool plain = lstrcmpiA(cls, "Button") == 0 || lstrcmpiA(cls, "Static") == 0;
    const std::string text = plain ? StoredText(w) : WindowText(w);
    // A box may hold more than one static of this id (an empty twin beside
    // the text): the first that shows text is the box's text.
    if (IsBoxText(w) && c->text.empty()) c->text = text;
    else if (lstrcmpiA(cls, "Button") == 0) c->buttons.push_back(text);
    if (id != 0xFFFF || !text.empty() || !c->controlTexts.count(id)) c->controlTexts[id] = text;
    if (lstrcmpiA(cls, "Edit") == 0) {
        DWORD start = 0, end = 0;
        SendMessageA(w, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        c->editSelections[id] = {static_cast<int>(start), static_cast<int>(end)};
        c->editLineCounts[id] = static_cast<int>(SendMessageA(w, EM_GETLINECOUNT, 0, 0));
    }
    return TRUE;
}

BOOL CALLBACK ReadBoxText(HWND w, LPARAM text) {
    std::string &found = *reinterpret_cast<std::string *>(text);
    if (IsBoxText(w) && found.empty()) found = StoredText(w);
    return found.empty();
}

// Every child as the log shows it: id, class, style and text.
BOOL CALLBACK DescribeChild(HWND w, LPARAM out) {
    char cls[32] = "";
    GetClassNameA(w, cls, sizeof cls);
    char line[160];
    std::snprintf(line, sizeof line, " [%d %s %08lx%s \"%.60s\"]", GetDlgCtrlID(w), cls,
                  static_cast<unsigned long>(GetWindowLongA(w, GWL_STYLE)), IsWindowVisible(w) ? "" : " hidden",
                  StoredText(w).c_str());
    *reinterpret_cast<std::string *>(out) += line;
    return TRUE;
}

BOOL CALLBACK CountChild(HWND, LPARAM count) {
    ++*reinterpret_cast<int *>(count);
    return TRUE;
}

// The next dialog other than previous, until the caller is done (one more
// look then) or the time is up.
HWND WaitForDialog(DWORD thread, DWORD timeoutMs, HWND previous, volatile LONG *done) {
    DWORD start = GetTickCount();
    HWND dialog = nullptr;
    while (GetTickCount() - start < timeoutMs) {
        const bool last = *done != 0;
        dialog = nullptr;
        EnumThreadWindows(thread, FindDialog, reinterpret_cast<LPARAM>(&dialog));
        if (dialog && dialog != previous) return dialog;
        if (last) break;
        Sleep(20);
    }
    return nullptr;
}

}  // namespace

ModalAnswerer::ModalAnswerer(int buttonId, DWORD timeoutMs)
    : target_(GetCurrentThreadId()), button_(buttonId), timeout_(timeoutMs) {
    thread_ = CreateThread(nullptr, 0, Watch, this, 0, nullptr);
}

ModalAnswerer::~ModalAnswerer() { Result(); }

const ModalCapture &ModalAnswerer::Result() {
    InterlockedExchange(&done_, 1);
    if (thread_) {
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        thread_ = nullptr;
    }
    return capture_;
}

// A box is found as soon as it is visible, which is before it is activated:
// the program relabels a message box's buttons on its activation, and under
// load the text may still be on its way. Wait (bounded) until the dialog is
// its thread's active window and its text control, if it has one, holds
// text, then read it all. A machine busy with parallel tests may take
// seconds for that.
static void AwaitSettled(HWND dialog) {
    const DWORD thread = GetWindowThreadProcessId(dialog, nullptr);
    const DWORD limit = std::getenv("VR_EMULATED") ? 30000 : 10000;
    // A sent message is taken only where the dialog's thread waits for
    // messages, which is after the dialog's creation and initialisation
    // are over: the first sign of a built dialog that needs no timing.
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(dialog, WM_NULL, 0, 0, SMTO_NORMAL, limit, &ignored);
    const DWORD start = GetTickCount();
    bool active = false, filled = false;
    int children = -1, steadyLooks = 0;
    while (!(active && filled) && IsWindow(dialog) && GetTickCount() - start < limit) {
        GUITHREADINFO info = {};
        info.cbSize = sizeof info;
        // A dialog that never becomes active (no focus to take) is read
        // after two seconds all the same.
        active = (GetGUIThreadInfo(thread, &info) && info.hwndActive == dialog) || GetTickCount() - start > 2000;
        // A dialog without controls yet is still being built (or torn down);
        // one whose controls still come (a box's text among them) is too:
        // the count must hold over a few looks.
        int count = 0;
        EnumChildWindows(dialog, CountChild, reinterpret_cast<LPARAM>(&count));
        steadyLooks = count == children ? steadyLooks + 1 : 0;
        children = count;
        std::string text;
        EnumChildWindows(dialog, ReadBoxText, reinterpret_cast<LPARAM>(&text));
        filled = (count > 0 && steadyLooks >= 3 && (!HasBoxText(dialog) || !text.empty())) ||
                 GetTickCount() - start > 2000;
        if (!(active && filled)) Sleep(20);
    }
}

static ModalCapture Capture(HWND dialog) {
    AwaitSettled(dialog);
    ModalCapture c;
    c.found = true;
    c.window = dialog;
    c.caption = WindowText(dialog);
    EnumChildWindows(dialog, ReadChild, reinterpret_cast<LPARAM>(&c));
    // A box's text control can be read between its states: every control of
    // the text's id is read again (bounded) until one shows its text.
    if (c.text.empty() && HasBoxText(dialog)) {
        for (int i = 0; i < 100 && c.text.empty() && IsWindow(dialog); ++i) {
            EnumChildWindows(dialog, ReadBoxText, reinterpret_cast<LPARAM>(&c.text));
            if (c.text.empty()) Sleep(20);
        }
    }
    // The box's text under the id tests read it by, whatever id it came with.
    if (!c.text.empty() && c.controlTexts[0xFFFF].empty()) c.controlTexts[0xFFFF] = c.text;
    // A box read without its text: what the watcher saw goes to the log, for
    // the test that fails on it.
    if (c.text.empty() && (HasBoxText(dialog) || GetDlgItem(dialog, kBoxIconId))) {
        std::string children;
        EnumChildWindows(dialog, DescribeChild, reinterpret_cast<LPARAM>(&children));
        std::fprintf(stderr, "modal watcher: \"%s\" (%s, %s) shows no text:%s\n", c.caption.c_str(),
                     IsWindow(dialog) ? "still there" : "gone", IsWindowVisible(dialog) ? "visible" : "hidden",
                     children.c_str());
    }
    return c;
}

DWORD WINAPI ModalAnswerer::Watch(LPVOID param) {
    ModalAnswerer *self = static_cast<ModalAnswerer *>(param);
    HWND dialog = nullptr, gone = nullptr;
    while ((dialog = WaitForDialog(self->target_, self->timeout_, gone, &self->done_))) {
        self->capture_ = Capture(dialog);
        // A dialog that went away while it was read was on its way out (a
        // box being closed): what it showed is not the box awaited.
        if (IsWindow(dialog)) break;
        gone = dialog;
        self->capture_ = ModalCapture();
    }
    if (!dialog) {
        if (!self->done_)
            std::fprintf(stderr, "modal watcher: no dialog within %lu ms\n", static_cast<unsigned long>(self->timeout_));
        return 0;
    }
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(self->button_, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, self->button_)));
    return 0;
}

ModalScript::ModalScript(std::vector<ModalStep> steps, DWORD timeoutMs)
    : target_(GetCurrentThreadId()), steps_(std::move(steps)), timeout_(timeoutMs) {
    thread_ = CreateThread(nullptr, 0, Watch, this, 0, nullptr);
}

ModalScript::~ModalScript() { Results(); }

const std::vector<ModalCapture> &ModalScript::Results() {
    InterlockedExchange(&done_, 1);
    if (thread_) {
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        thread_ = nullptr;
    }
    return captures_;
}

DWORD WINAPI ModalScript::Watch(LPVOID param) {
    ModalScript *self = static_cast<ModalScript *>(param);
    HWND previous = nullptr;
    for (const ModalStep &step : self->steps_) {
        HWND dialog = WaitForDialog(self->target_, self->timeout_, previous, &self->done_);
        ModalCapture capture;
        // As above: a dialog that went away while it was read is passed over.
        while (dialog && (capture = Capture(dialog), !IsWindow(dialog)))
            dialog = WaitForDialog(self->target_, self->timeout_, dialog, &self->done_);
        if (!dialog) {
            if (self->done_) return 0;
            std::fprintf(stderr, "modal watcher: no dialog for step %u within %lu ms\n",
                         static_cast<unsigned>(self->captures_.size() + 1), static_cast<unsigned long>(self->timeout_));
            return 0;
        }
        self->captures_.push_back(capture);
        for (const auto &typed : step.typeInto)
            SendMessageA(GetDlgItem(dialog, typed.first), WM_SETTEXT, 0,
                         reinterpret_cast<LPARAM>(typed.second.c_str()));
        for (const auto &key : step.keys) {
            HWND control = GetDlgItem(dialog, key.first);
            PostMessageA(control, WM_KEYDOWN, static_cast<WPARAM>(key.second), 1);
            PostMessageA(control, WM_KEYUP, static_cast<WPARAM>(key.second), 0xC0000001);
        }
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(step.buttonId, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, step.buttonId)));
        // The next dialog is another window, or this one shown again. A box
        // is hidden before its caller goes on: wait until it is destroyed
        // too, so that what the caller does next (refilling the dialog
        // under it, say) comes before the next step's typing.
        DWORD start = GetTickCount();
        while (IsWindow(dialog) && IsWindowVisible(dialog) && GetTickCount() - start < self->timeout_) Sleep(10);
        start = GetTickCount();
        while (IsWindow(dialog) && GetTickCount() - start < 2000) Sleep(10);
        previous = IsWindow(dialog) ? dialog : nullptr;
    }
    return 0;
}

void IgnoreModelessDialog(HWND dialog) { gModelessToIgnore = dialog; }

void IgnoreDialogsCaptioned(const char *caption) { gCaptionToIgnore = caption; }
