/*
 * Gathers helpers for the frame window, its MDI client and dialogs, sharing the handles
 * gFrameWindow and gMdiClient. Child windows get the first free numbered title. Help requests are
 * mapped from a hit-test code or a dialog control to a topic and passed to ShowHelp with
 * gHelpFile. Dialogs are centred on gCenterReference, which is used once, or else on the frame.
 * SHAutoComplete is loaded from SHLWAPI.DLL on first use. A cache of window records lives between
 * BeginKnownWindows and EndKnownWindows, while a thread hook removes destroyed windows from it.
 */
#include "window_helpers.h"

#include <intrin.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "coarse_clock.h"
#include "help_engine.h"
#include "memory.h"
#include "messages.h"
#include "settings.h"

HWND gFrameWindow;
HWND gMdiClient;
HWND gStatusBar;
// A one-shot reference for the next dialog to be centred. CenterDialogInFrame reads it and empties
// it, so each setting serves only one dialog.
RECT gCenterReference;

namespace {

// When titles #1 to #100 are all in use, the loop ends on #100 and returns that title even though
// it is taken.
constexpr int kMaxTitleNumber = 100;
char gTitle[MAX_PATH];
bool gTitleTaken;

// SC_RESTORE is the command id the system gives the restore item.
constexpr UINT kRestoreCommand = 61728;  // SC_RESTORE of a maximised child
constexpr int kPagedDialogFrame = 20097;
constexpr int kPagedDialogGroup = 20099;
// These are the WinHelp commands HELP_CONTEXTMENU and HELP_WM_HELP.
constexpr UINT kHelpContextMenu = 10;
constexpr UINT kHelpWmHelp = 12;

// The edit boxes of file names in the settings dialogs (25708 twice, as the
// dialogs list it).
const int kAutoCompleteIds[] = {25708, 25708, 26019, 29532, 29534, 29538, 29552, 29554, 29572, 29574};
constexpr DWORD kAutoCompleteFlags = 0x14;  // file system only, plus recently used

typedef HRESULT(WINAPI *SHAutoCompleteProc)(HWND, DWORD);
HMODULE gShlwapi;
SHAutoCompleteProc gSHAutoComplete;
bool gAutoCompleteMissing;

// Keeps the low 16 bits of each coordinate: x -1 and y 2 pack to 0x0002FFFF, and values beyond 16
// bits lose their upper bits.
int PackPoint(POINT p) { return static_cast<int>((p.x & 0xFFFF) | (static_cast<unsigned>(p.y) << 16)); }
int PackSize(SIZE s) { return static_cast<int>((s.cx & 0xFFFF) | (static_cast<unsigned>(s.cy) << 16)); }

}  // namespace

BOOL CALLBACK MatchTitleProc(HWND window, LPARAM title) {
    // EnumChildWindows visits every descendant, so only the MDI client's direct, unowned children
    // are compared. Returning FALSE ends the walk at the first match.
    if (GetParent(window) != gMdiClient || GetWindow(window, GW_OWNER)) return TRUE;
    char text[MAX_PATH];
    GetWindowTextA(window, text, sizeof text);
    if (lstrcmpA(text, reinterpret_cast<const char *>(title)) == 0) {
        gTitleTaken = true;
        return FALSE;
    }
    return TRUE;
}

// The answer lives in the static gTitle and is overwritten by the next call. Without an MDI client
// nothing is compared, so "#1" is taken at once.
const char *MakeUniqueTitle(int id) {
    char base[kMessageBufferSize];
    std::snprintf(base, sizeof base, "%s", LoadTextResource(id));
    for (int n = 1; n <= kMaxTitleNumber; ++n) {
        std::snprintf(gTitle, sizeof gTitle, "%s #%d", base, n);
        gTitleTaken = false;
        if (gMdiClient) EnumChildWindows(gMdiClient, MatchTitleProc, reinterpret_cast<LPARAM>(gTitle));
        if (!gTitleTaken) break;
    }
    return gTitle;
}

