// The program's own presentation: its version block, the splash picture,
// the about box with its animated orbits, the tip of the day and the
// launcher of the updater.
#include <windows.h>
#include <shellapi.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <ctime>

#include "app.h"
#include "memory.h"
#include "messages.h"
#include "msgbox_win32.h"
#include "problem_file.h"
#include "resource_ids.h"
#include "settings.h"
#include "settings_files.h"
#include "string_ids.h"
#include "window_helpers.h"

// Filled by ReadVersionInfo from the executable's version resource. CopyVersionString writes only
// on success, so each string stays empty when the resource or that entry is missing.
char gProductName[64];
char gProductVersion[32];
char gLegalCopyright[128];
// The product version as a number times 100, rounded; 0 until ReadVersionInfo parses it.
int gProgramVersionNumber;

namespace {

// The splash popup that ShowSplashWindow created itself; null after CloseSplashWindow.
HWND gSplashWindow;
// Set once by CloseSplashWindow and never cleared. From then on the bitmap class draws the about
// picture instead of the splash picture, and clicks close nothing.
int gSplashClosed;
// Nonzero from LoadTips to SaveTipSetting. While it is set, BitmapWndProc paints the tips icon on
// grey instead of a bitmap.
int gTipsOpen;
// The reveal effect the about picture runs. -1 means none has been chosen yet, 0 means none (no
// timer), and 1 to 5 select a map of RevealEffect.
int gRevealState = -1;
// Id of the reveal's thread timer, 0 when none runs.
UINT_PTR gRevealTimer;
COLORREF gRevealColor;
// The picture control of the open about box. It is null once the box closes, and then the timer
// procedure draws nothing.
HWND gAboutControl;
// Keeps the timer procedure from re-entering itself while it draws.
int gRevealBusy;
// Both dialogs fill these same two slots with their fonts, and DeleteDialogFonts frees them when
// the dialog closes.
HFONT gDialogFonts[2];
// Loaded at the first WM_SETCURSOR over a link and kept.
HCURSOR gLinkCursor;
// The procedure the link controls had before subclassing; every message but WM_SETCURSOR goes on
// to it.
WNDPROC gPreviousLinkProc;
// The tip resource copied and split into zero-terminated tips lying one after another; freed when
// the tip dialog closes.
char *gTipBuffer;
int gTipCount;
// The brush last handed out for a tip control's background. Each colour request replaces it, and
// WM_DESTROY deletes it.
HBRUSH gTipBrush;

constexpr int kAboutHelpTopic = 4001;
constexpr int kLicenseHelpTopic = 6379;
constexpr int kTipsHelpTopic = 2840;
// Each tick draws 512 points of a new orbit, from a new random start, in a new random colour.
constexpr UINT kRevealMs = 50;
constexpr double kPi = 3.14159265358979323846;

// RevealTimerProc picks from this table with rand() % 14, so the table must keep exactly 14
// entries.
const COLORREF kRevealColors[14] = {
    RGB(255, 255, 255), RGB(0, 0, 0),     RGB(0, 0, 255),     RGB(0, 255, 0),     RGB(0, 255, 255),
    RGB(255, 0, 0),     RGB(255, 0, 255), RGB(255, 255, 0),   RGB(0, 0, 128),     RGB(0, 128, 0),
    RGB(128, 0, 0),     RGB(128, 128, 128), RGB(160, 160, 164), RGB(192, 192, 192),
};

// Looks up one string under the given language and code-page pair. out keeps its old contents when
// the key is missing or its value is empty, and a longer value is cut to size.
void CopyVersionString(void *block, const char *translation, const char *name, char *out, size_t size) {
    char key[64];
    std::snprintf(key, sizeof key, "\\StringFileInfo\\%s\\%s", translation, name);
    char *value = nullptr;
    UINT length = 0;
    if (VerQueryValueA(block, key, reinterpret_cast<void **>(&value), &length) && value && length)
        std::snprintf(out, size, "%s", value);
}

// Loads the bitmap anew on each call and stretches it over the whole client area through a window
// DC, outside WM_PAINT. It draws nothing when the resource is missing.
void DrawBitmapStretched(HWND window, int id) {
    HBITMAP bitmap = LoadBitmapA(gInstance, MAKEINTRESOURCEA(id));
    if (!bitmap) return;
    BITMAP info;
    GetObjectA(bitmap, sizeof info, &info);
    RECT r;
    GetClientRect(window, &r);
    HDC dc = GetDC(window);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, 0, 0, r.right, r.bottom, memory, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    ReleaseDC(window, dc);
    DeleteObject(bitmap);
}

// ---- The reveal effects: 512 points of one orbit of a plane map.
int Cut(double v) { return static_cast<int>(v); }

// Brings an angle above -pi into [-pi, pi). For example, x = 4 gives fmod(7.1416, 6.2832) - pi =
// 0.8584 - 3.1416 = -2.2832, which is 4 - 2pi.
double Wrap(double x) {
    double r = std::fmod(x + kPi, 2 * kPi);
    return r - kPi;
}

// 0 at 0, so Sign(0) * sqrt(...) adds nothing in effect 3.
double Sign(double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// Called only with effect 1 to 5. The start is random in the span of spans[effect]. x and y are
// logical coordinates of the 1024-unit window that RevealTimerProc sets up.
void RevealEffect(HDC dc, int effect) {
    // For each effect, a width and an offset: u and v start in [-offset, width - offset] as rand()
    // runs from 0 to 32767. For effect 2, 0 to 32767 maps onto -pi to pi; effect 4 starts in [0,
    // 1].
    static const double spans[6][2] = {
        {0, 0}, {19.79898987322333, 7}, {2 * kPi, kPi}, {20, 10}, {1, 0}, {30, 15},
    };
    const double r1 = std::rand(), r2 = std::rand();
    double u = r1 * spans[effect][0] / 32767 - spans[effect][1];
    double v = r2 * spans[effect][0] / 32767 - spans[effect][1];
    // A point is plotted before the map is applied, so the first point drawn is the random start
    // itself.
    for (int i = 0; i < 512; ++i) {
        double x = 0, y = 0, nu = u, nv = v;
        switch (effect) {
        case 1:
            x = (u - v) * 103.43962056214639;
            y = (u + v) * 103.43962056214639 - 114.89253133128386;
            nu = 0.5 * std::cos(u) + 1 - 0.99 * v;
            nv = u;
            break;
        case 2:
            x = u * 325.9493234522017;
            y = v * 325.9493234522017;
            nu = Wrap(u - 0.9 * std::sin(v));
            nv = Wrap(v + u - 0.9 * std::sin(v));
            break;
        case 3:
            x = (u + v + 2) * 102;
            y = (u - v) * 102;
            nu = v - Sign(u) * std::sqrt(std::fabs(0.5 * u - 0.1));
            nv = -1.57 - u;
            break;
        case 4:
            x = (u - 0.5) * 2048;
            y = (v - 0.5) * 2048;
            // With a non-negative start both coordinates stay in [0, 1), so x and y fall within
            // -1024 to 1024.
            nu = std::fmod(2 * u + v, 1.0);
            nv = std::fmod(u + v, 1.0);
            break;
        case 5:
            x = (u - v) * 68;
            y = (5 - u - v) * 68;
            nu = std::fabs(u) + 1 - v;
            nv = u;
            break;
        }
        // Cut truncates toward zero; points outside the clip rectangle are dropped by GDI.
        SetPixel(dc, Cut(x), Cut(y), gRevealColor);
        u = nu;
        v = nv;
    }
}

// Skips the tick while a draw is still under way, when no about box is open, or when the state is
// below 1.
void CALLBACK RevealTimerProc(HWND, UINT, UINT_PTR, DWORD) {
    if (gRevealBusy || !gAboutControl || gRevealState < 1) return;
    gRevealBusy = 1;
    HDC dc = GetDC(gAboutControl);
    RECT r;
    GetClientRect(gAboutControl, &r);
    // Stays one pixel inside the edge so the black frame painted at WM_PAINT survives.
    InflateRect(&r, -1, -1);
    IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
    const int w = r.right - r.left, h = r.bottom - r.top;
    // Maps logical ±1024 onto half the control's size with y pointing up, origin at the centre.
    // For example, with w = 200, logical x = 1024 lands 100 pixels right of centre.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtent(dc, 1024, 1024);
    SetViewportExtent(dc, w / 2, -h / 2);
    SetViewportOrigin(dc, w / 2, h / 2);
    gRevealColor = kRevealColors[std::rand() % 14];
    RevealEffect(dc, gRevealState);
    ReleaseDC(gAboutControl, dc);
    gRevealBusy = 0;
}

// The timer was set without a window (a thread timer), so it is killed with a null window too.
void StopRevealTimer() {
    if (gRevealTimer) KillTimer(nullptr, gRevealTimer);
    gRevealTimer = 0;
}

// The first call picks a random 0 to 5; each later call adds 1, and past 5 wraps to 0, which stops
// the timer. A double click thus steps through the effects and then off. State 0 starts nothing,
// and a running timer is kept: its next tick uses the new state.
void StartRevealAnimation() {
    gRevealState = gRevealState == -1 ? std::rand() % 6 : gRevealState + 1;
    if (gRevealState >= 6) {
        gRevealState = 0;
        StopRevealTimer();
    }
    if (gRevealState == 0 || gRevealTimer) return;
    // Without a timer the picture shows its still bitmap instead.
    gRevealTimer = SetTimer(nullptr, 0, kRevealMs, RevealTimerProc);
    if (!gRevealTimer && gAboutControl) DrawBitmapStretched(gAboutControl, IDB_ABOUT);
}

// A variable-pitch ANSI font of the given face, height, weight and underline; the caller deletes
// it.
HFONT MakeFont(const char *face, int height, int weight, bool underline, BYTE family) {
    return CreateFontA(height, 0, 0, 0, weight, FALSE, underline, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, PROOF_QUALITY, VARIABLE_PITCH | family, face);
}

void DeleteDialogFonts() {
    for (HFONT &font : gDialogFonts) {
        if (font) DeleteObject(font);
        font = nullptr;
    }
}

// Shows the link cursor over a link control and passes every other message to the earlier
// procedure.
LRESULT CALLBACK LinkStaticWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETCURSOR) {
        if (!gLinkCursor) gLinkCursor = LoadCursorA(gInstance, MAKEINTRESOURCEA(IDCUR_LINK));
        SetCursor(gLinkCursor);
        return TRUE;
    }
    return CallWindowProcA(gPreviousLinkProc, window, message, wParam, lParam);
}

