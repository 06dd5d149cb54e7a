// The whole program under Wine: Vantorel.exe is started as a process of its
// own from a folder with its own settings file, driven through its windows
// (commands posted to the frame, texts read from its controls, boxes
// answered), and its files and exit codes are read back. Test hooks of the
// frame (VR_TEST_HOOKS=1) answer the x87 control word and inject a fault.
#include <windows.h>
#include <winspool.h>
#include <commctrl.h>
#include <objbase.h>
#include <shlguid.h>
#include <shobjidl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "crash_recovery.h"
#include "resource_ids.h"
#include "scratch_folder.h"
#include "test_hooks.h"
#include "test_printer.h"
#include "win32_modal.h"

namespace {

std::string AppFolder() {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string s(path);
    return s.substr(0, s.find_last_of('\\') + 1);
}

std::string ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string &path, const std::string &text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string Text(HWND w) {
    const int n = static_cast<int>(SendMessageA(w, WM_GETTEXTLENGTH, 0, 0));
    std::string s(n + 1, '\0');
    SendMessageA(w, WM_GETTEXT, n + 1, reinterpret_cast<LPARAM>(&s[0]));
    s.resize(std::strlen(s.c_str()));
    return s;
}

std::string ClassOf(HWND w) {
    char cls[64] = "";
    GetClassNameA(w, cls, sizeof cls);
    return cls;
}

DWORD ProcessOf(HWND w) {
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    return pid;
}

struct Search {
    DWORD pid;
    const char *cls;
    HWND found;
    HWND skip;
};

BOOL CALLBACK FindTopLevel(HWND w, LPARAM data) {
    Search *s = reinterpret_cast<Search *>(data);
    if (w != s->skip && IsWindowVisible(w) && ProcessOf(w) == s->pid && ClassOf(w) == s->cls) {
        s->found = w;
        return FALSE;
    }
    return TRUE;
}

HWND FindOf(DWORD pid, const char *cls, HWND skip = nullptr) {
    Search s = {pid, cls, nullptr, skip};
    EnumWindows(FindTopLevel, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

// A frame of a process other than the given ones.
struct NewFrame {
    std::vector<DWORD> known;
    HWND found;
};

BOOL CALLBACK FindNewFrame(HWND w, LPARAM data) {
    NewFrame *s = reinterpret_cast<NewFrame *>(data);
    if (ClassOf(w) != "VR_Frame") return TRUE;
    for (DWORD pid : s->known)
        if (ProcessOf(w) == pid) return TRUE;
    s->found = w;
    return FALSE;
}

struct Box {
    HWND window = nullptr;
    std::string caption, text;
    std::vector<std::string> controls;
};

BOOL CALLBACK ReadBoxChild(HWND w, LPARAM data) {
    Box *b = reinterpret_cast<Box *>(data);
    // The first text static that shows text, as the modal watchers read it.
    if (IsBoxText(w) && b->text.empty()) b->text = Text(w);
    b->controls.push_back(Text(w));
    return TRUE;
}

// The frame's children: graph and text windows, topmost first.
struct ClientChildren {
    HWND client;
    std::vector<HWND> *out;
};

BOOL CALLBACK AddClientChild(HWND w, LPARAM data) {
    ClientChildren *c = reinterpret_cast<ClientChildren *>(data);
    if (GetParent(w) == c->client) c->out->push_back(w);
    return TRUE;
}

// The windows in the frame's client, taken in one list: a walk from one
// sibling to the next can miss one that an activation moves meanwhile.
std::vector<HWND> Children(HWND frame) {
    std::vector<HWND> out;
    ClientChildren c = {FindWindowExA(frame, nullptr, "MDICLIENT", nullptr), &out};
    if (c.client) EnumChildWindows(c.client, AddClientChild, reinterpret_cast<LPARAM>(&c));
    return out;
}

HWND ChildOfClass(HWND frame, const char *cls) {
    HWND client = FindWindowExA(frame, nullptr, "MDICLIENT", nullptr);
    return client ? FindWindowExA(client, nullptr, cls, nullptr) : nullptr;
}

// Looks until done holds or the time is up: a generous limit, since a wait
// that holds returns at once and a slow machine must not fail a test.
bool WaitCondition(const std::function<bool()> &done, DWORD timeoutMs = 60000) {
    for (DWORD t0 = GetTickCount(); GetTickCount() - t0 < timeoutMs; Sleep(100))
        if (done()) return true;
    return done();
}

class Program {
public:
    // The program in folder (with its trailing backslash), started there.
    explicit Program(const std::string &arguments, const std::string &folder = AppFolder()) {
        std::string command = "\"" + folder + "Vantorel.exe\" " + arguments;
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        std::vector<char> buffer(command.begin(), command.end());
        buffer.push_back(0);
        if (CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi_)) {
            started_ = GetTickCount();
        }
    }
    ~Program() {
        if (pi_.hProcess) {
            if (WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(pi_.hProcess, 99);
            WaitForSingleObject(pi_.hProcess, 10000);
            CloseHandle(pi_.hProcess);
            CloseHandle(pi_.hThread);
        }
    }
    bool Started() const { return pi_.hProcess != nullptr; }
    DWORD Pid() const { return pi_.dwProcessId; }
    DWORD Elapsed() const { return GetTickCount() - started_; }

    HWND WaitFrame(DWORD timeoutMs = 120000) {
        for (DWORD t0 = GetTickCount(); GetTickCount() - t0 < timeoutMs && Alive(); Sleep(100))
            if (HWND f = FindOf(Pid(), "VR_Frame")) return frame_ = f;
        return nullptr;
    }
    HWND Frame() const { return frame_; }

    // The frame's children as a loaded problem has them.
    bool WaitChildren(size_t count, DWORD timeoutMs = 120000) {
        for (DWORD t0 = GetTickCount(); GetTickCount() - t0 < timeoutMs && Alive(); Sleep(200))
            if (frame_ && Children(frame_).size() >= count) return true;
        return false;
    }

    // The first text window's rich-edit control: a child is listed as soon
    // as it exists, before its creation has made the control.
    HWND WaitTextControl(DWORD timeoutMs = 30000) {
        for (DWORD t0 = GetTickCount(); GetTickCount() - t0 < timeoutMs && Alive(); Sleep(100))
            if (HWND text = ChildOfClass(frame_, "VR_Text"))
                if (HWND control = FindWindowExA(text, nullptr, "RICHEDIT", nullptr)) return control;
        return nullptr;
    }

    // The first text window's text, read in one message (which first gives
    // its control every kept row); the control is found anew, as the program
    // replaces one that holds many rows when they must go.
    std::string TextWindowText() {
        std::string text(8u << 20, '\0');
        for (int tries = 0; tries < 5; ++tries) {
            HWND control = WaitTextControl();
            if (!control) break;
            const LRESULT n = SendMessageA(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]));
            if (IsWindow(control)) {
                text.resize(static_cast<size_t>(n > 0 ? n : 0));
                return text;
            }
        }
        return "";
    }

    LRESULT Hook(int hook, LPARAM argument = 0) {
        DWORD_PTR answer = 0;
        if (!SendMessageTimeoutA(frame_, kTestHookMessage, hook, argument, SMTO_ABORTIFHUNG, 30000, &answer))
            return -1;
        return static_cast<LRESULT>(answer);
    }

    // A run that began since the last wait for one counts even when it has
    // ended already: a short run may begin and end between two looks.
    bool WaitRunning(bool running, DWORD timeoutMs = 240000) {
        for (DWORD t0 = GetTickCount(); GetTickCount() - t0 < timeoutMs && Alive(); Sleep(200)) {
            const LRESULT now = Hook(kTestHookRunning);
            if (!running) {
                // Over when the menus are given back too: Stop is greyed last
                // but one. A hook that timed out (-1) under load says nothing.
                const LRESULT stop = now == 0 ? Hook(kTestHookMenuState, IDM_STOP) : -1;
                if (stop != -1 && (stop & MF_GRAYED)) return true;
                continue;
            }
            const LRESULT started = Hook(kTestHookRunsStarted);
            // Running once the menus show it too: Stop is given last, after
            // the commands a run refuses are greyed.
            const LRESULT stop = now == 1 ? Hook(kTestHookMenuState, IDM_STOP) : -1;
            const bool shown = stop != -1 && !(stop & MF_GRAYED);
            if (shown || (now == 0 && started > runsSeen_)) {
                runsSeen_ = started;
                return true;
            }
        }
        return false;
    }

    // A run that was asked for (/r, Start) has begun and is over: looking for
    // its end alone may see the quiet before it begins.
    bool WaitRunOver(DWORD timeoutMs = 240000) { return WaitRunning(true, timeoutMs) && WaitRunning(false, timeoutMs); }

    // Everything posted to the program so far has been handled and it waits
    // in its message loop: a command sent now cannot overtake one posted.
    bool WaitIdle(DWORD timeoutMs = 120000) {
        for (DWORD t0 = GetTickCount(); GetTickCount() - t0 < timeoutMs && Alive(); Sleep(50))
            if (Hook(kTestHookIdle) == 1) return true;
        return false;
    }

    // A visible dialog box of this process; its texts once they are filled.
    Box WaitBox(DWORD timeoutMs = 120000, HWND skip = nullptr) {
        Box b;
        for (DWORD t0 = GetTickCount(); GetTickCount() - t0 < timeoutMs; Sleep(100)) {
            if ((b.window = FindOf(Pid(), "#32770", skip)) != nullptr) break;
            if (!Alive()) return b;
        }
        if (!b.window) return b;
        Sleep(300);
        b.caption = Text(b.window);
        EnumChildWindows(b.window, ReadBoxChild, reinterpret_cast<LPARAM>(&b));
        return b;
    }

    void Press(const Box &b, int id) { PostMessageA(b.window, WM_COMMAND, id, 0); }

    bool Alive() const { return pi_.hProcess && WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT; }

    DWORD WaitExit(DWORD timeoutMs = 240000) {
        if (WaitForSingleObject(pi_.hProcess, timeoutMs) != WAIT_OBJECT_0) return 999;
        DWORD code = 999;
        GetExitCodeProcess(pi_.hProcess, &code);
        return code;
    }

private:
    PROCESS_INFORMATION pi_ = {};
    DWORD started_ = 0;
    HWND frame_ = nullptr;
    LRESULT runsSeen_ = 0;
};

// New graph or text window: the command goes on to the new window's format
// dialog, which is left with Cancel (the window stays).
void NewWindowCommand(Program &p, int command) {
    PostMessageA(p.Frame(), WM_COMMAND, command, 0);
    Box format = p.WaitBox(60000);
    ASSERT_NE(format.window, nullptr) << command;
    p.Press(format, IDCANCEL);
    WaitCondition([&] { return !IsWindow(format.window) || !IsWindowVisible(format.window); });
}

// A one-dimensional problem x' = -x, x(0) = 1 from 0 to last, listed by a
// text window that may also write a point-data file.
std::string DecayProblem(double last, const std::string &outputFile, const char *equation = "-x") {
    char text[4096];
    std::snprintf(text, sizeof text,
                  "Version = 200\r\nIdentifier      = \r\n;\r\n[Type]\r\nSingle ODE      = No\r\n"
                  "System of ODEs  = Yes\r\nMap             = No\r\nDimension/Order = 1\r\n"
                  "Stack length    = 1000\r\nP-code length   = 10000\r\nHeaviside(0)    = 0.5\r\n;\r\n"
                  "[Variables]\r\nIndependent variable      = t\r\nDependent variable(s)     = v\r\n"
                  "Individual names:\r\nx\r\nIndependent variable(0)   = t0\r\nDependent variable(0)     = x0\r\n"
                  "Individual names(0):\r\n\r\n\r\n\r\n;\r\n[Parameters]\r\nParameters                = 0\r\n"
                  "Poincare/Bifurcation time = tp\r\n;\r\n[Equations]\r\nDefinitions:\r\n%s\r\n"
                  "Delay                     = 0\r\nDiscontinuities           = \r\n;\r\n[Initial values]\r\n"
                  "Independent variable      = 0\r\nDependent variable(s):\r\n1\r\n0\r\n0\r\nInitial functions:\r\n\r\n"
                  "Point                     = 0\r\nIterations                = 0\r\nError                     = 1e-08\r\n"
                  "Boundary functions:\r\n\r\n;\r\n[Range]\r\nFirst value               = 0\r\n"
                  "Last value                = %g\r\nInfinity                  = 10000000000\r\n"
                  "Interpolate               = Yes\r\nStep                      = 0.25\r\n"
                  "Retarded points           = 1\r\n;\r\n[Method]\r\n"
                  "Tolerance                 = 1e-10\r\nh                         = 0.01\r\n"
                  "h max.                    = 1\r\n;\r\n[Graphics window]     = 0,0,0.5,0.5,0\r\n"
                  "Title                 = Decay graph\r\nMin. X                = 0\r\nX axis                = t\r\n"
                  "Max. X                = %g\r\nMin. Y                = 0\r\nY axis                = x\r\n"
                  "Max. Y                = 1\r\n;\r\n[Text window]  = 0.5,0,0.5,0.5,0\r\nTitle          = Decay\r\n"
                  "Expressions    = 2\r\nt\r\nx\r\nFormat strings:\r\n%%g \r\n%%.9g\r\nSeparator      = \\r\\\\n\r\n"
                  "Frequency      = 1\r\nLines          = 0\r\nCapture        = %s\r\nOutput file    = %s\r\n",
                  equation, last, last, outputFile.empty() ? "No" : "Yes", outputFile.c_str());
    return text;
}

// x' = 1 from x(0) = 0 to 0.75, a family of `members` trajectories (all the
// same: t and x = t at 0, 0.25, 0.5, 0.75), the status line showing t and x
// at every point, and four text windows of the two columns "%g " and "%g":
// "All" (every row, the default Separator), "Seven" (Lines 7), "One"
// (Lines 1) and "Captured" (no Separator, rows ending in a line break,
// copied to the file `captured`).
std::string FamilyProblem(int members, const std::string &captured) {
    auto window = [](const char *title, const char *formats, const char *separator, int lines,
                     const std::string &file) {
        char text[2048];
        std::snprintf(text, sizeof text,
                      "[Text window]  = 0.5,0,0.5,0.5,0\r\nTitle          = %s\r\nExpressions    = 2\r\nt\r\nx\r\n"
                      "Format strings:\r\n%s\r\nSeparator      = %s\r\nFrequency      = 1\r\nLines          = %d\r\n"
                      "Capture        = %s\r\nOutput file    = %s\r\n;\r\n",
                      title, formats, separator, lines, file.empty() ? "No" : "Yes", file.c_str());
        return std::string(text);
    };
    char head[4096];
    std::snprintf(head, sizeof head,
                  "Version = 200\r\nIdentifier      = \r\n;\r\n[Type]\r\nSingle ODE      = No\r\n"
                  "System of ODEs  = Yes\r\nMap             = No\r\nDimension/Order = 1\r\n"
                  "Stack length    = 1000\r\nP-code length   = 10000\r\nHeaviside(0)    = 0.5\r\n;\r\n"
                  "[Variables]\r\nIndependent variable      = t\r\nDependent variable(s)     = v\r\n"
                  "Individual names:\r\nx\r\nIndependent variable(0)   = t0\r\nDependent variable(0)     = x0\r\n"
                  "Individual names(0):\r\n\r\n\r\n\r\n;\r\n[Parameters]\r\nParameters                = 0\r\n"
                  "Poincare/Bifurcation time = tp\r\nPhase-portrait x min      = 0\r\nPhase-portrait x name     = nx\r\n"
                  "Phase-portrait x max      = 0\r\nPhase-portrait y min      = 1\r\nPhase-portrait y name     = ny\r\n"
                  "Phase-portrait y max      = %d\r\n;\r\n[Equations]\r\nDefinitions:\r\n1\r\n"
                  "Delay                     = 0\r\nDiscontinuities           = \r\n;\r\n[Initial values]\r\n"
                  "Independent variable      = 0\r\nDependent variable(s):\r\n0\r\n0\r\n0\r\nInitial functions:\r\n\r\n"
                  "Point                     = 0\r\nIterations                = 0\r\nError                     = 1e-08\r\n"
                  "Boundary functions:\r\n\r\n;\r\n[Range]\r\nFirst value               = 0\r\n"
                  "Last value                = 0.75\r\nInfinity                  = 10000000000\r\n"
                  "Interpolate               = Yes\r\nStep                      = 0.25\r\n"
                  "Retarded points           = 1\r\n;\r\n[Method]\r\n"
                  "Tolerance                 = 1e-10\r\nh                         = 0.01\r\n"
                  "h max.                    = 1\r\n;\r\n[Status line]\r\nFirst expression          = t\r\n"
                  "Second expression         = x\r\nNumerical format          = t = %%g   x = %%g\r\n"
                  "Frequency                 = 1\r\n;\r\n",
                  members);
    return head + window("All", "%g \r\n%g", "\\r\\n", 0, "") + window("Seven", "%g \r\n%g", "\\r\\n", 7, "") +
           window("One", "%g \r\n%g", "\\r\\n", 1, "") + window("Captured", "%g \r\n%g\\r\\n", "", 0, captured);
}

class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetEnvironmentVariableA("VR_TEST_HOOKS", "1");
        WriteSettings("");
        DeleteFileA(Path("decay.double").c_str());
    }

    // The settings file beside the program serves it alone: no tips, the
    // single-instance check on, no plug-ins, and whatever a test adds.
    void WriteSettings(const std::string &options) {
        WriteFile(AppFolder() + "Vantorel.ini", "[Options]\r\nTip=0\r\nCheck previous=1\r\nSave position=0\r\n" +
                                                 options + "[Math libraries]\r\n");
    }

    static std::string Path(const std::string &name) { return AppFolder() + name; }

    static std::string Source(const std::string &relative) {
        std::string s = VR_SOURCE_DIR "/" + relative;
        char windows[MAX_PATH];
        // The source tree is reached through Wine's drive for the root.
        std::snprintf(windows, sizeof windows, "Z:%s", s.c_str());
        for (char *p = windows; *p; ++p)
            if (*p == '/') *p = '\\';
        return windows;
    }
};

// The window's client area as it is on the screen (0x00RRGGBB, rows from
// the top): the screen is read, as the window belongs to another process.
struct ClientPicture {
    int w = 0, h = 0;
    std::vector<DWORD> pixels;
};
ClientPicture CaptureClient(HWND window) {
    ClientPicture picture;
    RECT r;
    GetClientRect(window, &r);
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    const int w = r.right, h = r.bottom;
    if (w <= 0 || h <= 0) return picture;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void *bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, w, h, screen, origin.x, origin.y, SRCCOPY);
    GdiFlush();
    const DWORD *pixel = static_cast<const DWORD *>(bits);
    picture.w = w;
    picture.h = h;
    for (int i = 0; i < w * h; ++i) picture.pixels.push_back(pixel[i] & 0xFFFFFF);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return picture;
}

// Pixels of the window's client area on the screen that `counts` accepts.
int CountClientPixels(HWND window, bool (*counts)(DWORD rgb)) {
    const ClientPicture picture = CaptureClient(window);
    return static_cast<int>(std::count_if(picture.pixels.begin(), picture.pixels.end(), counts));
}

// Pixels that differ from white.
int InkPixels(HWND window) {
    return CountClientPixels(window, [](DWORD rgb) { return rgb != 0xFFFFFF; });
}

// Rows of t, x, y, z, each "%10.4f" with a blank between: every tenth point,
// t going up by 0.1.
void ExpectLorenzRows(const std::string &listed, int count) {
    std::istringstream lines(listed);
    std::string row;
    double previous = -1;
    int rows = 0;
    while (std::getline(lines, row) && rows < count) {
        if (!row.empty() && row.back() == '\r') row.pop_back();
        double t, x, y, z;
        ASSERT_EQ(std::sscanf(row.c_str(), "%lf %lf %lf %lf", &t, &x, &y, &z), 4) << row;
        EXPECT_EQ(row.size(), 43u) << row;
        if (previous >= 0) {
            EXPECT_NEAR(t - previous, 0.1, 1e-9) << row;
        }
        previous = t;
        ++rows;
    }
    EXPECT_EQ(rows, count);
}

size_t LineCount(const std::string &text) { return std::count(text.begin(), text.end(), '\n') + (text.empty() ? 0 : 1); }

// The program's own end is held until the windows are read: natively the
// run is over in a moment.
TEST_F(AppTest, ExitAfterRunDrawsAndListsTheLorenzAttractorAndEndsWithZero) {
    SetEnvironmentVariableA("VR_TEST_HOLD_EXIT", "1");
    Program p("/x \"" + Source("examples/lorenz.vr") + "\"");
    SetEnvironmentVariableA("VR_TEST_HOLD_EXIT", nullptr);
    ASSERT_TRUE(p.Started());
    HWND frame = p.WaitFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(p.WaitChildren(2));
    ASSERT_TRUE(p.WaitRunning(true));
    ASSERT_TRUE(p.WaitRunning(false));
    EXPECT_NE(Text(frame).find("lorenz.vr"), std::string::npos) << Text(frame);
    HWND graph = ChildOfClass(frame, "VR_Graph");
    HWND text = ChildOfClass(frame, "VR_Text");
    ASSERT_NE(graph, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(Text(graph), "Lorenz attractor");
    EXPECT_EQ(Text(text), "Lorenz values");
    EXPECT_EQ(p.Hook(kTestHookReleaseExit), 1);
    EXPECT_EQ(p.WaitExit(600000), 0u);
}

// A long run shows itself while it goes: the graph fills, rows arrive and
// the status line moves on; the menus are locked; Esc in the text window
// stops the run, and Continue goes on from there.
TEST_F(AppTest, ALongRunShowsItselfWhileItGoesAndEscStopsIt) {
    std::string problem = ReadFile(VR_SOURCE_DIR "/examples/lorenz.vr");
    const std::string last = "Last value                = 50";
    ASSERT_NE(problem.find(last), std::string::npos);
    problem.replace(problem.find(last), last.size(), "Last value                = 1000000");
    WriteFile(Path("long.vr"), problem);
    Program p("/r \"" + Path("long.vr") + "\"");
    HWND frame = p.WaitFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(p.WaitChildren(2));
    ASSERT_TRUE(p.WaitRunning(true));

    // Menus and status texts of another process, through the hooks and
    // the status bar's own text.
    EXPECT_NE(p.Hook(kTestHookMenuState, -2) & MF_GRAYED, 0);  // Edit is locked during the run
    EXPECT_EQ(p.Hook(kTestHookMenuState, -1) & MF_GRAYED, 0);  // File is not
    EXPECT_EQ(p.Hook(kTestHookMenuState, IDM_STOP) & MF_GRAYED, 0);
    EXPECT_NE(p.Hook(kTestHookMenuState, IDM_START) & MF_GRAYED, 0);
    HWND status = FindWindowExA(frame, nullptr, "msctls_statusbar32", nullptr);
    HWND graph = ChildOfClass(frame, "VR_Graph");
    ASSERT_NE(status, nullptr);
    ASSERT_NE(graph, nullptr);
    ASSERT_NE(p.WaitTextControl(), nullptr);

    // Twenty rows listed, then twenty more, and the status line moved on
    // with them.
    std::string listed;
    for (int i = 0; i < 1200 && LineCount(listed) < 20; ++i) {
        Sleep(100);
        listed = p.TextWindowText();
    }
    ExpectLorenzRows(listed, 20);
    const size_t first = LineCount(listed);
    const std::string firstStatus = Text(status);
    EXPECT_EQ(firstStatus.substr(0, 4), "t = ") << firstStatus;
    for (int i = 0; i < 1200 && LineCount(listed) < first + 20; ++i) {
        Sleep(100);
        listed = p.TextWindowText();
    }
    ExpectLorenzRows(listed, static_cast<int>(first) + 20);
    std::string later = Text(status);
    for (int i = 0; i < 1200 && later == firstStatus; ++i) {
        Sleep(100);
        later = Text(status);
    }
    EXPECT_NE(later, firstStatus);
    EXPECT_EQ(later.substr(0, 4), "t = ") << later;
    EXPECT_GT(InkPixels(graph), 100);

    // Esc where the keys go: the run stops long before its end, and its rows
    // stop with it.
    auto lastRowTime = [&] {
        const std::string rows = p.TextWindowText();
        size_t at = rows.rfind('\n');
        at = at == std::string::npos ? 0 : at + 1;
        double t = -1, x, y, z;
        return std::sscanf(rows.c_str() + at, "%lf %lf %lf %lf", &t, &x, &y, &z) == 4 ? t : -1.0;
    };
    // The program replaces a control that holds many rows when a run's
    // newest rows lie far beyond them: the key goes to the one there is.
    ASSERT_TRUE(WaitCondition([&] {
        PostMessageA(p.WaitTextControl(), WM_KEYDOWN, VK_ESCAPE, 0);
        return p.WaitRunning(false, 10000);
    }, 120000));
    const double stoppedAt = lastRowTime();
    EXPECT_GT(stoppedAt, 0);
    EXPECT_LT(stoppedAt, 1000000);
    EXPECT_EQ(p.Hook(kTestHookMenuState, IDM_CONTINUE) & MF_GRAYED, 0);
    Sleep(1000);
    EXPECT_EQ(lastRowTime(), stoppedAt);

    // Continue goes on from there.
    PostMessageA(frame, WM_COMMAND, IDM_CONTINUE, 0);
    ASSERT_TRUE(p.WaitRunning(true));
    PostMessageA(frame, WM_COMMAND, IDM_STOP, 0);
    ASSERT_TRUE(p.WaitRunning(false));
    EXPECT_GE(lastRowTime(), stoppedAt);
}

TEST_F(AppTest, ATextWindowWritesItsPointsAsDoublesWithANanBeforeEachTrajectory) {
    const std::string problem = Path("decay.vr");
    WriteFile(problem, DecayProblem(2, Path("decay.double")));
    Program p("/x \"" + problem + "\"");
    ASSERT_TRUE(p.Started());
    EXPECT_EQ(p.WaitExit(), 0u);

    const std::string data = ReadFile(Path("decay.double"));
    ASSERT_GE(data.size(), 8u * 5);
    ASSERT_EQ(data.size() % 16, 8u);  // the NaN, then pairs
    ASSERT_EQ(data.size(), 8u * (1 + 2 * 9));  // t = 0, 0.25, ..., 2
    std::vector<double> v(data.size() / 8);
    std::memcpy(v.data(), data.data(), data.size());
    EXPECT_TRUE(std::isnan(v[0]));
    for (size_t i = 1; i + 1 < v.size(); i += 2) {
        EXPECT_NEAR(v[i + 1], std::exp(-v[i]), 1e-7) << "t = " << v[i];
    }
    for (size_t i = 1; i + 1 < v.size(); i += 2) EXPECT_DOUBLE_EQ(v[i], 0.25 * (i / 2)) << i;
}

// However the rows reach the controls, each window ends with the text it
// would hold had every row been shown by itself: rows joined by line breaks,
// the Separator (a line break) before each trajectory after the first, and
// with Lines the oldest lines gone before each row; the file gets every row;
// the status line ends with the last point.
TEST_F(AppTest, WindowsFileAndStatusLineEndAsIfEveryRowWereShownAlone) {
    const int members = 40;
    DeleteFileA(Path("family.txt").c_str());
    WriteFile(Path("family.vr"), FamilyProblem(members, Path("family.txt")));
    Program p("/r \"" + Path("family.vr") + "\"");
    HWND frame = p.WaitFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(p.WaitChildren(4));
    ASSERT_TRUE(p.WaitRunning(true));
    ASSERT_TRUE(p.WaitRunning(false));

    const char *rows[] = {"0 0", "0.25 0.25", "0.5 0.5", "0.75 0.75"};
    // The one-row-at-a-time rule over lines split at "\r\n".
    auto shown = [&](int lines) {
        std::vector<std::string> text;  // lines; none when empty
        for (int m = 0; m < members; ++m)
            for (int r = 0; r < 4; ++r) {
                if (lines > 0 && static_cast<int>(std::max<size_t>(text.size(), 1)) >= lines) {
                    const size_t count = std::max<size_t>(text.size(), 1);
                    const size_t drop = lines == 1 ? count : count - lines + 1;
                    if (drop >= count) text.clear();
                    else text.erase(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(drop));
                }
                const bool empty = text.empty() || (text.size() == 1 && text[0].empty());
                if (empty) text.assign(1, rows[r]);
                else {
                    if (r == 0) text.push_back("");  // the Separator
                    text.push_back(rows[r]);
                }
            }
        std::string joined;
        for (size_t i = 0; i < text.size(); ++i) joined += (i ? "\r\n" : "") + text[i];
        return joined;
    };
    for (auto [title, lines] : {std::pair<const char *, int>{"All", 0}, {"Seven", 7}, {"One", 1}}) {
        SCOPED_TRACE(title);
        HWND window = nullptr;
        for (HWND c : Children(frame))
            if (ClassOf(c) == "VR_Text" && Text(c) == title) window = c;
        ASSERT_NE(window, nullptr);
        HWND control = FindWindowExA(window, nullptr, "RICHEDIT", nullptr);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(Text(control), shown(lines));
    }
    std::string file;
    for (int m = 0; m < members; ++m) file += "0 0\r\n0.25 0.25\r\n0.5 0.5\r\n0.75 0.75\r\n";
    EXPECT_EQ(ReadFile(Path("family.txt")), file);
    HWND status = FindWindowExA(frame, nullptr, "msctls_statusbar32", nullptr);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(Text(status), "t = 0.75   x = 0.75");
}

TEST_F(AppTest, RunStaysOpenAndRefusesNewWindowsWhileRunningAndClosingAsksToSave) {
    const std::string problem = Path("decay.vr");
    WriteFile(problem, DecayProblem(1e6, ""));
    Program p("/r \"" + problem + "\"");
    ASSERT_NE(p.WaitFrame(), nullptr);
    ASSERT_TRUE(p.WaitChildren(2));
    ASSERT_TRUE(p.WaitRunning(true));

    // The set of windows that the run serves does not change under it.
    PostMessageA(p.Frame(), WM_COMMAND, IDM_NEW_TEXT, 0);
    PostMessageA(p.Frame(), WM_COMMAND, IDM_NEW_GRAPH, 0);
    Sleep(2000);
    EXPECT_EQ(p.Hook(kTestHookChildCount), 2);

    PostMessageA(p.Frame(), WM_COMMAND, IDM_STOP, 0);
    ASSERT_TRUE(p.WaitRunning(false));
    EXPECT_TRUE(p.Alive());
    NewWindowCommand(p, IDM_NEW_TEXT);
    WaitCondition([&] { return p.Hook(kTestHookChildCount) == 3; });
    EXPECT_EQ(p.Hook(kTestHookChildCount), 3);
    EXPECT_EQ(p.Hook(kTestHookProblemChanged), 1);

    // Cancel keeps the program; No ends it without a save.
    PostMessageA(p.Frame(), WM_CLOSE, 0, 0);
    Box ask = p.WaitBox();
    ASSERT_NE(ask.window, nullptr);
    EXPECT_NE(ask.text.find("The problem has been changed"), std::string::npos) << ask.text;
    p.Press(ask, IDCANCEL);
    Sleep(2000);
    EXPECT_TRUE(p.Alive());
    const std::string before = ReadFile(problem);
    PostMessageA(p.Frame(), WM_CLOSE, 0, 0);
    ask = p.WaitBox();
    ASSERT_NE(ask.window, nullptr);
    p.Press(ask, IDNO);
    EXPECT_EQ(p.WaitExit(), 0u);
    EXPECT_EQ(ReadFile(problem), before);
}

TEST_F(AppTest, APlainFileOpensWithoutRunningAndTheControlWordFollowsTheOptions) {
    const std::string problem = Path("decay.vr");
    WriteFile(problem, DecayProblem(2, ""));
    {
        Program p("\"" + problem + "\"");
        ASSERT_NE(p.WaitFrame(), nullptr);
        ASSERT_TRUE(p.WaitChildren(2));
        Sleep(2000);
        EXPECT_EQ(p.Hook(kTestHookRunning), 0);
        HWND text = ChildOfClass(p.Frame(), "VR_Text");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(Text(FindWindowExA(text, nullptr, "RICHEDIT", nullptr)), "");
        EXPECT_EQ(p.Hook(kTestHookProblemChanged), 0);
        for (int id : {IDM_NEW, IDM_OPEN, IDM_SAVE, IDM_SAVE_AS, IDM_NEW_GRAPH, IDM_NEW_TEXT, IDM_START,
                       IDM_CASCADE, IDM_ABOUT, IDM_PREFERENCES, IDM_GRAPHICS_FORMAT, IDM_PRINT, IDM_PRINTER_SETUP,
                       IDM_CALCULATOR})
            EXPECT_EQ(p.Hook(kTestHookMenuState, id) & MF_GRAYED, 0) << id;
        // "Control 87" 0x32 with 64-bit precision: invalid, zero-divide and
        // overflow trap.
        EXPECT_EQ(p.Hook(kTestHookControlWord) & 0x33F, 0x332);
        PostMessageA(p.Frame(), WM_CLOSE, 0, 0);
        EXPECT_EQ(p.WaitExit(), 0u);
    }
    WriteSettings("Mask 87=1\r\n");
    {
        Program p("\"" + problem + "\"");
        ASSERT_NE(p.WaitFrame(), nullptr);
        EXPECT_EQ(p.Hook(kTestHookControlWord) & 0x3F, 0x3F);
        PostMessageA(p.Frame(), WM_CLOSE, 0, 0);
        EXPECT_EQ(p.WaitExit(), 0u);
    }
}

TEST_F(AppTest, AMissingFileIsReportedAndLeavesAnEmptyUnnamedProblem) {
    Program p("\"" + Path("no such problem") + "\"");
    Box box = p.WaitBox();
    ASSERT_NE(box.window, nullptr);
    EXPECT_FALSE(box.text.empty());
    p.Press(box, IDOK);
    ASSERT_NE(p.WaitFrame(), nullptr);
    Sleep(1000);
    EXPECT_EQ(Text(p.Frame()), "Vantorel");
    EXPECT_EQ(p.Hook(kTestHookChildCount), 0);
    PostMessageA(p.Frame(), WM_CLOSE, 0, 0);
    EXPECT_EQ(p.WaitExit(), 0u);
}

// Without a printer in the prefix both forms end in the same report, without
// a frame; with one (the printing tests install one) both print and end.
TEST_F(AppTest, PrintSwitchWithThreeArgumentsActsAsPrint) {
    const std::string problem = Path("decay.vr");
    WriteFile(problem, DecayProblem(2, ""));
    char printer[256];
    DWORD size = sizeof printer;
    const bool hasPrinter = GetDefaultPrinterA(printer, &size) != 0;
    std::string texts[2];
    const char *switches[2] = {"/p", "/pt"};
    for (int i = 0; i < 2; ++i) {
        Program p(std::string(switches[i]) + " \"" + problem + "\"");
        if (hasPrinter) {
            EXPECT_EQ(p.WaitExit(), 0u) << switches[i];
            continue;
        }
        Box box = p.WaitBox();
        ASSERT_NE(box.window, nullptr) << switches[i];
        texts[i] = box.text;
        EXPECT_EQ(FindOf(p.Pid(), "VR_Frame"), nullptr);
        p.Press(box, IDOK);
        EXPECT_EQ(p.WaitExit(), 0u) << switches[i];
    }
    if (hasPrinter) return;
    EXPECT_FALSE(texts[0].empty());
    EXPECT_EQ(texts[0], texts[1]);
}

TEST_F(AppTest, ASecondInstanceOnTheSameProblemIsOfferedTheFirstAndEndsWithOne) {
    const std::string problem = Path("decay.vr");
    WriteFile(problem, DecayProblem(2, ""));
    Program first("\"" + problem + "\"");
    ASSERT_NE(first.WaitFrame(), nullptr);
    ASSERT_TRUE(first.WaitChildren(2));

    // The same file by its short name, in another case.
    char shortPath[MAX_PATH] = "";
    ASSERT_GT(GetShortPathNameA(problem.c_str(), shortPath, sizeof shortPath), 0u);
    CharLowerA(shortPath);
    Program second(std::string("\"") + shortPath + "\"");
    Box offer = second.WaitBox();
    ASSERT_NE(offer.window, nullptr);
    EXPECT_NE(GetDlgItem(offer.window, 28601), nullptr);
    const std::string listed = [&] {
        // Wide: the list box belongs to another process, and its text
        // crosses in the list's own form.
        wchar_t entry[MAX_PATH] = L"";
        SendDlgItemMessageW(offer.window, 28601, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(entry));
        char narrow[MAX_PATH] = "";
        WideCharToMultiByte(CP_ACP, 0, entry, -1, narrow, sizeof narrow, nullptr, nullptr);
        return std::string(narrow);
    }();
    EXPECT_NE(listed.find("decay.vr"), std::string::npos) << listed;
    second.Press(offer, 28602);
    EXPECT_EQ(second.WaitExit(), 1u);
    EXPECT_EQ(FindOf(second.Pid(), "VR_Frame"), nullptr);
    PostMessageA(first.Frame(), WM_CLOSE, 0, 0);
    EXPECT_EQ(first.WaitExit(), 0u);
}

// The tip of the day at a start without a file: the stored tip, Next, and
// the number stored at the end; the about box shows the version block's
// version; the updater's absence is reported.
TEST_F(AppTest, TipsAboutBoxAndUpdater) {
    WriteSettings("");
    std::string ini = ReadFile(AppFolder() + "Vantorel.ini");
    ini.replace(ini.find("Tip=0"), 5, "Tip=31");
    // A start without a file would otherwise offer any other running copy.
    ini.replace(ini.find("Check previous=1"), 16, "Check previous=0");
    WriteFile(AppFolder() + "Vantorel.ini", ini);
    Program p("");
    Box tips = p.WaitBox();
    ASSERT_NE(tips.window, nullptr);
    EXPECT_EQ(tips.caption, "Tip of the Day");
    EXPECT_EQ(IsDlgButtonChecked(tips.window, IDC_TIP_SHOW), BST_CHECKED);
    const std::string last = Text(GetDlgItem(tips.window, IDC_TIP_TEXT));
    EXPECT_FALSE(last.empty());
    PostMessageA(tips.window, WM_COMMAND, IDC_TIP_NEXT, 0);  // past the last: the first again
    Sleep(1000);
    const std::string first = Text(GetDlgItem(tips.window, IDC_TIP_TEXT));
    EXPECT_NE(first.find("Show tips at startup"), std::string::npos) << first;
    p.Press(tips, IDC_TIP_CLOSE);
    ASSERT_NE(p.WaitFrame(), nullptr);
    Sleep(1000);
    EXPECT_NE(ReadFile(AppFolder() + "Vantorel.ini").find("Tip=2"), std::string::npos);

    PostMessageA(p.Frame(), WM_COMMAND, IDM_ABOUT, 0);
    Box about = p.WaitBox();
    ASSERT_NE(about.window, nullptr);
    EXPECT_EQ(Text(GetDlgItem(about.window, IDC_ABOUT_VERSION)), "2.00");
    // The links show whole in their font (Helv 12, underlined) inside the box.
    HFONT linkFont = CreateFontA(12, 0, 0, 0, FW_NORMAL, FALSE, TRUE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, PROOF_QUALITY, VARIABLE_PITCH | FF_ROMAN, "Helv");
    HDC screen = GetDC(nullptr);
    HGDIOBJ before = SelectObject(screen, linkFont);
    RECT box;
    GetClientRect(about.window, &box);
    MapWindowPoints(about.window, nullptr, reinterpret_cast<POINT *>(&box), 2);
    for (int id : {IDC_ABOUT_WEB, IDC_ABOUT_MAIL}) {
        HWND link = GetDlgItem(about.window, id);
        const std::string address = Text(link);
        SIZE size = {};
        GetTextExtentPoint32A(screen, address.c_str(), static_cast<int>(address.size()), &size);
        RECT r;
        GetWindowRect(link, &r);
        EXPECT_GE(r.right - r.left, size.cx) << address;
        EXPECT_LE(r.right, box.right) << address;
    }
    SelectObject(screen, before);
    ReleaseDC(nullptr, screen);
    DeleteObject(linkFont);
    PostMessageA(about.window, WM_COMMAND, IDC_ABOUT_UPDATES, 0);
    Box missing = p.WaitBox(30000, about.window);
    ASSERT_NE(missing.window, nullptr);
    EXPECT_NE(missing.text.find("Updater program not found"), std::string::npos) << missing.text;
    p.Press(missing, IDOK);
    Sleep(500);
    p.Press(about, IDOK);
    Sleep(500);
    PostMessageA(p.Frame(), WM_CLOSE, 0, 0);
    EXPECT_EQ(p.WaitExit(), 0u);
}

// An atom holds at most 255 characters: a longer path is offered by its
// short form, and the instances still find each other.
TEST_F(AppTest, AProblemPathLongerThanAnAtomStillFindsTheFirstInstance) {
    std::string folder = AppFolder() + "long";
    CreateDirectoryA(folder.c_str(), nullptr);
    const size_t wanted = 257;  // the whole path, below MAX_PATH
    while (folder.size() + 1 + std::strlen("decay.vr") < wanted) {
        const size_t room = wanted - folder.size() - 1 - std::strlen("decay.vr") - 1;
        folder += "\\" + std::string(room > 40 ? 40 : room < 1 ? 1 : room, 'd');
        CreateDirectoryA(folder.c_str(), nullptr);
    }
    const std::string problem = folder + "\\decay.vr";
    ASSERT_GT(problem.size(), 255u);
    ASSERT_LT(problem.size(), static_cast<size_t>(MAX_PATH));
    WriteFile(problem, DecayProblem(2, ""));
    ASSERT_EQ(ReadFile(problem).empty(), false);

    Program first("\"" + problem + "\"");
    ASSERT_NE(first.WaitFrame(), nullptr);
    ASSERT_TRUE(first.WaitChildren(2));
    Program second("\"" + problem + "\"");
    Box offer = second.WaitBox();
    ASSERT_NE(offer.window, nullptr);
    EXPECT_NE(GetDlgItem(offer.window, 28601), nullptr);
    second.Press(offer, 28602);
    EXPECT_EQ(second.WaitExit(), 1u);
    PostMessageA(first.Frame(), WM_CLOSE, 0, 0);
    EXPECT_EQ(first.WaitExit(), 0u);
}

// The fault is injected while a run is on; the recovery copy goes to a
// temporary folder whose name has a blank.
TEST_F(AppTest, AFaultDuringARunRestartsOnTheSavedProblemUnnamedAndChanged) {
    const std::string temp = Path("vr temp");
    CreateDirectoryA(temp.c_str(), nullptr);
    SetEnvironmentVariableA("TMP", temp.c_str());
    SetEnvironmentVariableA("TEMP", temp.c_str());
    const std::string problem = Path("decay.vr");
    WriteFile(problem, DecayProblem(1e6, "", "-x*0.5"));
    Program p("/r \"" + problem + "\"");
    ASSERT_NE(p.WaitFrame(), nullptr);
    ASSERT_TRUE(p.WaitRunning(true));
    PostMessageA(p.Frame(), kTestHookMessage, kTestHookFault, 0);
    Box box = p.WaitBox();
    ASSERT_NE(box.window, nullptr);
    EXPECT_NE(box.text.find("unexpected error"), std::string::npos) << box.text;
    p.Press(box, IDOK);
    EXPECT_EQ(p.WaitExit(), 0u);

    // The restarted program: the same problem text, no name, changed.
    NewFrame search = {{p.Pid()}, nullptr};
    for (int i = 0; i < 1200 && !search.found; ++i) {
        EnumWindows(FindNewFrame, reinterpret_cast<LPARAM>(&search));
        Sleep(100);
    }
    ASSERT_NE(search.found, nullptr);
    const DWORD pid = ProcessOf(search.found);
    HANDLE restarted = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, pid);
    ASSERT_NE(restarted, nullptr);
    WaitCondition([&] { return Children(search.found).size() >= 2; }, 120000);
    HWND graph = ChildOfClass(search.found, "VR_Graph");
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(Text(graph), "Decay graph");
    EXPECT_EQ(Text(search.found), "Vantorel");
    DWORD_PTR changed = 0;
    SendMessageTimeoutA(search.found, kTestHookMessage, kTestHookProblemChanged, 0, SMTO_ABORTIFHUNG, 30000, &changed);
    EXPECT_EQ(changed, 1u);
    // The recovery copy is gone once loaded.
    WIN32_FIND_DATAA found;
    HANDLE f = FindFirstFileA((temp + "\\VRG*").c_str(), &found);
    EXPECT_EQ(f, INVALID_HANDLE_VALUE) << found.cFileName;
    if (f != INVALID_HANDLE_VALUE) FindClose(f);
    TerminateProcess(restarted, 0);
    WaitForSingleObject(restarted, 10000);
    CloseHandle(restarted);
}

// A fault right after a "/g" start ends the program at once: no box, no save.
TEST_F(AppTest, ASecondFaultSoonAfterARecoveryStartEndsWithoutASave) {
    const std::string temp = Path("vr temp");
    CreateDirectoryA(temp.c_str(), nullptr);
    SetEnvironmentVariableA("TMP", temp.c_str());
    SetEnvironmentVariableA("TEMP", temp.c_str());
    // Named as the recovery names its copies, which alone "/g" deletes.
    const std::string copy = temp + "\\VRG3C7.tmp";
    WriteFile(copy, DecayProblem(2, ""));
    Program p("/g \"" + copy + "\"");
    ASSERT_NE(p.WaitFrame(), nullptr);
    ASSERT_TRUE(p.WaitChildren(2));
    PostMessageA(p.Frame(), kTestHookMessage, kTestHookFault, 0);
    const DWORD code = p.WaitExit();
    if (p.Elapsed() > kRestartGuardMs) GTEST_SKIP() << "start-up took longer than the guard";
    EXPECT_EQ(code, 1u);
    EXPECT_EQ(FindOf(p.Pid(), "#32770"), nullptr);
    WIN32_FIND_DATAA found;
    HANDLE f = FindFirstFileA((temp + "\\VRG*").c_str(), &found);
    EXPECT_EQ(f, INVALID_HANDLE_VALUE) << found.cFileName;
    if (f != INVALID_HANDLE_VALUE) FindClose(f);
}

// "/g" deletes only a copy that the recovery wrote, a "VRG" temporary name
// in the temporary folder, and leaves it unnamed and changed. Any other file
// opens as the user's own: named, unchanged, and still whole on disk once
// the program has ended.
TEST_F(AppTest, SwitchGDeletesOnlyARecoveryCopyAndOpensAUsersOwnFileAsItIs) {
    const std::string temp = Path("vr temp");
    CreateDirectoryA(temp.c_str(), nullptr);
    SetEnvironmentVariableA("TMP", temp.c_str());
    SetEnvironmentVariableA("TEMP", temp.c_str());
    const struct {
        std::string folder;
        const char *name;
        bool recoveryCopy;
    } cases[] = {
        {AppFolder(), "mywork.vr", false},
        {temp + "\\", "mywork.vr", false},
        {AppFolder(), "VRG1A2.tmp", false},
        {temp + "\\", "VRGwork.tmp", false},
        {temp + "\\", "VRG1A2.tmp.vr", false},
        {temp + "\\", "vrg1a2.TMP", true},
    };
    const std::string text = DecayProblem(2, "");
    for (const auto &c : cases) {
        const std::string file = c.folder + c.name;
        WriteFile(file, text);
        Program p("/g \"" + file + "\"");
        ASSERT_NE(p.WaitFrame(), nullptr) << file;
        ASSERT_TRUE(p.WaitChildren(2)) << file;
        ASSERT_TRUE(p.WaitIdle()) << file;
        EXPECT_EQ(GetFileAttributesA(file.c_str()) == INVALID_FILE_ATTRIBUTES, c.recoveryCopy) << file;
        EXPECT_EQ(p.Hook(kTestHookProblemChanged), c.recoveryCopy ? 1 : 0) << file;
        const std::string title = Text(p.Frame());
        if (c.recoveryCopy)
            EXPECT_EQ(title, "Vantorel") << file;
        else
            EXPECT_NE(title.find(c.name), std::string::npos) << file << ": " << title;
        // Only the changed copy asks at Quit; No leaves.
        PostMessageA(p.Frame(), WM_CLOSE, 0, 0);
        if (Box ask = p.WaitBox(60000); ask.window) {
            EXPECT_TRUE(c.recoveryCopy) << file << ": " << ask.text;
            p.Press(ask, IDNO);
        }
        EXPECT_EQ(p.WaitExit(), 0u) << file;
        if (!c.recoveryCopy) {
            EXPECT_TRUE(ReadFile(file) == text) << file << " is no longer whole";
        }
        DeleteFileA(file.c_str());
    }
}

}  // namespace

// A toolbar of the frame (control id index); its button state as the
// toolbar answers it, -1 when the command has no button there.
HWND ToolbarOf(HWND frame, int index) {
    for (HWND w = FindWindowExA(frame, nullptr, "ToolbarWindow32", nullptr); w;
         w = FindWindowExA(frame, w, "ToolbarWindow32", nullptr))
        if (GetDlgCtrlID(w) == index) return w;
    for (HWND holder = FindWindowExA(frame, nullptr, "static", nullptr); holder;
         holder = FindWindowExA(frame, holder, "static", nullptr))
        if (HWND w = FindWindowExA(holder, nullptr, "ToolbarWindow32", nullptr))
            if (GetDlgCtrlID(w) == index) return w;
    return nullptr;
}

int ButtonState(HWND toolbar, int command) {
    return static_cast<int>(SendMessageA(toolbar, TB_GETSTATE, command, 0));
}

TEST_F(AppTest, ARunGreysExactlyTheRefusedCommandsInMenusAndOnTheToolbarAndGivesThemBack) {
    const std::string problem = Path("decay.vr");
    WriteFile(problem, DecayProblem(1e6, ""));
    Program p("/r \"" + problem + "\"");
    ASSERT_NE(p.WaitFrame(), nullptr);
    ASSERT_TRUE(p.WaitChildren(2));
    ASSERT_TRUE(p.WaitRunning(true));
    HWND bar = ToolbarOf(p.Frame(), 0);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(IsWindowVisible(bar));
    // The default first row: 33 entries, 23 of them buttons.
    EXPECT_EQ(SendMessageA(bar, TB_BUTTONCOUNT, 0, 0), 33);
    EXPECT_EQ(ToolbarOf(p.Frame(), 2), nullptr);  // the columns are not created

    // Buttons of the first row whose commands a run refuses, and some it
    // leaves alone (erasing, help).
    const int refused[] = {IDM_NEW, IDM_START, IDM_CONTINUE, IDM_BACKWARD};
    const int allowed[] = {IDM_STOP, IDM_ERASE_WINDOW, IDM_ERASE_ALL, IDM_HELP_INDEX};
    for (int id : refused) {
        EXPECT_NE(p.Hook(kTestHookMenuState, id) & MF_GRAYED, 0) << id;
        EXPECT_EQ(ButtonState(bar, id) & TBSTATE_ENABLED, 0) << id;
    }
    for (int id : allowed) {
        EXPECT_EQ(p.Hook(kTestHookMenuState, id) & MF_GRAYED, 0) << id;
        EXPECT_NE(ButtonState(bar, id) & TBSTATE_ENABLED, 0) << id;
    }

    PostMessageA(p.Frame(), WM_COMMAND, IDM_STOP, 0);
    ASSERT_TRUE(p.WaitRunning(false));
    Sleep(500);
    for (int id : {IDM_NEW, IDM_START, IDM_BACKWARD, IDM_ERASE_WINDOW}) {
        EXPECT_EQ(p.Hook(kTestHookMenuState, id) & MF_GRAYED, 0) << id;
        EXPECT_NE(ButtonState(bar, id) & TBSTATE_ENABLED, 0) << id;
    }
    EXPECT_NE(p.Hook(kTestHookMenuState, IDM_STOP) & MF_GRAYED, 0);
    EXPECT_EQ(ButtonState(bar, IDM_STOP) & TBSTATE_ENABLED, 0);
}

TEST_F(AppTest, ALayoutWithAnUnknownIndexBuildsTheRestAndHiddenDisabledButtonsFollowTheOption) {
    // New, an unknown index, a separator, Start, Stop; the left column shown.
    WriteSettings("TOOLBAR0=100-199-14142\r\nTOOLBAR2=14546\r\nTOOLBAR3=0\r\nDisabled buttons=0\r\n");
    Program p("");
    ASSERT_NE(p.WaitFrame(), nullptr);
    Sleep(1500);
    HWND bar = ToolbarOf(p.Frame(), 0);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(SendMessageA(bar, TB_BUTTONCOUNT, 0, 0), 5);  // New, two separators, Start, Stop
    EXPECT_GE(SendMessageA(bar, TB_COMMANDTOINDEX, IDM_START, 0), 0);
    // Hidden, not greyed: Stop has nothing to stop.
    EXPECT_NE(ButtonState(bar, IDM_STOP) & TBSTATE_HIDDEN, 0);
    EXPECT_NE(ButtonState(bar, IDM_STOP) & TBSTATE_ENABLED, 0);
    EXPECT_EQ(ButtonState(bar, IDM_START) & TBSTATE_HIDDEN, 0);
    HWND column = ToolbarOf(p.Frame(), 2);
    ASSERT_NE(column, nullptr);
    EXPECT_TRUE(IsWindowVisible(column));
    EXPECT_EQ(SendMessageA(column, TB_BUTTONCOUNT, 0, 0), 2);
    // The client lies right of the column and below the row.
    RECT client, columnRect, barRect;
    GetWindowRect(FindWindowExA(p.Frame(), nullptr, "MDICLIENT", nullptr), &client);
    GetWindowRect(column, &columnRect);
    GetWindowRect(bar, &barRect);
    EXPECT_GE(client.left, columnRect.right - 1);
    EXPECT_GE(client.top, barRect.bottom - 1);
    PostMessageA(p.Frame(), WM_CLOSE, 0, 0);
    EXPECT_EQ(p.WaitExit(), 0u);
}

size_t CountOf(const std::string &text, const std::string &what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The selection of a rich-edit control of another process.
std::pair<int, int> SelectionOf(HWND control) {
    const LRESULT r = SendMessageA(control, EM_GETSEL, 0, 0);
    return {LOWORD(r), HIWORD(r)};
}

TEST_F(AppTest, FindNextMovesOnAndStopsAtTheLastHitAndReplaceAllReplacesEveryHit) {
    const std::string problem = Path("decay.vr");
    WriteFile(problem, DecayProblem(1, ""));
    Program p("/r \"" + problem + "\"");
    ASSERT_NE(p.WaitFrame(), nullptr);
    ASSERT_TRUE(p.WaitChildren(2));
    HWND control = p.WaitTextControl();
    ASSERT_NE(control, nullptr);
    HWND text = GetParent(control);
    WaitCondition([&] { return !p.Hook(kTestHookRunning) && CountOf(Text(control), "5 ") >= 3; });
    // t = 0.25, 0.5 and 0.75 are each followed by a space.
    const std::string before = Text(control);
    ASSERT_EQ(CountOf(before, "5 "), 3u) << before;

    SendMessageA(control, EM_SETSEL, 0, 0);
    PostMessageA(text, WM_COMMAND, IDM_EDIT_FIND, 0);
    Box find = p.WaitBox();
    ASSERT_NE(find.window, nullptr);
    SendMessageA(GetDlgItem(find.window, 0x480), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("5 "));
    int last = -1;
    for (int hit = 0; hit < 3; ++hit) {
        SendMessageA(find.window, WM_COMMAND, IDOK, 0);
        Sleep(300);
        const auto s = SelectionOf(control);
        EXPECT_EQ(s.second - s.first, 2) << hit;
        EXPECT_GT(s.first, last) << hit;
        last = s.first;
    }
    const auto lastHit = SelectionOf(control);
    SendMessageA(find.window, WM_COMMAND, IDOK, 0);  // no more: a beep, the selection stays
    Sleep(300);
    EXPECT_EQ(SelectionOf(control), lastHit);
    // The same dialog again for the same window; Replace waits until Find is closed.
    PostMessageA(text, WM_COMMAND, IDM_EDIT_REPLACE, 0);
    Sleep(500);
    EXPECT_EQ(FindOf(p.Pid(), "#32770", find.window), nullptr);
    SendMessageA(find.window, WM_COMMAND, IDCANCEL, 0);
    WaitCondition([&] { return !IsWindow(find.window); });

    SendMessageA(control, EM_SETSEL, 0, 0);
    PostMessageA(text, WM_COMMAND, IDM_EDIT_REPLACE, 0);
    Box replace = p.WaitBox();
    ASSERT_NE(replace.window, nullptr);
    SendMessageA(GetDlgItem(replace.window, 0x480), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("5 "));
    SendMessageA(GetDlgItem(replace.window, 0x481), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("5|"));
    SendMessageA(replace.window, WM_COMMAND, 0x401, 0);  // Replace All
    Sleep(500);
    const std::string after = Text(control);
    EXPECT_EQ(CountOf(after, "5|"), 3u) << after;
    EXPECT_EQ(CountOf(after, "5 "), 0u) << after;
    EXPECT_EQ(after.size(), before.size());
    SendMessageA(replace.window, WM_COMMAND, IDCANCEL, 0);
}

// ---- The editor windows.

// The top-level editor window of the process, once it is there; skip: one
// that is not wanted (say, a window being destroyed).
HWND WaitEditor(DWORD pid, HWND skip = nullptr, DWORD timeoutMs = 60000) {
    for (DWORD t0 = GetTickCount(); GetTickCount() - t0 < timeoutMs; Sleep(100))
        if (HWND e = FindOf(pid, "VR_Edit", skip)) return e;
    return nullptr;
}

bool WaitGone(HWND window, DWORD timeoutMs = 60000) {
    for (DWORD t0 = GetTickCount(); GetTickCount() - t0 < timeoutMs; Sleep(100))
        if (!IsWindow(window)) return true;
    return false;
}

struct EditorCount {
    DWORD pid;
    int count;
};

BOOL CALLBACK CountEditors(HWND w, LPARAM data) {
    auto *c = reinterpret_cast<EditorCount *>(data);
    if (ProcessOf(w) == c->pid && ClassOf(w) == "VR_Edit") ++c->count;
    return TRUE;
}

int EditorsOf(DWORD pid) {
    EditorCount c = {pid, 0};
    EnumWindows(CountEditors, reinterpret_cast<LPARAM>(&c));
    return c.count;
}

// The rich-edit control of the editor that command (Notes, All settings)
// opens, and the editor; null when none opens.
HWND OpenEditorControl(Program &p, int command, HWND *editor) {
    PostMessageA(p.Frame(), WM_COMMAND, command, 0);
    *editor = WaitEditor(p.Pid());
    return *editor ? FindWindowExA(*editor, nullptr, "RICHEDIT", nullptr) : nullptr;
}

// The decay problem with a rate parameter a: x' = -a x.
std::string RateProblem(double a, const std::string &outputFile) {
    std::string text = DecayProblem(2, outputFile, "-a*x");
    const std::string none = "Parameters                = 0\r\n";
    char with[128];
    std::snprintf(with, sizeof with, "Parameters                = 1\r\na = %g\r\n", a);
    text.replace(text.find(none), none.size(), with);
    return text;
}

// What the user types replaces the control's text (the editor's own
// control, in the other process) and marks it modified.
void TypeInto(HWND control, const std::string &text) {
    SendMessageA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageA(control, EM_SETMODIFY, TRUE, 0);
}

TEST_F(AppTest, AllSettingsOpensOnceAndItsAcceptedTextIsWhatTheNextRunUses) {
    const std::string problem = Path("rate.vr");
    DeleteFileA(Path("rate.double").c_str());
    WriteFile(problem, RateProblem(0.5, Path("rate.double")));
    Program p("\"" + problem + "\"");
    ASSERT_NE(p.WaitFrame(), nullptr);
    ASSERT_TRUE(p.WaitChildren(2));

    PostMessageA(p.Frame(), WM_COMMAND, IDM_ALL_SETTINGS, 0);
    HWND editor = WaitEditor(p.Pid());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Text(editor), "Vantorel: All Settings - " + problem);
    HWND control = FindWindowExA(editor, nullptr, "RICHEDIT", nullptr);
    ASSERT_NE(control, nullptr);
    const std::string text = Text(control);
    ASSERT_NE(text.find("\r\na = 0.5\r\n"), std::string::npos) << text;

    // Opening it again, minimised, only brings the same window back.
    ShowWindow(editor, SW_MINIMIZE);
    Sleep(500);
    ASSERT_TRUE(IsIconic(editor));
    PostMessageA(p.Frame(), WM_COMMAND, IDM_ALL_SETTINGS, 0);
    WaitCondition([&] { return !IsIconic(editor); });
    EXPECT_FALSE(IsIconic(editor));
    EXPECT_EQ(EditorsOf(p.Pid()), 1);
    EXPECT_EQ(Text(control), text);  // not built anew

    std::string changed = text;
    changed.replace(changed.find("\r\na = 0.5\r\n"), 11, "\r\na = 2\r\n");
    TypeInto(control, changed);
    PostMessageA(editor, WM_COMMAND, IDM_EXIT, 0);  // Accept changes
    ASSERT_TRUE(WaitGone(editor));
    WaitCondition([&] { return p.Hook(kTestHookProblemChanged) == 1; });
    EXPECT_EQ(p.Hook(kTestHookProblemChanged), 1);
    EXPECT_EQ(p.Hook(kTestHookChildCount), 2);  // the same windows, by their handles

    PostMessageA(p.Frame(), WM_COMMAND, IDM_START, 0);
    std::string data;
    WaitCondition([&] { data = ReadFile(Path("rate.double")); return data.size() >= 8u * 19; }, 120000);
    ASSERT_TRUE(p.WaitRunOver());
    data = ReadFile(Path("rate.double"));
    ASSERT_EQ(data.size(), 8u * (1 + 2 * 9));
    std::vector<double> v(data.size() / 8);
    std::memcpy(v.data(), data.data(), data.size());
    for (size_t i = 1; i + 1 < v.size(); i += 2) EXPECT_NEAR(v[i + 1], std::exp(-2 * v[i]), 1e-7) << "t = " << v[i];
}

TEST_F(AppTest, AnErrorAtLineTwelveReopensAllSettingsAtThatLineWithTheTextKept) {
    const std::string problem = Path("decay.vr");
    WriteFile(problem, DecayProblem(2, ""));
    Program p("\"" + problem + "\"");
    ASSERT_NE(p.WaitFrame(), nullptr);
    ASSERT_TRUE(p.WaitChildren(2));
    PostMessageA(p.Frame(), WM_COMMAND, IDM_ALL_SETTINGS, 0);
    HWND editor = WaitEditor(p.Pid());
    ASSERT_NE(editor, nullptr);
    HWND control = FindWindowExA(editor, nullptr, "RICHEDIT", nullptr);
    ASSERT_NE(control, nullptr);

    // Line 12 of this text lies in [Type]: a dimension out of range there.
    std::string wrong = DecayProblem(2, "");
    size_t at = 0;
    for (int line = 1; line < 12; ++line) at = wrong.find("\r\n", at) + 2;
    wrong.replace(at, wrong.find("\r\n", at) - at, "Dimension/Order = 10001");
    TypeInto(control, wrong);
    PostMessageA(editor, WM_COMMAND, IDM_EXIT, 0);
    ASSERT_TRUE(WaitGone(editor));
    Box box = p.WaitBox();
    ASSERT_NE(box.window, nullptr);
    EXPECT_NE(box.text.find("line #12"), std::string::npos) << box.text;
    p.Press(box, IDYES);

    HWND again = WaitEditor(p.Pid(), editor);
    ASSERT_NE(again, nullptr);
    HWND control2 = FindWindowExA(again, nullptr, "RICHEDIT", nullptr);
    ASSERT_NE(control2, nullptr);
    EXPECT_EQ(Text(control2), wrong);
    Sleep(500);
    const auto s = SelectionOf(control2);
    EXPECT_EQ(s.first, s.second);
    EXPECT_EQ(SendMessageA(control2, EM_LINEFROMCHAR, s.first, 0), 11);
    EXPECT_EQ(SendMessageA(control2, EM_LINEINDEX, 11, 0), s.first);
    EXPECT_NE(SendMessageA(control2, EM_GETMODIFY, 0, 0), 0);
    HWND status = FindWindowExA(again, nullptr, "msctls_statusbar32", nullptr);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(Text(status), "Line = 12  Col = 1");
}

TEST_F(AppTest, AbandonKeepsTheOldNotesAndAcceptStoresTheNewOnes) {
    const std::string problem = Path("decay.vr");
    WriteFile(problem, DecayProblem(2, "") + "[Notes]\r\nOld notes of the project.\r\n");
    Program p("\"" + problem + "\"");
    ASSERT_NE(p.WaitFrame(), nullptr);
    ASSERT_TRUE(p.WaitChildren(2));

    PostMessageA(p.Frame(), WM_COMMAND, IDM_NOTES, 0);
    HWND editor = WaitEditor(p.Pid());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Text(editor), "Vantorel: Project Notes - " + problem);
    HWND control = FindWindowExA(editor, nullptr, "RICHEDIT", nullptr);
    EXPECT_EQ(Text(control), "Old notes of the project.\r\n");
    TypeInto(control, "New notes");
    // A graph window's late resize at start marks the problem changed too:
    // what counts is that Abandon marks nothing.
    ASSERT_TRUE(p.WaitIdle());
    const LRESULT changedBefore = p.Hook(kTestHookProblemChanged);
    PostMessageA(editor, WM_COMMAND, IDM_EDITOR_ABANDON, 0);
    ASSERT_TRUE(WaitGone(editor));
    ASSERT_TRUE(p.WaitIdle());
    EXPECT_EQ(p.Hook(kTestHookProblemChanged), changedBefore);

    PostMessageA(p.Frame(), WM_COMMAND, IDM_NOTES, 0);
    editor = WaitEditor(p.Pid(), editor);
    ASSERT_NE(editor, nullptr);
    control = FindWindowExA(editor, nullptr, "RICHEDIT", nullptr);
    EXPECT_EQ(Text(control), "Old notes of the project.\r\n");
    TypeInto(control, "Accepted notes");
    PostMessageA(editor, WM_CLOSE, 0, 0);  // the close box accepts
    ASSERT_TRUE(WaitGone(editor));
    WaitCondition([&] { return p.Hook(kTestHookProblemChanged) == 1; });
    EXPECT_EQ(p.Hook(kTestHookProblemChanged), 1);

    PostMessageA(p.Frame(), WM_COMMAND, IDM_NOTES, 0);
    editor = WaitEditor(p.Pid(), editor);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Text(FindWindowExA(editor, nullptr, "RICHEDIT", nullptr)), "Accepted notes");
}

// Notes longer than the editor holds: opened, they could only be shown and
// stored cut, so the editor is refused with a message and the notes stay
// whole.
TEST_F(AppTest, NotesLongerThanTheEditorHoldsAreNeverStoredCut) {
    const std::string problem = Path("decay.vr");
    std::string notes;
    const std::string line(62, 'n');
    while (notes.size() <= 0x100000) notes += line + "\r\n";
    WriteFile(problem, DecayProblem(2, "") + "[Notes]\r\n" + notes);
    Program p("\"" + problem + "\"");
    ASSERT_NE(p.WaitFrame(), nullptr);
    ASSERT_TRUE(p.WaitChildren(2));
    PostMessageA(p.Frame(), WM_COMMAND, IDM_NOTES, 0);
    Box refused = p.WaitBox();
    ASSERT_NE(refused.window, nullptr);
    EXPECT_NE(refused.text.find("more than the 1048576 the editor holds"), std::string::npos) << refused.text;
    EXPECT_EQ(EditorsOf(p.Pid()), 0);
    p.Press(refused, IDOK);
    ASSERT_TRUE(WaitGone(refused.window));
    ASSERT_TRUE(p.WaitIdle());
    EXPECT_EQ(EditorsOf(p.Pid()), 0);
    EXPECT_EQ(p.Hook(kTestHookProblemChanged), 0);
    // Saved whole: the notes come back as they were.
    const std::string saved = Path("decay saved.vr");
    DeleteFileA(saved.c_str());
    PostMessageA(p.Frame(), WM_COMMAND, IDM_SAVE, 0);
    Sleep(2000);
    const std::string written = ReadFile(problem);
    ASSERT_NE(written.find("[Notes]\r\n"), std::string::npos);
    EXPECT_EQ(written.substr(written.find("[Notes]\r\n") + 9), notes);
}

// ---- Dialog 750, customising the toolbars.

std::string ListLine(HWND dialog, int id, int line) {
    // Wide: the list belongs to another process (see the instance offer).
    wchar_t entry[64] = L"";
    if (SendDlgItemMessageW(dialog, id, LB_GETTEXTLEN, line, 0) >= 64) return "";
    SendDlgItemMessageW(dialog, id, LB_GETTEXT, line, reinterpret_cast<LPARAM>(entry));
    char narrow[64] = "";
    WideCharToMultiByte(CP_ACP, 0, entry, -1, narrow, sizeof narrow, nullptr, nullptr);
    return narrow;
}

int ListCount(HWND dialog, int id) { return static_cast<int>(SendDlgItemMessageA(dialog, id, LB_GETCOUNT, 0, 0)); }

void PressButton(HWND dialog, int id) { SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

std::string IniValue(const std::string &key) {
    const std::string ini = ReadFile(AppFolder() + "Vantorel.ini");
    const size_t at = ini.find("\n" + key + "=");
    if (at == std::string::npos) return "";
    const size_t start = at + key.size() + 2;
    return ini.substr(start, ini.find_first_of("\r\n", start) - start);
}

TEST_F(AppTest, CustomizingRemovesAButtonAddsASpaceShowsAColumnAndCancelLeavesNoTrace) {
    Program p("");
    ASSERT_NE(p.WaitFrame(), nullptr);
    Sleep(1500);
    const std::string defaultRow = "1000102-10525-11716-18485-10813-141424344-12021-12930192328-180-173";

    // Cancel after removing a button: nothing changes.
    PostMessageA(p.Frame(), WM_COMMAND, IDM_TOOLBARS, 0);
    Box box = p.WaitBox();
    ASSERT_NE(box.window, nullptr);
    EXPECT_EQ(box.caption, "Customize Toolbars and Popup Menu");
    HWND d = box.window;
    EXPECT_EQ(SendDlgItemMessageA(d, IDC_TOOLBAR_LINE, CB_GETCOUNT, 0, 0), 5);
    EXPECT_EQ(IsDlgButtonChecked(d, IDC_TOOLBAR_VISIBLE), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(d, IDC_TOOLBAR_POPUP), BST_UNCHECKED);  // the left column is the popup
    ASSERT_EQ(ListCount(d, IDC_TOOLBAR_CURRENT), 33);
    EXPECT_EQ(ListCount(d, IDC_TOOLBAR_AVAILABLE), 98 - 24);  // 24 buttons, 9 separators
    EXPECT_EQ(ListLine(d, IDC_TOOLBAR_CURRENT, 0), "000101");
    EXPECT_EQ(ListLine(d, IDC_TOOLBAR_CURRENT, 3), "-1");
    SendDlgItemMessageA(d, IDC_TOOLBAR_CURRENT, LB_SETCURSEL, 0, 0);
    PressButton(d, IDC_TOOLBAR_REMOVE);
    EXPECT_EQ(ListCount(d, IDC_TOOLBAR_CURRENT), 32);
    EXPECT_EQ(ListLine(d, IDC_TOOLBAR_AVAILABLE, 0), "000101");  // back first, in table order
    PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(WaitGone(d));
    HWND bar = ToolbarOf(p.Frame(), 0);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(SendMessageA(bar, TB_BUTTONCOUNT, 0, 0), 33);
    EXPECT_EQ(IniValue("TOOLBAR0"), "");

    // OK: New removed, a space at the end; the left column shown with Stop
    // added after its first button.
    PostMessageA(p.Frame(), WM_COMMAND, IDM_TOOLBARS, 0);
    box = p.WaitBox();
    ASSERT_NE(box.window, nullptr);
    d = box.window;
    SendDlgItemMessageA(d, IDC_TOOLBAR_CURRENT, LB_SETCURSEL, 0, 0);
    PressButton(d, IDC_TOOLBAR_REMOVE);
    SendDlgItemMessageA(d, IDC_TOOLBAR_CURRENT, LB_SETCURSEL, 31, 0);
    PressButton(d, IDC_TOOLBAR_SPACE);
    EXPECT_EQ(ListLine(d, IDC_TOOLBAR_CURRENT, 32), "-1");
    SendDlgItemMessageA(d, IDC_TOOLBAR_LINE, CB_SETCURSEL, 2, 0);
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_TOOLBAR_LINE, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(d, IDC_TOOLBAR_LINE)));
    EXPECT_EQ(IsDlgButtonChecked(d, IDC_TOOLBAR_VISIBLE), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(d, IDC_TOOLBAR_POPUP), BST_CHECKED);
    ASSERT_EQ(ListCount(d, IDC_TOOLBAR_CURRENT), 16);  // "04546-16475-170-147484950-1525354"
    CheckDlgButton(d, IDC_TOOLBAR_VISIBLE, BST_CHECKED);
    int stop = -1;
    for (int i = 0; i < ListCount(d, IDC_TOOLBAR_AVAILABLE); ++i)
        if (ListLine(d, IDC_TOOLBAR_AVAILABLE, i) == "000502") stop = i;
    ASSERT_GE(stop, 0);
    SendDlgItemMessageA(d, IDC_TOOLBAR_AVAILABLE, LB_SETCURSEL, stop, 0);
    SendDlgItemMessageA(d, IDC_TOOLBAR_CURRENT, LB_SETCURSEL, 0, 0);
    PressButton(d, IDC_TOOLBAR_ADD);
    EXPECT_EQ(ListLine(d, IDC_TOOLBAR_CURRENT, 1), "000502");
    EXPECT_EQ(SendDlgItemMessageA(d, IDC_TOOLBAR_CURRENT, LB_GETCURSEL, 0, 0), 1);
    PostMessageA(d, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitGone(d));
    Sleep(1000);

    EXPECT_EQ(IniValue("TOOLBAR0"), "1" + defaultRow.substr(3) + "-1");
    EXPECT_EQ(IniValue("TOOLBAR2"), "1454246-16475-170-147484950-1525354");
    EXPECT_EQ(IniValue("TOOLBAR1"), "0");
    bar = ToolbarOf(p.Frame(), 0);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(SendMessageA(bar, TB_BUTTONCOUNT, 0, 0), 33);
    EXPECT_LT(SendMessageA(bar, TB_COMMANDTOINDEX, IDM_NEW, 0), 0);
    HWND column = ToolbarOf(p.Frame(), 2);
    ASSERT_NE(column, nullptr);
    EXPECT_TRUE(IsWindowVisible(column));
    EXPECT_EQ(SendMessageA(column, TB_BUTTONCOUNT, 0, 0), 17);
    // The new buttons have their states: nothing runs, so Stop is greyed.
    EXPECT_EQ(ButtonState(column, IDM_STOP) & TBSTATE_ENABLED, 0);
    PostMessageA(p.Frame(), WM_CLOSE, 0, 0);
    EXPECT_EQ(p.WaitExit(), 0u);
}

TEST_F(AppTest, AnEditorSearchesItsOwnTextAndStaysOpenThroughARun) {
    const std::string problem = Path("decay.vr");
    WriteFile(problem, DecayProblem(1e6, "") + "[Notes]\r\nalpha beta alpha gamma alpha\r\n");
    Program p("\"" + problem + "\"");
    ASSERT_NE(p.WaitFrame(), nullptr);
    ASSERT_TRUE(p.WaitChildren(2));
    PostMessageA(p.Frame(), WM_COMMAND, IDM_NOTES, 0);
    HWND editor = WaitEditor(p.Pid());
    ASSERT_NE(editor, nullptr);
    HWND control = FindWindowExA(editor, nullptr, "RICHEDIT", nullptr);
    HWND status = FindWindowExA(editor, nullptr, "msctls_statusbar32", nullptr);
    ASSERT_NE(control, nullptr);
    ASSERT_NE(status, nullptr);
    SendMessageA(control, EM_SETSEL, 6, 10);
    Sleep(300);
    EXPECT_EQ(Text(status), "Line = 1  Col = 7  --  Line = 1  Col = 11");
    SendMessageA(control, EM_SETSEL, 0, 0);
    Sleep(300);
    EXPECT_EQ(Text(status), "Line = 1  Col = 1");

    PostMessageA(editor, WM_COMMAND, IDM_EDIT_REPLACE, 0);
    Box replace = p.WaitBox();
    ASSERT_NE(replace.window, nullptr);
    SendMessageA(GetDlgItem(replace.window, 0x480), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("alpha"));
    SendMessageA(GetDlgItem(replace.window, 0x481), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("omega"));
    SendMessageA(replace.window, WM_COMMAND, 0x401, 0);  // Replace All
    Sleep(500);
    EXPECT_EQ(Text(control), "omega beta omega gamma omega\r\n");
    SendMessageA(replace.window, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(WaitGone(replace.window));

    // During a run the editor refuses to close and the editor commands are greyed.
    PostMessageA(p.Frame(), WM_COMMAND, IDM_START, 0);
    ASSERT_TRUE(p.WaitRunning(true));
    EXPECT_NE(p.Hook(kTestHookMenuState, IDM_NOTES) & MF_GRAYED, 0);
    EXPECT_NE(p.Hook(kTestHookMenuState, IDM_ALL_SETTINGS) & MF_GRAYED, 0);
    PostMessageA(editor, WM_CLOSE, 0, 0);
    Sleep(1000);
    EXPECT_TRUE(IsWindow(editor));
    PostMessageA(p.Frame(), WM_COMMAND, IDM_STOP, 0);
    ASSERT_TRUE(p.WaitRunning(false));
    EXPECT_EQ(p.Hook(kTestHookMenuState, IDM_NOTES) & MF_GRAYED, 0);
    PostMessageA(editor, WM_CLOSE, 0, 0);  // accepts: the replaced notes are the problem's now
    ASSERT_TRUE(WaitGone(editor));
    PostMessageA(p.Frame(), WM_COMMAND, IDM_NOTES, 0);
    editor = WaitEditor(p.Pid(), editor);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Text(FindWindowExA(editor, nullptr, "RICHEDIT", nullptr)), "omega beta omega gamma omega\r\n");
}

// Quitting with notes typed but not accepted: they are taken before the
// save question, which then saves them.
TEST_F(AppTest, QuittingWithAnOpenEditorAppliesItsTextBeforeTheSaveQuestion) {
    const std::string problem = Path("decay.vr");
    WriteFile(problem, DecayProblem(2, ""));
    Program p("\"" + problem + "\"");
    ASSERT_NE(p.WaitFrame(), nullptr);
    ASSERT_TRUE(p.WaitChildren(2));
    PostMessageA(p.Frame(), WM_COMMAND, IDM_NOTES, 0);
    HWND editor = WaitEditor(p.Pid());
    ASSERT_NE(editor, nullptr);
    TypeInto(FindWindowExA(editor, nullptr, "RICHEDIT", nullptr), "Typed, never accepted");
    PostMessageA(p.Frame(), WM_CLOSE, 0, 0);
    Box ask = p.WaitBox();
    ASSERT_NE(ask.window, nullptr);
    EXPECT_FALSE(IsWindow(editor));
    p.Press(ask, IDYES);
    EXPECT_EQ(p.WaitExit(), 0u);
    const std::string written = ReadFile(problem);
    EXPECT_NE(written.find("[Notes]\r\nTyped, never accepted"), std::string::npos) << written;
}

// Save in "All Settings" writes exactly the editor's text to the problem's
// own file, without a question.
TEST_F(AppTest, SaveInAllSettingsWritesExactlyTheEditorsText) {
    const std::string problem = Path("decay.vr");
    WriteFile(problem, DecayProblem(2, ""));
    Program p("\"" + problem + "\"");
    ASSERT_NE(p.WaitFrame(), nullptr);
    ASSERT_TRUE(p.WaitChildren(2));
    PostMessageA(p.Frame(), WM_COMMAND, IDM_ALL_SETTINGS, 0);
    HWND editor = WaitEditor(p.Pid());
    ASSERT_NE(editor, nullptr);
    HWND control = FindWindowExA(editor, nullptr, "RICHEDIT", nullptr);
    const std::string text = DecayProblem(3, "");
    TypeInto(control, text);
    PostMessageA(editor, WM_COMMAND, IDM_SAVE, 0);
    // Read once the save is over: a file the test holds open while the
    // program puts the new text in place makes that fail ("Write fault").
    ASSERT_TRUE(p.WaitIdle());
    EXPECT_EQ(ReadFile(problem), text);
    // No question, nor any other box.
    const Box box = FindOf(p.Pid(), "#32770") ? p.WaitBox() : Box();
    EXPECT_EQ(box.window, nullptr) << box.caption << ": " << box.text;
    EXPECT_TRUE(IsWindow(editor));
}

// Printer pixels of the test printer's page and its unprintable margin.
struct PrinterPage {
    int totalX = 0, totalY = 0, offsetX = 0, offsetY = 0;
};

PrinterPage ReadPrinterPage() {
    PrinterPage page;
    if (HDC dc = CreateDCA(nullptr, kPrinterName, nullptr, nullptr)) {
        page.totalX = GetDeviceCaps(dc, HORZRES);
        page.totalY = GetDeviceCaps(dc, VERTRES);
        page.offsetX = GetDeviceCaps(dc, PHYSICALOFFSETX);
        page.offsetY = GetDeviceCaps(dc, PHYSICALOFFSETY);
        DeleteDC(dc);
    }
    return page;
}

// "&Print..." of the frame prints the active graph window on the default
// printer after the print dialog; the dialog's "&Setup..." runs the printer
// setup and brings the dialog back; with "&Encapsulated PostScript" the
// same command writes the EPS file, and the choice is kept in the settings.
TEST_F(AppTest, ThePrintCommandPrintsTheActiveGraphWindowAndWritesItsEps) {
    ASSERT_TRUE(InstallTestPrinter(VR_SOURCE_DIR));
    const PrinterPage page = ReadPrinterPage();
    ASSERT_GT(page.totalX, 0);
    DeleteFileA(kPortFile);
    const std::string eps = Path("decay.eps");
    DeleteFileA(eps.c_str());
    // Vectors, in the default area of the first print: the middle 7/9.
    WriteFile(AppFolder() + "Vantorel.ini",
              "[Options]\r\nTip=0\r\nCheck previous=1\r\nSave position=0\r\n[Math libraries]\r\n[Printer]\r\nMode=1\r\n");
    const std::string problem = Path("decay.vr");
    WriteFile(problem, DecayProblem(2, ""));
    Program p("/r \"" + problem + "\"");
    ASSERT_NE(p.WaitFrame(), nullptr);
    ASSERT_TRUE(p.WaitChildren(2));
    HWND graph = ChildOfClass(p.Frame(), "VR_Graph");
    HWND text = ChildOfClass(p.Frame(), "VR_Text");
    ASSERT_NE(graph, nullptr);
    ASSERT_NE(text, nullptr);
    HWND control = p.WaitTextControl();
    ASSERT_NE(control, nullptr);
    // The run has ended when its nine lines are listed and it says so.
    WaitCondition([&] { return !p.Hook(kTestHookRunning) && CountOf(Text(control), "\n") >= 8; }, 120000);
    ASSERT_EQ(p.Hook(kTestHookRunning), 0);
    SendMessageA(FindWindowExA(p.Frame(), nullptr, "MDICLIENT", nullptr), WM_MDIACTIVATE,
                 reinterpret_cast<WPARAM>(graph), 0);

    PostMessageA(p.Frame(), WM_COMMAND, IDM_PRINT, 0);
    Box dialog = p.WaitBox();
    ASSERT_NE(dialog.window, nullptr);
    EXPECT_EQ(dialog.caption, "Print");
    EXPECT_EQ(Text(GetDlgItem(dialog.window, IDC_PRINT_DEVICE)), kPrinterName);
    p.Press(dialog, IDC_PRINT_SETUP);
    Box setup = p.WaitBox(120000, dialog.window);
    ASSERT_NE(setup.window, nullptr);
    EXPECT_NE(setup.caption, "Print");
    p.Press(setup, IDCANCEL);
    Box again = p.WaitBox(120000, setup.window);
    ASSERT_NE(again.window, nullptr);
    EXPECT_EQ(again.caption, "Print");
    const int left = std::atoi(Text(GetDlgItem(again.window, IDC_PRINT_LEFT)).c_str());
    const int top = std::atoi(Text(GetDlgItem(again.window, IDC_PRINT_TOP)).c_str());
    EXPECT_NEAR(left, page.totalX / 9, 1);
    EXPECT_NEAR(top, page.totalY / 9, 1);
    p.Press(again, IDOK);
    ASSERT_TRUE(WaitForFile(kPortFile));
    const std::string printed = ReadWholeFile(kPortFile);
    EXPECT_EQ(printed.compare(0, 4, "%!PS"), 0);
    EXPECT_NE(printed.find("Decay graph"), std::string::npos);
    if (GhostscriptInstalled()) {
        // At 60 dpi a printer pixel of 600 dpi is a tenth of a page pixel;
        // the curve lies inside the area.
        const Image picture = Render(kPortFile, 60, false);
        ASSERT_GT(picture.width, 0);
        EXPECT_GT(picture.Count(), 50);
        const RECT box = picture.Box();
        EXPECT_GE(box.left, (page.offsetX + left) / 10 - 1);
        EXPECT_GE(box.top, (page.offsetY + top) / 10 - 1);
        EXPECT_LE(box.right, (page.offsetX + page.totalX - left) / 10 + 1);
        EXPECT_LE(box.bottom, (page.offsetY + page.totalY - top) / 10 + 1);
    }

    // The same command writes EPS when the dialog asks for it.
    PostMessageA(p.Frame(), WM_COMMAND, IDM_PRINT, 0);
    Box epsDialog = p.WaitBox(120000, again.window);
    ASSERT_NE(epsDialog.window, nullptr);
    HWND check = GetDlgItem(epsDialog.window, IDC_PRINT_EPS);
    SendMessageA(check, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageA(epsDialog.window, WM_COMMAND, MAKEWPARAM(IDC_PRINT_EPS, BN_CLICKED), reinterpret_cast<LPARAM>(check));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(epsDialog.window, IDC_PRINT_SETUP)));
    SendMessageA(GetDlgItem(epsDialog.window, IDC_PRINT_FILE), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(eps.c_str()));
    p.Press(epsDialog, IDOK);
    ASSERT_TRUE(WaitForFile(eps.c_str()));
    const std::string written = ReadWholeFile(eps.c_str());
    EXPECT_EQ(written.compare(0, 25, "%!PS-Adobe-2.0 EPSF-2.0\r\n"), 0);
    EXPECT_NE(written.find("%%Title: Decay graph\r\n"), std::string::npos);
    EXPECT_NE(written.find(" l\r\n"), std::string::npos);  // the curve as lines
    EXPECT_NE(written.find("%%Trailer"), std::string::npos);
    // Confirmed settings go to the settings file.
    EXPECT_NE(ReadWholeFile((AppFolder() + "Vantorel.ini").c_str()).find("EPS=1"), std::string::npos);
}

// The command-line print goes through the editors' text printing: the
// problem text as it stands, under a header of date, page and title, on the
// default printer without a dialog and without a frame.
TEST_F(AppTest, PrintModePrintsTheProblemTextUnderTheEditorsHeaderWithoutADialog) {
    ASSERT_TRUE(InstallTestPrinter(VR_SOURCE_DIR));
    DeleteFileA(kPortFile);
    const std::string problem = Path("decay.vr");
    WriteFile(problem, DecayProblem(2, ""));
    Program p("/p \"" + problem + "\"");
    EXPECT_EQ(p.WaitExit(), 0u);
    ASSERT_TRUE(WaitForFile(kPortFile));
    EXPECT_EQ(ReadFile(problem), DecayProblem(2, ""));
    if (GhostscriptInstalled()) {
        const std::string printed = ExtractText(kPortFile);
        EXPECT_NE(printed.find("Vantorel: All Settings"), std::string::npos) << printed;
        EXPECT_NE(printed.find("1 of "), std::string::npos) << printed;
        EXPECT_NE(printed.find("[Type]"), std::string::npos) << printed;
        EXPECT_NE(printed.find("Decay graph"), std::string::npos) << printed;
    }

    // "/pt" names the printer: one that does not exist prints nothing,
    // not even on the default printer, and says so.
    DeleteFileA(kPortFile);
    Program named("/pt \"" + problem + "\" \"No Such Printer\" WINSPOOL LPT1:");
    Box box = named.WaitBox();
    ASSERT_NE(box.window, nullptr);
    EXPECT_NE(box.text.find("Invalid printer"), std::string::npos) << box.text;
    named.Press(box, IDOK);
    EXPECT_EQ(named.WaitExit(), 0u);
    EXPECT_EQ(GetFileAttributesA(kPortFile), INVALID_FILE_ATTRIBUTES);
}

// The calculator opens from the frame and takes keys through the program's
// own message loop: characters reach its input, and Alt+V, a mnemonic of the
// dialog, presses "Evaluate". Mail is offered only with the "MAPI" profile
// value (Wine's own profile has it, and a simple mail library).
TEST_F(AppTest, TheCalculatorWorksThroughTheProgramsLoopAndMailNeedsTheSystemsMail) {
    char mapi[16];
    GetProfileStringA("Mail", "MAPI", "", mapi, sizeof mapi);
    WriteProfileStringA("Mail", "MAPI", "1");
    {
        Program p("");
        ASSERT_NE(p.WaitFrame(), nullptr);
        EXPECT_EQ(p.Hook(kTestHookMenuState, IDM_MAIL) & MF_GRAYED, 0);
        PostMessageA(p.Frame(), WM_CLOSE, 0, 0);
        EXPECT_EQ(p.WaitExit(), 0u);
    }
    WriteProfileStringA("Mail", "MAPI", "0");
    Program p("");
    const HWND frame = p.WaitFrame();
    WriteProfileStringA("Mail", "MAPI", *mapi ? mapi : nullptr);
    ASSERT_NE(frame, nullptr);
    EXPECT_NE(p.Hook(kTestHookMenuState, IDM_MAIL) & MF_GRAYED, 0);
    for (int id : {IDM_CALCULATOR, IDM_EXTERNAL_CODES, IDM_MATH_EXTENSIONS, IDM_PLOTTER_DRIVERS, IDM_FONT_FILES,
                   IDM_ESCAPE_SEQUENCES, IDM_SHOW_FONTS})
        EXPECT_EQ(p.Hook(kTestHookMenuState, id) & MF_GRAYED, 0) << id;

    PostMessageA(p.Frame(), WM_COMMAND, IDM_CALCULATOR, 0);
    Box calculator = p.WaitBox();
    ASSERT_NE(calculator.window, nullptr);
    EXPECT_EQ(calculator.caption, "Vantorel calculator");
    HWND input = GetDlgItem(calculator.window, IDC_CALC_INPUT);
    HWND current = GetDlgItem(calculator.window, IDC_CALC_CURRENT);
    for (const char *c = "6*7"; *c; ++c) PostMessageA(input, WM_CHAR, static_cast<unsigned char>(*c), 1);
    WaitCondition([&] { return Text(current) == "42"; });
    EXPECT_EQ(Text(current), "42");
    EXPECT_EQ(Text(input), "6*7");

    // The character of Alt+V (its key-down would be translated into it).
    PostMessageA(input, WM_SYSCHAR, 'v', 0x20000001);
    HWND history = GetDlgItem(calculator.window, IDC_CALC_HISTORY);
    WaitCondition([&] { return !Text(history).empty(); });
    EXPECT_EQ(Text(history), "I[1] = 6*7\r\nO[1] = 42");

    // Closing hides it; the command shows the same dialog again.
    PostMessageA(calculator.window, WM_CLOSE, 0, 0);
    WaitCondition([&] { return !IsWindowVisible(calculator.window); });
    EXPECT_FALSE(IsWindowVisible(calculator.window));
    PostMessageA(p.Frame(), WM_COMMAND, IDM_CALCULATOR, 0);
    WaitCondition([&] { return IsWindowVisible(calculator.window) != FALSE; });
    EXPECT_TRUE(IsWindowVisible(calculator.window));
    EXPECT_EQ(Text(history), "I[1] = 6*7\r\nO[1] = 42");

    PostMessageA(p.Frame(), WM_CLOSE, 0, 0);
    EXPECT_EQ(p.WaitExit(), 0u);
}

// ---- Problem files, the recent list, shortcuts and the window clipboard

namespace {

// The file name box of the common file dialog (edt1 under Wine, the
// combo box cmb13 on Windows) gets name, then OK.
bool AnswerFileDialog(Program &p, const std::string &name, HWND skip = nullptr) {
    Box dialog = p.WaitBox(120000, skip);
    if (!dialog.window) return false;
    HWND box = GetDlgItem(dialog.window, 0x480);
    if (!box) box = GetDlgItem(dialog.window, 0x47C);
    if (!box) return false;
    SendMessageA(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
    PostMessageA(dialog.window, WM_COMMAND, IDOK, 0);
    WaitCondition([&] { return !IsWindow(dialog.window); });
    return !IsWindow(dialog.window);
}

std::string MenuText(Program &p, int id) {
    const ATOM atom = static_cast<ATOM>(p.Hook(kTestHookMenuText, id));
    if (!atom) return "";
    char text[256] = "";
    GlobalGetAtomNameA(atom, text, sizeof text);
    GlobalDeleteAtom(atom);
    return text;
}

// The recent items of the File menu, first to last, up to the first gap.
std::vector<std::string> RecentItems(Program &p) {
    std::vector<std::string> items;
    for (int id = IDM_RECENT_FIRST; id <= IDM_RECENT_LAST; ++id) {
        std::string t = MenuText(p, id);
        if (t.empty()) break;
        items.push_back(t);
    }
    return items;
}

bool WaitTitleHas(Program &p, const std::string &part, DWORD timeoutMs = 120000) {
    for (DWORD t0 = GetTickCount(); GetTickCount() - t0 < timeoutMs && p.Alive(); Sleep(200))
        if (Text(p.Frame()).find(part) != std::string::npos) return true;
    return false;
}

// The lines of a problem text without its window headers (whose placements
// depend on the size of the client area).
std::string ClipboardText(UINT format) {
    std::string text;
    if (!OpenClipboard(nullptr)) return text;
    if (HANDLE data = GetClipboardData(format)) {
        if (const char *p = static_cast<const char *>(GlobalLock(data))) {
            text.assign(p, strnlen(p, GlobalSize(data)));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

void PutClipboardText(UINT format, const std::string &text) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 1);
    std::memcpy(GlobalLock(block), text.data(), text.size());
    GlobalUnlock(block);
    SetClipboardData(format, block);
    CloseClipboard();
}

bool WaitChildCount(Program &p, int count, DWORD timeoutMs = 60000) {
    for (DWORD t0 = GetTickCount(); GetTickCount() - t0 < timeoutMs; Sleep(200))
        if (p.Hook(kTestHookChildCount) == count) return true;
    return false;
}

// A pasted window is created under a title of its own and then gets the
// pasted one: its text once it is the expected one, or the last seen.
std::string WaitText(HWND w, const std::string &expected, DWORD timeoutMs = 30000) {
    std::string text = Text(w);
    for (DWORD t0 = GetTickCount(); text != expected && GetTickCount() - t0 < timeoutMs; text = Text(w)) Sleep(100);
    return text;
}

RECT ChildRect(HWND child) {
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT *>(&r), 2);
    return r;
}

TEST_F(AppTest, SaveAsOpenAndTheRecentListNewestFirstPersistingAndDroppingAMissingEntry) {
    for (const char *name : {"saved1.vr", "saved2.vr", "gone.vr"}) DeleteFileA(Path(name).c_str());
    const std::string example = ReadFile(Source("examples/logistic.vr"));
    ASSERT_FALSE(example.empty());
    WriteFile(Path("gone.vr"), DecayProblem(2, ""));
    {
        Program p("\"" + Source("examples/logistic.vr") + "\"");
        ASSERT_NE(p.WaitFrame(), nullptr);
        ASSERT_TRUE(p.WaitChildren(2));
        ASSERT_TRUE(WaitTitleHas(p, "logistic.vr"));
        // A name typed without extension gets ".vr".
        PostMessageA(p.Frame(), WM_COMMAND, IDM_SAVE_AS, 0);
        ASSERT_TRUE(AnswerFileDialog(p, Path("saved1")));
        ASSERT_TRUE(WaitTitleHas(p, "saved1.vr"));
        const std::string first = ReadFile(Path("saved1.vr"));
        EXPECT_EQ(first, example) << "an unchanged problem is written as it was read";
        EXPECT_EQ(p.Hook(kTestHookProblemChanged), 0);

        PostMessageA(p.Frame(), WM_COMMAND, IDM_OPEN, 0);
        ASSERT_TRUE(AnswerFileDialog(p, Path("gone.vr")));
        ASSERT_TRUE(WaitTitleHas(p, "gone.vr"));
        PostMessageA(p.Frame(), WM_COMMAND, IDM_OPEN, 0);
        ASSERT_TRUE(AnswerFileDialog(p, Path("saved1.vr")));
        ASSERT_TRUE(WaitTitleHas(p, "saved1.vr"));
        ASSERT_TRUE(p.WaitChildren(2));
        PostMessageA(p.Frame(), WM_COMMAND, IDM_SAVE_AS, 0);
        ASSERT_TRUE(AnswerFileDialog(p, Path("saved2.vr")));
        ASSERT_TRUE(WaitTitleHas(p, "saved2.vr"));
        // Byte for byte: what was saved, read and saved again.
        EXPECT_EQ(ReadFile(Path("saved2.vr")), first);

        // Newest first: saved2, saved1, gone, logistic.
        const std::vector<std::string> items = RecentItems(p);
        ASSERT_EQ(items.size(), 4u);
        EXPECT_NE(items[0].find("saved2.vr"), std::string::npos) << items[0];
        EXPECT_NE(items[1].find("saved1.vr"), std::string::npos) << items[1];
        EXPECT_NE(items[2].find("gone.vr"), std::string::npos) << items[2];
        EXPECT_NE(items[3].find("logistic.vr"), std::string::npos) << items[3];

        // An empty file, and a newer one the user refuses, load nothing:
        // the problem, its windows and its name stay.
        WriteFile(Path("empty.vr"), "");
        WriteFile(Path("newer.vr"), "Version = 250\r\n[Type]\r\nMap = Yes\r\n");
        PostMessageA(p.Frame(), WM_COMMAND, IDM_OPEN, 0);
        ASSERT_TRUE(AnswerFileDialog(p, Path("empty.vr")));
        Sleep(1500);
        PostMessageA(p.Frame(), WM_COMMAND, IDM_OPEN, 0);
        ASSERT_TRUE(AnswerFileDialog(p, Path("newer.vr")));
        Box newer = p.WaitBox();
        ASSERT_NE(newer.window, nullptr);
        EXPECT_NE(newer.text.find("2.50"), std::string::npos) << newer.text;
        p.Press(newer, IDNO);
        Sleep(1500);
        EXPECT_NE(Text(p.Frame()).find("saved2.vr"), std::string::npos) << Text(p.Frame());
        EXPECT_EQ(p.Hook(kTestHookChildCount), 2);
        EXPECT_EQ(p.Hook(kTestHookProblemChanged), 0);

        // Files that loaded nothing never joined the list.
        EXPECT_EQ(RecentItems(p), items);

        // Chosen after its file went: a message, and the entries whose files
        // are gone leave the list. "gone.vr" is third.
        for (const char *name : {"gone.vr", "empty.vr", "newer.vr"}) DeleteFileA(Path(name).c_str());
        PostMessageA(p.Frame(), WM_COMMAND, IDM_RECENT_FIRST + 2, 0);
        Box missing = p.WaitBox();
        ASSERT_NE(missing.window, nullptr);
        EXPECT_FALSE(missing.text.empty());
        p.Press(missing, IDOK);
        Sleep(1000);
        const std::vector<std::string> after = RecentItems(p);
        ASSERT_EQ(after.size(), 3u);
        EXPECT_NE(after[0].find("saved2.vr"), std::string::npos);
        EXPECT_NE(after[2].find("logistic.vr"), std::string::npos);
        EXPECT_NE(Text(p.Frame()).find("saved2.vr"), std::string::npos) << Text(p.Frame());
        EXPECT_EQ(p.Hook(kTestHookChildCount), 2);
        PostMessageA(p.Frame(), WM_CLOSE, 0, 0);
        ASSERT_EQ(p.WaitExit(), 0u);
    }
    const std::string ini = ReadFile(AppFolder() + "Vantorel.ini");
    const size_t a = ini.find("saved2.vr"), b = ini.find("saved1.vr"), c = ini.find("logistic.vr");
    ASSERT_NE(a, std::string::npos) << ini;
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_EQ(ini.find("gone.vr"), std::string::npos);
    {
        Program p("");
        ASSERT_NE(p.WaitFrame(), nullptr);
        Sleep(1500);
        const std::vector<std::string> items = RecentItems(p);
        ASSERT_EQ(items.size(), 3u);
        EXPECT_NE(items[0].find("saved2.vr"), std::string::npos);
        // A recent entry opens without a dialog.
        PostMessageA(p.Frame(), WM_COMMAND, IDM_RECENT_FIRST + 1, 0);
        ASSERT_TRUE(WaitTitleHas(p, "saved1.vr"));
        EXPECT_TRUE(p.WaitChildren(2));
        EXPECT_NE(RecentItems(p)[0].find("saved1.vr"), std::string::npos);
        PostMessageA(p.Frame(), WM_CLOSE, 0, 0);
        EXPECT_EQ(p.WaitExit(), 0u);
    }
}

// "Open example" starts in the Examples folder beside the program, which the
// build fills with the example problems: a bare name opens one of them (the
// program's own folder holds no problem of that name).
TEST_F(AppTest, OpenExampleStartsAmongTheExamplesBesideTheProgram) {
    Program p("");
    ASSERT_NE(p.WaitFrame(), nullptr);
    PostMessageA(p.Frame(), WM_COMMAND, IDM_OPEN_EXAMPLE, 0);
    ASSERT_TRUE(AnswerFileDialog(p, "lorenz.vr"));
    ASSERT_TRUE(WaitTitleHas(p, "lorenz.vr"));
    EXPECT_TRUE(p.WaitChildren(2));
    PostMessageA(p.Frame(), WM_CLOSE, 0, 0);
    if (Box ask = p.WaitBox(20000); ask.window) p.Press(ask, IDNO);
    EXPECT_EQ(p.WaitExit(), 0u);
}

// A save during a run writes the problem as it stands, the run going on;
// the file holds no trace of the run: a save after it writes the same.
TEST_F(AppTest, SaveDuringARunWritesTheProblemAndAFailedWriteKeepsTheOldFileAndTheChange) {
    const std::string first = Path("decay.vr"), problem = Path("decay saved.vr");
    DeleteFileA(problem.c_str());
    WriteFile(first, DecayProblem(1e6, ""));
    Program p("/r \"" + first + "\"");
    ASSERT_NE(p.WaitFrame(), nullptr);
    ASSERT_TRUE(p.WaitRunning(true));
    WriteFile(first, "not the problem");
    PostMessageA(p.Frame(), WM_COMMAND, IDM_SAVE, 0);
    ASSERT_TRUE(WaitCondition([&] { return ReadFile(first) != "not the problem"; }));
    const std::string saved = ReadFile(first);
    EXPECT_EQ(CountOf(saved, "[Graphics window]"), 1u) << saved;
    EXPECT_EQ(CountOf(saved, "[Text window]"), 1u);
    EXPECT_NE(saved.find("= Decay graph\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Max. X                = 1000000\r\n"), std::string::npos);
    PostMessageA(p.Frame(), WM_COMMAND, IDM_SAVE_AS, 0);
    ASSERT_TRUE(AnswerFileDialog(p, problem));
    ASSERT_TRUE(WaitTitleHas(p, "decay saved.vr"));
    EXPECT_EQ(ReadFile(problem), saved);
    EXPECT_EQ(p.Hook(kTestHookRunning), 1);
    EXPECT_EQ(p.Hook(kTestHookProblemChanged), 0);
    PostMessageA(p.Frame(), WM_COMMAND, IDM_STOP, 0);
    ASSERT_TRUE(p.WaitRunning(false));
    DeleteFileA(problem.c_str());
    PostMessageA(p.Frame(), WM_COMMAND, IDM_SAVE, 0);
    ASSERT_TRUE(WaitCondition([&] { return GetFileAttributesA(problem.c_str()) != INVALID_FILE_ATTRIBUTES; }));
    EXPECT_EQ(ReadFile(problem), saved);
    const std::string before = saved;

    NewWindowCommand(p, IDM_NEW_TEXT);
    ASSERT_TRUE(WaitChildCount(p, 3));
    ASSERT_EQ(p.Hook(kTestHookProblemChanged), 1);
    ASSERT_EQ(p.Hook(kTestHookDiskFull, 1), 1);
    PostMessageA(p.Frame(), WM_COMMAND, IDM_SAVE, 0);
    Box full = p.WaitBox();
    ASSERT_NE(full.window, nullptr);
    EXPECT_FALSE(full.text.empty());
    p.Press(full, IDOK);
    Sleep(1000);
    EXPECT_EQ(ReadFile(problem), before);
    EXPECT_EQ(p.Hook(kTestHookProblemChanged), 1);
    // No temporary file stays behind.
    EXPECT_EQ(GetFileAttributesA((problem + ".vr~").c_str()), INVALID_FILE_ATTRIBUTES);
    WIN32_FIND_DATAA found;
    HANDLE f = FindFirstFileA(Path("VRS*.tmp").c_str(), &found);
    EXPECT_EQ(f, INVALID_HANDLE_VALUE) << found.cFileName;
    if (f != INVALID_HANDLE_VALUE) FindClose(f);

    p.Hook(kTestHookDiskFull, 0);
    PostMessageA(p.Frame(), WM_COMMAND, IDM_SAVE, 0);
    WaitCondition([&] { return p.Hook(kTestHookProblemChanged) == 0; });
    EXPECT_EQ(p.Hook(kTestHookProblemChanged), 0);
    EXPECT_EQ(CountOf(ReadFile(problem), "[Text window]"), 2u);
    PostMessageA(p.Frame(), WM_CLOSE, 0, 0);
    EXPECT_EQ(p.WaitExit(), 0u);
}

TEST_F(AppTest, AShortcutOpensTheProblemItPointsToAndANameWithoutExtensionGetsVr) {
    const std::string problem = Path("decay.vr");
    WriteFile(problem, DecayProblem(2, ""));
    const std::string link = Path("to decay.lnk");
    DeleteFileA(link.c_str());
    {
        CoInitialize(nullptr);
        IShellLinkA *shell = nullptr;
        ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                               reinterpret_cast<void **>(&shell))));
        shell->SetPath(problem.c_str());
        IPersistFile *file = nullptr;
        ASSERT_TRUE(SUCCEEDED(shell->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file))));
        WCHAR wide[MAX_PATH];
        MultiByteToWideChar(CP_ACP, 0, link.c_str(), -1, wide, MAX_PATH);
        EXPECT_TRUE(SUCCEEDED(file->Save(wide, TRUE)));
        file->Release();
        shell->Release();
        CoUninitialize();
    }
    for (const std::string &name : {link, Path("decay")}) {
        SCOPED_TRACE(name);
        Program p("/r \"" + name + "\"");
        ASSERT_NE(p.WaitFrame(), nullptr);
        ASSERT_TRUE(p.WaitChildren(2));
        EXPECT_TRUE(WaitTitleHas(p, "decay.vr")) << Text(p.Frame());
        EXPECT_EQ(Text(ChildOfClass(p.Frame(), "VR_Graph")), "Decay graph");
        p.WaitRunOver();
        PostMessageA(p.Frame(), WM_CLOSE, 0, 0);
        EXPECT_EQ(p.WaitExit(), 0u);
    }
}

TEST_F(AppTest, AGraphWindowCopiedPastesTwiceTenPixelsOnAlsoIntoASecondInstance) {
    const std::string problem = Path("decay.vr");
    WriteFile(problem, DecayProblem(2, ""));
    const UINT windowFormat = RegisterClipboardFormatA("Vantorel window");
    Program p("\"" + problem + "\"");
    ASSERT_NE(p.WaitFrame(), nullptr);
    ASSERT_TRUE(p.WaitChildren(2));
    HWND graph = ChildOfClass(p.Frame(), "VR_Graph");
    ASSERT_NE(graph, nullptr);
    HWND client = GetParent(graph);
    SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(graph), 0);
    Sleep(500);
    const RECT original = ChildRect(graph);

    // Private text without a window header: nothing, and no message.
    PutClipboardText(windowFormat, "Title = not a window\r\n");
    PostMessageA(p.Frame(), WM_COMMAND, IDM_PASTE_WINDOW, 0);
    Sleep(2000);
    EXPECT_EQ(p.Hook(kTestHookChildCount), 2);
    EXPECT_EQ(FindOf(p.Pid(), "#32770"), nullptr);
    EXPECT_EQ(p.Hook(kTestHookProblemChanged), 0);

    PostMessageA(p.Frame(), WM_COMMAND, IDM_COPY_WINDOW, 0);
    Sleep(3000);  // the clipboard is not held open while the program copies
    std::string copied;
    WaitCondition([&] { copied = ClipboardText(windowFormat); return copied.compare(0, 1, ";") == 0; });
    ASSERT_EQ(copied.compare(0, 20, ";\r\n[Graphics window]"), 0) << copied;
    EXPECT_NE(copied.find("= Decay graph\r\n"), std::string::npos) << copied;
    EXPECT_EQ(ClipboardText(CF_TEXT), copied);

    for (int n = 3; n <= 4; ++n) {
        PostMessageA(p.Frame(), WM_COMMAND, IDM_PASTE_WINDOW, 0);
        ASSERT_TRUE(WaitChildCount(p, n)) << n;
    }
    EXPECT_EQ(p.Hook(kTestHookProblemChanged), 1);
    int pasted = 0;
    for (HWND c : Children(p.Frame())) {
        if (c == graph || ClassOf(c) != "VR_Graph") continue;
        ++pasted;
        EXPECT_EQ(WaitText(c, "Decay graph"), "Decay graph");
        const RECT r = ChildRect(c);
        EXPECT_NEAR(r.left, original.left + 10, 1);
        EXPECT_NEAR(r.top, original.top + 10, 1);
        EXPECT_NEAR(r.right - r.left, original.right - original.left, 1);
        EXPECT_NEAR(r.bottom - r.top, original.bottom - original.top, 1);
    }
    EXPECT_EQ(pasted, 2);

    // Another running instance takes the same window from the clipboard.
    Program second("/r");
    ASSERT_NE(second.WaitFrame(), nullptr);
    Sleep(1500);
    PostMessageA(second.Frame(), WM_COMMAND, IDM_PASTE_WINDOW, 0);
    ASSERT_TRUE(WaitChildCount(second, 1));
    HWND other = ChildOfClass(second.Frame(), "VR_Graph");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(WaitText(other, "Decay graph"), "Decay graph");

    // Clone: one more window, the clipboard as it was.
    PostMessageA(p.Frame(), WM_COMMAND, IDM_CLONE, 0);
    EXPECT_TRUE(WaitChildCount(p, 5));
    EXPECT_EQ(ClipboardText(windowFormat), copied);
    for (Program *q : {&p, &second}) {
        PostMessageA(q->Frame(), WM_CLOSE, 0, 0);
        Box ask = q->WaitBox(20000);
        if (ask.window) q->Press(ask, IDNO);
        EXPECT_EQ(q->WaitExit(), 0u);
    }
}

// An element copied and pasted lands after the current element, which
// stays; the saved file shows the order.
TEST_F(AppTest, AnElementPastedGoesAfterTheCurrentOne) {
    const std::string problem = Path("decay.vr");
    std::string text = DecayProblem(2, "");
    const std::string elements =
        "Graphics element = Circle\r\nx = 0.5\r\ny = 0.5\r\nsize = 1\r\nradius = 0.25\r\nbegin = 0\r\n"
        "end = 360\r\ndirection = 0\r\ncolor = FF\r\nline = 0\r\nsteps = 20\r\n"
        "Graphics element = Segment\r\nx = 0\r\ny = 0\r\nsize = 1\r\nradius = 1\r\nbegin = 0\r\n"
        "end = 0\r\ndirection = 0\r\ncolor = 0\r\nline = 0\r\nsteps = 0\r\n";
    text.insert(text.find(";\r\n[Text window]"), elements);
    WriteFile(problem, text);
    const UINT elementFormat = RegisterClipboardFormatA("Vantorel element");
    Program p("\"" + problem + "\"");
    ASSERT_NE(p.WaitFrame(), nullptr);
    ASSERT_TRUE(p.WaitChildren(2));
    HWND graph = ChildOfClass(p.Frame(), "VR_Graph");
    ASSERT_NE(graph, nullptr);
    SendMessageA(GetParent(graph), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(graph), 0);
    Sleep(500);
    // The segment, read last, is current: back to the circle, and copy it.
    PostMessageA(p.Frame(), WM_COMMAND, IDM_PREVIOUS_ELEMENT, 0);
    PostMessageA(p.Frame(), WM_COMMAND, IDM_ELEMENT_TO_CLIPBOARD, 0);
    Sleep(3000);
    std::string copied;
    WaitCondition([&] { copied = ClipboardText(elementFormat); return !copied.empty(); });
    ASSERT_EQ(copied.compare(0, 27, "Graphics element = Circle\r\n"), 0) << copied;
    EXPECT_EQ(ClipboardText(CF_TEXT), copied);
    PostMessageA(p.Frame(), WM_COMMAND, IDM_ELEMENT_FROM_CLIPBOARD, 0);
    WaitCondition([&] { return p.Hook(kTestHookProblemChanged) == 1; });
    ASSERT_EQ(p.Hook(kTestHookProblemChanged), 1);
    PostMessageA(p.Frame(), WM_COMMAND, IDM_SAVE, 0);
    WaitCondition([&] { return p.Hook(kTestHookProblemChanged) == 0; });
    const std::string saved = ReadFile(problem);
    const size_t first = saved.find("Graphics element = Circle");
    const size_t second = saved.find("Graphics element = Circle", first + 1);
    const size_t segment = saved.find("Graphics element = Segment");
    ASSERT_NE(second, std::string::npos) << saved;
    EXPECT_LT(second, segment);
    EXPECT_EQ(saved.substr(second, copied.size()), copied);
    PostMessageA(p.Frame(), WM_CLOSE, 0, 0);
    EXPECT_EQ(p.WaitExit(), 0u);
}

}  // namespace


// ---- Picture and point commands of the frame, driven through the menu
// commands and answered through their dialogs.
namespace {

std::string WinePath(const std::string &unixPath) {
    std::string s = "Z:" + unixPath;
    for (char &c : s)
        if (c == '/') c = '\\';
    return s;
}

void EmptyTheClipboard() {
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
}

bool ClipboardHas(UINT format) {
    if (!OpenClipboard(nullptr)) return false;
    const bool has = IsClipboardFormatAvailable(format) != 0;
    CloseClipboard();
    return has;
}

// The bytes of a clipboard format (a packed bitmap, text), empty when absent.
std::string ClipboardBytes(UINT format) {
    std::string bytes;
    if (!OpenClipboard(nullptr)) return bytes;
    if (HGLOBAL block = GetClipboardData(format)) {
        if (const char *p = static_cast<const char *>(GlobalLock(block))) {
            bytes.assign(p, GlobalSize(block));
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    return bytes;
}

// Width, height and the pixel rows of a packed bitmap (24 bits, no table).
struct Dib {
    int width = 0, height = 0, bits = 0;
    std::string rows;
};
Dib ParseDib(const std::string &block) {
    Dib d;
    if (block.size() < 40) return d;
    BITMAPINFOHEADER h;
    std::memcpy(&h, block.data(), sizeof h);
    d.width = h.biWidth;
    d.height = h.biHeight;
    d.bits = h.biBitCount;
    const size_t stride = ((static_cast<size_t>(h.biWidth) * h.biBitCount + 31) / 32) * 4;
    const size_t table = h.biBitCount <= 8 ? 4u * (h.biClrUsed ? h.biClrUsed : 1u << h.biBitCount) : 0;
    const size_t start = h.biSize + table;
    if (block.size() >= start + stride * h.biHeight) d.rows = block.substr(start, stride * h.biHeight);
    return d;
}

void Activate(HWND frame, HWND child) {
    HWND client = FindWindowExA(frame, nullptr, "MDICLIENT", nullptr);
    SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
}

// A command that opens no dialog, waited for.
// Draw > New element on the problem's graph window, the kind at place
// `kind` of the list chosen: the new element's dialog, open.
void OpenNewElement(Program &p, int kind, Box *element) {
    HWND frame = p.Frame();
    HWND graph = ChildOfClass(frame, "VR_Graph");
    ASSERT_NE(graph, nullptr);
    Activate(frame, graph);
    PostMessageA(frame, WM_COMMAND, IDM_NEW_ELEMENT, 0);
    Box kinds = p.WaitBox(60000);
    ASSERT_NE(kinds.window, nullptr);
    SendDlgItemMessageA(kinds.window, IDC_NEW_ELEMENT_KIND, CB_SETCURSEL, kind, 0);
    p.Press(kinds, IDOK);
    *element = p.WaitBox(60000, kinds.window);
    ASSERT_NE(element->window, nullptr);
}

void Command(HWND frame, int id) {
    DWORD_PTR answer = 0;
    SendMessageTimeoutA(frame, WM_COMMAND, id, 0, SMTO_ABORTIFHUNG, 120000, &answer);
}

bool WaitGoneOrHidden(HWND window, DWORD timeoutMs = 60000) {
    for (DWORD t0 = GetTickCount(); GetTickCount() - t0 < timeoutMs; Sleep(100))
        if (!IsWindow(window) || !IsWindowVisible(window)) return true;
    return false;
}

bool WaitFile(const std::string &path, DWORD timeoutMs = 60000) {
    for (DWORD t0 = GetTickCount(); GetTickCount() - t0 < timeoutMs; Sleep(200))
        if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
            Sleep(300);
            return true;
        }
    return false;
}

// The common file dialog of the program: its title, then the name typed
// into its file-name field and OK.
void AnswerFileDialog(Program &p, const std::string &title, const std::string &path) {
    Box b = p.WaitBox();
    ASSERT_NE(b.window, nullptr) << title;
    EXPECT_EQ(b.caption, title);
    HWND edit = GetDlgItem(b.window, 0x47C);  // the name's combo box
    if (edit) {
        if (HWND inner = FindWindowExA(edit, nullptr, "Edit", nullptr)) edit = inner;
    } else {
        edit = GetDlgItem(b.window, 0x480);  // or its plain edit
    }
    ASSERT_NE(edit, nullptr);
    SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
    PostMessageA(b.window, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(WaitGoneOrHidden(b.window)) << title;
}

void Click(HWND dialog, int id) { SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != 0; }

// Dialog 500 with the format, colour and resize choices clicked, then OK.
void AnswerModeDialog(Program &p, int format, int colors, int resize) {
    Box mode = p.WaitBox();
    ASSERT_NE(mode.window, nullptr);
    EXPECT_EQ(mode.caption, "Mode");
    Click(mode.window, format);
    if (colors) Click(mode.window, colors);
    Click(mode.window, resize);
    p.Press(mode, IDOK);
    EXPECT_TRUE(WaitGoneOrHidden(mode.window));
    // The paste itself follows the dialog.
    EXPECT_TRUE(p.WaitIdle());
}

// Points of a .double file: polylines as read, NaN breaks dropped.
std::vector<std::pair<double, double>> DoublePoints(const std::string &data) {
    std::vector<double> v(data.size() / 8);
    std::memcpy(v.data(), data.data(), v.size() * 8);
    std::vector<std::pair<double, double>> points;
    for (size_t i = 0; i < v.size();) {
        if (std::isnan(v[i])) {
            ++i;
            continue;
        }
        if (i + 1 < v.size()) points.push_back({v[i], v[i + 1]});
        i += 2;
    }
    return points;
}

}  // namespace

class PictureCommands : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        for (const char *name : {"shot.bmp", "shot.wmf", "listing.txt", "decay.double", "decay.single", "decay.txt",
                                 "trimmed.double"})
            DeleteFileA(Path(name).c_str());
        EmptyTheClipboard();
    }
};

TEST_F(PictureCommands, CopyPasteSaveAndLoadPicturesThroughTheFrameCommands) {
    const std::string problem = Path("decay.vr");
    WriteFile(problem, DecayProblem(2, ""));
    Program p("/r \"" + problem + "\"");
    HWND frame = p.WaitFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(p.WaitChildren(2));
    HWND graph = ChildOfClass(frame, "VR_Graph");
    ASSERT_NE(graph, nullptr);
    // The run has listed its last line and ended: new windows are allowed.
    HWND listing = nullptr;
    for (int i = 0; i < 600 && !listing; ++i, Sleep(100))
        if (HWND text = ChildOfClass(frame, "VR_Text")) listing = FindWindowExA(text, nullptr, "RICHEDIT", nullptr);
    ASSERT_NE(listing, nullptr);
    auto lines = [&] {
        const std::string t = Text(listing);
        return std::count(t.begin(), t.end(), '\n');
    };
    WaitCondition([&] { return lines() >= 9; });
    ASSERT_TRUE(p.WaitRunOver());

    // Get screen: the three formats of the options, the packed bitmap of
    // the client's size.
    Activate(frame, graph);
    Command(frame, IDM_GET_SCREEN);
    EXPECT_TRUE(ClipboardHas(CF_BITMAP));
    EXPECT_TRUE(ClipboardHas(CF_METAFILEPICT));
    const std::string originalBlock = ClipboardBytes(CF_DIB);
    const Dib original = ParseDib(originalBlock);
    RECT client;
    GetClientRect(graph, &client);
    ASSERT_EQ(original.width, client.right);
    ASSERT_EQ(original.height, client.bottom);
    ASSERT_FALSE(original.rows.empty());

    // Put screen into a new graph window, resized to the picture: the same
    // pixels come back out.
    NewWindowCommand(p, IDM_NEW_GRAPH);
    WaitCondition([&] { return p.Hook(kTestHookChildCount) >= 3; });
    HWND fresh = nullptr;
    for (HWND c : Children(frame))
        if (c != graph && ClassOf(c) == "VR_Graph") fresh = c;
    ASSERT_NE(fresh, nullptr);
    Activate(frame, fresh);
    PostMessageA(frame, WM_COMMAND, IDM_PUT_SCREEN, 0);
    {
        Box mode = p.WaitBox();
        ASSERT_NE(mode.window, nullptr);
        EXPECT_EQ(mode.caption, "Mode");
        // Everything on the clipboard is offered; the first one is chosen.
        for (int id : {IDC_MODE_DDB, IDC_MODE_DIB, IDC_MODE_METAFILE}) EXPECT_TRUE(Enabled(mode.window, id)) << id;
        EXPECT_EQ(IsDlgButtonChecked(mode.window, IDC_MODE_DDB), BST_CHECKED);
        // A metafile takes no raster operation.
        Click(mode.window, IDC_MODE_METAFILE);
        EXPECT_FALSE(Enabled(mode.window, IDC_MODE_XOR));
        Click(mode.window, IDC_MODE_DIB);
        EXPECT_TRUE(Enabled(mode.window, IDC_MODE_XOR));
        Click(mode.window, IDC_MODE_COPY);
        Click(mode.window, IDC_MODE_WINDOW);
        p.Press(mode, IDOK);
        ASSERT_TRUE(WaitGoneOrHidden(mode.window));
        // The paste itself follows the dialog.
        ASSERT_TRUE(p.WaitIdle());
    }
    Command(frame, IDM_GET_SCREEN);
    const Dib pasted = ParseDib(ClipboardBytes(CF_DIB));
    EXPECT_EQ(pasted.width, original.width);
    EXPECT_EQ(pasted.height, original.height);
    EXPECT_TRUE(pasted.rows == original.rows) << "the pasted picture differs";

    // Xor twice with what the clipboard holds (that same picture): black,
    // then the picture again.
    PostMessageA(frame, WM_COMMAND, IDM_PUT_SCREEN, 0);
    AnswerModeDialog(p, IDC_MODE_DIB, IDC_MODE_XOR, IDC_MODE_NONE);
    PostMessageA(frame, WM_COMMAND, IDM_PUT_SCREEN, 0);
    AnswerModeDialog(p, IDC_MODE_DDB, IDC_MODE_XOR, IDC_MODE_NONE);
    Command(frame, IDM_GET_SCREEN);
    EXPECT_TRUE(ParseDib(ClipboardBytes(CF_DIB)).rows == original.rows) << "Xor twice did not restore";

    // The metafile picture pastes without a message.
    PostMessageA(frame, WM_COMMAND, IDM_PUT_SCREEN, 0);
    AnswerModeDialog(p, IDC_MODE_METAFILE, 0, IDC_MODE_FIGURE);
    EXPECT_EQ(p.WaitBox(3000).window, nullptr);

    // Save screen as BMP: the file is the packed bitmap behind its header.
    Activate(frame, graph);
    PostMessageA(frame, WM_COMMAND, IDM_SAVE_SCREEN, 0);
    AnswerFileDialog(p, "Save Screen as", Path("shot.bmp"));
    ASSERT_TRUE(WaitFile(Path("shot.bmp")));
    const std::string bmp = ReadFile(Path("shot.bmp"));
    ASSERT_GT(bmp.size(), 14u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_TRUE(ParseDib(bmp.substr(14)).rows == original.rows);

    // Load screen from it into a third, empty window (only the packed
    // bitmap is offered): the same pixels.
    NewWindowCommand(p, IDM_NEW_GRAPH);
    WaitCondition([&] { return p.Hook(kTestHookChildCount) >= 4; });
    HWND third = nullptr;
    for (HWND c : Children(frame))
        if (c != graph && c != fresh && ClassOf(c) == "VR_Graph") third = c;
    ASSERT_NE(third, nullptr);
    Activate(frame, third);
    PostMessageA(frame, WM_COMMAND, IDM_LOAD_SCREEN, 0);
    AnswerFileDialog(p, "Load Screen from", Path("shot.bmp"));
    {
        Box mode = p.WaitBox();
        ASSERT_NE(mode.window, nullptr);
        EXPECT_EQ(mode.caption, "Mode");
        EXPECT_FALSE(Enabled(mode.window, IDC_MODE_DDB));
        EXPECT_TRUE(Enabled(mode.window, IDC_MODE_DIB));
        EXPECT_FALSE(Enabled(mode.window, IDC_MODE_METAFILE));
        EXPECT_EQ(IsDlgButtonChecked(mode.window, IDC_MODE_DIB), BST_CHECKED);
        Click(mode.window, IDC_MODE_COPY);
        Click(mode.window, IDC_MODE_WINDOW);
        p.Press(mode, IDOK);
        ASSERT_TRUE(WaitGoneOrHidden(mode.window));
        // The paste itself follows the dialog.
        ASSERT_TRUE(p.WaitIdle());
    }
    Command(frame, IDM_GET_SCREEN);
    EXPECT_TRUE(ParseDib(ClipboardBytes(CF_DIB)).rows == original.rows) << "the loaded picture differs";

    // Save screen as placeable metafile, and load it back.
    Activate(frame, graph);
    PostMessageA(frame, WM_COMMAND, IDM_SAVE_SCREEN, 0);
    AnswerFileDialog(p, "Save Screen as", Path("shot.wmf"));
    ASSERT_TRUE(WaitFile(Path("shot.wmf")));
    const std::string wmf = ReadFile(Path("shot.wmf"));
    ASSERT_GT(wmf.size(), 22u);
    EXPECT_EQ(wmf.substr(0, 4), std::string("\xD7\xCD\xC6\x9A", 4));
    uint16_t checksum = 0;
    for (int i = 0; i < 11; ++i)
        checksum ^= static_cast<uint16_t>(static_cast<unsigned char>(wmf[2 * i]) |
                                          static_cast<unsigned char>(wmf[2 * i + 1]) << 8);
    EXPECT_EQ(checksum, 0);
    Activate(frame, fresh);
    PostMessageA(frame, WM_COMMAND, IDM_LOAD_SCREEN, 0);
    AnswerFileDialog(p, "Load Screen from", Path("shot.wmf"));
    {
        Box mode = p.WaitBox();
        ASSERT_NE(mode.window, nullptr);
        EXPECT_EQ(mode.caption, "Mode");
        EXPECT_FALSE(Enabled(mode.window, IDC_MODE_DIB));
        EXPECT_TRUE(Enabled(mode.window, IDC_MODE_METAFILE));
        p.Press(mode, IDOK);
        ASSERT_TRUE(WaitGoneOrHidden(mode.window));
    }
    EXPECT_EQ(p.WaitBox(3000).window, nullptr) << "no message";

    PostMessageA(frame, WM_CLOSE, 0, 0);
    if (Box ask = p.WaitBox(20000); ask.window) p.Press(ask, IDNO);
    EXPECT_EQ(p.WaitExit(), 0u);
}

TEST_F(PictureCommands, TextWindowCopyAndSaveScreenAndSavePointsThroughTheFrameCommands) {
    const std::string problem = Path("decay.vr");
    WriteFile(problem, DecayProblem(2, ""));
    Program p("/r \"" + problem + "\"");
    HWND frame = p.WaitFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(p.WaitChildren(2));
    ASSERT_TRUE(p.WaitRunOver());
    HWND graph = ChildOfClass(frame, "VR_Graph");
    HWND text = ChildOfClass(frame, "VR_Text");
    ASSERT_NE(graph, nullptr);
    ASSERT_NE(text, nullptr);
    HWND control = FindWindowExA(text, nullptr, "RICHEDIT", nullptr);
    ASSERT_NE(control, nullptr);
    std::string listed;
    for (int i = 0; i < 300 && std::count(listed.begin(), listed.end(), '\n') < 9; ++i, Sleep(100))
        listed = Text(control);
    ASSERT_FALSE(listed.empty());

    // Get screen of a text window: all of its text, selection or not.
    Activate(frame, text);
    SendMessageA(control, EM_SETSEL, 1, 2);
    const LRESULT before = SendMessageA(control, EM_GETSEL, 0, 0);
    Command(frame, IDM_GET_SCREEN);
    std::string copied = ClipboardBytes(CF_TEXT);
    copied.resize(std::strlen(copied.c_str()));
    EXPECT_EQ(copied, listed);
    EXPECT_EQ(SendMessageA(control, EM_GETSEL, 0, 0), before) << "the selection is kept";

    // Save screen of a text window: the output file question, then the text.
    PostMessageA(frame, WM_COMMAND, IDM_SAVE_SCREEN, 0);
    AnswerFileDialog(p, "Output File Name", Path("listing.txt"));
    ASSERT_TRUE(WaitFile(Path("listing.txt")));
    EXPECT_EQ(ReadFile(Path("listing.txt")), listed);

    // Save points: the graph's range in the rectangle; a bad number keeps
    // the dialog open with nothing stored; then float64, float32 and text.
    Activate(frame, graph);
    const struct {
        const char *name;
        size_t width;  // bytes of a value, 0 for text
    } kinds[] = {{"decay.double", 8}, {"decay.single", 4}, {"decay.txt", 0}};
    std::vector<std::pair<double, double>> points;
    for (const auto &kind : kinds) {
        SCOPED_TRACE(kind.name);
        PostMessageA(frame, WM_COMMAND, IDM_SAVE_POINTS, 0);
        Box dialog = p.WaitBox();
        ASSERT_NE(dialog.window, nullptr);
        EXPECT_EQ(dialog.caption, "Save points in memory to external file");
        EXPECT_EQ(Text(GetDlgItem(dialog.window, IDC_SAVE_POINTS_X_MIN)), "0");
        EXPECT_EQ(Text(GetDlgItem(dialog.window, IDC_SAVE_POINTS_X_MAX)), "2");
        EXPECT_EQ(Text(GetDlgItem(dialog.window, IDC_SAVE_POINTS_Y_MAX)), "1");
        const std::string path = Path(kind.name);
        SendMessageA(GetDlgItem(dialog.window, IDC_SAVE_POINTS_FILE), WM_SETTEXT, 0,
                     reinterpret_cast<LPARAM>(path.c_str()));
        SendMessageA(GetDlgItem(dialog.window, IDC_SAVE_POINTS_CLIP), BM_SETCHECK, BST_UNCHECKED, 0);
        SendMessageA(GetDlgItem(dialog.window, IDC_SAVE_POINTS_DISTANCE), WM_SETTEXT, 0,
                     reinterpret_cast<LPARAM>("none"));
        p.Press(dialog, IDOK);
        Sleep(1500);
        ASSERT_TRUE(IsWindowVisible(dialog.window)) << "a bad distance keeps the dialog";
        EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
        SendMessageA(GetDlgItem(dialog.window, IDC_SAVE_POINTS_DISTANCE), WM_SETTEXT, 0,
                     reinterpret_cast<LPARAM>("0"));
        p.Press(dialog, IDOK);
        ASSERT_TRUE(WaitGoneOrHidden(dialog.window));
        ASSERT_TRUE(WaitFile(path));
        const std::string data = ReadFile(path);
        std::vector<std::pair<double, double>> read;
        if (kind.width == 8) {
            read = DoublePoints(data);
            ASSERT_GE(data.size(), 8u);
            double first;
            std::memcpy(&first, data.data(), 8);
            EXPECT_TRUE(std::isnan(first)) << "a break first";
            points = read;
        } else if (kind.width == 4) {
            std::vector<float> v(data.size() / 4);
            std::memcpy(v.data(), data.data(), v.size() * 4);
            for (size_t i = 0; i + 1 < v.size(); i += std::isnan(v[i]) ? 1 : 2)
                if (!std::isnan(v[i])) read.push_back({v[i], v[i + 1]});
        } else {
            std::istringstream lines(data);
            std::string line;
            double x, y;
            while (std::getline(lines, line)) {
                EXPECT_TRUE(!line.empty() && line.back() == '\r') << "CR LF line ends: " << line;
                if (std::sscanf(line.c_str(), "%lf %lf", &x, &y) == 2) read.push_back({x, y});
            }
        }
        ASSERT_GE(read.size(), 9u);
        ASSERT_EQ(read.size(), points.size());
        for (size_t i = 0; i < read.size(); ++i) {
            EXPECT_EQ(static_cast<float>(read[i].first), static_cast<float>(points[i].first)) << i;
            EXPECT_EQ(static_cast<float>(read[i].second), static_cast<float>(points[i].second)) << i;
            EXPECT_NEAR(read[i].second, std::exp(-read[i].first), 1e-6) << i;
        }
    }

    // Trimvex reads the float64 file as the same points.
    std::string command = "\"" + WinePath(TRIMVEX_PATH) + "\" /I \"" + Path("decay.double") + "\" /O \"" +
                          Path("trimmed.double") + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    std::vector<char> line(command.begin(), command.end());
    line.push_back(0);
    ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, AppFolder().c_str(), &si, &pi));
    ASSERT_EQ(WaitForSingleObject(pi.hProcess, 120000), WAIT_OBJECT_0);
    DWORD code = 99;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(DoublePoints(ReadFile(Path("trimmed.double"))), points);

    PostMessageA(frame, WM_CLOSE, 0, 0);
    if (Box ask = p.WaitBox(20000); ask.window) p.Press(ask, IDNO);
    EXPECT_EQ(p.WaitExit(), 0u);
}

// ---- The plotter commands of the frame: the switch (308) gates drawing to
// the plotter (309), ejecting the page (310) and writing the epilog (311).
TEST_F(AppTest, PlotterOutputSwitchGatesDrawingEjectAndEpilog) {
    const std::string driver = Path("plotter.txt"), output = Path("plotter.out");
    WriteFile(driver, "Prolog:1\nIN;\\n\nEpilog:1\nEP;\\n\nMoveto:\nPU%d,%d;\\n\nLineto:\nPD%d,%d;\\n\n"
                      "Eject:\nPG;\\n\nXmin:0\nYmin:0\nXmax:1000\nYmax:500\n");
    DeleteFileA(output.c_str());
    std::string text = DecayProblem(2, "");
    const std::string after = "Max. Y                = 1\r\n";
    text.insert(text.find(after) + after.size(),
                "Plotter               = Yes\r\nDevice                = " + output +
                    "\r\nDriver                = " + driver + "\r\n");
    const std::string problem = Path("plotter.vr");
    WriteFile(problem, text);
    Program p("\"" + problem + "\"");
    ASSERT_NE(p.WaitFrame(), nullptr);
    ASSERT_TRUE(p.WaitChildren(2));
    auto checked = [&] { return (p.Hook(kTestHookMenuState, IDM_PLOTTER_OUTPUT) & MF_CHECKED) != 0; };
    auto greyed = [&](int id) { return (p.Hook(kTestHookMenuState, id) & MF_GRAYED) != 0; };
    EXPECT_FALSE(checked());
    for (int id : {IDM_DRAW_TO_PLOTTER, IDM_EJECT_PAGE, IDM_WRITE_EPILOG}) EXPECT_TRUE(greyed(id)) << id;

    PostMessageA(p.Frame(), WM_COMMAND, IDM_PLOTTER_OUTPUT, 0);
    WaitCondition([&] { return checked(); });
    EXPECT_TRUE(checked());
    for (int id : {IDM_DRAW_TO_PLOTTER, IDM_EJECT_PAGE, IDM_WRITE_EPILOG}) EXPECT_FALSE(greyed(id)) << id;

    PostMessageA(p.Frame(), WM_COMMAND, IDM_DRAW_TO_PLOTTER, 0);
    std::string written;
    WaitCondition([&] { written = ReadFile(output); return written.find("PD") != std::string::npos; });
    EXPECT_EQ(written.compare(0, 3, "IN;"), 0) << written;  // text mode: lines end in CR LF
    EXPECT_NE(written.find("PD"), std::string::npos) << written;
    PostMessageA(p.Frame(), WM_COMMAND, IDM_EJECT_PAGE, 0);
    WaitCondition([&] { written = ReadFile(output); return written.find("PG;") != std::string::npos; });
    EXPECT_NE(written.find("PG;"), std::string::npos) << written;
    // The epilog closes the job: written once however often it is asked for.
    PostMessageA(p.Frame(), WM_COMMAND, IDM_WRITE_EPILOG, 0);
    PostMessageA(p.Frame(), WM_COMMAND, IDM_WRITE_EPILOG, 0);
    WaitCondition([&] { written = ReadFile(output); return written.find("EP;") != std::string::npos; });
    Sleep(500);
    written = ReadFile(output);
    EXPECT_EQ(CountOf(written, "EP;"), 1u) << written;

    PostMessageA(p.Frame(), WM_COMMAND, IDM_PLOTTER_OUTPUT, 0);
    WaitCondition([&] { return !checked(); });
    EXPECT_FALSE(checked());
    EXPECT_TRUE(greyed(IDM_DRAW_TO_PLOTTER));
    PostMessageA(p.Frame(), WM_CLOSE, 0, 0);
    if (Box ask = p.WaitBox(20000); ask.window) p.Press(ask, IDNO);
    EXPECT_EQ(p.WaitExit(), 0u);
}

// A top-level window of the process with the given caption.
HWND WindowCaptioned(DWORD pid, const char *caption, DWORD timeoutMs = 30000) {
    for (DWORD t0 = GetTickCount(); GetTickCount() - t0 < timeoutMs; Sleep(100)) {
        for (HWND w = FindWindowExA(nullptr, nullptr, "#32770", caption); w;
             w = FindWindowExA(nullptr, w, "#32770", caption))
            if (ProcessOf(w) == pid && IsWindowVisible(w)) return w;
    }
    return nullptr;
}

// The browsers are greyed and disabled while a run is in progress, so a run
// is paused for them by Stop: what they change reaches the trajectory that
// Continue computes next (a family restarts its interrupted member from its
// initial point; the code is compiled again with the parameter's new value).
TEST_F(AppTest, ValuesEditedInTheBrowsersWhileARunIsStoppedActOnTheTrajectoryContinueComputes) {
    std::string text = DecayProblem(1, Path("decay.double"), "-a*x");
    auto replace = [&](const std::string &from, const std::string &to) {
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    };
    replace("Parameters                = 0\r\n", "Parameters                = 1\r\na = 1\r\n");
    replace("Poincare/Bifurcation time = tp\r\n",
            "Poincare/Bifurcation time = tp\r\nPhase-portrait x min      = 0\r\nPhase-portrait x name     = nx\r\n"
            "Phase-portrait x max      = 1\r\nPhase-portrait y min      = 0\r\nPhase-portrait y name     = ny\r\n"
            "Phase-portrait y max      = 0\r\n");
    // Every point waits for a key.
    replace("Step                      = 0.25\r\n", "Step                      = 0.5\r\nPause                     = -1\r\n");
    const std::string problem = Path("browsed.vr");
    WriteFile(problem, text);

    Program p("/r \"" + problem + "\"");
    ASSERT_NE(p.WaitFrame(), nullptr);
    ASSERT_TRUE(p.WaitChildren(2));
    ASSERT_TRUE(p.WaitRunning(true));
    for (int id : {IDM_INITIAL_BROWSER, IDM_PARAMETER_BROWSER})
        EXPECT_TRUE(p.Hook(kTestHookMenuState, id) & MF_GRAYED) << id;
    PostMessageA(p.Frame(), WM_COMMAND, IDM_STOP, 0);
    ASSERT_TRUE(p.WaitRunning(false));

    PostMessageA(p.Frame(), WM_COMMAND, IDM_INITIAL_BROWSER, 0);
    HWND initial = WindowCaptioned(p.Pid(), "Initial Values");
    ASSERT_NE(initial, nullptr);
    PostMessageA(p.Frame(), WM_COMMAND, IDM_PARAMETER_BROWSER, 0);
    HWND parameters = WindowCaptioned(p.Pid(), "Parameters");
    ASSERT_NE(parameters, nullptr);
    HWND x0 = GetDlgItem(initial, IDC_BROWSER_VALUE_FIRST + 1), a = GetDlgItem(parameters, IDC_BROWSER_PARAM_VALUE);
    WaitCondition([&] { return Text(x0) == "1" && Text(a) == "1"; });
    ASSERT_EQ(Text(x0), "1");
    ASSERT_EQ(Text(a), "1");
    SendMessageA(x0, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("5"));
    SendMessageA(a, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("0"));

    PostMessageA(p.Frame(), WM_COMMAND, IDM_CONTINUE, 0);
    ASSERT_TRUE(p.WaitRunning(true));
    for (DWORD t0 = GetTickCount(); GetTickCount() - t0 < 120000 && p.Hook(kTestHookRunning) == 1; Sleep(200))
        PostMessageA(p.Frame(), WM_KEYDOWN, VK_SPACE, 0);
    ASSERT_EQ(p.Hook(kTestHookRunning), 0);

    // Trajectories, each after a NaN: the stopped one from x0 = 1 (none when
    // Stop came before its first point), then both members of the family
    // again with x0 = 5 and a = 0.
    const std::string data = ReadFile(Path("decay.double"));
    ASSERT_EQ(data.size() % 8, 0u);
    std::vector<double> v(data.size() / 8);
    std::memcpy(v.data(), data.data(), data.size());
    std::vector<std::vector<std::pair<double, double>>> trajectories;
    std::string listing;
    for (size_t i = 0; i < v.size();) {
        if (std::isnan(v[i])) {
            trajectories.emplace_back();
            listing += " |";
            ++i;
        } else {
            ASSERT_FALSE(trajectories.empty());
            ASSERT_LT(i + 1, v.size());
            trajectories.back().push_back({v[i], v[i + 1]});
            listing += " " + std::to_string(v[i]) + "," + std::to_string(v[i + 1]);
            i += 2;
        }
    }
    ASSERT_GE(trajectories.size(), 2u) << listing;
    ASSERT_LE(trajectories.size(), 3u) << listing;
    if (trajectories.size() == 3) {
        ASSERT_FALSE(trajectories[0].empty());
        EXPECT_EQ(trajectories[0][0], std::make_pair(0.0, 1.0)) << listing;
    }
    for (size_t k = trajectories.size() - 2; k < trajectories.size(); ++k) {
        ASSERT_FALSE(trajectories[k].empty()) << listing;
        EXPECT_EQ(trajectories[k].front().first, 0) << listing;
        EXPECT_EQ(trajectories[k].back().first, 1) << listing;
        for (const auto &point : trajectories[k]) EXPECT_EQ(point.second, 5) << listing;
    }
    // Cancel hides a browser, so the save question is the only box.
    PostMessageA(initial, WM_COMMAND, IDCANCEL, 0);
    PostMessageA(parameters, WM_COMMAND, IDCANCEL, 0);
    WaitCondition([&] { return !IsWindowVisible(initial) && !IsWindowVisible(parameters); });
    PostMessageA(p.Frame(), WM_CLOSE, 0, 0);
    if (Box ask = p.WaitBox(20000); ask.window) p.Press(ask, IDNO);
    EXPECT_EQ(p.WaitExit(), 0u);
}

namespace {

std::string Replaced(std::string text, const std::string &from, const std::string &to) {
    const size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

}  // namespace

// The Lorenz example with its text window's capture on, run with /x over
// [0, 1]: the file holds what the window lists, one row per CR LF line whose
// numbers are the window's, and nothing before the first row.
TEST_F(AppTest, TheCapturedFileOfTheLorenzExampleHoldsTheListedRowsOnePerLine) {
    const std::string output = Path("lorenz_capture.txt");
    DeleteFileA(output.c_str());
    std::string problem = ReadFile(Source("examples/lorenz.vr"));
    ASSERT_NE(problem.find("Separator      = \\r\\n\r\n"), std::string::npos) << "the example's separator";
    problem = Replaced(problem, "Last value                = 50", "Last value                = 1");
    problem = Replaced(problem, "Capture        = No\r\nOutput file    = \r\n",
                       "Capture        = Yes\r\nOutput file    = " + output + "\r\n");
    ASSERT_NE(problem.find(output), std::string::npos);
    WriteFile(Path("lorenz_capture.vr"), problem);
    Program p("/x \"" + Path("lorenz_capture.vr") + "\"");
    ASSERT_TRUE(p.Started());
    EXPECT_EQ(p.WaitExit(), 0u);

    const std::string data = ReadFile(output);
    ASSERT_FALSE(data.empty());
    EXPECT_NE(data[0], '\r') << "no separator before the first row";
    ASSERT_EQ(data.substr(data.size() - 2), "\r\n");
    std::vector<std::string> rows;
    for (size_t at = 0; at < data.size();) {
        const size_t end = data.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        rows.push_back(data.substr(at, end - at));
        at = end + 2;
    }
    ASSERT_EQ(rows.size(), 10u);  // every tenth of 101 points
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i]);
        double t, x, y, z;
        char rest = 0;
        ASSERT_EQ(std::sscanf(rows[i].c_str(), "%lf %lf %lf %lf %c", &t, &x, &y, &z, &rest), 4);
        EXPECT_NEAR(t, 0.09 + 0.1 * i, 1e-9);
        EXPECT_EQ(rows[i].size(), 43u);
        EXPECT_EQ(rows[i].find('\\'), std::string::npos);
    }
    // The rows are the solution: the Lorenz system integrated here by RK4
    // from (1, 1, 1), compared at the four decimals the format prints.
    double v[3] = {1, 1, 1}, t = 0;
    const double h = 1e-4;
    auto f = [](const double *u, double *d) {
        d[0] = 10 * (u[1] - u[0]);
        d[1] = u[0] * (28 - u[2]) - u[1];
        d[2] = u[0] * u[1] - 8.0 / 3 * u[2];
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        const double until = 0.09 + 0.1 * i;
        while (t < until - h / 2) {
            double k[4][3], u[3];
            f(v, k[0]);
            for (int j = 0; j < 3; ++j) u[j] = v[j] + h / 2 * k[0][j];
            f(u, k[1]);
            for (int j = 0; j < 3; ++j) u[j] = v[j] + h / 2 * k[1][j];
            f(u, k[2]);
            for (int j = 0; j < 3; ++j) u[j] = v[j] + h * k[2][j];
            f(u, k[3]);
            for (int j = 0; j < 3; ++j) v[j] += h / 6 * (k[0][j] + 2 * k[1][j] + 2 * k[2][j] + k[3][j]);
            t += h;
        }
        double row[4];
        ASSERT_EQ(std::sscanf(rows[i].c_str(), "%lf %lf %lf %lf", &row[0], &row[1], &row[2], &row[3]), 4);
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(row[j + 1], v[j], 2e-4) << rows[i] << " column " << j + 1;
    }
}

// Every example, opened and saved without a change, is written back byte
// for byte: window placements included, whatever the pixels rounded to.
TEST_F(AppTest, SaveOfAnUnchangedExampleWritesTheTextItRead) {
    for (const char *name : {"lorenz.vr", "logistic.vr", "mackey_glass.vr", "bratu.vr"}) {
        SCOPED_TRACE(name);
        const std::string example = ReadFile(Source(std::string("examples/") + name));
        ASSERT_FALSE(example.empty());
        // What an example shows at a glance: axes with their labels, and the
        // points of the whole run kept for zooming and repainting.
        EXPECT_NE(example.find("Graphics element = Axes\r\n"), std::string::npos);
        EXPECT_NE(example.find("Capture               = -1\r\n"), std::string::npos);
        const std::string copy = Path(std::string("unchanged_") + name);
        WriteFile(copy, example);
        Program p("\"" + copy + "\"");
        ASSERT_NE(p.WaitFrame(), nullptr);
        ASSERT_TRUE(p.WaitChildren(2));
        ASSERT_TRUE(WaitTitleHas(p, name));
        WriteFile(copy, "");
        PostMessageA(p.Frame(), WM_COMMAND, IDM_SAVE, 0);
        // Read once the save is over: a file held open here while the
        // program puts its new text in place makes the save fail.
        ASSERT_TRUE(p.WaitIdle());
        EXPECT_EQ(ReadFile(copy), example);
        EXPECT_EQ(p.Hook(kTestHookProblemChanged), 0);
        PostMessageA(p.Frame(), WM_CLOSE, 0, 0);
        if (Box ask = p.WaitBox(20000); ask.window) p.Press(ask, IDNO);
        EXPECT_EQ(p.WaitExit(), 0u);
    }
}

namespace {

// A dialog's visible labels and buttons as a user reads them: shortcut
// letters used twice, "&" shown as a character, texts cut off by their
// control. The tab captions are the page selectors', not counted.
struct DialogTexts {
    std::vector<std::string> faults;
};

// With VR_DIALOG_SHOTS set to a folder, each page is kept there as a BMP for
// a person to look at.
void KeepDialogShot(HWND dialog, const std::string &where) {
    char folder[MAX_PATH] = "";
    if (!GetEnvironmentVariableA("VR_DIALOG_SHOTS", folder, sizeof folder)) return;
    std::string name = where;
    for (char &ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    RECT r;
    GetWindowRect(dialog, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void *bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    GdiFlush();
    const DWORD size = ((w * 3 + 3) & ~3) * h;
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info.bmiHeader;
    file.bfSize = file.bfOffBits + size;
    std::string data(reinterpret_cast<const char *>(&file), sizeof file);
    data.append(reinterpret_cast<const char *>(&info.bmiHeader), sizeof info.bmiHeader);
    data.append(static_cast<const char *>(bits), size);
    WriteFile(std::string(folder) + "\\" + name + ".bmp", data);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

void CheckDialogPage(HWND dialog, const std::string &where, DialogTexts *out) {
    KeepDialogShot(dialog, where);
    std::vector<std::pair<char, std::string>> letters;
    RECT area;
    GetClientRect(dialog, &area);
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (!IsWindowVisible(c)) continue;
        // Controls of the other pages wait outside the dialog's client area.
        RECT r;
        GetWindowRect(c, &r);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&r), 2);
        RECT shown;
        if (!IntersectRect(&shown, &r, &area)) continue;
        const std::string cls = ClassOf(c);
        if (cls != "Static" && cls != "Button") continue;
        const LONG style = GetWindowLongA(c, GWL_STYLE);
        if (cls == "Button" && (style & 0xF) == BS_GROUPBOX && Text(c).empty()) continue;
        const std::string text = Text(c);
        if (cls == "Static" && (style & SS_NOPREFIX)) {
            if (text.find('&') != std::string::npos)
                out->faults.push_back(where + ": \"" + text + "\" shows its & as a character");
            continue;
        }
        for (size_t i = 0; i + 1 < text.size(); ++i) {
            if (text[i] != '&') continue;
            if (text[i + 1] == '&') {
                ++i;
                continue;
            }
            const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
            for (const auto &seen : letters)
                if (seen.first == letter)
                    out->faults.push_back(where + ": \"" + seen.second + "\" and \"" + text + "\" share '" +
                                          std::string(1, letter) + "'");
            letters.push_back({letter, text});
            break;
        }
        // A one-line label whose text is wider than the label.
        if (cls == "Static" && (style & SS_TYPEMASK) <= SS_RIGHT && !text.empty() && !(style & SS_NOPREFIX)) {
            RECT r;
            GetClientRect(c, &r);
            HDC dc = GetDC(c);
            // The dialogs' font: 8 points of "MS Shell Dlg".
            HFONT font = CreateFontA(-MulDiv(8, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL, 0, 0, 0,
                                     DEFAULT_CHARSET, 0, 0, 0, 0, "MS Shell Dlg");
            HGDIOBJ old = SelectObject(dc, font);
            RECT need = {0, 0, r.right, 0};
            DrawTextA(dc, text.c_str(), -1, &need, DT_CALCRECT | DT_WORDBREAK);
            SelectObject(dc, old);
            DeleteObject(font);
            ReleaseDC(c, dc);
            if (need.bottom > r.bottom + 1)
                out->faults.push_back(where + ": \"" + text + "\" is cut off (" + std::to_string(need.bottom) +
                                      " of " + std::to_string(r.bottom) + " pixels high)");
        }
    }
}

// The selectors of the pages of tabbed dialogs.
const int kPageSelectors[] = {20099, 21100, 22100, 22200, 22300, 22400, 23100, 25100, 25200,
                              25700, 27200, 27300, 27400, 29530, 29550, 29570};

// Every page of the open dialog, shown in turn through its selector.
void CheckDialog(HWND dialog, const std::string &name, DialogTexts *out) {
    CheckDialogPage(dialog, name, out);
    for (int selector : kPageSelectors) {
        HWND button = GetDlgItem(dialog, selector);
        if (!button) continue;
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(selector, BN_CLICKED), reinterpret_cast<LPARAM>(button));
        Sleep(200);
        CheckDialogPage(dialog, name + " page \"" + Text(button) + "\"", out);
    }
}

}  // namespace

// Each settings dialog of the program, page by page, as a user reads it.
TEST_F(AppTest, EveryDialogShowsEachShortcutLetterOnceAndNoCharacterAmpersand) {
    Program p("\"" + Source("examples/lorenz.vr") + "\"");
    ASSERT_NE(p.WaitFrame(), nullptr);
    ASSERT_TRUE(p.WaitChildren(2));
    HWND frame = p.Frame();
    HWND graph = ChildOfClass(frame, "VR_Graph");
    HWND text = ChildOfClass(frame, "VR_Text");
    ASSERT_TRUE(graph && text);
    struct Command {
        int id;
        HWND active;
        const char *name;
    } commands[] = {
        {IDM_TYPE, graph, "Type"},
        {IDM_VARIABLES, graph, "Definitions"},
        {IDM_RANGE, graph, "Iteration range"},
        {IDM_METHOD, graph, "Method"},
        {IDM_STATUS_LINE, graph, "Status line"},
        {IDM_GRAPHICS_FORMAT, graph, "Graphics output"},
        {IDM_COLOR, graph, "Colors"},
        {IDM_VIEW_POINT, graph, "View point"},
        {IDM_TEXT_FORMAT, text, "Text output"},
        {IDM_PREFERENCES, graph, "Preferences"},
        {IDM_MATHEMATICA, graph, "Mathematica"},
        {IDM_EXTERNAL_CODES, graph, "Code libraries"},
        {IDM_ESCAPE_SEQUENCES, graph, "Escape sequences"},
        {IDM_PRINTER_SETUP, graph, "Print settings"},
        {IDM_ABOUT, graph, "About"},
    };
    DialogTexts found;
    auto check = [&](const Command &c) {
        SCOPED_TRACE(c.name);
        SendMessageA(FindWindowExA(frame, nullptr, "MDICLIENT", nullptr), WM_MDIACTIVATE,
                     reinterpret_cast<WPARAM>(c.active), 0);
        PostMessageA(frame, WM_COMMAND, c.id, 0);
        Box dialog = p.WaitBox(60000);
        ASSERT_NE(dialog.window, nullptr);
        CheckDialog(dialog.window, c.name, &found);
        PostMessageA(dialog.window, WM_COMMAND, c.id == IDM_ABOUT ? IDOK : IDCANCEL, 0);
        ASSERT_TRUE(WaitGoneOrHidden(dialog.window));
    };
    for (const Command &c : commands) check(c);
    // The dialogs of a map differ: the iteration range, histograms.
    PostMessageA(frame, WM_COMMAND, IDM_OPEN, 0);
    ASSERT_TRUE(AnswerFileDialog(p, Source("examples/logistic.vr")));
    ASSERT_TRUE(WaitTitleHas(p, "logistic.vr"));
    ASSERT_TRUE(p.WaitChildren(2));
    graph = ChildOfClass(frame, "VR_Graph");
    text = ChildOfClass(frame, "VR_Text");
    ASSERT_TRUE(graph && text);
    for (const Command &c : {Command{IDM_RANGE, graph, "Map iteration range"},
                             Command{IDM_GRAPHICS_FORMAT, graph, "Map graphics output"},
                             Command{IDM_TEXT_FORMAT, text, "Map text output"}})
        check(c);
    std::string all;
    for (const std::string &f : found.faults) all += f + "\n";
    EXPECT_TRUE(found.faults.empty()) << all;
    PostMessageA(frame, WM_CLOSE, 0, 0);
    if (Box ask = p.WaitBox(20000); ask.window) p.Press(ask, IDNO);
    EXPECT_EQ(p.WaitExit(), 0u);
}

// ---- The frame and graph windows as a user meets them: the status line
// around menus, erasing, full screen, mouse modes, new windows, the popup
// menu and the problem type.

namespace {

RECT ScreenClientRect(HWND w) {
    RECT r;
    GetClientRect(w, &r);
    MapWindowPoints(w, nullptr, reinterpret_cast<POINT *>(&r), 2);
    return r;
}

std::string StatusText(Program &p, int part) {
    const ATOM atom = static_cast<ATOM>(p.Hook(kTestHookStatusText, part));
    if (!atom) return "(no answer)";
    char text[256] = "";
    GlobalGetAtomNameA(atom, text, sizeof text);
    GlobalDeleteAtom(atom);
    return std::string(text) == " " ? "" : text;
}

// Menu help as the frame gets it while a menu is open, and the close.
void HiliteMenuItem(HWND frame, int id) {
    SendMessageA(frame, WM_MENUSELECT, MAKEWPARAM(id, MF_STRING | MF_HILITE),
                 reinterpret_cast<LPARAM>(GetMenu(frame)));
}
void CloseMenu(HWND frame) { SendMessageA(frame, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0); }

bool Simple(HWND bar) { return SendMessageA(bar, SB_ISSIMPLE, 0, 0) != 0; }

// Coloured pixels of a window's client on the screen: the picture, not the
// black cross-hair of the cursor or a white background.
int ColouredPixels(HWND window) {
    return CountClientPixels(window, [](DWORD rgb) {
        const int c[3] = {static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                          static_cast<int>((rgb >> 16) & 0xFF)};
        return *std::max_element(c, c + 3) - *std::min_element(c, c + 3) > 80;
    });
}

// The visible popup menu of the process, once it is there.
HWND WaitPopupMenu(DWORD pid, DWORD timeoutMs = 30000) {
    HWND found = nullptr;
    WaitCondition([&] { return (found = FindOf(pid, "#32768")) != nullptr; }, timeoutMs);
    return found;
}

bool SameRect(const RECT &a, const RECT &b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string RectText(const RECT &r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

}  // namespace

// Menu help takes the status line in simple mode; the menu's close, a mouse
// move over the client or a graph window, and a run give the three parts
// and the read-out back. A click on the frame's caption with a maximised
// graph shows its size; a right click on the client opens the popup menu.
TEST_F(AppTest, MenuHelpGivesWayToTheReadOutAndTheClientHasThePopupMenu) {
    const std::string problem = Path("decay.vr");
    std::string text = DecayProblem(1e6, "");
    text.insert(text.find("[Graphics window]"),
                "[Status line]\r\nFirst expression          = t\r\nSecond expression         = x\r\n"
                "Numerical format          = t = %g   x = %g\r\nFrequency                 = 1\r\n;\r\n");
    WriteFile(problem, text);
    Program p("\"" + problem + "\"");
    ASSERT_NE(p.WaitFrame(), nullptr);
    ASSERT_TRUE(p.WaitChildren(2));
    HWND frame = p.Frame();
    HWND bar = FindWindowExA(frame, nullptr, STATUSCLASSNAMEA, nullptr);
    HWND client = FindWindowExA(frame, nullptr, "MDICLIENT", nullptr);
    HWND graph = ChildOfClass(frame, "VR_Graph");
    ASSERT_TRUE(bar && client && graph);
    Activate(frame, graph);
    ASSERT_TRUE(p.WaitIdle());

    // Wine moves the mouse over windows that change under it, and a move
    // takes menu help away: the help counts once it stays to be read.
    EXPECT_TRUE(WaitCondition([&] {
        HiliteMenuItem(frame, IDM_OPEN);
        return StatusText(p, 255) == "Open a problem file";
    })) << StatusText(p, 255);
    EXPECT_TRUE(Simple(bar));
    CloseMenu(frame);
    EXPECT_FALSE(Simple(bar));
    EXPECT_EQ(SendMessageA(bar, SB_GETPARTS, 0, 0), 3);

    struct Mover {
        HWND window;
        const char *what;
    } movers[] = {{client, "client"}, {graph, "graph window"}, {frame, "frame"}};
    for (const Mover &m : movers) {
        ASSERT_TRUE(WaitCondition([&] {
            HiliteMenuItem(frame, IDM_ERASE_WINDOW);
            return Simple(bar);
        })) << m.what;
        SendMessageA(m.window, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
        EXPECT_FALSE(Simple(bar)) << m.what;
    }

    // A run started while menu help shows brings its read-out.
    HiliteMenuItem(frame, IDM_START);
    PostMessageA(frame, WM_COMMAND, IDM_START, 0);
    ASSERT_TRUE(p.WaitRunning(true));
    EXPECT_TRUE(WaitCondition([&] { return !Simple(bar) && StatusText(p, 0).rfind("t = ", 0) == 0; }))
        << StatusText(p, 0);
    PostMessageA(frame, WM_COMMAND, IDM_STOP, 0);
    ASSERT_TRUE(p.WaitRunning(false));

    SendMessageA(client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(graph), 0);
    ASSERT_TRUE(WaitCondition([&] { return IsZoomed(graph) != 0; }));
    SendMessageA(frame, WM_NCLBUTTONDOWN, HTNOWHERE, 0);
    RECT r;
    GetClientRect(graph, &r);
    EXPECT_EQ(StatusText(p, 0), std::to_string(r.right) + " x " + std::to_string(r.bottom));

    RECT area = ScreenClientRect(client);
    PostMessageA(client, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(client),
                 MAKELPARAM(area.left + 40, area.top + 40));
    HWND popup = WaitPopupMenu(p.Pid());
    EXPECT_NE(popup, nullptr) << "no popup menu over the client";
    SendMessageA(frame, WM_CANCELMODE, 0, 0);
    EXPECT_TRUE(WaitCondition([&] { return !FindOf(p.Pid(), "#32768"); }));

    PostMessageA(frame, WM_CLOSE, 0, 0);
    if (Box ask = p.WaitBox(20000); ask.window) p.Press(ask, IDNO);
    EXPECT_EQ(p.WaitExit(), 0u);
}

// The Lorenz graph keeps its picture in a bitmap: erasing clears that too,
// so that no repaint brings the picture back.
TEST_F(AppTest, EraseWindowAndEraseAllLeaveTheGraphBlankThroughARepaint) {
    Program p("/r \"" + Source("examples/lorenz.vr") + "\"");
    ASSERT_NE(p.WaitFrame(), nullptr);
    ASSERT_TRUE(p.WaitChildren(2));
    ASSERT_TRUE(p.WaitRunning(true));
    ASSERT_TRUE(p.WaitRunning(false));
    HWND frame = p.Frame();
    HWND graph = ChildOfClass(frame, "VR_Graph");
    HWND text = ChildOfClass(frame, "VR_Text");
    ASSERT_TRUE(graph && text);
    ASSERT_TRUE(WaitCondition([&] { return ColouredPixels(graph) > 1000; })) << ColouredPixels(graph);

    auto blankThroughRepaint = [&](const char *what) {
        EXPECT_TRUE(WaitCondition([&] { return ColouredPixels(graph) == 0; })) << what << ": " << ColouredPixels(graph);
        InvalidateRect(graph, nullptr, FALSE);
        Sleep(1000);
        EXPECT_EQ(ColouredPixels(graph), 0) << what << " after a repaint";
    };
    PostMessageA(frame, WM_COMMAND, IDM_ERASE_WINDOW, reinterpret_cast<LPARAM>(graph));
    blankThroughRepaint("erase window");

    PostMessageA(frame, WM_COMMAND, IDM_START, 0);
    ASSERT_TRUE(p.WaitRunning(true));
    ASSERT_TRUE(p.WaitRunning(false));
    ASSERT_TRUE(WaitCondition([&] { return ColouredPixels(graph) > 1000; }));
    HWND rich = GetWindow(text, GW_CHILD);
    ASSERT_NE(rich, nullptr);
    EXPECT_GT(SendMessageA(rich, WM_GETTEXTLENGTH, 0, 0), 0);
    PostMessageA(frame, WM_COMMAND, IDM_ERASE_ALL, 0);
    blankThroughRepaint("erase all");
    EXPECT_TRUE(WaitCondition([&] { return SendMessageA(rich, WM_GETTEXTLENGTH, 0, 0) == 0; }));
    PostMessageA(frame, WM_CLOSE, 0, 0);
    if (Box ask = p.WaitBox(20000); ask.window) p.Press(ask, IDNO);
    EXPECT_EQ(p.WaitExit(), 0u);
}

// Full screen gives a graph window's client the whole screen and is shown
// checked; with a text window the client covers the screen. Each mouse
// mode is checked as the current element admits it, in the menu and on the
// right column's buttons. New windows go on to their format dialogs.
TEST_F(AppTest, FullScreenMouseModesAndNewWindowsAsAUserSeesThem) {
    WriteSettings("TOOLBAR3=1555657-1585960616263-17677-17879-174\r\n");
    const std::string problem = Path("decay.vr");
    std::string text = DecayProblem(2, "");
    text.insert(text.find(";\r\n[Text window]"),
                "Graphics element = Circle\r\nx = 0.5\r\ny = 0.5\r\nsize = 1\r\nradius = 0.25\r\nbegin = 0\r\n"
                "end = 360\r\ndirection = 0\r\ncolor = FF\r\nline = 0\r\nsteps = 20\r\n");
    WriteFile(problem, text);
    Program p("\"" + problem + "\"");
    ASSERT_NE(p.WaitFrame(), nullptr);
    ASSERT_TRUE(p.WaitChildren(2));
    HWND frame = p.Frame();
    HWND client = nullptr, graph = nullptr, textWindow = nullptr, row = nullptr, column = nullptr;
    // The problem's windows come one after the other: all of them, however
    // the program's start-up and the test's looks fall.
    const bool all = WaitCondition([&] {
        client = FindWindowExA(frame, nullptr, "MDICLIENT", nullptr);
        graph = ChildOfClass(frame, "VR_Graph");
        textWindow = ChildOfClass(frame, "VR_Text");
        row = ToolbarOf(frame, 0), column = ToolbarOf(frame, 3);
        return client && graph && textWindow && row && column;
    });
    ASSERT_TRUE(all) << "client " << client << ", graph " << graph << ", text " << textWindow << ", row " << row
                     << ", column " << column << ", " << Children(frame).size() << " children";
    const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    RECT before;
    GetWindowRect(frame, &before);
    auto fullScreenShown = [&](bool on) {
        EXPECT_EQ((p.Hook(kTestHookMenuState, IDM_FULL_SCREEN) & MF_CHECKED) != 0, on);
        EXPECT_EQ((ButtonState(row, IDM_FULL_SCREEN) & TBSTATE_CHECKED) != 0, on);
        HWND back = FindWindowExA(nullptr, nullptr, "#32770", "Back");
        EXPECT_EQ(back && ProcessOf(back) == p.Pid() && IsWindowVisible(back), on);
    };

    // The client covers the screen; the graph window stays where it was in
    // it, neither maximised nor moved, through full screen and back.
    Activate(frame, graph);
    const RECT placed = ChildRect(graph);
    PostMessageA(frame, WM_COMMAND, IDM_FULL_SCREEN, 0);
    EXPECT_TRUE(WaitCondition([&] { return SameRect(ScreenClientRect(client), screen); }))
        << RectText(ScreenClientRect(client));
    fullScreenShown(true);
    EXPECT_FALSE(IsZoomed(graph));
    EXPECT_TRUE(SameRect(ChildRect(graph), placed)) << RectText(ChildRect(graph)) << " " << RectText(placed);
    PostMessageA(frame, WM_COMMAND, IDM_FULL_SCREEN, 0);
    RECT after;
    EXPECT_TRUE(WaitCondition([&] { return GetWindowRect(frame, &after) && SameRect(after, before); }))
        << RectText(after);
    fullScreenShown(false);
    EXPECT_FALSE(IsZoomed(graph));
    EXPECT_TRUE(SameRect(ChildRect(graph), placed)) << RectText(ChildRect(graph)) << " " << RectText(placed);

    // A text window may then grow to twice the screen, as the frame may.
    auto maxTrack = [&] {
        MINMAXINFO info = {};
        SendMessageA(textWindow, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
        return info.ptMaxTrackSize;
    };
    Activate(frame, textWindow);
    PostMessageA(frame, WM_COMMAND, IDM_FULL_SCREEN, 0);
    EXPECT_TRUE(WaitCondition([&] { return SameRect(ScreenClientRect(client), screen); }))
        << RectText(ScreenClientRect(client));
    fullScreenShown(true);
    EXPECT_EQ(maxTrack().x, 2 * screen.right);
    EXPECT_EQ(maxTrack().y, 2 * screen.bottom);
    PostMessageA(frame, WM_COMMAND, IDM_FULL_SCREEN, 0);
    EXPECT_TRUE(WaitCondition([&] { return GetWindowRect(frame, &after) && SameRect(after, before); }));
    fullScreenShown(false);
    EXPECT_LT(maxTrack().x, 2 * screen.right);

    // A circle admits every mode but "Third point", which becomes "Point".
    Activate(frame, graph);
    Sleep(500);
    for (int id = IDM_MODE_INITIAL_CONDITIONS; id <= IDM_MODE_ROTATE; ++id) {
        Command(frame, id);
        const int shown = id == IDM_MODE_THIRD ? IDM_MODE_POINT : id;
        for (int other = IDM_MODE_INITIAL_CONDITIONS; other <= IDM_MODE_ROTATE; ++other) {
            EXPECT_EQ((p.Hook(kTestHookMenuState, other) & MF_CHECKED) != 0, other == shown) << id << " " << other;
            EXPECT_EQ((ButtonState(column, other) & TBSTATE_CHECKED) != 0, other == shown) << id << " " << other;
        }
    }
    Command(frame, IDM_MODE_SELECT);
    EXPECT_EQ(StatusText(p, 0), "(Select)");
    // In "Origin" a double click moves the circle to the clicked point.
    Command(frame, IDM_MODE_ORIGIN);
    EXPECT_EQ(StatusText(p, 0), "1 (Circle - Origin)");
    RECT r;
    GetClientRect(graph, &r);
    SendMessageA(graph, WM_LBUTTONDBLCLK, 0, MAKELPARAM(r.right / 2, r.bottom / 4));
    // Start gives the mouse back to the initial conditions.
    PostMessageA(frame, WM_COMMAND, IDM_START, 0);
    ASSERT_TRUE(p.WaitRunning(true));
    ASSERT_TRUE(p.WaitRunning(false));
    EXPECT_NE(p.Hook(kTestHookMenuState, IDM_MODE_INITIAL_CONDITIONS) & MF_CHECKED, 0);
    EXPECT_EQ(p.Hook(kTestHookMenuState, IDM_MODE_ORIGIN) & MF_CHECKED, 0);
    EXPECT_NE(ButtonState(column, IDM_MODE_INITIAL_CONDITIONS) & TBSTATE_CHECKED, 0);
    Command(frame, IDM_SAVE);
    const std::string saved = ReadFile(problem);
    const size_t circle = saved.find("Graphics element = Circle");
    ASSERT_NE(circle, std::string::npos);
    double x = 0, y = 0;
    ASSERT_EQ(std::sscanf(saved.c_str() + saved.find("\nx", circle), "\nx = %lf\r\ny = %lf", &x, &y), 2)
        << saved.substr(circle, 80);
    EXPECT_NEAR(x, 1, 0.02);
    EXPECT_NEAR(y, 0.75, 0.02);

    // A problem read starts again in the first mouse mode, also from "Move
    // around", the one mode that needs no element.
    Command(frame, IDM_MODE_MOVE);
    ASSERT_NE(p.Hook(kTestHookMenuState, IDM_MODE_MOVE) & MF_CHECKED, 0);
    PostMessageA(frame, WM_COMMAND, IDM_OPEN, 0);
    ASSERT_TRUE(AnswerFileDialog(p, problem));
    EXPECT_TRUE(WaitCondition([&] { return (p.Hook(kTestHookMenuState, IDM_MODE_INITIAL_CONDITIONS) & MF_CHECKED) != 0; }));
    ASSERT_TRUE(p.WaitChildren(2));
    for (int other = IDM_MODE_INITIAL_CONDITIONS; other <= IDM_MODE_ROTATE; ++other) {
        EXPECT_EQ((p.Hook(kTestHookMenuState, other) & MF_CHECKED) != 0, other == IDM_MODE_INITIAL_CONDITIONS) << other;
        EXPECT_EQ((ButtonState(column, other) & TBSTATE_CHECKED) != 0, other == IDM_MODE_INITIAL_CONDITIONS) << other;
    }

    struct NewWindow {
        int command;
        const char *dialog;
    } windows[] = {{IDM_NEW_GRAPH, "Graphics Output"}, {IDM_NEW_TEXT, "Text Output"}};
    int children = 2;
    for (const NewWindow &w : windows) {
        PostMessageA(frame, WM_COMMAND, w.command, 0);
        Box format = p.WaitBox(60000);
        ASSERT_NE(format.window, nullptr) << w.dialog;
        EXPECT_EQ(format.caption, w.dialog);
        p.Press(format, IDCANCEL);
        EXPECT_TRUE(WaitGoneOrHidden(format.window));
        EXPECT_TRUE(WaitChildCount(p, ++children)) << w.dialog;
    }
    PostMessageA(frame, WM_CLOSE, 0, 0);
    if (Box ask = p.WaitBox(20000); ask.window) p.Press(ask, IDNO);
    EXPECT_EQ(p.WaitExit(), 0u);
}

// The value of an element's key in a problem text, from the element's line on.
double ElementValue(const std::string &text, size_t element, const std::string &key) {
    const size_t at = text.find("\n" + key + " ", element);
    double value = -1;
    if (at == std::string::npos || std::sscanf(text.c_str() + text.find('=', at) + 1, "%lf", &value) != 1) return -1;
    return value;
}

// With "Axes element" on, a new graph window gets an Axes element with the
// axes' own ticks and label font, whatever kind was made last.
TEST_F(AppTest, ANewGraphWindowsAxesKeepTheirOwnDefaultsAfterACircleWasMade) {
    WriteSettings("Axes element=1\r\n");
    const std::string problem = Path("decay.vr");
    WriteFile(problem, DecayProblem(2, ""));
    Program p("\"" + problem + "\"");
    HWND frame = p.WaitFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(p.WaitChildren(2));
    const int circle = 1;  // the kinds' place in the list
    Box element;
    ASSERT_NO_FATAL_FAILURE(OpenNewElement(p, circle, &element));
    p.Press(element, IDOK);
    ASSERT_TRUE(WaitGoneOrHidden(element.window));
    NewWindowCommand(p, IDM_NEW_GRAPH);
    ASSERT_TRUE(WaitChildCount(p, 3));
    PostMessageA(frame, WM_COMMAND, IDM_SAVE, 0);
    ASSERT_TRUE(WaitCondition([&] { return p.Hook(kTestHookProblemChanged) == 0; }));
    const std::string saved = ReadFile(problem);
    const size_t made = saved.find("= Circle\r\n"), axes = saved.find("= Axes\r\n");
    ASSERT_NE(made, std::string::npos) << saved;
    ASSERT_NE(axes, std::string::npos) << saved;
    EXPECT_EQ(ElementValue(saved, made, "end"), 360);
    EXPECT_EQ(ElementValue(saved, made, "steps"), 100);
    EXPECT_EQ(ElementValue(saved, axes, "begin"), 0);  // "Tick x"
    EXPECT_EQ(ElementValue(saved, axes, "end"), 0);    // "Tick y"
    EXPECT_EQ(ElementValue(saved, axes, "steps"), 2);  // the label font
    PostMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(p.WaitExit(), 0u);
}

// The bottom row lies between the side columns, which reach down to the
// status bar; the client fills what is left.
TEST_F(AppTest, TheBottomRowLiesBetweenTheColumnsWhichReachTheStatusBar) {
    WriteSettings("TOOLBAR2=14546\r\nTOOLBAR3=14546\r\nTOOLBAR4=14546\r\n");
    Program p("");
    ASSERT_NE(p.WaitFrame(), nullptr);
    HWND frame = p.Frame();
    HWND left = nullptr, right = nullptr, bottom = nullptr, status = nullptr, client = nullptr;
    const bool all = WaitCondition([&] {
        left = ToolbarOf(frame, 2), right = ToolbarOf(frame, 3), bottom = ToolbarOf(frame, 4);
        status = FindWindowExA(frame, nullptr, "msctls_statusbar32", nullptr);
        client = FindWindowExA(frame, nullptr, "MDICLIENT", nullptr);
        return left && right && bottom && status && client;
    });
    ASSERT_TRUE(all) << "left " << left << ", right " << right << ", bottom " << bottom << ", status " << status
                     << ", client " << client;
    // The holders are the windows laid out.
    RECT l, r, b, s, c;
    // The program moves the windows one at a time, so a look from here may
    // fall between two moves: wait for the whole arrangement.
    auto read = [&] {
        GetWindowRect(GetParent(left), &l);
        GetWindowRect(GetParent(right), &r);
        GetWindowRect(GetParent(bottom), &b);
        GetWindowRect(status, &s);
        GetWindowRect(client, &c);
        return IsWindowVisible(bottom) && b.bottom == s.top && b.left == l.right && b.right == r.left &&
               l.bottom == s.top && r.bottom == s.top && l.top == r.top && c.left == l.right && c.right == r.left &&
               c.top == l.top && c.bottom <= b.top;
    };
    EXPECT_TRUE(WaitCondition(read)) << "left " << RectText(l) << " right " << RectText(r) << " bottom " << RectText(b)
                                     << " status " << RectText(s) << " client " << RectText(c);
    EXPECT_EQ(b.left, l.right);
    EXPECT_EQ(b.right, r.left);
    EXPECT_EQ(l.bottom, s.top);
    EXPECT_EQ(r.bottom, s.top);
    EXPECT_EQ(l.top, r.top);
    EXPECT_EQ(c.left, l.right);
    EXPECT_EQ(c.right, r.left);
    EXPECT_EQ(c.top, l.top);
    EXPECT_LE(c.bottom, b.top);
    PostMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(p.WaitExit(), 0u);
}

// Mathematica is refused during a run however it comes (a customised button
// or popup entry sends it even while the menu item is greyed): no dialog,
// the link left alone. Idle, it opens its dialog.
TEST_F(AppTest, MathematicaIsRefusedDuringARun) {
    const std::string problem = Path("decay.vr");
    WriteFile(problem, DecayProblem(1e6, ""));
    Program p("/r \"" + problem + "\"");
    ASSERT_NE(p.WaitFrame(), nullptr);
    ASSERT_TRUE(p.WaitChildren(2));
    ASSERT_TRUE(p.WaitRunning(true));
    EXPECT_NE(p.Hook(kTestHookMenuState, IDM_MATHEMATICA) & MF_GRAYED, 0);
    // Taken in order: the command comes to the frame before the Stop.
    PostMessageA(p.Frame(), WM_COMMAND, IDM_MATHEMATICA, 0);
    PostMessageA(p.Frame(), WM_COMMAND, IDM_STOP, 0);
    ASSERT_TRUE(p.WaitRunning(false));
    EXPECT_EQ(FindOf(p.Pid(), "#32770"), nullptr);
    EXPECT_EQ(p.Hook(kTestHookMenuState, IDM_MATHEMATICA) & MF_GRAYED, 0);

    PostMessageA(p.Frame(), WM_COMMAND, IDM_MATHEMATICA, 0);
    Box dialog = p.WaitBox(60000);
    ASSERT_NE(dialog.window, nullptr);
    p.Press(dialog, IDCANCEL);
    EXPECT_TRUE(WaitGoneOrHidden(dialog.window));
    PostMessageA(p.Frame(), WM_CLOSE, 0, 0);
    if (Box ask = p.WaitBox(20000); ask.window) p.Press(ask, IDNO);
    EXPECT_EQ(p.WaitExit(), 0u);
}

bool FileExists(const std::string &path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Copies a folder's files and subfolders (each path with a trailing backslash).
void CopyFolder(const std::string &from, const std::string &to) {
    CreateDirectoryA(to.c_str(), nullptr);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((from + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) CopyFolder(from + name + "\\", to + name + "\\");
        else CopyFileA((from + name).c_str(), (to + name).c_str(), FALSE);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

// A companion started from folder; its exit code, or 999 when it did not
// end within the time (it is then ended). ready runs while it lives.
DWORD RunCompanion(const std::string &folder, const std::string &arguments, const std::function<void(DWORD)> &ready,
                   DWORD timeoutMs = 120000) {
    std::vector<char> command(arguments.begin(), arguments.end());
    command.push_back(0);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, folder.c_str(),
                        &si, &pi))
        return 998;
    ready(pi.dwProcessId);
    DWORD code = 999;
    if (WaitForSingleObject(pi.hProcess, timeoutMs) == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &code);
    else TerminateProcess(pi.hProcess, 99);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return code;
}

// The program folder as the build leaves it, copied (the settings file the
// test writes stays out of the real one): Vantorel starts from it, finds its
// fonts and, when the image library is there, offers its formats in Save
// screen; each companion starts from it and does its work.
TEST_F(AppTest, EveryProgramStartsFromTheProgramFolder) {
    const std::string built = WinePath(VR_PROGRAM_DIR) + "\\";
    const std::string folder = Path("program_folder\\");
    CopyFolder(built, folder);
    ASSERT_TRUE(FileExists(folder + "Vantorel.exe"));
    const bool imageLibrary = FileExists(built + "FreeImage.dll");
    EXPECT_TRUE(FileExists(folder + "Elliptic.dll"));
    EXPECT_TRUE(FileExists(folder + "Plain.ft"));
    EXPECT_TRUE(FileExists(folder + "Examples\\lorenz.vr"));
    WriteFile(folder + "Vantorel.ini", "[Options]\r\nTip=0\r\nCheck previous=0\r\nSave position=0\r\n");
    const std::string problem = folder + "decay.vr";
    WriteFile(problem, DecayProblem(1, ""));
    {
        Program p("\"" + problem + "\"", folder);
        ASSERT_NE(p.WaitFrame(), nullptr);
        ASSERT_TRUE(p.WaitChildren(2));
        HWND graph = ChildOfClass(p.Frame(), "VR_Graph");
        ASSERT_NE(graph, nullptr);
        Activate(p.Frame(), graph);
        PostMessageA(p.Frame(), WM_COMMAND, IDM_SAVE_SCREEN, 0);
        Box asked = p.WaitBox(60000);
        ASSERT_NE(asked.window, nullptr);
        EXPECT_EQ(asked.caption, "Save Screen as");
        HWND types = GetDlgItem(asked.window, 0x470);
        const LRESULT count = types ? SendMessageA(types, CB_GETCOUNT, 0, 0) : 0;
        // Bitmap and metafile, then the library's formats.
        if (imageLibrary) EXPECT_GT(count, 2);
        else EXPECT_EQ(count, 2);
        p.Press(asked, IDCANCEL);
        EXPECT_TRUE(WaitGoneOrHidden(asked.window));
        PostMessageA(p.Frame(), WM_CLOSE, 0, 0);
        if (Box ask = p.WaitBox(20000); ask.window) p.Press(ask, IDNO);
        EXPECT_EQ(p.WaitExit(), 0u);
    }

    // Glyphsmith opens its window; Monoscribe, without arguments, its dialog.
    struct Windowed {
        const char *program, *cls, *caption;
    } windowed[] = {{"Glyphsmith.exe", nullptr, "Glyphsmith"}, {"Monoscribe.exe", "#32770", nullptr}};
    for (const Windowed &w : windowed) {
        bool seen = false;
        RunCompanion(folder, "\"" + folder + w.program + "\"", [&](DWORD pid) {
            for (DWORD t0 = GetTickCount(); !seen && GetTickCount() - t0 < 120000; Sleep(200)) {
                HWND window = FindWindowA(w.cls, w.caption);
                if (window && ProcessOf(window) == pid) {
                    seen = true;
                    PostMessageA(window, WM_CLOSE, 0, 0);
                }
            }
        });
        EXPECT_TRUE(seen) << w.program;
    }

    // Trimvex thins a point file.
    WriteFile(folder + "points.txt", "0 0\n0.5 0.5\n1 1\n");
    EXPECT_EQ(RunCompanion(folder, "\"" + folder + "Trimvex.exe\" /I points.txt /O thinned.txt", [](DWORD) {}), 0u);
    EXPECT_NE(ReadFile(folder + "thinned.txt").find("0.5 0.5"), std::string::npos);
}

// Type: a new dimension reaches an open browser. A dimension whose
// workspace cannot be had asks to exit: Cancel chooses again, OK ends the
// program.
TEST_F(AppTest, TypeRefreshesTheBrowserAndAFailedWorkspaceAsksToExit) {
    const std::string problem = Path("decay.vr");
    WriteFile(problem, DecayProblem(2, ""));
    Program p("\"" + problem + "\"");
    ASSERT_NE(p.WaitFrame(), nullptr);
    ASSERT_TRUE(p.WaitChildren(2));
    HWND frame = p.Frame();
    PostMessageA(frame, WM_COMMAND, IDM_INITIAL_BROWSER, 0);
    HWND browser = WindowCaptioned(p.Pid(), "Initial Values");
    ASSERT_NE(browser, nullptr);
    // The initial time, then the dimension's values and two more.
    auto rowsShown = [&](int dimension) {
        return WaitCondition([&] {
            for (int k = 0; k <= 7; ++k)
                if ((IsWindowVisible(GetDlgItem(browser, IDC_BROWSER_VALUE_FIRST + k)) != 0) != (k <= dimension + 2))
                    return false;
            return true;
        }, 30000);
    };
    ASSERT_TRUE(rowsShown(1));

    // Dialog 110 with a dimension typed, then OK; boxes on the way are
    // answered OK up to the one that asks to exit, which is returned.
    // Dialog 110 with a dimension typed, then OK.
    auto chooseDimension = [&](const Box &type, const char *dimension) {
        EXPECT_EQ(type.caption, "Dynamical System Type");
        SendMessageA(GetDlgItem(type.window, IDC_TYPE_DIMENSION), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(dimension));
        p.Press(type, IDOK);
    };
    // The boxes that follow are answered: whether to save the changed
    // problem (the windows' sizes change it) No, "Not enough memory" OK;
    // up to the one that asks to exit or dialog 110 again, which is
    // returned, or until the dialog has gone and no box is left.
    auto answerBoxes = [&](HWND typeDialog, bool awaited = false) {
        for (DWORD t0 = GetTickCount(); GetTickCount() - t0 < 120000;) {
            Box b = p.WaitBox(3000, browser);
            if (!b.window) {
                if (!awaited && (!IsWindow(typeDialog) || !IsWindowVisible(typeDialog))) return Box();
                continue;
            }
            if (b.window == typeDialog) {
                Sleep(300);
                continue;
            }
            if (b.caption == "Dynamical System Type" || b.text.find("OK to exit") != std::string::npos) return b;
            EXPECT_TRUE(b.text.find("save it?") != std::string::npos || b.text == "Not enough memory") << b.text;
            p.Press(b, b.text.find("save it?") != std::string::npos ? IDNO : IDOK);
            WaitGoneOrHidden(b.window);
        }
        return Box();
    };
    auto typeCommand = [&]() {
        PostMessageA(frame, WM_COMMAND, IDM_TYPE, 0);
        return p.WaitBox(60000, browser);
    };

    Box type = typeCommand();
    chooseDimension(type, "3");
    EXPECT_EQ(answerBoxes(type.window).window, nullptr);
    EXPECT_TRUE(rowsShown(3));

    type = typeCommand();
    chooseDimension(type, "400000000");
    Box exit = answerBoxes(type.window);
    ASSERT_NE(exit.window, nullptr);
    EXPECT_EQ(exit.text, "Not enough memory, OK to exit the program?");
    p.Press(exit, IDCANCEL);
    type = answerBoxes(exit.window, true);
    ASSERT_NE(type.window, nullptr);
    chooseDimension(type, "2");
    EXPECT_EQ(answerBoxes(type.window).window, nullptr);
    EXPECT_TRUE(rowsShown(2));
    EXPECT_TRUE(p.Alive());

    type = typeCommand();
    chooseDimension(type, "400000000");
    exit = answerBoxes(type.window);
    ASSERT_NE(exit.window, nullptr);
    p.Press(exit, IDOK);
    EXPECT_NE(p.WaitExit(), 999u);
}

// A "Stack length" of 0 in dialog 110 is refused with the limits while the
// dialog stays; after Cancel the problem is whole, and a run lists its rows
// in the same program (no fault, no restart).
TEST_F(AppTest, TypeRefusesAStackLengthTheEngineCannotWorkWithAndKeepsTheProblem) {
    const std::string problem = Path("decay.vr");
    WriteFile(problem, DecayProblem(2, ""));
    Program p("\"" + problem + "\"");
    ASSERT_NE(p.WaitFrame(), nullptr);
    ASSERT_TRUE(p.WaitChildren(2));
    HWND frame = p.Frame();
    PostMessageA(frame, WM_COMMAND, IDM_TYPE, 0);
    Box type = p.WaitBox();
    ASSERT_NE(type.window, nullptr);
    EXPECT_EQ(type.caption, "Dynamical System Type");
    SendMessageA(GetDlgItem(type.window, IDC_TYPE_STACK), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("0"));
    p.Press(type, IDOK);
    Box refusal = p.WaitBox(120000, type.window);
    ASSERT_NE(refusal.window, nullptr);
    EXPECT_EQ(refusal.text, "\"0\" is not a length the program can work with: give a whole number from 2 to 4194304.");
    p.Press(refusal, IDOK);
    ASSERT_TRUE(WaitGoneOrHidden(refusal.window));
    EXPECT_TRUE(IsWindowVisible(type.window));
    EXPECT_EQ(Text(GetDlgItem(type.window, IDC_TYPE_STACK)), "0");
    p.Press(type, IDCANCEL);
    ASSERT_TRUE(WaitGoneOrHidden(type.window));

    PostMessageA(frame, WM_COMMAND, IDM_START, 0);
    ASSERT_TRUE(p.WaitRunOver());
    HWND control = p.WaitTextControl();
    ASSERT_NE(control, nullptr);
    // x(2) = exp(-2).
    EXPECT_NE(Text(control).find("2 0.135335283"), std::string::npos) << Text(control);
    EXPECT_EQ(FindOf(p.Pid(), "VR_Frame"), frame);
    PostMessageA(frame, WM_CLOSE, 0, 0);
    if (Box ask = p.WaitBox(20000); ask.window) p.Press(ask, IDNO);
    EXPECT_EQ(p.WaitExit(), 0u);
}

// A first start draws texts with the font that ships beside the program:
// the settings file, which has no font list, is given one, and a Text
// element inks the graph. With an empty list of the user's, the same graph
// shows no text.
TEST_F(AppTest, TextsAreDrawnWithTheShippedFontOnAFirstStart) {
    const std::string problem = Path("decay.vr");
    std::string text = DecayProblem(2, "");
    text.insert(text.find(";\r\n[Text window]"),
                "Graphics element = Text\r\nDecay 0.5 (x)\r\nx = 0.2\r\ny = 0.4\r\nsize = 0.25\r\n"
                "radius = 0.15\r\nbegin = 0\r\nend = 0\r\ndirection = 0\r\ncolor = 0\r\nline = 0\r\nsteps = 0\r\n");
    WriteFile(problem, text);
    auto graphInk = [&](bool expectText) {
        Program p("\"" + problem + "\"");
        EXPECT_NE(p.WaitFrame(), nullptr);
        EXPECT_TRUE(p.WaitChildren(2));
        HWND graph = ChildOfClass(p.Frame(), "VR_Graph");
        EXPECT_NE(graph, nullptr);
        if (!graph) return -1;
        Activate(p.Frame(), graph);
        int ink = 0;
        if (expectText) {
            WaitCondition([&] { return (ink = InkPixels(graph)) > 300; });
        } else {
            InvalidateRect(graph, nullptr, FALSE);
            Sleep(3000);
            ink = InkPixels(graph);
        }
        PostMessageA(p.Frame(), WM_CLOSE, 0, 0);
        EXPECT_EQ(p.WaitExit(), 0u);
        return ink;
    };

    const int withFont = graphInk(true);
    for (const char *key : {"Plain 0", "Plain 1", "Plain 3", "Plain 4"}) EXPECT_EQ(IniValue(key), ":Plain.ft") << key;
    EXPECT_EQ(IniValue("Tables 2"), ":Tables.ft");
    WriteSettings("[Font files]\r\n");
    const int without = graphInk(false);
    EXPECT_EQ(IniValue("Plain 0"), "");
    EXPECT_GT(withFont, without + 300) << withFont << " with the font, " << without << " without";
}

// The non-white pixels of rows top to bottom - 1 of a picture and the
// columns they span.
struct InkBand {
    int pixels = 0, left = -1, right = -1;
    int Width() const { return pixels ? right - left + 1 : 0; }
};
InkBand InkBetweenRows(const ClientPicture &picture, int top, int bottom) {
    InkBand ink;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < picture.w; ++x) {
            if (picture.pixels[y * picture.w + x] == 0xFFFFFF) continue;
            ++ink.pixels;
            ink.left = ink.left < 0 ? x : std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
        }
    return ink;
}

// A label with a Greek letter: "\s = 10" draws a sigma before "= 10" in the
// shipped font. Above the same text without it, the label has more ink, as
// far to the left and reaching further right, as the sigma's advance pushes
// "= 10" on; a font without the letter would draw it as " = 10".
TEST_F(AppTest, AGreekLetterInAGraphsTextIsDrawnWithTheShippedFont) {
    const std::string problem = Path("decay.vr");
    std::string text = DecayProblem(1, "");
    auto element = [](const char *label, double y) {
        char e[512];
        std::snprintf(e, sizeof e,
                      "Graphics element = Text\r\n%s\r\nx = 0.2\r\ny = %g\r\nsize = 0.15\r\nradius = 0.1\r\n"
                      "begin = 0\r\nend = 0\r\ndirection = 0\r\ncolor = 0\r\nline = 0\r\nsteps = 0\r\n",
                      label, y);
        return std::string(e);
    };
    text.insert(text.find(";\r\n[Text window]"), element("\\s = 10", 0.65) + element("= 10", 0.15));
    WriteFile(problem, text);
    Program p("\"" + problem + "\"");
    ASSERT_NE(p.WaitFrame(), nullptr);
    ASSERT_TRUE(p.WaitChildren(2));
    HWND graph = ChildOfClass(p.Frame(), "VR_Graph");
    ASSERT_NE(graph, nullptr);
    Activate(p.Frame(), graph);
    // Both labels drawn: two looks in a row find the same ink.
    InkBand withSigma, without;
    int before = -1;
    WaitCondition([&] {
        const ClientPicture picture = CaptureClient(graph);
        withSigma = InkBetweenRows(picture, 0, picture.h / 2);
        without = InkBetweenRows(picture, picture.h / 2, picture.h);
        const int now = withSigma.pixels * 100000 + without.pixels;
        const bool same = now == before;
        before = now;
        if (!same) Sleep(500);
        return same && without.pixels > 0;
    });
    PostMessageA(p.Frame(), WM_CLOSE, 0, 0);
    EXPECT_EQ(p.WaitExit(), 0u);

    ASSERT_GT(without.pixels, 100);
    EXPECT_GT(withSigma.pixels, without.pixels * 5 / 4) << withSigma.pixels << " against " << without.pixels;
    EXPECT_LE(withSigma.left, without.left + 1) << withSigma.left << " against " << without.left;
    EXPECT_GT(withSigma.Width(), without.Width() * 5 / 4) << withSigma.Width() << " against " << without.Width();
}

// A button size chosen in the preferences builds the toolbars again at that
// size, and the client moves below the taller row.
TEST_F(AppTest, AButtonSizeChosenInThePreferencesRebuildsTheToolbars) {
    Program p("");
    ASSERT_NE(p.WaitFrame(), nullptr);
    Sleep(1500);
    HWND bar = ToolbarOf(p.Frame(), 0);
    ASSERT_NE(bar, nullptr);
    const LRESULT small = SendMessageA(bar, TB_GETBUTTONSIZE, 0, 0);
    // Stop has nothing to stop: not a plain enabled button.
    const int stop = ButtonState(bar, IDM_STOP), create = ButtonState(bar, IDM_NEW);
    EXPECT_NE(stop, TBSTATE_ENABLED);

    PostMessageA(p.Frame(), WM_COMMAND, IDM_PREFERENCES, 0);
    Box prefs = p.WaitBox(60000);
    ASSERT_EQ(prefs.caption, "Preferences");
    for (int id : {IDC_PREF_SMALL, IDC_PREF_MEDIUM, IDC_PREF_BIG})
        SendMessageA(GetDlgItem(prefs.window, id), BM_SETCHECK, id == IDC_PREF_BIG ? BST_CHECKED : BST_UNCHECKED, 0);
    p.Press(prefs, IDOK);

    HWND big = nullptr;
    ASSERT_TRUE(WaitCondition([&] {
        big = ToolbarOf(p.Frame(), 0);
        return big && !IsWindow(bar) && SendMessageA(big, TB_GETBUTTONSIZE, 0, 0) != small;
    }, 30000));
    const LRESULT size = SendMessageA(big, TB_GETBUTTONSIZE, 0, 0);
    EXPECT_GT(LOWORD(size), LOWORD(small));
    EXPECT_GT(HIWORD(size), HIWORD(small));
    // Its buttons are the first row's, with their states given back.
    EXPECT_EQ(SendMessageA(big, TB_BUTTONCOUNT, 0, 0), 33);
    EXPECT_EQ(ButtonState(big, IDM_STOP), stop);
    EXPECT_EQ(ButtonState(big, IDM_NEW), create);
    RECT client, barRect;
    ASSERT_TRUE(WaitCondition([&] {
        GetWindowRect(FindWindowExA(p.Frame(), nullptr, "MDICLIENT", nullptr), &client);
        GetWindowRect(big, &barRect);
        return client.top >= barRect.bottom - 1;
    }, 10000)) << client.top << " above " << barRect.bottom;

    PostMessageA(p.Frame(), WM_CLOSE, 0, 0);
    EXPECT_EQ(p.WaitExit(), 0u);
}

// A new dimension replaces the problem: a changed problem is offered for
// saving first; Cancel keeps the old dimension, No takes the new one.
TEST_F(AppTest, ADimensionChangeAsksToSaveTheChangedProblemAndCancelKeepsIt) {
    const std::string problem = Path("decay.vr");
    WriteFile(problem, DecayProblem(2, ""));
    Program p("\"" + problem + "\"");
    ASSERT_NE(p.WaitFrame(), nullptr);
    ASSERT_TRUE(p.WaitChildren(2));
    NewWindowCommand(p, IDM_NEW_TEXT);
    ASSERT_TRUE(WaitCondition([&] { return p.Hook(kTestHookChildCount) == 3; }, 10000));
    ASSERT_EQ(p.Hook(kTestHookProblemChanged), 1);
    const std::string before = ReadFile(problem);

    // Dialog 110 opened; its dimension read, or typed and OK pressed.
    auto openType = [&] {
        PostMessageA(p.Frame(), WM_COMMAND, IDM_TYPE, 0);
        Box type = p.WaitBox(60000);
        EXPECT_EQ(type.caption, "Dynamical System Type");
        return type;
    };
    auto dimensionShown = [&] {
        Box type = openType();
        const std::string shown = Text(GetDlgItem(type.window, IDC_TYPE_DIMENSION));
        p.Press(type, IDCANCEL);
        WaitGoneOrHidden(type.window);
        return shown;
    };
    auto askedOnNewDimension = [&](int answer) {
        Box type = openType();
        SendMessageA(GetDlgItem(type.window, IDC_TYPE_DIMENSION), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("3"));
        p.Press(type, IDOK);
        Box ask = p.WaitBox(30000, type.window);
        if (ask.window) {
            p.Press(ask, answer);
            WaitGoneOrHidden(ask.window);
        }
        WaitGoneOrHidden(type.window);
        return ask.text;
    };

    EXPECT_NE(askedOnNewDimension(IDCANCEL).find("The problem has been changed"), std::string::npos);
    EXPECT_EQ(dimensionShown(), "1");
    EXPECT_EQ(p.Hook(kTestHookProblemChanged), 1);
    EXPECT_NE(askedOnNewDimension(IDNO).find("The problem has been changed"), std::string::npos);
    EXPECT_EQ(dimensionShown(), "3");
    EXPECT_EQ(ReadFile(problem), before);  // neither answer saved

    PostMessageA(p.Frame(), WM_CLOSE, 0, 0);
    Box ask = p.WaitBox(10000);
    if (ask.window) p.Press(ask, IDNO);
    EXPECT_EQ(p.WaitExit(), 0u);
}

// ---- Walks over a graph window's record, faults outside a run, full screen

namespace {

bool Exists(const std::string &path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The logistic example's bifurcation diagram in 2201 columns of 101 points
// (r up to 3.9, where no rounding of r can leave the unit interval), its
// graph minimised (nothing is drawn, every point is kept) and no text window.
std::string ManyPointsProblem(std::string text) {
    auto replace = [&](const std::string &from, const std::string &to) {
        const size_t at = text.find(from);
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return at != std::string::npos;
    };
    if (!replace("Step                      = 0.01", "Step                      = 0.0005") ||
        !replace("End                       = 4", "End                       = 3.9") ||
        !replace("[Graphics window]     = 0,0,0.7,1,0", "[Graphics window]     = 0,0,0.7,1,-1"))
        return "";
    const size_t window = text.find(";\n[Text window]") != std::string::npos ? text.find(";\n[Text window]")
                                                                             : text.find(";\r\n[Text window]");
    const size_t notes = text.find("[Notes]");
    if (window == std::string::npos || notes == std::string::npos) return "";
    text.erase(window, notes - window);
    text.insert(window, text.find("\r\n") != std::string::npos ? ";\r\n" : ";\n");
    return text;
}

}  // namespace

// Closing the graph while its points are written waits for the end of the
// save: the window stays, the file is complete and no temporary file is
// left; afterwards it closes, and the status bar forgets its texts.
// Save points of the active graph into points, waited for until the save
// walks the graph's record: the first answer given inside the walk, so the
// save has begun and has most of its points still to write.
void SavePointsUntilTheWalk(Program &p, const std::string &points) {
    PostMessageA(p.Frame(), WM_COMMAND, IDM_SAVE_POINTS, 0);
    Box dialog = p.WaitBox();
    ASSERT_NE(dialog.window, nullptr);
    SendMessageA(GetDlgItem(dialog.window, IDC_SAVE_POINTS_FILE), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(points.c_str()));
    SendMessageA(GetDlgItem(dialog.window, IDC_SAVE_POINTS_CLIP), BM_SETCHECK, BST_UNCHECKED, 0);
    p.Press(dialog, IDOK);
    bool saving = false;
    for (DWORD t0 = GetTickCount(); !saving && GetTickCount() - t0 < 600000 && p.Alive();) {
        saving = p.Hook(kTestHookRecordWalks) > 0;
        if (!saving && Exists(points) && !Exists(points + ".vr~")) break;  // saved without a walk
    }
    ASSERT_TRUE(saving) << "the save is no walk over the record";
}

TEST_F(AppTest, ClosingAGraphWhileItsPointsAreSavedWaitsForTheSave) {
    const std::string problem = Path("many_points.vr");
    const std::string text = ManyPointsProblem(ReadFile(Source("examples/logistic.vr")));
    ASSERT_FALSE(text.empty());
    WriteFile(problem, text);
    const std::string points = Path("many_points.txt"), temporary = points + ".vr~";
    DeleteFileA(points.c_str());
    DeleteFileA(temporary.c_str());
    Program p("/r \"" + problem + "\"");
    HWND frame = p.WaitFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(p.WaitChildren(1));
    ASSERT_TRUE(p.WaitRunning(true));
    ASSERT_TRUE(p.WaitRunning(false, 1200000));
    HWND graph = ChildOfClass(frame, "VR_Graph");
    ASSERT_NE(graph, nullptr);
    Activate(frame, graph);
    SendMessageA(graph, WM_MOUSEMOVE, 0, MAKELPARAM(1, 1));
    EXPECT_NE(StatusText(p, 2), "");

    ASSERT_NO_FATAL_FAILURE(SavePointsUntilTheWalk(p, points));
    DWORD_PTR answer = 0;
    // Ctrl+F4.
    SendMessageTimeoutA(graph, WM_SYSCOMMAND, SC_CLOSE, 0, SMTO_ABORTIFHUNG, 120000, &answer);
    EXPECT_TRUE(IsWindow(graph)) << "the graph closed in the middle of its save";
    EXPECT_TRUE(WaitCondition([&] { return !Exists(temporary) && Exists(points); }, 1200000));
    ASSERT_TRUE(p.Alive());
    EXPECT_EQ(p.Hook(kTestHookRecordWalks), 0);
    const std::string saved = ReadFile(points);
    // Each point after a break (an empty line): all of the 2201 x 101.
    const long lines = static_cast<long>(std::count(saved.begin(), saved.end(), '\n'));
    EXPECT_EQ(lines % 2, 0);
    EXPECT_GE(lines, 2L * 2200 * 101);

    SendMessageTimeoutA(graph, WM_SYSCOMMAND, SC_CLOSE, 0, SMTO_ABORTIFHUNG, 120000, &answer);
    EXPECT_TRUE(WaitCondition([&] { return !IsWindow(graph); }));
    EXPECT_EQ(StatusText(p, 1), "");
    EXPECT_EQ(StatusText(p, 2), "");
    PostMessageA(frame, WM_CLOSE, 0, 0);
    if (Box ask = p.WaitBox(20000); ask.window) p.Press(ask, IDNO);
    EXPECT_EQ(p.WaitExit(), 0u);
}

// x' = 1/x with a direction field whose middle row lies on x = 0: every
// drawing of the field meets a division by zero (the options trap it). Each is reported once,
// also after the calculator has evaluated something, and the program goes
// on with a clean x87 unit.
TEST_F(AppTest, AFaultInTheDirectionFieldIsReportedOnceAndLeavesTheFpuClean) {
    const std::string problem = Path("field.vr");
    std::string text = DecayProblem(10, "", "1/x");
    auto replace = [&](const std::string &from, const std::string &to) {
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    };
    replace("Min. Y                = 0", "Min. Y                = -5");
    // A client of 480 x 240 pixels: 20 x 10 cells of 24, one unit high, so
    // the middle row lies exactly on x = 0.
    replace("Max. Y                = 1\r\n", "Max. Y                = 5\r\nDirection field       = Yes\r\n"
                                            "Width (px)            = 480\r\nHeight (px)           = 240\r\n");
    WriteFile(problem, text);
    Program p("/r \"" + problem + "\"");
    HWND frame = p.WaitFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(p.WaitChildren(2));
    // Answers the boxes of the field until the program is idle (no run, no
    // drawing, no box); how many there were.
    HWND calculatorWindow = nullptr;
    auto answerUntilIdle = [&]() {
        int boxes = 0;
        for (DWORD t0 = GetTickCount(); GetTickCount() - t0 < 600000 && p.Alive(); Sleep(100)) {
            if (HWND w = FindOf(p.Pid(), "#32770", calculatorWindow)) {
                const std::string caption = Text(w);
                Box b;
                b.window = w;
                EnumChildWindows(w, ReadBoxChild, reinterpret_cast<LPARAM>(&b));
                EXPECT_EQ(caption, "Floating point exception");
                EXPECT_NE(b.text.find("Division by 0"), std::string::npos) << b.text;
                ++boxes;
                p.Press(b, IDOK);
                WaitGoneOrHidden(w);
                continue;
            }
            const LRESULT running = p.Hook(kTestHookRunning), walks = p.Hook(kTestHookRecordWalks);
            if (running == 0 && walks == 0 && !FindOf(p.Pid(), "#32770", calculatorWindow)) break;
        }
        return boxes;
    };
    // The field is drawn at the first point of the run, and by repaints.
    ASSERT_TRUE(p.WaitRunning(true));
    EXPECT_GE(answerUntilIdle(), 1);
    ASSERT_TRUE(p.WaitRunning(false));
    HWND graph = ChildOfClass(frame, "VR_Graph");
    ASSERT_NE(graph, nullptr);

    PostMessageA(frame, WM_COMMAND, IDM_CALCULATOR, 0);
    Box calculator = p.WaitBox();
    ASSERT_NE(calculator.window, nullptr);
    HWND input = GetDlgItem(calculator.window, IDC_CALC_INPUT);
    HWND current = GetDlgItem(calculator.window, IDC_CALC_CURRENT);
    for (const char *c = "1+1"; *c; ++c) PostMessageA(input, WM_CHAR, static_cast<unsigned char>(*c), 1);
    EXPECT_TRUE(WaitCondition([&] { return Text(current) == "2"; }));

    calculatorWindow = calculator.window;
    for (int refresh = 0; refresh < 2; ++refresh) {
        SCOPED_TRACE(refresh);
        Activate(frame, graph);
        PostMessageA(frame, WM_COMMAND, IDM_REFRESH_WINDOW, 0);
        Box box = p.WaitBox(120000, calculator.window);
        ASSERT_NE(box.window, nullptr) << "no box: the program does not answer, or the fault went unreported";
        EXPECT_EQ(answerUntilIdle(), 1) << "one box per drawing";
        // Answered by the main loop once the field has ended.
        const LRESULT fpu = p.Hook(kTestHookFpuState);
        ASSERT_NE(fpu, -1) << "the program does not answer";
        EXPECT_EQ(static_cast<DWORD>(fpu) >> 16, 0xFFFFu) << "the x87 stack is empty";
        // Masked flags (precision, underflow, denormal) come with ordinary work.
        EXPECT_EQ(fpu & 0x38CD, 0) << "no pending trap, no stack fault, top of stack 0";
        EXPECT_EQ(p.Hook(kTestHookControlWord) & 0x33F, 0x332) << "the control word of the options";
    }
    PostMessageA(frame, WM_CLOSE, 0, 0);
    if (Box ask = p.WaitBox(20000, calculator.window); ask.window) p.Press(ask, IDNO);
    EXPECT_EQ(p.WaitExit(), 0u);
}

// F12 leaves full screen also while the Back tool window has the focus.
TEST_F(AppTest, F12InTheBackToolWindowLeavesFullScreen) {
    const std::string problem = Path("decay.vr");
    WriteFile(problem, DecayProblem(2, ""));
    Program p("\"" + problem + "\"");
    HWND frame = p.WaitFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(p.WaitChildren(2));
    HWND graph = ChildOfClass(frame, "VR_Graph");
    ASSERT_NE(graph, nullptr);
    Activate(frame, graph);
    PostMessageA(frame, WM_COMMAND, IDM_FULL_SCREEN, 0);
    HWND back = nullptr;
    ASSERT_TRUE(WaitCondition([&] {
        back = FindWindowExA(nullptr, nullptr, "#32770", "Back");
        return back && ProcessOf(back) == p.Pid() && (p.Hook(kTestHookMenuState, IDM_FULL_SCREEN) & MF_CHECKED);
    }));
    HWND button = GetDlgItem(back, IDC_BACK_TOOL_BUTTON);
    ASSERT_NE(button, nullptr);
    // The key as it reaches the focused button of the tool window.
    PostMessageA(button, WM_KEYDOWN, VK_F12, 1);
    PostMessageA(button, WM_KEYUP, VK_F12, 0xC0000001);
    EXPECT_TRUE(WaitCondition([&] { return !(p.Hook(kTestHookMenuState, IDM_FULL_SCREEN) & MF_CHECKED); }));
    EXPECT_TRUE(WaitGoneOrHidden(back));
    PostMessageA(frame, WM_CLOSE, 0, 0);
    if (Box ask = p.WaitBox(20000); ask.window) p.Press(ask, IDNO);
    EXPECT_EQ(p.WaitExit(), 0u);
}

namespace {

// Drops path on the frame as the shell would.
void DropFile(Program &p, const std::string &path) {
    const ATOM atom = GlobalAddAtomA(path.c_str());
    ASSERT_NE(atom, 0);
    EXPECT_NE(p.Hook(kTestHookDropFile, atom), 0);
    GlobalDeleteAtom(atom);
}

// The save question, answered.
void AnswerSaveQuestion(Program &p, int answer) {
    Box ask = p.WaitBox(60000);
    ASSERT_NE(ask.window, nullptr);
    EXPECT_NE(ask.text.find("The problem has been changed"), std::string::npos) << ask.text;
    p.Press(ask, answer);
    EXPECT_TRUE(WaitGoneOrHidden(ask.window));
}

// The common dialog of the given caption, left with Cancel.
void CancelFileDialog(Program &p, const char *caption) {
    Box dialog = p.WaitBox(60000);
    ASSERT_NE(dialog.window, nullptr) << caption;
    EXPECT_EQ(dialog.caption, caption);
    p.Press(dialog, IDCANCEL);
    EXPECT_TRUE(WaitGoneOrHidden(dialog.window));
}

// The rows "t x" of a captured text file.
std::vector<std::pair<double, double>> Rows(const std::string &text) {
    std::vector<std::pair<double, double>> rows;
    std::istringstream lines(text);
    std::string line;
    double a, b;
    while (std::getline(lines, line))
        if (std::sscanf(line.c_str(), "%lf %lf", &a, &b) == 2) rows.push_back({a, b});
    return rows;
}

// x -> x + 1 from x0 = 0 for n = 0 .. 20: a graph of n against
// SKIP(MOD(n, 2), x) (dots) and a text window of n and x, captured.
std::string SkipMapProblem(const std::string &captured) {
    return "Version = 200\r\nIdentifier      = \r\n;\r\n[Type]\r\nSingle ODE      = No\r\n"
           "System of ODEs  = No\r\nMap             = Yes\r\nDimension/Order = 1\r\n"
           "Stack length    = 1000\r\nP-code length   = 10000\r\nHeaviside(0)    = 0.5\r\n;\r\n"
           "[Variables]\r\nIndependent variable      = n\r\nDependent variable(s)     = v\r\n"
           "Individual names:\r\nx\r\nIndependent variable(0)   = n0\r\nDependent variable(0)     = x0\r\n"
           "Individual names(0):\r\n\r\n\r\n\r\n;\r\n[Parameters]\r\nParameters                = 0\r\n;\r\n"
           "[Equations]\r\nDefinitions:\r\nx + 1\r\nPower                     = 1\r\n;\r\n"
           "[Initial values]\r\nIndependent variable      = 0\r\nDependent variable(s):\r\n0\r\n0\r\n0\r\n"
           "Initial functions:\r\n\r\nPoint                     = 0\r\nIterations                = 0\r\n"
           "Error                     = 1e-08\r\nBoundary functions:\r\n\r\n;\r\n[Range]\r\n"
           "First value               = 0\r\nLast value                = 20\r\n"
           "Infinity                  = 10000000000\r\nBifurcation diagram       = No\r\n;\r\n"
           "[Graphics window]     = 0,0,0.5,0.5,0\r\nTitle                 = Skip graph\r\n"
           "Min. X                = -1\r\nX axis                = n\r\nMax. X                = 21\r\n"
           "Min. Y                = -1\r\nY axis                = SKIP(MOD(n, 2), x)\r\n"
           "Max. Y                = 21\r\nContinuous line       = No\r\n;\r\n"
           "[Text window]  = 0.5,0,0.5,0.5,0\r\nTitle          = Skip rows\r\nExpressions    = 2\r\nn\r\nx\r\n"
           "Format strings:\r\n%g \r\n%g\\r\\n\r\nSeparator      = \r\nFrequency      = 1\r\n"
           "Lines          = 0\r\nCapture        = Yes\r\nOutput file    = " +
           captured + "\r\n";
}

}  // namespace

// A newer file named at start, or dropped, that the user refuses, and an
// empty one, load nothing: the problem, its name and the recent list stay,
// so Save cannot write the old problem over the refused file.
TEST_F(AppTest, ARefusedOrEmptyFileFromTheCommandLineOrADropLeavesTheProblemAndItsName) {
    const std::string newer = Path("newer.vr"), empty = Path("empty.vr"), decay = Path("decay.vr");
    const std::string newerText = Replaced(DecayProblem(2, ""), "Version = 200", "Version = 999");
    WriteFile(newer, newerText);
    WriteFile(empty, "");
    WriteFile(decay, DecayProblem(2, ""));
    for (const std::string &file : {newer, empty}) {
        SCOPED_TRACE(file);
        Program p("\"" + file + "\"");
        if (file == newer) {
            Box ask = p.WaitBox();
            ASSERT_NE(ask.window, nullptr);
            EXPECT_NE(ask.text.find("version 9.99 or newer is required"), std::string::npos) << ask.text;
            p.Press(ask, IDNO);
            ASSERT_TRUE(WaitGoneOrHidden(ask.window));
        }
        ASSERT_NE(p.WaitFrame(), nullptr);
        // The problem has no name: Save asks for one.
        PostMessageA(p.Frame(), WM_COMMAND, IDM_SAVE, 0);
        CancelFileDialog(p, "Save as");
        EXPECT_EQ(Text(p.Frame()), "Vantorel");
        EXPECT_TRUE(RecentItems(p).empty());
        EXPECT_EQ(p.Hook(kTestHookChildCount), 0);
        PostMessageA(p.Frame(), WM_CLOSE, 0, 0);
        EXPECT_EQ(p.WaitExit(), 0u);
    }
    EXPECT_EQ(ReadFile(newer), newerText);
    EXPECT_EQ(ReadFile(empty), "");

    Program p("\"" + decay + "\"");
    ASSERT_NE(p.WaitFrame(), nullptr);
    ASSERT_TRUE(p.WaitChildren(2));
    ASSERT_TRUE(WaitTitleHas(p, "decay.vr"));
    NewWindowCommand(p, IDM_NEW_TEXT);
    ASSERT_TRUE(WaitCondition([&] { return p.Hook(kTestHookChildCount) == 3; }));
    DropFile(p, newer);
    AnswerSaveQuestion(p, IDNO);
    Box ask = p.WaitBox();
    ASSERT_NE(ask.window, nullptr);
    p.Press(ask, IDNO);
    EXPECT_TRUE(WaitGoneOrHidden(ask.window));
    // The edits are still there, still changed, under their own name.
    EXPECT_EQ(p.Hook(kTestHookProblemChanged), 1);
    PostMessageA(p.Frame(), WM_COMMAND, IDM_SAVE, 0);
    ASSERT_TRUE(WaitCondition([&] { return p.Hook(kTestHookProblemChanged) == 0; }));
    DropFile(p, empty);
    // The drop posts its Load behind the first Save as: the second comes
    // once that Load has been served.
    for (int round = 0; round < 2; ++round) {
        PostMessageA(p.Frame(), WM_COMMAND, IDM_SAVE_AS, 0);
        CancelFileDialog(p, "Save as");
    }
    EXPECT_NE(Text(p.Frame()).find("decay.vr"), std::string::npos) << Text(p.Frame());
    EXPECT_EQ(p.Hook(kTestHookChildCount), 3);
    const std::vector<std::string> recent = RecentItems(p);
    ASSERT_EQ(recent.size(), 1u);
    EXPECT_NE(recent[0].find("decay.vr"), std::string::npos) << recent[0];
    EXPECT_EQ(CountOf(ReadFile(decay), "[Text window]"), 2u);
    EXPECT_EQ(ReadFile(newer), newerText);
    EXPECT_EQ(ReadFile(empty), "");
    PostMessageA(p.Frame(), WM_CLOSE, 0, 0);
    EXPECT_EQ(p.WaitExit(), 0u);
}

// A newer file whose version line takes a colon, and a file that begins
// with NUL bytes: the question, or the line error of line 1, comes before
// anything is replaced, named at start or dropped on a changed problem;
// refused, the problem, its name and the recent list stay, and Save writes
// the problem's own file.
TEST_F(AppTest, AVersionWithAColonOrLeadingNulBytesLeavesTheProblemAndItsName) {
    const std::string colon = Path("colon.vr"), nuls = Path("nuls.vr"), decay = Path("decay.vr");
    const std::string colonText = Replaced(DecayProblem(2, ""), "Version = 200", "Version: 999");
    const std::string nulText = std::string(100, '\0') + ReadFile(Source("examples/lorenz.vr"));
    ASSERT_GT(nulText.size(), 1000u);
    WriteFile(colon, colonText);
    WriteFile(nuls, nulText);
    WriteFile(decay, DecayProblem(2, ""));
    auto answerRefusal = [&nuls](Program &p, const std::string &file) {
        Box box = p.WaitBox();
        ASSERT_NE(box.window, nullptr);
        if (file == nuls) {
            EXPECT_NE(box.text.find("Error in problem line #1"), std::string::npos) << box.text;
        } else {
            EXPECT_NE(box.text.find("version 9.99 or newer is required"), std::string::npos) << box.text;
        }
        p.Press(box, IDNO);
        EXPECT_TRUE(WaitGoneOrHidden(box.window));
    };
    for (const std::string &file : {colon, nuls}) {
        SCOPED_TRACE(file);
        Program p("\"" + file + "\"");
        answerRefusal(p, file);
        ASSERT_NE(p.WaitFrame(), nullptr);
        ASSERT_TRUE(p.WaitIdle());
        EXPECT_EQ(Text(p.Frame()), "Vantorel");
        EXPECT_TRUE(RecentItems(p).empty());
        EXPECT_EQ(p.Hook(kTestHookChildCount), 0);
        PostMessageA(p.Frame(), WM_CLOSE, 0, 0);
        EXPECT_EQ(p.WaitExit(), 0u);
    }

    Program p("\"" + decay + "\"");
    ASSERT_NE(p.WaitFrame(), nullptr);
    ASSERT_TRUE(p.WaitChildren(2));
    ASSERT_TRUE(WaitTitleHas(p, "decay.vr"));
    NewWindowCommand(p, IDM_NEW_TEXT);
    ASSERT_TRUE(WaitCondition([&] { return p.Hook(kTestHookChildCount) == 3; }));
    for (const std::string &file : {colon, nuls}) {
        SCOPED_TRACE(file);
        DropFile(p, file);
        AnswerSaveQuestion(p, IDNO);
        answerRefusal(p, file);
        ASSERT_TRUE(p.WaitIdle());
        EXPECT_NE(Text(p.Frame()).find("decay.vr"), std::string::npos) << Text(p.Frame());
        EXPECT_EQ(p.Hook(kTestHookChildCount), 3);
        EXPECT_EQ(p.Hook(kTestHookProblemChanged), 1);
    }
    const std::vector<std::string> recent = RecentItems(p);
    ASSERT_EQ(recent.size(), 1u);
    EXPECT_NE(recent[0].find("decay.vr"), std::string::npos) << recent[0];
    PostMessageA(p.Frame(), WM_COMMAND, IDM_SAVE, 0);
    ASSERT_TRUE(WaitCondition([&] { return p.Hook(kTestHookProblemChanged) == 0; }));
    EXPECT_EQ(CountOf(ReadFile(decay), "[Text window]"), 2u);
    EXPECT_EQ(ReadFile(colon), colonText);
    EXPECT_EQ(ReadFile(nuls), nulText);
    PostMessageA(p.Frame(), WM_CLOSE, 0, 0);
    EXPECT_EQ(p.WaitExit(), 0u);
}

// A NaN or an infinity typed where a graph's view, range or initial values
// are edited is refused with its message and nothing is stored, while the
// view point's preview runs too; one in a problem file is a line error, and
// a window placement of NaNs gives the default placement. The program goes
// on through all of it.
TEST_F(AppTest, NonFiniteViewRangeAndInitialValuesAreRefusedWhereTypedOrRead) {
    const std::string decay = Path("decay.vr");
    WriteFile(decay, DecayProblem(2, ""));
    Program p("\"" + decay + "\"");
    ASSERT_NE(p.WaitFrame(), nullptr);
    ASSERT_TRUE(p.WaitChildren(2));
    ASSERT_TRUE(WaitTitleHas(p, "decay.vr"));
    HWND graph = ChildOfClass(p.Frame(), "VR_Graph");
    ASSERT_NE(graph, nullptr);
    Activate(p.Frame(), graph);
    ASSERT_TRUE(p.WaitIdle());
    struct Case {
        int command, control;
        const char *text;
    };
    const Case cases[] = {
        {IDM_VIEW_POINT, IDC_VP_THETA, "nan"},
        {IDM_VIEW_POINT, IDC_VP_DISTANCE, "inf"},
        {IDM_GRAPHICS_FORMAT, IDC_GRAPH_X_MIN, "nan"},
        {IDM_GRAPHICS_FORMAT, IDC_GRAPH_Y_MAX, "-inf"},
        {IDM_INITIAL_CONDITIONS, IDC_DEF_INITIAL_VALUE_ROWS, "nan"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.control) + " " + c.text);
        PostMessageA(p.Frame(), WM_COMMAND, c.command, 0);
        Box dialog = p.WaitBox();
        ASSERT_NE(dialog.window, nullptr);
        HWND edit = GetDlgItem(dialog.window, c.control);
        ASSERT_NE(edit, nullptr);
        // Typed: the view point's preview follows every change of its edits.
        TypeInto(edit, c.text);
        ASSERT_TRUE(p.Alive());
        p.Press(dialog, IDOK);
        Box refusal = p.WaitBox(60000, dialog.window);
        ASSERT_NE(refusal.window, nullptr);
        EXPECT_NE(refusal.text.find(std::string("\"") + c.text + "\" is not a finite number."), std::string::npos)
            << refusal.text;
        p.Press(refusal, IDOK);
        ASSERT_TRUE(WaitGoneOrHidden(refusal.window));
        EXPECT_TRUE(IsWindowVisible(dialog.window));
        p.Press(dialog, IDCANCEL);
        ASSERT_TRUE(WaitGoneOrHidden(dialog.window));
        ASSERT_TRUE(p.WaitIdle());
    }
    EXPECT_EQ(p.Hook(kTestHookProblemChanged), 0);
    PostMessageA(p.Frame(), WM_CLOSE, 0, 0);
    EXPECT_EQ(p.WaitExit(), 0u);

    // Read from a file: the range is a line error at its line; NaN
    // placements open the windows at the default placement.
    const std::string nanRange = Path("nan_range.vr"), nanPlace = Path("nan_place.vr");
    const std::string rangeText = Replaced(DecayProblem(2, ""), "Min. X                = 0", "Min. X = nan");
    WriteFile(nanRange, rangeText);
    std::string placeText = Replaced(DecayProblem(2, ""), "[Graphics window]     = 0,0,0.5,0.5,0",
                                     "[Graphics window] = nan,nan,nan,nan,0");
    placeText = Replaced(placeText, "[Text window]  = 0.5,0,0.5,0.5,0", "[Text window] = inf,-inf,nan,1e308");
    WriteFile(nanPlace, placeText);
    {
        Program q("\"" + nanRange + "\"");
        Box error = q.WaitBox();
        ASSERT_NE(error.window, nullptr);
        const size_t line = CountOf(rangeText.substr(0, rangeText.find("Min. X = nan")), "\r\n") + 1;
        EXPECT_NE(error.text.find("Error in problem line #" + std::to_string(line)), std::string::npos) << error.text;
        q.Press(error, IDNO);
        ASSERT_TRUE(WaitGoneOrHidden(error.window));
        ASSERT_NE(q.WaitFrame(), nullptr);
        ASSERT_TRUE(q.WaitIdle());
        EXPECT_TRUE(q.Alive());
        PostMessageA(q.Frame(), WM_CLOSE, 0, 0);
        if (Box ask = q.WaitBox(20000); ask.window) q.Press(ask, IDNO);
        EXPECT_EQ(q.WaitExit(), 0u);
    }
    Program q("\"" + nanPlace + "\"");
    ASSERT_NE(q.WaitFrame(), nullptr);
    ASSERT_TRUE(q.WaitChildren(2));
    ASSERT_TRUE(q.WaitIdle());
    for (HWND child : Children(q.Frame())) {
        RECT r;
        GetWindowRect(child, &r);
        EXPECT_GT(r.right - r.left, 0) << ClassOf(child);
        EXPECT_GT(r.bottom - r.top, 0) << ClassOf(child);
    }
    EXPECT_EQ(q.Hook(kTestHookProblemChanged), 0);
    PostMessageA(q.Frame(), WM_CLOSE, 0, 0);
    EXPECT_EQ(q.WaitExit(), 0u);
}

// A floating-point fault where no guard takes it reaches the crash handler
// as any other fault does: the box, the problem saved, the program started
// again on it.
TEST_F(AppTest, AFloatingPointFaultOutsideARunRestartsOnTheSavedProblem) {
    const std::string temp = Path("vr temp");
    CreateDirectoryA(temp.c_str(), nullptr);
    SetEnvironmentVariableA("TMP", temp.c_str());
    SetEnvironmentVariableA("TEMP", temp.c_str());
    const std::string problem = Path("decay.vr");
    WriteFile(problem, DecayProblem(2, ""));
    Program p("\"" + problem + "\"");
    ASSERT_NE(p.WaitFrame(), nullptr);
    ASSERT_TRUE(p.WaitChildren(2));
    ASSERT_TRUE(p.WaitIdle());
    ASSERT_NE(p.Hook(kTestHookControlWord) & 1, 1) << "invalid operations trap by default";
    // Sent from this process, as a typed text is (WM_SETTEXT), and sent on
    // by the frame to itself, as an edit control notifies its dialog: the
    // fault comes in a window procedure the system calls back.
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(p.Frame(), kTestHookMessage, kTestHookFloatFault, 0, SMTO_ABORTIFHUNG, 2000, &ignored);
    Box box = p.WaitBox();
    ASSERT_NE(box.window, nullptr);
    EXPECT_NE(box.text.find("unexpected error"), std::string::npos) << box.text;
    p.Press(box, IDOK);
    EXPECT_EQ(p.WaitExit(), 0u);

    NewFrame search = {{p.Pid()}, nullptr};
    for (int i = 0; i < 1200 && !search.found; ++i) {
        EnumWindows(FindNewFrame, reinterpret_cast<LPARAM>(&search));
        Sleep(100);
    }
    ASSERT_NE(search.found, nullptr);
    const DWORD pid = ProcessOf(search.found);
    HANDLE restarted = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
    ASSERT_NE(restarted, nullptr);
    EXPECT_TRUE(WaitCondition([&] { return Children(search.found).size() >= 2; }, 120000));
    // The recovery copy is gone once loaded.
    EXPECT_TRUE(WaitCondition([&] {
        WIN32_FIND_DATAA found;
        HANDLE f = FindFirstFileA((temp + "\\VRG*").c_str(), &found);
        if (f != INVALID_HANDLE_VALUE) FindClose(f);
        return f == INVALID_HANDLE_VALUE;
    }));
    TerminateProcess(restarted, 0);
    WaitForSingleObject(restarted, 10000);
    CloseHandle(restarted);
}

// Cancel to the save question, or a refusal while busy, ends a load for
// good: the next Open asks for a file instead of loading the one chosen
// or dropped before.
TEST_F(AppTest, ACancelledOrRefusedLoadLeavesNoRequestForTheNextOpen) {
    const std::string decay = Path("decay.vr"), other = Path("other.vr");
    WriteFile(decay, DecayProblem(2, ""));
    WriteFile(other, Replaced(DecayProblem(3, ""), "Decay graph", "Other graph"));
    WriteSettings("[Problems]\r\nProblem1=" + other + "\r\n");
    {
        Program p("\"" + decay + "\"");
        ASSERT_NE(p.WaitFrame(), nullptr);
        ASSERT_TRUE(p.WaitChildren(2));
        ASSERT_TRUE(WaitTitleHas(p, "decay.vr"));
        ASSERT_EQ(RecentItems(p).size(), 2u);
        NewWindowCommand(p, IDM_NEW_TEXT);
        ASSERT_TRUE(WaitCondition([&] { return p.Hook(kTestHookChildCount) == 3; }));
        auto openAsksForAFile = [&] {
            PostMessageA(p.Frame(), WM_COMMAND, IDM_OPEN, 0);
            AnswerSaveQuestion(p, IDNO);
            CancelFileDialog(p, "Open");
            EXPECT_NE(Text(p.Frame()).find("decay.vr"), std::string::npos) << Text(p.Frame());
            EXPECT_EQ(p.Hook(kTestHookChildCount), 3);
            EXPECT_EQ(p.Hook(kTestHookProblemChanged), 1);
        };
        PostMessageA(p.Frame(), WM_COMMAND, IDM_RECENT_FIRST + 1, 0);
        AnswerSaveQuestion(p, IDCANCEL);
        openAsksForAFile();
        DropFile(p, other);
        AnswerSaveQuestion(p, IDCANCEL);
        openAsksForAFile();
        PostMessageA(p.Frame(), WM_CLOSE, 0, 0);
        AnswerSaveQuestion(p, IDNO);
        EXPECT_EQ(p.WaitExit(), 0u);
    }
    // During a run a drop and a recent entry are refused at once.
    WriteFile(decay, DecayProblem(1e6, ""));
    Program p("/r \"" + decay + "\"");
    ASSERT_NE(p.WaitFrame(), nullptr);
    ASSERT_TRUE(p.WaitRunning(true));
    DropFile(p, other);
    PostMessageA(p.Frame(), WM_COMMAND, IDM_RECENT_FIRST + 1, 0);
    PostMessageA(p.Frame(), WM_COMMAND, IDM_STOP, 0);
    ASSERT_TRUE(p.WaitRunning(false));
    PostMessageA(p.Frame(), WM_COMMAND, IDM_OPEN, 0);
    Box open = p.WaitBox(60000);
    ASSERT_NE(open.window, nullptr);
    if (open.caption != "Open") {  // a question to save first
        p.Press(open, IDNO);
        WaitGoneOrHidden(open.window);
        open = p.WaitBox(60000, open.window);
    }
    EXPECT_EQ(open.caption, "Open");
    p.Press(open, IDCANCEL);
    EXPECT_TRUE(WaitGoneOrHidden(open.window));
    EXPECT_NE(Text(p.Frame()).find("decay.vr"), std::string::npos) << Text(p.Frame());
    PostMessageA(p.Frame(), WM_CLOSE, 0, 0);
    if (Box ask = p.WaitBox(20000); ask.window) p.Press(ask, IDNO);
    EXPECT_EQ(p.WaitExit(), 0u);
}

// rows.vr beside the program: the Decay problem over [0, last], its rows
// captured to a new file `captured`, each ending in a line break; its path.
std::string WriteRowsProblem(double last, const std::string &captured) {
    DeleteFileA(captured.c_str());
    const std::string problem = AppFolder() + "rows.vr";
    WriteFile(problem, Replaced(DecayProblem(last, captured), "%.9g\r\n", "%.9g\\r\\n\r\n"));
    return problem;
}

// The size of a file that a run is writing; 0 while there is none.
DWORD FileSize(const std::string &path) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    return GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ? data.nFileSizeLow : 0;
}

// The loaded problem's run started with the text windows' budget set to
// `budget` characters; its first text window's control once the run goes
// on, or null.
HWND StartWithTextBudget(Program &p, int budget) {
    if (!p.WaitFrame() || !p.WaitChildren(2)) return nullptr;
    HWND control = p.WaitTextControl();
    if (!control || p.Hook(kTestHookTextBudget, budget) != 1) return nullptr;
    PostMessageA(p.Frame(), WM_COMMAND, IDM_START, 0);
    return p.WaitRunning(true) ? control : nullptr;
}

// "Lines" 0 keeps every row only as far as the window's budget (set small
// here): then the oldest rows go, the caption says so once, no box stops
// the run, and the captured file gets every row.
TEST_F(AppTest, ATextWindowKeepingEveryRowLetsTheOldestGoAtItsBudgetAndTheRunGoesOn) {
    const std::string captured = Path("rows.txt");
    Program p("\"" + WriteRowsProblem(50, captured) + "\"");
    constexpr int kBudget = 600;
    HWND control = StartWithTextBudget(p, kBudget);
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(p.WaitRunning(false));

    const std::vector<std::pair<double, double>> written = Rows(ReadFile(captured));
    ASSERT_EQ(written.size(), 201u);
    for (size_t i = 0; i < written.size(); ++i) EXPECT_EQ(written[i].first, 0.25 * i) << i;
    const std::string shown = Text(control);
    EXPECT_LE(shown.size(), static_cast<size_t>(kBudget));
    const std::vector<std::pair<double, double>> kept = Rows(shown);
    ASSERT_GT(kept.size(), 10u);
    EXPECT_EQ(kept.back().first, 50);
    for (size_t i = 1; i < kept.size(); ++i) EXPECT_EQ(kept[i].first - kept[i - 1].first, 0.25) << i;
    EXPECT_EQ(Text(GetParent(control)), "Decay (the oldest rows were let go to make room)");
    EXPECT_EQ(FindOf(p.Pid(), "#32770"), nullptr) << "no box";
    PostMessageA(p.Frame(), WM_CLOSE, 0, 0);
    if (Box ask = p.WaitBox(20000); ask.window) p.Press(ask, IDNO);
    EXPECT_EQ(p.WaitExit(), 0u);
}

// A window that keeps every row passes its budget (set small) many times
// over and is stopped: it shows the newest rows, its caption says once that
// older rows went, and the file has every row. However many rows were let
// go, a batch reaches the control in a few calls, the last batch too.
TEST_F(AppTest, AWindowPastItsBudgetManyTimesGetsEachBatchInAFewCallsAndEndsWithTheNewestRows) {
    const std::string captured = Path("rows.txt");
    Program p("\"" + WriteRowsProblem(1e6, captured) + "\"");
    constexpr int kBudget = 600;
    HWND control = StartWithTextBudget(p, kBudget);
    ASSERT_NE(control, nullptr);
    // More than 10,000 rows (the first 10,001 take 136,000 bytes; each row
    // 11 to 20 characters): the budget passes 200 times. The file alone
    // tells, however soon the Stop lands.
    ASSERT_TRUE(WaitCondition([&] { return FileSize(captured) >= 144u * 1024; }, 600000));
    PostMessageA(p.Frame(), WM_COMMAND, IDM_STOP, 0);
    ASSERT_TRUE(p.WaitRunning(false));

    const std::vector<std::pair<double, double>> written = Rows(ReadFile(captured));
    ASSERT_GT(written.size(), 10000u);
    for (size_t i = 0; i < written.size(); ++i) ASSERT_EQ(written[i].first, 0.25 * i) << i;
    const std::string shown = Text(control);
    EXPECT_LE(shown.size(), static_cast<size_t>(kBudget));
    const std::vector<std::pair<double, double>> kept = Rows(shown);
    ASSERT_GT(kept.size(), 10u);
    EXPECT_EQ(LineCount(shown), kept.size());
    for (size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ(kept[i], written[written.size() - kept.size() + i]) << i;
    EXPECT_EQ(Text(GetParent(control)), "Decay (the oldest rows were let go to make room)");
    EXPECT_EQ(FindOf(p.Pid(), "#32770"), nullptr) << "no box";
    EXPECT_GE(p.Hook(kTestHookTextFeeds, 0), 2);
    EXPECT_LE(p.Hook(kTestHookTextFeeds, 1), 6) << "the most calls in one batch";
    EXPECT_LE(p.Hook(kTestHookTextFeeds, 2), 6) << "the calls of the last batch";
    PostMessageA(p.Frame(), WM_CLOSE, 0, 0);
    if (Box ask = p.WaitBox(20000); ask.window) p.Press(ask, IDNO);
    EXPECT_EQ(p.WaitExit(), 0u);
}

// While a run goes on, its batches give a text window's control the rows
// that fill its view, not the thousands made since the last one; whatever
// reads the text meanwhile gets every kept row, and once the run is over
// the control holds them all without being asked.
TEST_F(AppTest, ARunsBatchesFillTheViewAndEveryKeptRowIsThereForAReaderAndOnceTheRunIsOver) {
    const std::string captured = Path("rows.txt");
    Program p("\"" + WriteRowsProblem(1e6, captured) + "\"");
    constexpr int kBudget = 60000;
    HWND control = StartWithTextBudget(p, kBudget);
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(WaitCondition([&] { return FileSize(captured) >= 128u * 1024; }, 600000));
    const std::string during = p.TextWindowText();
    EXPECT_GT(LineCount(during), 2000u) << "every kept row so far";
    ASSERT_TRUE(WaitCondition([&] { return FileSize(captured) >= 256u * 1024; }, 600000));
    PostMessageA(p.Frame(), WM_COMMAND, IDM_STOP, 0);
    ASSERT_TRUE(p.WaitRunning(false));
    // Once its first rows went, the long control was replaced by a new one.
    control = p.WaitTextControl();
    ASSERT_NE(control, nullptr);
    RECT view = {};
    GetClientRect(control, &view);
    EXPECT_LE(p.Hook(kTestHookTextFeeds, 4), view.bottom / 8 + 2) << "the most lines of a batch";
    ASSERT_TRUE(WaitCondition([&] { return p.Hook(kTestHookTextFeeds, 3) == 1; }, 60000));

    const std::vector<std::pair<double, double>> written = Rows(ReadFile(captured));
    const std::string shown = Text(control);
    EXPECT_LE(shown.size(), static_cast<size_t>(kBudget));
    const std::vector<std::pair<double, double>> kept = Rows(shown);
    ASSERT_GT(kept.size(), 2000u);
    EXPECT_EQ(LineCount(shown), kept.size());
    for (size_t i = 0; i < kept.size(); ++i)
        ASSERT_EQ(kept[i], written[written.size() - kept.size() + i]) << i;
    PostMessageA(p.Frame(), WM_CLOSE, 0, 0);
    if (Box ask = p.WaitBox(20000); ask.window) p.Press(ask, IDNO);
    EXPECT_EQ(p.WaitExit(), 0u);
}

// What the user makes of a text window's text stands: the next run's rows
// follow it, after the Separator.
TEST_F(AppTest, TextTheUserPutIntoATextWindowStaysAndTheNextRowsFollowIt) {
    const std::string problem = Path("decay.vr");
    WriteFile(problem, Replaced(DecayProblem(2, ""), "\\r\\\\n", "\\r\\n"));  // the default Separator
    Program p("/r \"" + problem + "\"");
    ASSERT_NE(p.WaitFrame(), nullptr);
    HWND control = p.WaitTextControl();
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(p.WaitRunOver());
    const std::string rows = Text(control);
    ASSERT_EQ(LineCount(rows), 9u);
    SendMessageA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("typed\r\nby hand"));
    PostMessageA(p.Frame(), WM_COMMAND, IDM_START, 0);
    ASSERT_TRUE(p.WaitRunOver());
    EXPECT_EQ(Text(control), "typed\r\nby hand\r\n\r\n" + rows);
    PostMessageA(p.Frame(), WM_CLOSE, 0, 0);
    if (Box ask = p.WaitBox(20000); ask.window) p.Press(ask, IDNO);
    EXPECT_EQ(p.WaitExit(), 0u);
}

// Whether the text equals the file's last rows, row for row: the file's
// rows end with a line break, the text's last row without one.
bool TextIsTheFilesLastRows(const std::string &shown, const std::string &written) {
    size_t from = written.size() - 2;
    for (size_t n = LineCount(shown); n > 0 && from != std::string::npos; --n) from = written.rfind('\n', from - 1);
    from = from == std::string::npos ? 0 : from + 1;
    return shown + "\r\n" == written.substr(from);
}

// A run of 100,000 rows, keeping every row ("Lines" 0, within the
// program's own budget) and the last 30,000, then a second run into the
// full window (where "Lines" 0 now keeps what a budget of 1 MB allows, so
// that the oldest rows go): while the runs go and while the control then
// takes the kept rows, the program answers a message sent to it within ten
// seconds, and no call gives the control or takes from it more than 1,000
// rows, nor does it between two looks at the messages; after each run the
// control holds exactly the captured file's last rows. The full control is
// replaced rather than emptied row by row, so the program finds it anew.
TEST_F(AppTest, ASecondRunOfAHundredThousandRowsEndsInTheControlAsTheFilesLastRowsWhileTheProgramAnswers) {
    constexpr uint32_t kStepRows = 1000;  // the bound the program keeps to
    for (int lines : {0, 30000}) {
        SCOPED_TRACE(lines);
        const std::string captured = Path("rows.txt");
        std::string problem = Replaced(ReadFile(WriteRowsProblem(24999.75, captured)), "Lines          = 0",
                                       "Lines          = " + std::to_string(lines));
        problem = Replaced(problem, "Last value                = 24999.8", "Last value                = 24999.75");
        WriteFile(AppFolder() + "rows.vr", problem);
        Program p("/r \"" + AppFolder() + "rows.vr\"");
        ASSERT_NE(p.WaitFrame(), nullptr);
        ASSERT_NE(p.WaitTextControl(), nullptr);
        // Answered within ten seconds, however long the run and the filling
        // take on this machine.
        int unanswered = 0;
        auto answers = [&] {
            DWORD_PTR answer = 0;
            if (!SendMessageTimeoutA(p.Frame(), WM_NULL, 0, 0, SMTO_NORMAL, 10000, &answer)) ++unanswered;
        };
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE(run);
            if (run == 2) {
                if (lines == 0) {
                    ASSERT_EQ(p.Hook(kTestHookTextBudget, 1000000), 1);
                }
                PostMessageA(p.Frame(), WM_COMMAND, IDM_START, 0);
            }
            int whileFilling = 0;
            ASSERT_TRUE(WaitCondition([&] {
                answers();
                return p.Hook(kTestHookRunsStarted) >= run && p.Hook(kTestHookRunning) == 0;
            }, 1800000));
            ASSERT_TRUE(WaitCondition([&] {
                answers();
                if (p.Hook(kTestHookTextFeeds, 3) == 1) return true;
                ++whileFilling;
                return false;
            }, 1800000));
            EXPECT_EQ(unanswered, 0);
            EXPECT_GT(whileFilling, 0) << "the control took its rows after the run";
            EXPECT_LE(p.Hook(kTestHookTextFeeds, 5), static_cast<LRESULT>(kStepRows)) << "rows in one call";
            EXPECT_LE(p.Hook(kTestHookTextFeeds, 6), static_cast<LRESULT>(kStepRows)) << "rows between two looks";

            HWND control = p.WaitTextControl();
            ASSERT_NE(control, nullptr);
            const std::string written = ReadFile(captured);
            ASSERT_GE(LineCount(written), run * 100000u + 1) << "every row and a last line break";
            const std::string shown = Text(control);
            if (run == 1) {
                EXPECT_EQ(LineCount(shown), lines ? static_cast<size_t>(lines) : 100000u);
                EXPECT_EQ(Text(GetParent(control)), "Decay") << "no row was let go for room";
            } else {
                EXPECT_GE(LineCount(shown), 30000u);
                if (lines) {
                    EXPECT_EQ(LineCount(shown), static_cast<size_t>(lines));
                }
                if (lines == 0) {
                    EXPECT_EQ(Text(GetParent(control)), "Decay (the oldest rows were let go to make room)");
                }
                EXPECT_GE(p.Hook(kTestHookTextFeeds, 7), 1) << "the full control replaced";
            }
            EXPECT_TRUE(TextIsTheFilesLastRows(shown, written)) << "the file's last rows, row for row";
        }
        PostMessageA(p.Frame(), WM_CLOSE, 0, 0);
        if (Box ask = p.WaitBox(20000); ask.window) p.Press(ask, IDNO);
        EXPECT_EQ(p.WaitExit(), 0u);
    }
}

// A SKIP in a graph's axis leaves out that window's point only: the graph
// draws the even n, the text window lists all 21.
TEST_F(AppTest, ASkipInAGraphsAxisLeavesOutOnlyThatWindowsPoint) {
    const std::string problem = Path("skip.vr"), captured = Path("skip.txt"), points = Path("skip_points.txt");
    DeleteFileA(captured.c_str());
    DeleteFileA(points.c_str());
    WriteFile(problem, SkipMapProblem(captured));
    Program p("/r \"" + problem + "\"");
    HWND frame = p.WaitFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(p.WaitChildren(2));
    ASSERT_TRUE(p.WaitRunning(true));
    ASSERT_TRUE(p.WaitRunning(false));
    const std::vector<std::pair<double, double>> rows = Rows(ReadFile(captured));
    ASSERT_EQ(rows.size(), 21u);
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].first, static_cast<double>(i));
        EXPECT_EQ(rows[i].second, static_cast<double>(i));
    }

    HWND graph = ChildOfClass(frame, "VR_Graph");
    ASSERT_NE(graph, nullptr);
    Activate(frame, graph);
    PostMessageA(frame, WM_COMMAND, IDM_SAVE_POINTS, 0);
    Box dialog = p.WaitBox();
    ASSERT_NE(dialog.window, nullptr);
    SendMessageA(GetDlgItem(dialog.window, IDC_SAVE_POINTS_FILE), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(points.c_str()));
    SendMessageA(GetDlgItem(dialog.window, IDC_SAVE_POINTS_CLIP), BM_SETCHECK, BST_UNCHECKED, 0);
    SendMessageA(GetDlgItem(dialog.window, IDC_SAVE_POINTS_DISTANCE), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("0"));
    p.Press(dialog, IDOK);
    ASSERT_TRUE(WaitGoneOrHidden(dialog.window));
    ASSERT_TRUE(WaitFile(points));
    std::vector<std::pair<double, double>> drawn;
    for (const auto &point : Rows(ReadFile(points))) drawn.push_back(point);
    ASSERT_EQ(drawn.size(), 11u);
    for (size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_EQ(drawn[i].first, 2.0 * i);
        EXPECT_EQ(drawn[i].second, 2.0 * i);
    }
    PostMessageA(frame, WM_CLOSE, 0, 0);
    if (Box ask = p.WaitBox(20000); ask.window) p.Press(ask, IDNO);
    EXPECT_EQ(p.WaitExit(), 0u);
}

// OK in the output dialogs with nothing changed leaves the problem as it
// was: the formats keep their trailing blanks, which part the columns (the
// Lorenz example's "%10.4f "), and so does the status line's format.
TEST_F(AppTest, OkInTheOutputDialogsKeepsTheFormatsAsTyped) {
    std::string example = ReadFile(Source("examples/lorenz.vr"));
    ASSERT_NE(example.find("%10.4f \r\n"), std::string::npos);
    const std::string status = "Numerical format          = t = %g   z = %g\r\n";
    const size_t at = example.find(status);
    ASSERT_NE(at, std::string::npos);
    example.replace(at, status.size(), "Numerical format          = t = %g   z = %g \r\n");
    const std::string copy = Path("formats_kept.vr");
    WriteFile(copy, example);
    Program p("\"" + copy + "\"");
    ASSERT_NE(p.WaitFrame(), nullptr);
    ASSERT_TRUE(p.WaitChildren(2));
    ASSERT_TRUE(WaitTitleHas(p, "formats_kept.vr"));
    HWND text = ChildOfClass(p.Frame(), "VR_Text");
    ASSERT_NE(text, nullptr);
    Activate(p.Frame(), text);
    for (int command : {IDM_TEXT_FORMAT, IDM_STATUS_LINE}) {
        SCOPED_TRACE(command);
        PostMessageA(p.Frame(), WM_COMMAND, command, 0);
        Box dialog = p.WaitBox();
        ASSERT_NE(dialog.window, nullptr);
        p.Press(dialog, IDOK);
        ASSERT_TRUE(WaitGoneOrHidden(dialog.window));
        ASSERT_TRUE(p.WaitIdle());
    }
    // The windows back in the file's order: the graph on top.
    Activate(p.Frame(), ChildOfClass(p.Frame(), "VR_Graph"));
    ASSERT_TRUE(p.WaitIdle());
    WriteFile(copy, "");
    PostMessageA(p.Frame(), WM_COMMAND, IDM_SAVE, 0);
    ASSERT_TRUE(p.WaitIdle());
    EXPECT_EQ(ReadFile(copy), example);
    PostMessageA(p.Frame(), WM_CLOSE, 0, 0);
    if (Box ask = p.WaitBox(20000); ask.window) p.Press(ask, IDNO);
    EXPECT_EQ(p.WaitExit(), 0u);
}

// A rotated EPS file's body lies where its header's box says, as
// Ghostscript's bbox device finds it: a document that places the figure by
// that box shows it.
TEST_F(AppTest, ARotatedEpsFileDrawsInsideTheBoxItsHeaderGives) {
    ASSERT_TRUE(InstallTestPrinter(VR_SOURCE_DIR));
    if (!GhostscriptInstalled()) GTEST_SKIP() << "no Ghostscript to measure the figure";
    const std::string eps = Path("rotated.eps");
    DeleteFileA(eps.c_str());
    // Vectors with a frame round the area: the frame is what the box holds.
    WriteSettings("[Printer]\r\nMode=1\r\nFrame=4\r\n");
    const std::string problem = Path("decay.vr");
    WriteFile(problem, DecayProblem(2, ""));
    Program p("/r \"" + problem + "\"");
    ASSERT_NE(p.WaitFrame(), nullptr);
    ASSERT_TRUE(p.WaitChildren(2));
    ASSERT_TRUE(p.WaitRunOver());
    HWND graph = ChildOfClass(p.Frame(), "VR_Graph");
    ASSERT_NE(graph, nullptr);
    Activate(p.Frame(), graph);

    PostMessageA(p.Frame(), WM_COMMAND, IDM_PRINT, 0);
    Box dialog = p.WaitBox();
    ASSERT_NE(dialog.window, nullptr);
    for (int id : {IDC_PRINT_EPS, IDC_PRINT_ROTATE}) {
        HWND check = GetDlgItem(dialog.window, id);
        SendMessageA(check, BM_SETCHECK, BST_CHECKED, 0);
        SendMessageA(dialog.window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(check));
    }
    SendMessageA(GetDlgItem(dialog.window, IDC_PRINT_FILE), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(eps.c_str()));
    p.Press(dialog, IDOK);
    // "Do you want to include an explicit rotation?"
    Box rotation = p.WaitBox(120000, dialog.window);
    ASSERT_NE(rotation.window, nullptr);
    EXPECT_NE(rotation.text.find("rotation"), std::string::npos) << rotation.text;
    p.Press(rotation, IDYES);
    ASSERT_TRUE(WaitForFile(eps.c_str()));
    const std::string written = ReadWholeFile(eps.c_str());
    EXPECT_NE(written.find("90 rotate\r\n"), std::string::npos);
    const size_t at = written.find("%%HiResBoundingBox:");
    ASSERT_NE(at, std::string::npos);
    double header[4], drawn[4];
    ASSERT_EQ(std::sscanf(written.c_str() + at, "%%%%HiResBoundingBox: %lf %lf %lf %lf", &header[0], &header[1],
                          &header[2], &header[3]), 4);
    ASSERT_TRUE(DrawnBoundingBox(eps.c_str(), drawn));
    // The frame fills the box, to a point.
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(drawn[k], header[k], 1.0) << k;
    EXPECT_GE(drawn[0], 0);
    EXPECT_GE(drawn[1], 0);
    PostMessageA(p.Frame(), WM_CLOSE, 0, 0);
    if (Box ask = p.WaitBox(20000); ask.window) p.Press(ask, IDNO);
    EXPECT_EQ(p.WaitExit(), 0u);
}

namespace {

struct FoundDialogs {
    DWORD pid;
    std::vector<std::string> captions;
};

BOOL CALLBACK CollectDialog(HWND w, LPARAM data) {
    FoundDialogs *f = reinterpret_cast<FoundDialogs *>(data);
    if (ProcessOf(w) == f->pid && ClassOf(w) == "#32770") f->captions.push_back(Text(w));
    return TRUE;
}

// Top-level dialog windows of the process, shown or not, by caption.
std::vector<std::string> DialogCaptions(DWORD pid) {
    FoundDialogs found = {pid, {}};
    EnumWindows(CollectDialog, reinterpret_cast<LPARAM>(&found));
    return found.captions;
}

// A graph window written as EPS, whose post program (the stand-in beside
// the tests) stays open until released, and Delete EPS on. The stand-in's
// path and the EPS path have the same length, so that a freed copy of one
// could be taken for the other.
struct PostProgramWait {
    std::string standin = AppFolder() + "post_standin.exe", eps = AppFolder() + "post_standin.eps";
    std::string log = AppFolder() + "post_standin.log", release = AppFolder() + "post_standin.go";

    std::string Settings() const {
        return "[Printer]\r\nMode=1\r\nEPS=1\r\nFile=" + eps + "\r\nPost process=1\r\nPost delete=1\r\n"
               "Post program=" + standin + "\r\nPost parameters=%@%\r\n";
    }
    void Prepare() {
        for (const std::string &f : {eps, log, release}) DeleteFileA(f.c_str());
        SetEnvironmentVariableA("VR_STANDIN_LOG", log.c_str());
        SetEnvironmentVariableA("VR_STANDIN_RELEASE", release.c_str());
    }
    // Print, OK: the EPS is written and the program waits for the stand-in
    // with nothing queued.
    void Start(Program &p) {
        HWND graph = ChildOfClass(p.Frame(), "VR_Graph");
        ASSERT_NE(graph, nullptr);
        Activate(p.Frame(), graph);
        PostMessageA(p.Frame(), WM_COMMAND, IDM_PRINT, 0);
        Box dialog = p.WaitBox();
        ASSERT_NE(dialog.window, nullptr);
        ASSERT_EQ(dialog.caption, "Print");
        EXPECT_EQ(Text(GetDlgItem(dialog.window, IDC_PRINT_FILE)), eps);
        p.Press(dialog, IDOK);
        ASSERT_TRUE(WaitCondition([&] { return ReadFile(log).find(eps) != std::string::npos; }, 240000));
        ASSERT_TRUE(WaitCondition([&] { return p.Hook(kTestHookPrintQuiet) == 1; }));
        EXPECT_TRUE(Exists(eps));
    }
    void Release() { WriteFile(release, ""); }
};

}  // namespace

// "Delete EPS" deletes the EPS when the post program has ended, and only
// it. Meanwhile the frame is disabled, as while printing, and a Print or a
// Quit that still reaches it (posted by a button, a key or another program)
// is refused: nothing replaces the settings or ends the program under the
// wait.
TEST_F(AppTest, DeleteEpsDeletesTheEpsOnceThePostProgramEndsAndPrintOrQuitMeanwhileAreRefused) {
    ASSERT_TRUE(InstallTestPrinter(VR_SOURCE_DIR));
    PostProgramWait post;
    ASSERT_EQ(post.standin.size(), post.eps.size());
    ASSERT_TRUE(Exists(post.standin));
    post.Prepare();
    WriteSettings(post.Settings());
    const std::string problem = Path("decay.vr");
    WriteFile(problem, DecayProblem(2, ""));
    Program p("\"" + problem + "\"");
    HWND frame = p.WaitFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(p.WaitChildren(2));
    ASSERT_NO_FATAL_FAILURE(post.Start(p));
    EXPECT_FALSE(IsWindowEnabled(frame));

    PostMessageA(frame, WM_COMMAND, IDM_PRINT, 0);
    PostMessageA(frame, WM_COMMAND, IDM_EXIT, 0);
    PostMessageA(frame, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitCondition([&] { return p.Hook(kTestHookPrintQuiet) == 1; }));
    // Only the progress dialog: no second print dialog, no save question.
    EXPECT_EQ(DialogCaptions(p.Pid()), std::vector<std::string>{"Vantorel is printing"});
    EXPECT_TRUE(IsWindow(frame));

    post.Release();
    ASSERT_TRUE(WaitCondition([&] { return !Exists(post.eps); }));
    EXPECT_TRUE(Exists(post.standin));
    ASSERT_TRUE(p.WaitIdle());
    EXPECT_TRUE(IsWindowEnabled(frame));
    // Started once, on the EPS.
    const std::string started = ReadFile(post.log);
    EXPECT_EQ(std::count(started.begin(), started.end(), '\n'), 1) << started;
    EXPECT_NE(started.find(" " + post.eps), std::string::npos) << started;
    // Quit is taken again.
    PostMessageA(frame, WM_CLOSE, 0, 0);
    if (Box ask = p.WaitBox(20000); ask.window) p.Press(ask, IDNO);
    EXPECT_EQ(p.WaitExit(), 0u);
}

// A quit that reaches the wait for the post program (the frame refuses
// Quit meanwhile, but the system or another program may post one) ends the
// wait and then the program with its code; the EPS stays, as the post
// program may still be reading it.
TEST_F(AppTest, AQuitDuringThePostProgramsWaitEndsTheProgramWithItsCodeAndKeepsTheEps) {
    ASSERT_TRUE(InstallTestPrinter(VR_SOURCE_DIR));
    PostProgramWait post;
    post.Prepare();
    WriteSettings(post.Settings());
    const std::string problem = Path("decay.vr");
    WriteFile(problem, DecayProblem(2, ""));
    Program p("\"" + problem + "\"");
    HWND frame = p.WaitFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(p.WaitChildren(2));
    ASSERT_NO_FATAL_FAILURE(post.Start(p));

    ASSERT_TRUE(PostThreadMessageA(GetWindowThreadProcessId(frame, nullptr), WM_QUIT, 7, 0));
    EXPECT_EQ(p.WaitExit(), 7u);
    EXPECT_TRUE(Exists(post.eps));
    post.Release();
}

namespace {

// The range of the active graph window, as its format dialog shows it.
std::vector<double> ActiveGraphRange(Program &p) {
    PostMessageA(p.Frame(), WM_COMMAND, IDM_GRAPHICS_FORMAT, 0);
    Box dialog = p.WaitBox();
    std::vector<double> range;
    if (!dialog.window) return range;
    for (int id : {IDC_GRAPH_X_MIN, IDC_GRAPH_X_MAX, IDC_GRAPH_Y_MIN, IDC_GRAPH_Y_MAX})
        range.push_back(std::atof(Text(GetDlgItem(dialog.window, id)).c_str()));
    p.Press(dialog, IDCANCEL);
    WaitGoneOrHidden(dialog.window);
    p.WaitIdle();
    return range;
}

}  // namespace

// Zoom centres on the cursor, the point of the initial values (0.5, 0.25),
// in a graph window just read from a file, cloned or pasted: each was made
// before its range was read, and its cursor is placed on that range.
TEST_F(AppTest, ZoomAfterALoadACloneOrAPasteCentresOnTheInitialValues) {
    std::string text = DecayProblem(2, "");
    const size_t textWindow = text.find(";\r\n[Text window]");
    ASSERT_NE(textWindow, std::string::npos);
    text.erase(textWindow);
    const std::string initial = "Independent variable      = 0\r\nDependent variable(s):\r\n1\r\n";
    const size_t at = text.find(initial);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, initial.size(), "Independent variable      = 0.5\r\nDependent variable(s):\r\n0.25\r\n");
    const std::string problem = Path("zoom.vr");
    WriteFile(problem, text);
    Program p("\"" + problem + "\"");
    ASSERT_NE(p.WaitFrame(), nullptr);
    ASSERT_TRUE(p.WaitChildren(1));
    ASSERT_TRUE(p.WaitIdle());
    const struct { const char *how; std::vector<int> commands; int children; } steps[] = {
        {"load", {}, 1},
        {"clone", {IDM_CLONE}, 2},
        {"paste", {IDM_COPY_WINDOW, IDM_PASTE_WINDOW}, 3},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.how);
        for (int command : step.commands) Command(p.Frame(), command);
        ASSERT_TRUE(WaitChildCount(p, step.children));
        ASSERT_TRUE(p.WaitIdle());
        // Nothing between: a dialog closed would give the window the focus
        // again, and the focus places the cursor.
        Command(p.Frame(), IDM_ZOOM_IN);
        const std::vector<double> range = ActiveGraphRange(p);
        ASSERT_EQ(range.size(), 4u);
        EXPECT_NEAR((range[0] + range[1]) / 2, 0.5, 0.02);
        EXPECT_NEAR((range[2] + range[3]) / 2, 0.25, 0.02);
        EXPECT_LT(range[1] - range[0], 2);
    }
    PostMessageA(p.Frame(), WM_CLOSE, 0, 0);
    if (Box ask = p.WaitBox(20000); ask.window) p.Press(ask, IDNO);
    EXPECT_EQ(p.WaitExit(), 0u);
}

namespace {

// Keys pressed as the keyboard does, in order and let go in reverse, into
// the foreground window (the frame).
void PressKeys(HWND frame, std::initializer_list<WORD> keys) {
    SetForegroundWindow(frame);
    std::vector<INPUT> input;
    for (WORD k : keys) {
        INPUT i = {};
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = k;
        input.push_back(i);
    }
    for (auto k = keys.end(); k != keys.begin();) {
        INPUT i = {};
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = *--k;
        i.ki.dwFlags = KEYEVENTF_KEYUP;
        input.push_back(i);
    }
    SendInput(static_cast<UINT>(input.size()), input.data(), sizeof(INPUT));
}

}  // namespace

// Start (Shift+Enter) and Erase window (Shift+Del) while Save points walks
// the graph's points wait: no run inside the save's pump, and every point of
// the run before is saved.
TEST_F(AppTest, StartAndEraseDuringSavePointsAreRefusedAndTheSaveIsWhole) {
    const std::string problem = Path("many_points.vr");
    const std::string text = ManyPointsProblem(ReadFile(Source("examples/logistic.vr")));
    ASSERT_FALSE(text.empty());
    WriteFile(problem, text);
    const std::string points = Path("refused_points.txt"), temporary = points + ".vr~";
    DeleteFileA(points.c_str());
    DeleteFileA(temporary.c_str());
    Program p("/r \"" + problem + "\"");
    HWND frame = p.WaitFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(p.WaitChildren(1));
    ASSERT_TRUE(p.WaitRunOver(1200000));
    HWND graph = ChildOfClass(frame, "VR_Graph");
    ASSERT_NE(graph, nullptr);
    Activate(frame, graph);
    const LRESULT runs = p.Hook(kTestHookRunsStarted);

    ASSERT_NO_FATAL_FAILURE(SavePointsUntilTheWalk(p, points));
    PressKeys(frame, {VK_SHIFT, VK_RETURN});
    PressKeys(frame, {VK_SHIFT, VK_DELETE});
    ASSERT_TRUE(WaitCondition([&] { return p.Hook(kTestHookRecordWalks) == 0; }, 1200000));
    ASSERT_TRUE(p.WaitIdle());
    EXPECT_TRUE(Exists(points)) << "the save was abandoned";
    EXPECT_FALSE(Exists(temporary));
    EXPECT_EQ(p.Hook(kTestHookRunsStarted), runs) << "a run started inside the save";
    EXPECT_EQ(FindOf(p.Pid(), "#32770"), nullptr) << "the save was cut short";
    const std::string saved = ReadFile(points);
    // Each point after a break (an empty line): all of the 2201 x 101.
    const long lines = static_cast<long>(std::count(saved.begin(), saved.end(), '\n'));
    EXPECT_EQ(lines % 2, 0);
    EXPECT_GE(lines, 2L * 2200 * 101);

    // The same keys once the save is over: they reach the program.
    PressKeys(frame, {VK_SHIFT, VK_RETURN});
    EXPECT_TRUE(WaitCondition([&] { return p.Hook(kTestHookRunsStarted) > runs; }));
    PostMessageA(frame, WM_COMMAND, IDM_STOP, 0);
    ASSERT_TRUE(p.WaitRunning(false));
    PostMessageA(frame, WM_CLOSE, 0, 0);
    if (Box ask = p.WaitBox(20000); ask.window) p.Press(ask, IDNO);
    EXPECT_EQ(p.WaitExit(), 0u);
}

// A save killed halfway leaves, beside the problem, a temporary file named
// after it, and the problem whole.
TEST_F(AppTest, ASaveKilledHalfwayLeavesItsTemporaryFileNamedAfterTheProblem) {
    const std::string problem = Path("killed.vr"), temporary = problem + ".vr~";
    WriteFile(problem, DecayProblem(2, ""));
    DeleteFileA(temporary.c_str());
    const std::string before = ReadFile(problem);
    {
        Program p("\"" + problem + "\"");
        ASSERT_NE(p.WaitFrame(), nullptr);
        ASSERT_TRUE(p.WaitChildren(2));
        ASSERT_EQ(p.Hook(kTestHookDiskFull, 1), 1);
        PostMessageA(p.Frame(), WM_COMMAND, IDM_SAVE, 0);
        // The write stopped halfway; the box waits, and the program is
        // ended there as a kill would.
        Box full = p.WaitBox();
        ASSERT_NE(full.window, nullptr);
    }
    EXPECT_TRUE(Exists(temporary));
    EXPECT_EQ(ReadFile(problem), before);
    WIN32_FIND_DATAA found;
    HANDLE f = FindFirstFileA(Path("VRS*.tmp").c_str(), &found);
    EXPECT_EQ(f, INVALID_HANDLE_VALUE) << found.cFileName;
    if (f != INVALID_HANDLE_VALUE) FindClose(f);
    DeleteFileA(temporary.c_str());
}

// A name of 257 characters, which the system takes, has no room for the
// temporary name made by adding to it: Save as goes through a short name
// in the same folder, replaces the older file in one step, and leaves a
// file that had that short name as it was.
TEST_F(AppTest, SaveAsTakesANameWithNoRoomForATemporaryNameMadeFromIt) {
    const std::string problem = ScratchPath("decay.vr"), copy = ScratchPath("copy.vr");
    WriteFile(problem, DecayProblem(2, ""));
    const std::string folder = ScratchPath(std::string(100, 'f')) + "\\";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    const std::string name = folder + std::string(257 - folder.size() - 3, 'n') + ".vr", theirs = folder + "~";
    ASSERT_EQ(name.size(), 257u);
    WriteFile(name, "old");
    WriteFile(theirs, "theirs");
    ASSERT_EQ(ReadFile(name), "old");
    Program p("\"" + problem + "\"");
    HWND frame = p.WaitFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(p.WaitChildren(2));
    PostMessageA(frame, WM_COMMAND, IDM_SAVE_AS, 0);
    ASSERT_TRUE(AnswerFileDialog(p, name));
    Box overwrite = p.WaitBox();
    ASSERT_NE(overwrite.window, nullptr);
    EXPECT_EQ(overwrite.caption, "Vantorel") << overwrite.text;
    p.Press(overwrite, IDOK);
    ASSERT_TRUE(WaitGoneOrHidden(overwrite.window));
    ASSERT_TRUE(WaitCondition([&] { return ReadFile(name) != "old" || FindOf(p.Pid(), "#32770"); }));
    Box refused = p.WaitBox(1000);
    ASSERT_EQ(refused.window, nullptr) << refused.caption << ": " << refused.text;
    EXPECT_EQ(ReadFile(theirs), "theirs");
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE f = FindFirstFileA((folder + "*").c_str(), &found);
    for (bool more = f != INVALID_HANDLE_VALUE; more; more = FindNextFileA(f, &found))
        if (std::strcmp(found.cFileName, ".") && std::strcmp(found.cFileName, "..")) names.push_back(found.cFileName);
    if (f != INVALID_HANDLE_VALUE) FindClose(f);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{name.substr(folder.size()), "~"})) << "no temporary file stays";

    // What the long name got is the problem whole, as a name with room saves it.
    PostMessageA(frame, WM_COMMAND, IDM_SAVE_AS, 0);
    ASSERT_TRUE(AnswerFileDialog(p, copy));
    ASSERT_TRUE(WaitTitleHas(p, "copy.vr"));
    EXPECT_EQ(ReadFile(name), ReadFile(copy));
    PostMessageA(frame, WM_CLOSE, 0, 0);
    if (Box ask = p.WaitBox(20000); ask.window) p.Press(ask, IDNO);
    EXPECT_EQ(p.WaitExit(), 0u);
}


// ---- An element's text corrected while it is drawn, and window pastes
// that fail

namespace {

// A 2-curve made through Draw > New element with a bracket missing: the
// Compiler Error the redraw shows takes the correction once, and the
// element, the Edit element dialog and the saved file hold it.
TEST_F(AppTest, AnElementsTextCorrectedInTheCompilerErrorIsTheOneItKeepsAndSaves) {
    const std::string problem = Path("decay.vr"), saved = Path("corrected.vr");
    WriteFile(problem, DecayProblem(2, ""));
    DeleteFileA(saved.c_str());
    Program p("\"" + problem + "\"");
    HWND frame = p.WaitFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(p.WaitChildren(2));
    const int curve2 = 5;  // the kinds' place in the list
    Box element;
    ASSERT_NO_FATAL_FAILURE(OpenNewElement(p, curve2, &element));
    const std::pair<int, const char *> fields[] = {
        {IDC_ELEMENT_TEXT1, "cos(t"}, {IDC_ELEMENT_TEXT2, "sin(t)"}, {IDC_ELEMENT_END, "6.3"}};
    for (const auto &f : fields)
        SendDlgItemMessageA(element.window, f.first, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(f.second));
    p.Press(element, IDOK);
    Box error = p.WaitBox(120000, element.window);
    ASSERT_NE(error.window, nullptr);
    EXPECT_EQ(Text(GetDlgItem(error.window, IDC_COMPILE_MESSAGE)), ") expected");
    EXPECT_EQ(Text(GetDlgItem(error.window, IDC_COMPILE_TEXT)), "cos(t");
    SendDlgItemMessageA(error.window, IDC_COMPILE_TEXT, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("cos(t)"));
    p.Press(error, IDOK);
    ASSERT_TRUE(WaitGoneOrHidden(error.window));
    WaitCondition([&] { return p.Hook(kTestHookIdle) == 1 || FindOf(p.Pid(), "#32770"); }, 120000);
    Box second = p.WaitBox(2000);
    ASSERT_EQ(second.window, nullptr) << "asked again: " << second.caption << " / "
                                      << Text(GetDlgItem(second.window, IDC_COMPILE_TEXT));

    PostMessageA(frame, WM_COMMAND, IDM_EDIT_ELEMENT, 0);
    Box edit = p.WaitBox(60000);
    ASSERT_NE(edit.window, nullptr);
    EXPECT_EQ(Text(GetDlgItem(edit.window, IDC_ELEMENT_TEXT1)), "cos(t)");
    p.Press(edit, IDCANCEL);
    ASSERT_TRUE(WaitGoneOrHidden(edit.window));

    PostMessageA(frame, WM_COMMAND, IDM_SAVE_AS, 0);
    ASSERT_TRUE(AnswerFileDialog(p, saved));
    ASSERT_TRUE(WaitTitleHas(p, "corrected.vr"));
    const std::string text = ReadFile(saved);
    EXPECT_NE(text.find("Graphics element = 2-curve\r\ncos(t)\r\nsin(t)\r\n"), std::string::npos) << text;
    PostMessageA(frame, WM_CLOSE, 0, 0);
    if (Box ask = p.WaitBox(20000); ask.window) p.Press(ask, IDNO);
    EXPECT_EQ(p.WaitExit(), 0u);
}

// A graph-window section with a bad value, pasted after a run, is refused
// with its line, whichever answer the user gives; the run's graph keeps
// every point, and the problem is as unchanged as it was. A header that
// names the graph by its handle, as All settings shows it, is no placement:
// the paste makes a window of its own, failed or not, and never takes the
// graph.
TEST_F(AppTest, AFailedWindowPasteLeavesTheGraphAndItsPointsAsTheyWere) {
    const std::string problem = Path("decay.vr");
    WriteFile(problem, DecayProblem(2, ""));
    const UINT windowFormat = RegisterClipboardFormatA("Vantorel window");
    Program p("/r \"" + problem + "\"");
    HWND frame = p.WaitFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(p.WaitRunOver());
    HWND graph = ChildOfClass(frame, "VR_Graph");
    ASSERT_NE(graph, nullptr);
    Activate(frame, graph);
    ASSERT_TRUE(p.WaitIdle());
    const LRESULT points = p.Hook(kTestHookDisplayPoints, reinterpret_cast<LPARAM>(graph));
    ASSERT_GT(points, 0);
    const LRESULT changed = p.Hook(kTestHookProblemChanged);
    const std::string title = Text(graph);
    char handle[16];
    std::snprintf(handle, sizeof handle, "%X", static_cast<unsigned>(reinterpret_cast<UINT_PTR>(graph)));
    auto section = [](const std::string &header, const char *lines) {
        return ";\r\n[Graphics window] = " + header + "\r\n" + lines;
    };
    for (const std::string &header : {std::string("0,0,0.5,0.5,0"), std::string(handle)}) {
        for (int answer : {IDNO, IDYES}) {
            PutClipboardText(windowFormat, section(header, "Title = bad\r\nMin. X = abc\r\n"));
            PostMessageA(frame, WM_COMMAND, IDM_PASTE_WINDOW, 0);
            Box error = p.WaitBox(60000);
            ASSERT_NE(error.window, nullptr) << header << " " << answer;
            EXPECT_NE(error.text.find("Error in problem line #4"), std::string::npos) << error.text;
            p.Press(error, answer);
            ASSERT_TRUE(WaitGoneOrHidden(error.window));
            ASSERT_TRUE(p.WaitIdle());
            ASSERT_TRUE(IsWindow(graph)) << header << " " << answer;
            EXPECT_EQ(Text(graph), title) << header << " " << answer;
            EXPECT_EQ(p.Hook(kTestHookChildCount), 2) << header << " " << answer;
            EXPECT_EQ(Children(frame).size(), 2u) << header << " " << answer;
            EXPECT_EQ(p.Hook(kTestHookDisplayPoints, reinterpret_cast<LPARAM>(graph)), points) << header << " " << answer;
            EXPECT_EQ(p.Hook(kTestHookProblemChanged), changed) << header << " " << answer;
        }
    }
    PutClipboardText(windowFormat, section(handle, "Title = good\r\n"));
    PostMessageA(frame, WM_COMMAND, IDM_PASTE_WINDOW, 0);
    ASSERT_TRUE(WaitChildCount(p, 3));
    ASSERT_TRUE(p.WaitIdle());
    EXPECT_EQ(Text(graph), title);
    EXPECT_EQ(p.Hook(kTestHookDisplayPoints, reinterpret_cast<LPARAM>(graph)), points);
    EXPECT_TRUE(WaitCondition([&] {
        for (HWND child : Children(frame))
            if (child != graph && Text(child) == "good") return true;
        return false;
    }));
    PostMessageA(frame, WM_CLOSE, 0, 0);
    if (Box ask = p.WaitBox(20000); ask.window) p.Press(ask, IDNO);
    EXPECT_EQ(p.WaitExit(), 0u);
}

}  // namespace

// ---- A graph settings dialog opened while a run waits at a pause

namespace {

// Each point of the run waits for a key. The Graphics format dialog opened
// at one of those waits holds the run until it closes, so no point is added
// meanwhile; a repaint of the graph in between (the dialog moved off the
// window) leaves the grid pen in the window's context, and OK copies back
// the pen of before. The graph is repainted before the run goes on: its
// next points are drawn in the drawing pen, and the display list holds
// every point the run produced.
TEST_F(AppTest, AGraphFormatDialogOpenDuringARunKeepsThePenAndEveryPoint) {
    std::string text = DecayProblem(4, Path("decay.double"));
    auto replace = [&](const std::string &from, const std::string &to) {
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    };
    replace("Step                      = 0.25\r\n", "Step                      = 0.25\r\nPause                     = -1\r\n");
    replace("Max. Y                = 1\r\n",
            "Max. Y                = 1\r\nAxes location         = 0 0.9 100 0.9\r\nDrawing color         = FF\r\n"
            "Drawing width         = 2\r\nGrid color            = FF00\r\nGrid width            = 0\r\n"
            "Capture               = -1\r\n");
    const std::string problem = Path("paused.vr");
    WriteFile(problem, text);
    Program p("/r \"" + problem + "\"");
    HWND frame = p.WaitFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(p.WaitChildren(2));
    ASSERT_TRUE(p.WaitRunning(true));
    HWND graph = ChildOfClass(frame, "VR_Graph");
    ASSERT_NE(graph, nullptr);
    Activate(frame, graph);
    auto points = [&] { return p.Hook(kTestHookDisplayPoints, reinterpret_cast<LPARAM>(graph)); };
    // One key, one more point.
    auto step = [&] {
        const LRESULT before = points();
        PostMessageA(frame, WM_KEYDOWN, VK_SPACE, 0);
        return WaitCondition([&] { return points() > before; }, 120000);
    };
    auto red = [](DWORD rgb) { return rgb == 0xFF0000; };
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(step()) << i;

    PostMessageA(frame, WM_COMMAND, IDM_GRAPHICS_FORMAT, 0);
    Box format = p.WaitBox(60000);
    ASSERT_NE(format.window, nullptr);
    RECT g;
    GetWindowRect(graph, &g);
    SetWindowPos(format.window, nullptr, g.right + 20, g.bottom + 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    const LRESULT held = points();
    InvalidateRect(graph, nullptr, FALSE);
    ASSERT_TRUE(WaitCondition([&] { return !GetUpdateRect(graph, nullptr, FALSE); }));
    EXPECT_EQ(points(), held);
    p.Press(format, IDOK);
    ASSERT_TRUE(WaitGoneOrHidden(format.window));

    const int redBefore = CountClientPixels(graph, red);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(step()) << i;
    const int redAfter = CountClientPixels(graph, red);
    EXPECT_GT(redAfter, redBefore + 20) << "drawn in another pen: " << redBefore << " " << redAfter;

    for (DWORD t0 = GetTickCount(); GetTickCount() - t0 < 240000 && p.Hook(kTestHookRunning) == 1; Sleep(200))
        PostMessageA(frame, WM_KEYDOWN, VK_SPACE, 0);
    ASSERT_TRUE(p.WaitRunning(false));
    const std::string data = ReadFile(Path("decay.double"));
    ASSERT_EQ(data.size() % 8, 0u);
    std::vector<double> v(data.size() / 8);
    std::memcpy(v.data(), data.data(), data.size());
    const LRESULT produced = std::count_if(v.begin(), v.end(), [](double d) { return !std::isnan(d); }) / 2;
    EXPECT_EQ(produced, 17);
    EXPECT_EQ(points(), produced);
    Command(frame, IDM_REFRESH_WINDOW);
    ASSERT_TRUE(p.WaitIdle());
    EXPECT_EQ(points(), produced);
    PostMessageA(frame, WM_CLOSE, 0, 0);
    if (Box ask = p.WaitBox(20000); ask.window) p.Press(ask, IDNO);
    EXPECT_EQ(p.WaitExit(), 0u);
}

}  // namespace

// ---- Problem texts too long for the editor, numbers refused in Save points.

namespace {

// A folder of the test's own in the temporary folder, made anew.
std::string OwnTempFolder(const std::string &name) {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    const std::string folder = std::string(temp) + "vr_" + name + "_" + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

void RemoveOwnTempFolder(const std::string &folder) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do DeleteFileA((folder + found.cFileName).c_str());
        while (FindNextFileA(search, &found));
        FindClose(search);
    }
    RemoveDirectoryA(folder.c_str());
}

// The control that has the keyboard focus in the thread of window.
HWND FocusOf(HWND window) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
    return info.hwndFocus;
}

}  // namespace

// A NaN or an infinity typed as the distance or a side of the rectangle is
// refused as in every other dialog: the box says why, the field has the
// focus, the dialog stays open and nothing is written; numbers then save.
TEST_F(AppTest, SavePointsRefusesNumbersThatAreNotFiniteAndKeepsItsDialogOpen) {
    const std::string folder = OwnTempFolder("save_points_nan");
    const std::string problem = folder + "decay.vr", points = folder + "points.txt";
    WriteFile(problem, DecayProblem(2, ""));
    {
        Program p("/r \"" + problem + "\"");
        HWND frame = p.WaitFrame();
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(p.WaitChildren(2));
        ASSERT_TRUE(p.WaitRunOver());
        HWND graph = ChildOfClass(frame, "VR_Graph");
        ASSERT_NE(graph, nullptr);
        Activate(frame, graph);
        ASSERT_TRUE(p.WaitIdle());

        PostMessageA(frame, WM_COMMAND, IDM_SAVE_POINTS, 0);
        Box dialog = p.WaitBox();
        ASSERT_NE(dialog.window, nullptr);
        auto set = [&](int id, const char *text) {
            SendMessageA(GetDlgItem(dialog.window, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
        };
        set(IDC_SAVE_POINTS_FILE, points.c_str());
        SendMessageA(GetDlgItem(dialog.window, IDC_SAVE_POINTS_CLIP), BM_SETCHECK, BST_CHECKED, 0);
        const struct {
            int control;
            const char *text;
        } cases[] = {
            {IDC_SAVE_POINTS_DISTANCE, "nan"},
            {IDC_SAVE_POINTS_X_MIN, "nan"},
            {IDC_SAVE_POINTS_Y_MAX, "-inf"},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(std::to_string(c.control) + " " + c.text);
            set(IDC_SAVE_POINTS_DISTANCE, "0");
            set(IDC_SAVE_POINTS_X_MIN, "0");
            set(IDC_SAVE_POINTS_Y_MAX, "1");
            set(c.control, c.text);
            p.Press(dialog, IDOK);
            Box refusal = p.WaitBox(60000, dialog.window);
            ASSERT_NE(refusal.window, nullptr);
            EXPECT_NE(refusal.text.find(std::string("\"") + c.text + "\" is not a finite number."),
                      std::string::npos)
                << refusal.text;
            p.Press(refusal, IDOK);
            ASSERT_TRUE(WaitGoneOrHidden(refusal.window));
            HWND field = GetDlgItem(dialog.window, c.control);
            EXPECT_TRUE(WaitCondition([&] { return FocusOf(dialog.window) == field; }));
            EXPECT_TRUE(IsWindowVisible(dialog.window));
            EXPECT_FALSE(Exists(points));
        }
        set(IDC_SAVE_POINTS_DISTANCE, "0");
        set(IDC_SAVE_POINTS_X_MIN, "0");
        set(IDC_SAVE_POINTS_Y_MAX, "1");
        p.Press(dialog, IDOK);
        ASSERT_TRUE(WaitGoneOrHidden(dialog.window));
        ASSERT_TRUE(WaitFile(points));
        ASSERT_TRUE(p.WaitIdle());
        // x = exp(-t) on [0, 2]: every listed point lies in the rectangle.
        const std::string saved = ReadFile(points);
        EXPECT_GE(CountOf(saved, "\n"), 9u) << saved;
        EXPECT_TRUE(p.Alive());
        PostMessageA(frame, WM_CLOSE, 0, 0);
        if (Box ask = p.WaitBox(20000); ask.window) p.Press(ask, IDNO);
        EXPECT_EQ(p.WaitExit(), 0u);
    }
    RemoveOwnTempFolder(folder);
}

// A problem whose first equation is longer than the All settings editor
// takes, as a whole text or as one line: at the line error, Yes refuses the
// editor at once with a message that gives the text's length, or the line's
// number and length; the program answers and the file stays. A line just
// within opens. A line of a megabyte once held the program for many minutes
// while the control laid it out.
TEST_F(AppTest, AProblemTextBeyondTheEditorsLimitsIsRefusedWithAMessageNotOpened) {
    const std::string lorenz = ReadFile(Source("examples/lorenz.vr"));
    const std::string first = "sigma*(y-x)\r\n";
    const size_t at = lorenz.find(first);
    ASSERT_NE(at, std::string::npos);
    ASSERT_NE(lorenz.find("[Notes]\r\n"), std::string::npos);
    const size_t line = CountOf(lorenz.substr(0, at), "\r\n") + 1;
    enum Outcome { kWholeRefused, kLineRefused, kOpens };
    const struct {
        size_t length;
        Outcome outcome;
    } cases[] = {
        {0x100001, kWholeRefused},
        {1000000, kLineRefused},
        {20481, kLineRefused},
        {20480, kOpens},
    };
    const std::string folder = OwnTempFolder("editor_limit");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.length);
        const std::string problem = folder + "long.vr";
        std::string equation = "sigma*(y-x)";
        while (equation.size() + 4 <= c.length) equation += "+0*x";
        equation.resize(c.length, ' ');
        std::string text = lorenz;
        // A line no table takes: a line error also where the equation is read whole.
        text.insert(text.find("[Notes]\r\n"), "Not a key of any table\r\n");
        text.replace(at, first.size() - 2, equation);
        WriteFile(problem, text);
        {
            Program p("\"" + problem + "\"");
            Box error = p.WaitBox();
            ASSERT_NE(error.window, nullptr);
            EXPECT_NE(error.text.find("Error in problem line #"), std::string::npos) << error.text;
            p.Press(error, IDYES);
            ASSERT_TRUE(WaitGoneOrHidden(error.window));
            if (c.outcome == kOpens) {
                HWND editor = WaitEditor(p.Pid(), nullptr, 600000);
                ASSERT_NE(editor, nullptr);
                HWND control = FindWindowExA(editor, nullptr, "RICHEDIT", nullptr);
                ASSERT_NE(control, nullptr);
                EXPECT_EQ(Text(control), text);
                PostMessageA(editor, WM_COMMAND, IDM_EDITOR_ABANDON, 0);
                ASSERT_TRUE(WaitGone(editor, 600000));
            } else {
                Box refused = p.WaitBox(120000, error.window);
                ASSERT_NE(refused.window, nullptr);
                const std::string expected =
                    c.outcome == kWholeRefused
                        ? "The text has " + std::to_string(text.size()) +
                              " characters, more than the 1048576 the editor holds."
                        : "Line " + std::to_string(line) + " of the text has " + std::to_string(c.length) +
                              " characters, more than the 20480 the editor shows in one line.";
                EXPECT_NE(refused.text.find(expected), std::string::npos) << refused.text;
                EXPECT_EQ(EditorsOf(p.Pid()), 0);
                p.Press(refused, IDOK);
                ASSERT_TRUE(WaitGoneOrHidden(refused.window));
            }
            ASSERT_NE(p.WaitFrame(), nullptr);
            ASSERT_TRUE(p.WaitIdle());
            EXPECT_EQ(EditorsOf(p.Pid()), 0);
            PostMessageA(p.Frame(), WM_CLOSE, 0, 0);
            if (Box ask = p.WaitBox(20000); ask.window) p.Press(ask, IDNO);
            EXPECT_EQ(p.WaitExit(), 0u);
        }
        EXPECT_EQ(ReadFile(problem), text);
    }
    RemoveOwnTempFolder(folder);
}

// Every other way a line too long for the editor comes in is refused with
// its number and length, before the control takes it, and the editor keeps
// its text: the held notes, the whole problem in All settings, a file
// opened in the editor, and a paste, whose line joins the text before and
// after the selection (by the command and by Ctrl+V). A paste that makes a
// line just within is taken.
TEST_F(AppTest, ALineTooLongForTheEditorIsRefusedHoweverItComesIn) {
    const std::string folder = OwnTempFolder("editor_line");
    const std::string problem = folder + "decay.vr", file = folder + "long.txt";
    const std::string longLine(20481, 'n');
    WriteFile(problem, DecayProblem(2, "") + "[Notes]\r\nShort\r\n" + longLine + "\r\n");
    WriteFile(file, "One\r\nTwo\r\n" + longLine + "\r\nFour\r\n");
    const std::string beyond = " characters, more than the 20480 the editor shows in one line.";
    {
        Program p("\"" + problem + "\"");
        ASSERT_NE(p.WaitFrame(), nullptr);
        ASSERT_TRUE(p.WaitChildren(2));
        ASSERT_TRUE(p.WaitIdle());
        const LRESULT changed = p.Hook(kTestHookProblemChanged);
        for (int command : {IDM_NOTES, IDM_ALL_SETTINGS}) {
            SCOPED_TRACE(command);
            PostMessageA(p.Frame(), WM_COMMAND, command, 0);
            Box refused = p.WaitBox();
            ASSERT_NE(refused.window, nullptr);
            EXPECT_NE(refused.text.find(" of the text has 20481" + beyond), std::string::npos) << refused.text;
            if (command == IDM_NOTES) {
                EXPECT_EQ(refused.text.find("Line 2 of"), 0u) << refused.text;
            }
            EXPECT_EQ(EditorsOf(p.Pid()), 0);
            p.Press(refused, IDOK);
            ASSERT_TRUE(WaitGoneOrHidden(refused.window));
            ASSERT_TRUE(p.WaitIdle());
            EXPECT_EQ(EditorsOf(p.Pid()), 0);
        }
        EXPECT_EQ(p.Hook(kTestHookProblemChanged), changed);
        PostMessageA(p.Frame(), WM_CLOSE, 0, 0);
        if (Box ask = p.WaitBox(20000); ask.window) p.Press(ask, IDNO);
        EXPECT_EQ(p.WaitExit(), 0u);
    }
    WriteFile(problem, DecayProblem(2, ""));
    {
        Program p("\"" + problem + "\"");
        ASSERT_NE(p.WaitFrame(), nullptr);
        ASSERT_TRUE(p.WaitChildren(2));
        HWND editor = nullptr;
        HWND control = OpenEditorControl(p, IDM_NOTES, &editor);
        ASSERT_NE(control, nullptr);
        TypeInto(control, "0123456789");

        PostMessageA(editor, WM_COMMAND, IDM_OPEN, 0);
        ASSERT_TRUE(AnswerFileDialog(p, file));
        Box refused = p.WaitBox();
        ASSERT_NE(refused.window, nullptr);
        EXPECT_NE(refused.text.find("Line 3 of the text has 20481" + beyond), std::string::npos) << refused.text;
        p.Press(refused, IDOK);
        ASSERT_TRUE(WaitGoneOrHidden(refused.window));
        ASSERT_TRUE(p.WaitIdle());
        EXPECT_EQ(Text(control), "0123456789");

        // Pasted at column 6 of the one line "0123456789": five characters
        // before, five after.
        const struct {
            std::string text;
            bool byKeys;
            unsigned line;
        } pastes[] = {
            {std::string(20471, 'p'), false, 1},
            {"ab\r\n" + std::string(20476, 'p'), false, 2},
            {std::string(20471, 'p'), true, 1},
        };
        for (const auto &paste : pastes) {
            SCOPED_TRACE(std::to_string(paste.line) + (paste.byKeys ? " keys" : " command"));
            PutClipboardText(CF_TEXT, paste.text);
            SendMessageA(control, EM_SETSEL, 5, 5);
            if (paste.byKeys) PressKeys(editor, {VK_CONTROL, 'V'});
            else PostMessageA(editor, WM_COMMAND, IDM_EDIT_PASTE, 0);
            refused = p.WaitBox();
            ASSERT_NE(refused.window, nullptr);
            EXPECT_NE(refused.text.find("Pasted, line " + std::to_string(paste.line) +
                                        " would have 20481 characters, more than the 20480"),
                      std::string::npos)
                << refused.text;
            p.Press(refused, IDOK);
            ASSERT_TRUE(WaitGoneOrHidden(refused.window));
            ASSERT_TRUE(p.WaitIdle());
            EXPECT_EQ(Text(control), "0123456789");
        }
        PutClipboardText(CF_TEXT, std::string(20470, 'p'));
        SendMessageA(control, EM_SETSEL, 5, 5);
        PostMessageA(editor, WM_COMMAND, IDM_EDIT_PASTE, 0);
        ASSERT_TRUE(WaitCondition([&] { return Text(control).size() == 20480; }, 600000));
        EXPECT_EQ(Text(control), "01234" + std::string(20470, 'p') + "56789");
        EXPECT_EQ(FindOf(p.Pid(), "#32770"), nullptr);
        PostMessageA(editor, WM_COMMAND, IDM_EDITOR_ABANDON, 0);
        ASSERT_TRUE(WaitGone(editor, 600000));
        PostMessageA(p.Frame(), WM_CLOSE, 0, 0);
        if (Box ask = p.WaitBox(20000); ask.window) p.Press(ask, IDNO);
        EXPECT_EQ(p.WaitExit(), 0u);
    }
    RemoveOwnTempFolder(folder);
}

// ---- A problem read only in part, print mode on a newer file, and the
// editors when their problem goes

namespace {

// The box the program shows next, answered; its text.
std::string AnswerNextBox(Program &p, int answer) {
    Box box = p.WaitBox(60000);
    EXPECT_NE(box.window, nullptr);
    if (!box.window) return "";
    p.Press(box, answer);
    EXPECT_TRUE(WaitGoneOrHidden(box.window));
    return box.text;
}

}  // namespace

// A file whose reading stopped at a line error is not replaced by the part
// read unless the user agrees: a plain Save asks, naming the file; No goes
// to Save as. Once the file holds the problem whole (Yes, Save as, or the
// text corrected in All Settings and read whole), Save is plain again.
TEST_F(AppTest, SaveOfAProblemReadOnlyInPartAsksBeforeItReplacesTheFile) {
    const std::string partial = Path("partial.vr"), other = Path("partial-other.vr"), nul = Path("leading-nuls.vr");
    const std::string retarded = "Retarded points           = 1\r\n";
    const std::string partialText =
        Replaced(DecayProblem(2, ""), retarded, retarded + "Future key = 1\r\n") + "[Notes]\r\nKept notes.\r\n";
    const std::string nulText = std::string(4, '\0') + DecayProblem(2, "");
    WriteFile(partial, partialText);
    WriteFile(nul, nulText);
    DeleteFileA(other.c_str());
    auto plainSave = [](Program &p, const std::string &file) {
        DeleteFileA(file.c_str());
        PostMessageA(p.Frame(), WM_COMMAND, IDM_SAVE, 0);
        EXPECT_TRUE(WaitFile(file)) << file;
        EXPECT_TRUE(p.WaitIdle());
        EXPECT_EQ(FindOf(p.Pid(), "#32770"), nullptr) << "a plain Save asked";
    };
    {
        Program p("\"" + partial + "\"");
        EXPECT_NE(AnswerNextBox(p, IDNO).find("Error in problem line #"), std::string::npos);
        ASSERT_NE(p.WaitFrame(), nullptr);
        ASSERT_TRUE(p.WaitIdle());
        PostMessageA(p.Frame(), WM_COMMAND, IDM_SAVE, 0);
        const std::string asked = AnswerNextBox(p, IDNO);
        EXPECT_NE(asked.find(partial), std::string::npos) << asked;
        EXPECT_NE(asked.find("Replace the file anyway?"), std::string::npos) << asked;
        CancelFileDialog(p, "Save as");
        ASSERT_TRUE(p.WaitIdle());
        EXPECT_EQ(ReadFile(partial), partialText);

        PostMessageA(p.Frame(), WM_COMMAND, IDM_SAVE, 0);
        EXPECT_NE(AnswerNextBox(p, IDYES).find(partial), std::string::npos);
        ASSERT_TRUE(p.WaitIdle());
        EXPECT_EQ(ReadFile(partial).find("Future key"), std::string::npos);
        plainSave(p, partial);

        // Read again in part: No, and Save as under another name; Save then
        // writes there without a question, and the first file stays.
        WriteFile(partial, partialText);
        DropFile(p, partial);
        EXPECT_NE(AnswerNextBox(p, IDNO).find("Error in problem line #"), std::string::npos);
        ASSERT_TRUE(p.WaitIdle());
        PostMessageA(p.Frame(), WM_COMMAND, IDM_SAVE, 0);
        EXPECT_NE(AnswerNextBox(p, IDNO).find(partial), std::string::npos);
        AnswerFileDialog(p, "Save as", other);
        ASSERT_TRUE(WaitFile(other));
        ASSERT_TRUE(p.WaitIdle());
        plainSave(p, other);
        EXPECT_EQ(ReadFile(partial), partialText);
        PostMessageA(p.Frame(), WM_CLOSE, 0, 0);
        EXPECT_EQ(p.WaitExit(), 0u);
    }
    {
        // Nothing read: Yes opens All Settings on the whole text; the empty
        // problem does not replace the file unasked.
        Program p("\"" + nul + "\"");
        const std::string error = AnswerNextBox(p, IDYES);
        EXPECT_NE(error.find("Error in problem line #1\n"), std::string::npos) << error;
        HWND editor = WaitEditor(p.Pid());
        ASSERT_NE(editor, nullptr);
        HWND control = FindWindowExA(editor, nullptr, "RICHEDIT", nullptr);
        ASSERT_NE(control, nullptr);
        ASSERT_NE(p.WaitFrame(), nullptr);
        ASSERT_TRUE(p.WaitIdle());
        PostMessageA(p.Frame(), WM_COMMAND, IDM_SAVE, 0);
        EXPECT_NE(AnswerNextBox(p, IDNO).find(nul), std::string::npos);
        CancelFileDialog(p, "Save as");
        ASSERT_TRUE(p.WaitIdle());
        EXPECT_EQ(ReadFile(nul), nulText);

        // The text corrected there and accepted is read whole: a whole problem.
        TypeInto(control, DecayProblem(2, ""));
        PostMessageA(editor, WM_COMMAND, IDM_EXIT, 0);
        ASSERT_TRUE(WaitGone(editor));
        ASSERT_TRUE(p.WaitChildren(2));
        ASSERT_TRUE(p.WaitIdle());
        plainSave(p, nul);
        const std::string saved = ReadFile(nul);
        EXPECT_EQ(saved.find('\0'), std::string::npos);
        EXPECT_NE(saved.find("Title                 = Decay graph"), std::string::npos) << saved;
        PostMessageA(p.Frame(), WM_CLOSE, 0, 0);
        if (Box ask = p.WaitBox(20000); ask.window) p.Press(ask, IDNO);
        EXPECT_EQ(p.WaitExit(), 0u);
    }
}

// "/p" on a file of a newer version prints its text as it stands: nobody
// is there to answer a question.
TEST_F(AppTest, PrintModePrintsANewerFileAsItStandsWithoutAQuestion) {
    ASSERT_TRUE(InstallTestPrinter(VR_SOURCE_DIR));
    DeleteFileA(kPortFile);
    const std::string newer = Path("newer-print.vr");
    const std::string text = Replaced(DecayProblem(2, ""), "Version = 200", "Version: 999");
    WriteFile(newer, text);
    Program p("/p \"" + newer + "\"");
    std::string asked;
    WaitCondition([&] {
        if (!p.Alive()) return true;
        Box box;
        if (!(box.window = FindOf(p.Pid(), "#32770")) || !IsWindowVisible(box.window)) return false;
        EnumChildWindows(box.window, ReadBoxChild, reinterpret_cast<LPARAM>(&box));
        if (box.text.find("newer is required") == std::string::npos) return false;
        asked = box.text;
        p.Press(box, IDNO);
        return true;
    }, 240000);
    EXPECT_EQ(asked, "");
    EXPECT_EQ(p.WaitExit(), 0u);
    ASSERT_TRUE(WaitForFile(kPortFile));
    EXPECT_EQ(ReadFile(newer), text);
    if (GhostscriptInstalled()) {
        const std::string printed = ExtractText(kPortFile);
        EXPECT_NE(printed.find("Version: 999"), std::string::npos) << printed;
        EXPECT_NE(printed.find("Decay graph"), std::string::npos) << printed;
    }
}

// Edits typed in the two editors belong to the problem they were typed
// for: opening another problem, or making one of another dimension, drops
// them before any question of the load (no editor is left to apply them
// to the new problem).
TEST_F(AppTest, OpeningOrRemakingAProblemDropsTheEditorsPendingEdits) {
    const std::string problem = Path("decay.vr"), newer = Path("newer-decay.vr");
    WriteFile(problem, DecayProblem(2, ""));
    WriteFile(newer, Replaced(Replaced(DecayProblem(2, ""), "Version = 200", "Version = 999"), "Decay graph",
                              "Newer graph"));
    Program p("\"" + problem + "\"");
    ASSERT_NE(p.WaitFrame(), nullptr);
    ASSERT_TRUE(p.WaitChildren(2));
    auto openEditorsWithEdits = [&] {
        PostMessageA(p.Frame(), WM_COMMAND, IDM_NOTES, 0);
        HWND notes = WaitEditor(p.Pid());
        ASSERT_NE(notes, nullptr);
        PostMessageA(p.Frame(), WM_COMMAND, IDM_ALL_SETTINGS, 0);
        HWND settings = WaitEditor(p.Pid(), notes);
        ASSERT_NE(settings, nullptr);
        for (HWND editor : {notes, settings}) {
            HWND control = FindWindowExA(editor, nullptr, "RICHEDIT", nullptr);
            ASSERT_NE(control, nullptr);
            TypeInto(control, Replaced(Text(control), "Decay graph", "Typed graph") + "Typed notes");
        }
        ASSERT_EQ(EditorsOf(p.Pid()), 2);
    };

    ASSERT_NO_FATAL_FAILURE(openEditorsWithEdits());
    DropFile(p, newer);
    Box ask = p.WaitBox();
    ASSERT_NE(ask.window, nullptr);
    EXPECT_NE(ask.text.find("newer is required"), std::string::npos) << ask.text;
    EXPECT_EQ(EditorsOf(p.Pid()), 0) << "an editor could still apply its text during the question";
    p.Press(ask, IDYES);
    ASSERT_TRUE(WaitTitleHas(p, "newer-decay.vr"));
    ASSERT_TRUE(p.WaitIdle());
    EXPECT_EQ(EditorsOf(p.Pid()), 0);
    EXPECT_EQ(p.Hook(kTestHookChildCount), 2);
    EXPECT_NE(ChildOfClass(p.Frame(), "VR_Graph"), nullptr);
    if (HWND graph = ChildOfClass(p.Frame(), "VR_Graph")) {
        EXPECT_EQ(Text(graph), "Newer graph");
    }

    // A new dimension makes a new problem: the editors' text of the old one
    // goes with it.
    ASSERT_NO_FATAL_FAILURE(openEditorsWithEdits());
    ASSERT_EQ(p.Hook(kTestHookProblemChanged), 0);
    PostMessageA(p.Frame(), WM_COMMAND, IDM_TYPE, 0);
    Box type = p.WaitBox(60000);
    ASSERT_NE(type.window, nullptr);
    EXPECT_EQ(type.caption, "Dynamical System Type");
    SendMessageA(GetDlgItem(type.window, IDC_TYPE_DIMENSION), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("3"));
    p.Press(type, IDOK);
    ASSERT_TRUE(WaitGoneOrHidden(type.window));
    ASSERT_TRUE(p.WaitIdle());
    EXPECT_EQ(EditorsOf(p.Pid()), 0);
    PostMessageA(p.Frame(), WM_COMMAND, IDM_NOTES, 0);
    HWND notes = WaitEditor(p.Pid());
    ASSERT_NE(notes, nullptr);
    HWND control = FindWindowExA(notes, nullptr, "RICHEDIT", nullptr);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(Text(control).find("Typed notes"), std::string::npos);
    PostMessageA(p.Frame(), WM_CLOSE, 0, 0);
    if (Box bye = p.WaitBox(20000); bye.window) p.Press(bye, IDNO);
    EXPECT_EQ(p.WaitExit(), 0u);
}

namespace {

// A clipboard viewer of another program, on a thread of its own: it joins
// the chain before the program does, so that the program's frame passes
// every change on to it. It counts the changes that reach it and, when
// told, stops looking at its messages until released, as a program busy
// with a long task does.
class ClipboardViewer {
public:
    ClipboardViewer() {
        ready_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        hanging_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        release_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        thread_ = CreateThread(nullptr, 0, Run, this, 0, nullptr);
        if (thread_) WaitForSingleObject(ready_, 60000);
    }
    ~ClipboardViewer() {
        SetEvent(release_);
        if (window_) PostMessageA(window_, WM_CLOSE, 0, 0);
        if (thread_) {
            WaitForSingleObject(thread_, 60000);
            CloseHandle(thread_);
        }
        for (HANDLE h : {ready_, hanging_, release_}) CloseHandle(h);
    }
    HWND Window() const { return window_; }
    LONG Changes() { return InterlockedCompareExchange(&changes_, 0, 0); }
    // True once the viewer waits without looking at its messages.
    bool Hang() {
        PostMessageA(window_, kHang, 0, 0);
        return WaitForSingleObject(hanging_, 60000) == WAIT_OBJECT_0;
    }
    void Release() { SetEvent(release_); }

private:
    static constexpr UINT kHang = WM_APP + 1;

    static DWORD WINAPI Run(LPVOID self) {
        ClipboardViewer *v = static_cast<ClipboardViewer *>(self);
        WNDCLASSA wc = {};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "VR_TestClipboardViewer";
        RegisterClassA(&wc);
        v->window_ = CreateWindowExA(0, wc.lpszClassName, "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                     wc.hInstance, nullptr);
        if (v->window_) {
            SetWindowLongPtrA(v->window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(v));
            v->next_ = SetClipboardViewer(v->window_);
        }
        SetEvent(v->ready_);
        MSG msg;
        while (v->window_ && GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
        UnregisterClassA(wc.lpszClassName, wc.hInstance);
        return 0;
    }

    static LRESULT CALLBACK Proc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
        ClipboardViewer *v = reinterpret_cast<ClipboardViewer *>(GetWindowLongPtrA(w, GWLP_USERDATA));
        if (!v) return DefWindowProcA(w, message, wParam, lParam);
        switch (message) {
        case WM_DRAWCLIPBOARD:
            InterlockedIncrement(&v->changes_);
            if (v->next_) SendNotifyMessageA(v->next_, message, wParam, lParam);
            return 0;
        case WM_CHANGECBCHAIN:
            if (reinterpret_cast<HWND>(wParam) == v->next_) v->next_ = reinterpret_cast<HWND>(lParam);
            else if (v->next_) SendNotifyMessageA(v->next_, message, wParam, lParam);
            return 0;
        case kHang:
            SetEvent(v->hanging_);
            // Bounded, should the test end without releasing it.
            WaitForSingleObject(v->release_, 600000);
            return 0;
        case WM_CLOSE:
            ChangeClipboardChain(w, v->next_);
            DestroyWindow(w);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcA(w, message, wParam, lParam);
        }
    }

    HANDLE ready_, hanging_, release_, thread_;
    HWND window_ = nullptr, next_ = nullptr;
    LONG changes_ = 0;
};

}  // namespace

// The frame passes a clipboard change on without waiting for the next
// viewer: one that stops answering holds neither the program's input nor its
// commands, and still gets the change once it looks at its messages again.
TEST_F(AppTest, AClipboardViewerAfterTheFrameThatStopsAnsweringHoldsNoCommand) {
    ClipboardViewer viewer;
    ASSERT_NE(viewer.Window(), nullptr);
    const std::string problem = Path("decay.vr");
    WriteFile(problem, DecayProblem(2, ""));
    Program p("\"" + problem + "\"");
    ASSERT_NE(p.WaitFrame(), nullptr);
    ASSERT_TRUE(p.WaitChildren(2));
    ASSERT_TRUE(p.WaitIdle());
    ASSERT_EQ(GetClipboardViewer(), p.Frame());

    // The viewer comes after the frame: a change reaches it through the frame.
    LONG seen = viewer.Changes();
    PutClipboardText(CF_TEXT, "answering viewer");
    ASSERT_TRUE(WaitCondition([&] { return viewer.Changes() > seen; })) << "the viewer is not after the frame";

    ASSERT_TRUE(viewer.Hang());
    seen = viewer.Changes();
    PutClipboardText(CF_TEXT, "busy viewer");
    DWORD_PTR answer = 0;
    EXPECT_TRUE(SendMessageTimeoutA(p.Frame(), WM_NULL, 0, 0, SMTO_NORMAL, 120000, &answer));
    // A posted command is served while the viewer still does not answer.
    PostMessageA(p.Frame(), WM_COMMAND, IDM_NEW_GRAPH, 0);
    Box format = p.WaitBox(120000);
    ASSERT_NE(format.window, nullptr) << "the command waited for the viewer";
    EXPECT_EQ(viewer.Changes(), seen);
    p.Press(format, IDCANCEL);
    EXPECT_TRUE(WaitGoneOrHidden(format.window));
    EXPECT_TRUE(p.WaitIdle());

    viewer.Release();
    EXPECT_TRUE(WaitCondition([&] { return viewer.Changes() > seen; })) << "the change never reached the viewer";
    PostMessageA(p.Frame(), WM_CLOSE, 0, 0);
    if (Box ask = p.WaitBox(60000); ask.window) p.Press(ask, IDNO);
    EXPECT_EQ(p.WaitExit(), 0u);
}

// A saved frame placement that the screen cannot show (no size, no more
// than the frame's borders, caption and menu, far off the screen) gives the
// default placement, a frame with a client area on the screen; one it can
// show is kept to the pixel.
TEST_F(AppTest, AFramePlacementTheScreenCannotShowGivesTheDefaultPlacement) {
    const struct {
        int x, y, width, height;
        bool shown;
    } cases[] = {
        {40, 30, 700, 500, true},      {40, 30, 900, -5, false},     {40, 30, -900, 700, false},
        {40, 30, 900, 0, false},       {40, 30, 900, 20, false},     {-30000, 30, 900, 700, false},
        {40, 30000, 900, 700, false},  {40, -2000000000, 900, 2000000000, false},
    };
    for (const auto &c : cases) {
        char placement[256];
        std::snprintf(placement, sizeof placement,
                      "X position=%d\r\nY position=%d\r\nWidth=%d\r\nHeight=%d\r\n", c.x, c.y, c.width, c.height);
        WriteFile(AppFolder() + "Vantorel.ini", std::string("[Options]\r\nTip=0\r\nCheck previous=0\r\n"
                                                            "Save position=1\r\n") +
                                                    placement + "[Math libraries]\r\n");
        Program p("");
        ASSERT_NE(p.WaitFrame(), nullptr) << placement;
        ASSERT_TRUE(p.WaitIdle()) << placement;
        RECT frame;
        GetWindowRect(p.Frame(), &frame);
        if (c.shown) {
            EXPECT_EQ(RectText(frame), RectText({c.x, c.y, c.x + c.width, c.y + c.height})) << placement;
        } else {
            EXPECT_NE(MonitorFromRect(&frame, MONITOR_DEFAULTTONULL), nullptr) << placement << RectText(frame);
            RECT client = {};
            GetClientRect(FindWindowExA(p.Frame(), nullptr, "MDICLIENT", nullptr), &client);
            EXPECT_GT(client.right, 0) << placement << RectText(frame);
            EXPECT_GT(client.bottom, 0) << placement << RectText(frame);
        }
        PostMessageA(p.Frame(), WM_CLOSE, 0, 0);
        EXPECT_EQ(p.WaitExit(), 0u) << placement;
    }
}

namespace {

// The most pixels of one column of the window's client area that differ
// from white.
int TallestInkColumn(HWND window) {
    const ClientPicture picture = CaptureClient(window);
    int tallest = 0;
    for (int x = 0; x < picture.w; ++x) {
        int ink = 0;
        for (int y = 0; y < picture.h; ++y) ink += picture.pixels[y * picture.w + x] != 0xFFFFFF;
        tallest = std::max(tallest, ink);
    }
    return tallest;
}

}  // namespace

// Graph windows made while the frame is a title bar alone have no client
// area, and a run there mapped every point onto one edge; once a window has
// a size nothing of that is stretched into a band over it, and a run draws
// the falling curve, a few pixels in each column.
TEST_F(AppTest, AGraphWindowMadeWithoutAClientAreaDrawsRightOnceItHasOne) {
    const std::string problem = Path("decay.vr");
    WriteFile(problem, DecayProblem(2, ""));
    Program p("");
    ASSERT_NE(p.WaitFrame(), nullptr);
    ASSERT_TRUE(p.WaitIdle());
    RECT placed;
    GetWindowRect(p.Frame(), &placed);
    auto clientHeight = [](HWND w) {
        RECT r = {};
        GetClientRect(w, &r);
        return static_cast<int>(r.bottom);
    };
    // The system keeps a frame no smaller than its title bar.
    MoveWindow(p.Frame(), placed.left, placed.top, placed.right - placed.left, 1, TRUE);
    HWND client = FindWindowExA(p.Frame(), nullptr, "MDICLIENT", nullptr);
    ASSERT_TRUE(WaitCondition([&] { return clientHeight(client) == 0; })) << clientHeight(client);
    DropFile(p, problem);
    ASSERT_TRUE(p.WaitChildren(2));
    ASSERT_TRUE(p.WaitIdle());
    HWND graph = ChildOfClass(p.Frame(), "VR_Graph");
    ASSERT_NE(graph, nullptr);
    ASSERT_EQ(clientHeight(graph), 0);
    PostMessageA(p.Frame(), WM_COMMAND, IDM_START, 0);
    ASSERT_TRUE(p.WaitRunOver());

    MoveWindow(p.Frame(), placed.left, placed.top, placed.right - placed.left, placed.bottom - placed.top, TRUE);
    PostMessageA(p.Frame(), WM_COMMAND, IDM_TILE_HORIZONTAL, 0);
    ASSERT_TRUE(p.WaitIdle());
    const int height = clientHeight(graph);
    ASSERT_GT(height, 100);
    // The caret's cross-hair is shorter than half the window; the band filled
    // whole columns. Read from the screen, once the window has painted there
    // (before, the frame's grey shows): a band stays.
    WaitCondition([&] { return TallestInkColumn(graph) < height / 2; }, 30000);
    EXPECT_LT(TallestInkColumn(graph), height / 2) << "a band stretched from the edge";

    PostMessageA(p.Frame(), WM_COMMAND, IDM_START, 0);
    ASSERT_TRUE(p.WaitRunOver());
    ASSERT_TRUE(p.WaitIdle());
    RECT area;
    GetClientRect(graph, &area);
    WaitCondition([&] { return InkPixels(graph) > area.right / 2 && TallestInkColumn(graph) < height / 2; }, 30000);
    EXPECT_GT(InkPixels(graph), area.right / 2);
    EXPECT_LT(TallestInkColumn(graph), height / 2);
    PostMessageA(p.Frame(), WM_CLOSE, 0, 0);
    if (Box ask = p.WaitBox(60000); ask.window) p.Press(ask, IDNO);
    EXPECT_EQ(p.WaitExit(), 0u);
}