HMENU GetFrameSubmenu(int index) {
    HMENU menu = gFrameWindow ? GetMenu(gFrameWindow) : nullptr;
    if (!menu) return nullptr;
    HMENU first = GetSubMenu(menu, 0);
    // While an MDI child is maximised, its system menu occupies the first place in the frame's
    // menu bar and begins with the restore command, shifting every other submenu by one.
    if (first && GetMenuItemID(first, 0) == kRestoreCommand) ++index;
    return GetSubMenu(menu, index);
}

void FocusActiveChild() {
    HWND child = gMdiClient ? reinterpret_cast<HWND>(SendMessageA(gMdiClient, WM_MDIGETACTIVE, 0, 0)) : nullptr;
    if (child) {
        SetFocus(child);
        // SetFocus can leave the focus elsewhere, so the result is checked and the frame takes the
        // focus when the child did not.
        if (GetFocus() == child) return;
    }
    if (gFrameWindow) SetFocus(gFrameWindow);
}

void ShowHelpTopic(int id) {
    // The help window is owned by the MDI client when there is one, else by the window that has
    // the focus.
    HWND owner = gMdiClient ? gMdiClient : GetFocus();
    ShowHelp(owner, gHelpFile, HELP_CONTEXT, static_cast<ULONG_PTR>(id));
}

int WindowPartHelpTopic(int hitTest, int clientTopic) {
    switch (hitTest) {
    // Codes that lie in the client area, or that name no part, use the caller's topic. Unknown
    // codes give 0, which means no help.
    case HTNOWHERE: case HTCLIENT: case HTSIZE: case HTERROR: case HTTRANSPARENT: return clientTopic;
    case HTCAPTION: return kHelpCaption;
    case HTSYSMENU: return kHelpSystemMenu;
    case HTMENU: return kHelpMenuBar;
    case HTHSCROLL: case HTVSCROLL: return kHelpScrollBar;
    case HTMINBUTTON: return kHelpMinimizeBox;
    case HTMAXBUTTON: return kHelpMaximizeBox;
    case HTLEFT: case HTRIGHT: case HTTOP: case HTTOPLEFT: case HTTOPRIGHT: case HTBOTTOM: case HTBOTTOMLEFT:
    case HTBOTTOMRIGHT: case HTBORDER: return kHelpSizingBorder;
    default: return 0;
    }
}

bool ShowWindowPartHelp(int *helpMode, int hitTest, int clientTopic) {
    if (!*helpMode) return false;
    const int topic = WindowPartHelpTopic(hitTest, clientTopic);
    // Help mode is turned off only when a topic exists. A click on a part without a topic leaves
    // the mode on and answers false.
    if (!topic) return false;
    *helpMode = 0;
    ShowHelpTopic(topic);
    return true;
}