// Runs the shell's open verb on the control's own text, prefixed with "mailto:" for the mail link;
// a failure is not reported.
void OpenLink(HWND dialog, int id, bool mail) {
    char text[kPathSize] = "";
    char target[kPathSize];
    GetDlgItemTextA(dialog, id, text, sizeof text);
    std::snprintf(target, sizeof target, "%s%s", mail ? "mailto:" : "", text);
    ShellExecuteA(dialog, "open", target, nullptr, nullptr, SW_SHOWNORMAL);
}

// A link shows whole: its control grows to the width of its text in the
// link font, and the box with it.
void FitLinkToText(HWND dialog, int id) {
    // Measures the text in the font the control holds, so InitAbout sets the link font before
    // calling this.
    HWND link = GetDlgItem(dialog, id);
    char text[kPathSize] = "";
    GetWindowTextA(link, text, sizeof text);
    HDC dc = GetDC(link);
    if (!dc) return;
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(link, WM_GETFONT, 0, 0)));
    SIZE size = {0, 0};
    GetTextExtentPoint32A(dc, text, lstrlenA(text), &size);
    SelectObject(dc, old);
    ReleaseDC(link, dc);
    RECT r;
    GetWindowRect(link, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&r), 2);
    // For example, text 150 wide gives 152, and the control grows only if it is narrower than
    // that.
    const int width = size.cx + 2;
    if (width <= r.right - r.left) return;
    SetWindowPos(link, nullptr, 0, 0, width, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT client, outer;
    GetClientRect(dialog, &client);
    const int margin = 8;
    // How far the link's right edge plus an 8-pixel margin passes the client area. For example,
    // left 40 + width 152 + 8 - client right 180 = 20, so the box grows by 20.
    const int missing = r.left + width + margin - client.right;
    if (missing <= 0) return;
    GetWindowRect(dialog, &outer);
    SetWindowPos(dialog, nullptr, 0, 0, outer.right - outer.left + missing, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Sets the fonts and subclasses the links before fitting them, then centres the box after any
// growth. It seeds rand with the time so the first effect varies.
void InitAbout(HWND dialog) {
    gDialogFonts[0] = MakeFont("Arial", 24, FW_BOLD, false, FF_SWISS);
    gDialogFonts[1] = MakeFont("Helv", 12, FW_NORMAL, true, FF_ROMAN);
    SendDlgItemMessageA(dialog, IDC_ABOUT_PRODUCT, WM_SETFONT, reinterpret_cast<WPARAM>(gDialogFonts[0]), 0);
    for (int id : {IDC_ABOUT_WEB, IDC_ABOUT_MAIL}) {
        HWND link = GetDlgItem(dialog, id);
        SendMessageA(link, WM_SETFONT, reinterpret_cast<WPARAM>(gDialogFonts[1]), 0);
        gPreviousLinkProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(link, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(LinkStaticWndProc)));
        FitLinkToText(dialog, id);
    }
    CenterWindowOnScreen(dialog);
    SetDlgItemTextA(dialog, IDC_ABOUT_VERSION, gProductVersion);
    gAboutControl = GetDlgItem(dialog, IDC_ABOUT_PICTURE);
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    StartRevealAnimation();
}

// ---- Tips.
void ShowNextTip(HWND dialog) {
    // Shows tip gTip (1-based) and advances it; past the last tip it restarts at 1. For example,
    // with 3 tips and gTip 4, it shows tip 1 and leaves gTip at 2. gTip 0 means tips are off: the
    // box is unchecked and the text is left as it is.
    CheckDlgButton(dialog, IDC_TIP_SHOW, gTip ? BST_CHECKED : BST_UNCHECKED);
    if (!gTip || !gTipBuffer) return;
    if (gTip > gTipCount) gTip = 1;
    const char *tip = gTipBuffer;
    // Steps over gTip - 1 zero-terminated tips.
    for (int i = 1; i < gTip; ++i) tip += std::strlen(tip) + 1;
    SetDlgItemTextA(dialog, IDC_TIP_TEXT, tip);
    ++gTip;
}

// Copies the resource with one extra zero byte as its terminator, then splits it in place: each CR
// LF CR LF becomes a single zero. For example, "A\r\n\r\nB" becomes "A\0B" with 2 tips. The writer
// never gets ahead of the reader.
void LoadTips(HWND dialog) {
    gTipsOpen = 1;
    HRSRC resource = FindResourceA(gInstance, MAKEINTRESOURCEA(IDR_TIPS), MAKEINTRESOURCEA(10));  // RT_RCDATA
    HGLOBAL loaded = resource ? LoadResource(gInstance, resource) : nullptr;
    const DWORD size = resource ? SizeofResource(gInstance, resource) : 0;
    const char *data = loaded ? static_cast<const char *>(LockResource(loaded)) : nullptr;
    gTipCount = 0;
    // With no resource or no memory, the count stays 0 and ShowNextTip shows nothing.
    if (data && (gTipBuffer = static_cast<char *>(AllocZeroed(size + 1))) != nullptr) {
        std::memcpy(gTipBuffer, data, size);
        gTipCount = 1;
        char *out = gTipBuffer;
        for (const char *in = gTipBuffer; *in;) {
            if (std::strncmp(in, "\r\n\r\n", 4) == 0) {
                *out++ = 0;
                in += 4;
                // A separator at the very end adds an empty last tip.
                ++gTipCount;
            } else {
                *out++ = *in++;
            }
        }
        *out = 0;
    }
    ShowNextTip(dialog);
}

// Runs at WM_DESTROY. An unchecked box stores 0, which turns tips off; otherwise the next tip
// number is stored, so the next showing goes on from there.
void SaveTipSetting(HWND dialog) {
    gTipsOpen = 0;
    FreeAndNull(gTipBuffer);
    if (IsDlgButtonChecked(dialog, IDC_TIP_SHOW) != BST_CHECKED) gTip = 0;
    WriteOptionInt(IDS_KEY_TIP, gTip);
}

// Gives the heading a pale yellow background, the panel and text white, and any other static
// hollow. The check box gets null, and the dialog colours it by default. The previous brush is
// deleted first, so only one exists at a time.
HBRUSH TipStaticBrush(HWND dialog, HDC dc, HWND control) {
    const int id = GetDlgCtrlID(control);
    if (id == IDC_TIP_SHOW) return nullptr;
    SetBkMode(dc, TRANSPARENT);
    if (gTipBrush) DeleteObject(gTipBrush);
    gTipBrush = nullptr;
    if (id == IDC_TIP_HEADING) gTipBrush = CreateSolidBrush(RGB(255, 255, 224));
    else if (id == IDC_TIP_PANEL || id == IDC_TIP_TEXT) gTipBrush = CreateSolidBrush(RGB(255, 255, 255));
    (void)dialog;
    return gTipBrush ? gTipBrush : static_cast<HBRUSH>(GetStockObject(HOLLOW_BRUSH));
}

}  // namespace

// Uses the first language and code-page pair to name the strings to copy. Any failure leaves the
// globals as they were.
void ReadVersionInfo() {
    char path[MAX_PATH];
    if (!GetModuleFileNameA(nullptr, path, sizeof path)) return;
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &handle);
    if (!size) return;
    void *block = AllocZeroed(size);
    if (!block) return;
    if (GetFileVersionInfoA(path, 0, size, block)) {
        WORD *pair = nullptr;
        UINT length = 0;
        if (VerQueryValueA(block, "\\VarFileInfo\\Translation", reinterpret_cast<void **>(&pair), &length) && pair &&
            length >= 4) {
            char translation[16];
            // Each WORD becomes four hex digits, the form of the StringFileInfo block names.
            std::snprintf(translation, sizeof translation, "%04X%04X", pair[0], pair[1]);
            CopyVersionString(block, translation, "ProductName", gProductName, sizeof gProductName);
            CopyVersionString(block, translation, "ProductVersion", gProductVersion, sizeof gProductVersion);
            CopyVersionString(block, translation, "LegalCopyright", gLegalCopyright, sizeof gLegalCopyright);
        }
        double version = 0;
        if (std::sscanf(gProductVersion, "%lg", &version) == 1) {
            // For example, "4.27" gives 427, with lround absorbing 4.27 * 100 landing just under
            // 427. "4.2.1" reads as 4.2 and gives 420.
            gProgramVersionNumber = static_cast<int>(std::lround(version * 100));
            gProgramVersion = gProgramVersionNumber;
        }
    }
    FreeAndNull(block);
}