void CenterDialogInFrame(HWND dialog) {
    RECT reference = gCenterReference;
    // The reference is emptied before use so that only the dialog it was set for sees it.
    SetRectEmpty(&gCenterReference);
    if (IsRectEmpty(&reference) && gFrameWindow) {
        GetClientRect(gFrameWindow, &reference);
        // A RECT is laid out as two POINTs, so mapping 2 points turns the frame's client rectangle
        // into screen coordinates.
        MapWindowPoints(gFrameWindow, nullptr, reinterpret_cast<POINT *>(&reference), 2);
    }
    RECT window;
    GetWindowRect(dialog, &window);
    // This is the difference of the two centres: a reference spanning 0..800 and a window spanning
    // 100..300 give dx 200, which moves the window to 300..500, centred at 400.
    int dx = (reference.left + reference.right - window.left - window.right) / 2;
    int dy = (reference.top + reference.bottom - window.top - window.bottom) / 2;
    OffsetRect(&window, dx, dy);
    RECT desktop, inside;
    GetWindowRect(GetDesktopWindow(), &desktop);
    // The dialog moves only when the centred rectangle lies wholly on the desktop window;
    // otherwise it keeps its position.
    if (IntersectRect(&inside, &window, &desktop) && EqualRect(&inside, &window))
        SetWindowPos(dialog, nullptr, window.left, window.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool IsStaticControl(int id, HWND control) {
    // -1 and its 16-bit form 0xFFFF both count as the static control id.
    if (id == -1 || id == 0xFFFF) return true;
    char cls[16];
    return GetClassNameA(control, cls, sizeof cls) && lstrcmpiA(cls, "static") == 0;
}

int ShowControlHelp(HWND control, HWND dialog, UINT command, int x, int y) {
    int asked = GetDlgCtrlID(control);
    HWND found = control;
    // These ids belong to a page frame and a group box that cover other controls, so the visible,
    // enabled control under the pointer is used instead.
    if (asked == kPagedDialogFrame || asked == kPagedDialogGroup) {
        POINT p = {x, y};
        ScreenToClient(dialog, &p);
        HWND child = ChildWindowFromPointEx(dialog, p, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED);
        if (child && child != dialog) found = child;
    }
    // Labels have no topics of their own: their help is the next control's.
    HWND start = found;
    while (found && IsStaticControl(GetDlgCtrlID(found), found)) {
        found = GetNextDlgTabItem(dialog, found, FALSE);
        // The walk stops on returning to its start, so a dialog whose tab order cycles back cannot
        // keep it looping.
        if (found == start) break;
    }
    int topic = found ? GetDlgCtrlID(found) : asked;
    // This is the WinHelp control-id list: pairs of control id and topic, ended by two zeros. The
    // asked control is mapped to the topic found, so help for a label shows the next control's
    // topic.
    DWORD pairs[4] = {static_cast<DWORD>(asked), static_cast<DWORD>(topic), 0, 0};
    ShowHelp(dialog, gHelpFile, command, reinterpret_cast<ULONG_PTR>(pairs));
    return topic;
}

void OnDialogHelp(HWND dialog, const HELPINFO *info) {
    ShowControlHelp(static_cast<HWND>(info->hItemHandle), dialog, kHelpWmHelp, info->MousePos.x, info->MousePos.y);
}

void OnDialogContextMenu(HWND dialog, int x, int y, HWND control) {
    ShowControlHelp(control, dialog, kHelpContextMenu, x, y);
}

HRESULT CallSHAutoComplete(HWND edit, DWORD flags) {
    // Once the library or the function was found missing, the call answers 0 without trying again;
    // UnloadShlwapi does not reset that.
    if (gAutoCompleteMissing || !IsWindow(edit)) return 0;
    if (!gSHAutoComplete) {
        gShlwapi = LoadLibraryA("SHLWAPI.DLL");
        if (gShlwapi)
            gSHAutoComplete = reinterpret_cast<SHAutoCompleteProc>(
                reinterpret_cast<void *>(GetProcAddress(gShlwapi, "SHAutoComplete")));
        if (!gSHAutoComplete) {
            gAutoCompleteMissing = true;
            return 0;
        }
    }
    return gSHAutoComplete(edit, flags);
}

void UnloadShlwapi() {
    // After unloading, the next CallSHAutoComplete loads the library again.
    if (gShlwapi) FreeLibrary(gShlwapi);
    gShlwapi = nullptr;
    gSHAutoComplete = nullptr;
}

void EnableAutoComplete(HWND dialog, int id) { CallSHAutoComplete(GetDlgItem(dialog, id), kAutoCompleteFlags); }

void EnableAutoCompleteAll(HWND dialog) {
    // Only ids present in this dialog are set, and 25708, listed twice, gets SHAutoComplete twice.
    for (int id : kAutoCompleteIds)
        if (GetDlgItem(dialog, id)) EnableAutoComplete(dialog, id);
}

// These three setters return the previous value, packed by PackSize or PackPoint with x in the low
// word and y in the high word.
int SetWindowExtent(HDC dc, int x, int y) {
    SIZE old = {0, 0};
    SetWindowExtEx(dc, x, y, &old);
    return PackSize(old);
}

int SetViewportExtent(HDC dc, int x, int y) {
    SIZE old = {0, 0};
    SetViewportExtEx(dc, x, y, &old);
    return PackSize(old);
}

int SetViewportOrigin(HDC dc, int x, int y) {
    POINT old = {0, 0};
    SetViewportOrgEx(dc, x, y, &old);
    return PackPoint(old);
}

void GrowMaximumTracking(HWND child, WPARAM wParam, LPARAM lParam) {
    // The default MDI handling fills the structure first. The maximum tracking size is then raised
    // to twice the screen, so the child can be sized larger than the screen.
    DefMDIChildProcA(child, WM_GETMINMAXINFO, wParam, lParam);
    MINMAXINFO *info = reinterpret_cast<MINMAXINFO *>(lParam);
    info->ptMaxTrackSize.x = 2 * GetSystemMetrics(SM_CXSCREEN);
    info->ptMaxTrackSize.y = 2 * GetSystemMetrics(SM_CYSCREEN);
}

namespace {

// window is the key; className holds at most 15 characters and a terminator; record is the
// window's extra value at offset 0.
struct KnownWindow {
    HWND window;
    char className[16];
    void *record;
};
std::vector<KnownWindow> gKnownWindows;
HHOOK gKnownWindowsHook;

LRESULT CALLBACK ForgetDestroyedWindows(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_DESTROYWND) {
        HWND gone = reinterpret_cast<HWND>(wParam);
        // The loop walks backwards so that erasing an entry does not skip the next one. IsChild
        // also drops any cached descendant of the window being destroyed.
        for (size_t i = gKnownWindows.size(); i-- > 0;)
            if (gKnownWindows[i].window == gone || IsChild(gone, gKnownWindows[i].window))
                gKnownWindows.erase(gKnownWindows.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // The chain is called for every code, so later hooks still see each event.
    return CallNextHookEx(gKnownWindowsHook, code, wParam, lParam);
}

}  // namespace

void BeginKnownWindows() {
    gKnownWindows.clear();
    // The hook watches only the calling thread's windows. A second call keeps the installed hook
    // and only empties the cache.
    if (!gKnownWindowsHook)
        gKnownWindowsHook = SetWindowsHookExA(WH_CBT, ForgetDestroyedWindows, nullptr, GetCurrentThreadId());
}

void EndKnownWindows() {
    if (gKnownWindowsHook) UnhookWindowsHookEx(gKnownWindowsHook);
    gKnownWindowsHook = nullptr;
    gKnownWindows.clear();
}

bool KnownWindowRecord(HWND window, const char *className, void **record) {
    // Without the hook nothing would forget a window that went.
    if (!gKnownWindowsHook || !window) return false;
    KnownWindow *known = nullptr;
    for (KnownWindow &k : gKnownWindows)
        if (k.window == window) {
            known = &k;
            break;
        }
    // On first sighting the class name and record are read once. A class name that cannot be read
    // answers false and stores nothing.
    if (!known) {
        KnownWindow k = {window, {}, nullptr};
        if (!GetClassNameA(window, k.className, sizeof k.className)) return false;
        k.record = reinterpret_cast<void *>(GetWindowLongPtrA(window, 0));
        gKnownWindows.push_back(k);
        // push_back may move the vector's elements, so the pointer is taken after it.
        known = &gKnownWindows.back();
    }
    // A window of another class stays cached, and the call answers true with a null record.
    if (!SameText(known->className, className)) {
        *record = nullptr;
        return true;
    }
    // A window whose record was not made yet when first asked.
    if (!known->record) known->record = reinterpret_cast<void *>(GetWindowLongPtrA(window, 0));
    *record = known->record;
    return true;
}

bool KnownWindowsActive() { return gKnownWindowsHook != nullptr; }

// Only the cache is searched, so a window that was never asked about, or was asked about before
// BeginKnownWindows emptied the cache, counts as unknown.
bool WindowKnown(HWND window) {
    for (const KnownWindow &k : gKnownWindows)
        if (k.window == window) return true;
    return false;
}

DWORD CoarseTickCount() {
    static CoarseClock clock;
    // One clock shared by all calls is given the processor's time-stamp counter and a GetTickCount
    // callback; CoarseClock decides how the two are combined.
    return clock.Now(__rdtsc(), [] { return static_cast<uint32_t>(GetTickCount()); });
}