// Centres on the primary screen, keeping the size and z-order.
void CenterWindowOnScreen(HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    SetWindowPos(window, nullptr, (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2, 0,
                 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// With a null window, creates, shows and draws the centred 256 by 128 splash popup. Given a window
// (from WM_PAINT), it redraws that window with the splash or, once the splash is closed, the about
// bitmap.
void ShowSplashWindow(HWND window) {
    if (!window) {
        const int w = 256, h = 128;
        gSplashWindow = CreateWindowExA(WS_EX_TOOLWINDOW, "VR_Bitmap", "", WS_POPUP | WS_BORDER,
                                        (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2,
                                        w, h, nullptr, nullptr, gInstance, nullptr);
        if (!gSplashWindow) return;
        ShowWindow(gSplashWindow, SW_SHOWNORMAL);
        UpdateWindow(gSplashWindow);
        window = gSplashWindow;
    }
    DrawBitmapStretched(window, gSplashClosed ? IDB_ABOUT : IDB_SPLASH);
}

// Only the first call acts; a splash that was never created is still marked closed.
void CloseSplashWindow() {
    if (gSplashClosed) return;
    gSplashClosed = 1;
    if (gSplashWindow) DestroyWindow(gSplashWindow);
    gSplashWindow = nullptr;
}

// Serves the splash popup and the about box's picture control, which it tells apart by comparing
// with gSplashWindow and gAboutControl.
LRESULT CALLBACK BitmapWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        RECT r;
        GetClientRect(window, &r);
        // While the tip dialog is open, any bitmap window paints grey with the tips icon, at equal
        // left and top offsets.
        if (gTipsOpen) {
            HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
            FillRect(dc, &r, grey);
            DeleteObject(grey);
            const int x = (r.right - GetSystemMetrics(SM_CXICON)) / 2;
            DrawIcon(dc, x, x, LoadIconA(gInstance, MAKEINTRESOURCEA(IDI_TIPS)));
            EndPaint(window, &ps);
        } else if (gRevealTimer && window == gAboutControl) {
            HGDIOBJ pen = SelectObject(dc, GetStockObject(BLACK_PEN));
            HGDIOBJ brush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
            Rectangle(dc, r.left, r.top, r.right, r.bottom);
            SelectObject(dc, pen);
            SelectObject(dc, brush);
            EndPaint(window, &ps);
        } else {
            // Painting ends first; ShowSplashWindow then draws through its own DC.
            EndPaint(window, &ps);
            ShowSplashWindow(window);
        }
        return 0;
    }
    // Moves to the next effect and clears the picture, then falls through to DefWindowProc.
    case WM_LBUTTONDBLCLK:
        if (window == gAboutControl) {
            StartRevealAnimation();
            InvalidateRect(window, nullptr, TRUE);
        }
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        if (!gSplashClosed && window == gSplashWindow) CloseSplashWindow();
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

bool RegisterBitmapClass() {
    WNDCLASSA c = {};
    // CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to arrive at all.
    c.style = CS_SAVEBITS | CS_DBLCLKS;
    c.lpfnWndProc = BitmapWndProc;
    c.hInstance = gInstance;
    c.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    c.lpszClassName = "VR_Bitmap";
    return RegisterClassA(&c) != 0;
}

INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: InitAbout(dialog); return TRUE;
    case WM_CTLCOLORSTATIC: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
        SetBkMode(dc, TRANSPARENT);
        if (id == IDC_ABOUT_PRODUCT) SetTextColor(dc, RGB(0, 0, 128));
        else if (id == IDC_ABOUT_VERSION) SetTextColor(dc, RGB(255, 0, 0));
        else if (id == IDC_ABOUT_WEB || id == IDC_ABOUT_MAIL) SetTextColor(dc, RGB(0, 0, 255));
        // The hollow brush lets the dialog background show behind the transparent text.
        return reinterpret_cast<INT_PTR>(GetStockObject(HOLLOW_BRUSH));
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            // Stops the timer and clears the control before the box goes, so no tick draws into a
            // destroyed control.
            StopRevealTimer();
            gAboutControl = nullptr;
            DeleteDialogFonts();
            EndDialog(dialog, IDOK);
            return TRUE;
        case IDC_DIALOG_HELP: ShowHelpTopic(kAboutHelpTopic); return TRUE;
        case IDC_ABOUT_COPYRIGHT: ShowHelpTopic(kLicenseHelpTopic); return TRUE;
        case IDC_ABOUT_WEB: OpenLink(dialog, IDC_ABOUT_WEB, false); return TRUE;
        case IDC_ABOUT_MAIL: OpenLink(dialog, IDC_ABOUT_MAIL, true); return TRUE;
        case IDC_ABOUT_UPDATES: RunUpdater(); return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

INT_PTR CALLBACK TipDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        CenterWindowOnScreen(dialog);
        // The about box's slots are reused here, and WM_DESTROY frees them.
        gDialogFonts[0] = MakeFont("Times New Roman", 24, FW_BOLD, false, FF_ROMAN);
        gDialogFonts[1] = MakeFont("MS Sans Serif", 16, FW_NORMAL, false, FF_SWISS);
        SendDlgItemMessageA(dialog, IDC_TIP_HEADING, WM_SETFONT, reinterpret_cast<WPARAM>(gDialogFonts[0]), 0);
        SendDlgItemMessageA(dialog, IDC_TIP_TEXT, WM_SETFONT, reinterpret_cast<WPARAM>(gDialogFonts[1]), 0);
        LoadTips(dialog);
        return TRUE;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
        HBRUSH brush = TipStaticBrush(dialog, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
        if (brush) return reinterpret_cast<INT_PTR>(brush);
        return FALSE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_TIP_CLOSE:
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        case IDC_DIALOG_HELP: ShowHelpTopic(kTipsHelpTopic); return TRUE;
        case IDC_TIP_NEXT: ShowNextTip(dialog); return TRUE;
        }
        return FALSE;
    case WM_HELP: OnDialogHelp(dialog, reinterpret_cast<HELPINFO *>(lParam)); return TRUE;
    case WM_CONTEXTMENU:
        OnDialogContextMenu(dialog, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)),
                            reinterpret_cast<HWND>(wParam));
        return TRUE;
    // Returning FALSE lets the default dialog handling continue.
    case WM_DESTROY:
        if (gTipBrush) DeleteObject(gTipBrush);
        gTipBrush = nullptr;
        SaveTipSetting(dialog);
        DeleteDialogFonts();
        return FALSE;
    }
    return FALSE;
}

// Starts Util\Updater.exe from the executable's folder with "FromVR" and the product version as
// its arguments. A missing file brings the not-found box; a failed start shows the system's error
// text.
void RunUpdater() {
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    char *slash = n ? std::strrchr(path, '\\') : nullptr;
    // The 20 leaves room after the slash for the 16 characters of "Util\Updater.exe" and its
    // terminating zero.
    if (!slash || std::strlen(path) + 20 >= sizeof path) {
        ShowErrorBox(IDS_UPDATER_NOT_FOUND);
        return;
    }
    std::strcpy(slash + 1, "Util\\Updater.exe");
    if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) {
        ShowErrorBox(IDS_UPDATER_NOT_FOUND);
        return;
    }
    char parameters[64];
    std::snprintf(parameters, sizeof parameters, "FromVR %s", gProductVersion);
    const HINSTANCE result = ShellExecuteA(gFrameWindow, nullptr, path, parameters, nullptr, SW_SHOWNORMAL);
    // ShellExecute signals failure by a value of 32 or less.
    if (reinterpret_cast<INT_PTR>(result) <= 32) ShowSystemError(GetLastError());
}
