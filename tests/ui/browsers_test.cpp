// The initial-value and parameter browsers on real windows under Wine: their
// rows follow the problem, typed values reach it, their places and their
// transparency.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "browsers_win32.h"
#include "help_engine.h"
#include "transparency_win32.h"
#include "memory.h"
#include "problem_settings.h"
#include "resource_ids.h"
#include "settings.h"
#include "ui_lock.h"
#include "window_helpers.h"
#include "workspace.h"

namespace {

// Three rounds of draining the queue, 10 ms apart, so that messages posted while earlier ones are
// handled are also dispatched before the test reads the windows.
void Pump() {
    MSG msg;
    for (int round = 0; round < 3; ++round) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(10);
    }
}

std::string TextOf(HWND dialog, int id) {
    char text[256] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

bool Shown(HWND dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)) != FALSE; }

// GetWindowRect gives screen coordinates; MapWindowPoints treats the RECT as two POINTs and turns
// it into the dialog's client coordinates, which the layout checks compare.
RECT ClientRectOf(HWND dialog, int id) {
    RECT r = {};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&r), 2);
    return r;
}

class BrowsersTest : public ::testing::Test {
protected:
    char ini[MAX_PATH] = {};
    // Copied when the fixture is built, before SetUp redirects the user settings file, and put
    // back in TearDown.
    SettingsLocations savedLocations = gSettingsLocations;

    void SetUp() override {
        WNDCLASSA wc = {};
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "VR_TestBrowserFrame";
        RegisterClassA(&wc);
        // The browsers place themselves against gFrameWindow, so a visible frame at a known place
        // must exist before any of them is opened.
        gFrameWindow = CreateWindowA("VR_TestBrowserFrame", "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 80,
                                     700, 500, nullptr, nullptr, nullptr, nullptr);
        char folder[MAX_PATH];
        GetTempPathA(sizeof folder, folder);
        std::snprintf(ini, sizeof ini, "%svr_browsers_test.ini", folder);
        DeleteFileA(ini);
        std::snprintf(gSettingsLocations.file[kSettingsUser], kSettingsPathSize, "%s", ini);
        gSavePosition = 0;
        gTransparency = 30;
        gProblemKind = kOdeSystem;
        gDimension = 3;
        ResetProblemSettings();
        // gProblemChanged is cleared only after the workspace is built, so each test sees just the
        // changes it made itself.
        ASSERT_EQ(NewProblemWorkspace(), 1);
        gProblemChanged = 0;
    }
    void TearDown() override {
        // The browsers go before the frame they were placed against; the problem globals then go
        // back to a single ODE of dimension 2.
        for (HWND &b : gBrowserDialogs)
            if (b) DestroyWindow(b);
        DestroyWindow(gFrameWindow);
        gFrameWindow = nullptr;
        FreeProblemWorkspace();
        ResetProblemSettings();
        gProblemKind = kSingleOde;
        gDimension = 2;
        gProblemChanged = 0;
        gSettingsLocations = savedLocations;
        DeleteFileA(ini);
    }
    // Index 0 is the initial-value browser and 1 the parameter browser; pumping lets the messages
    // queued by the opening run before the test looks at the controls.
    HWND Open(int index) {
        HWND w = ShowBrowser(index);
        Pump();
        return w;
    }
};

TEST_F(BrowsersTest, ThreeEquationsShowRowsOneToFiveWithNamesAndValues) {
    SetNonEmptyStringCopy(gColumnTable[kFixedColumnCount + 3].name, "p");
    gInitialTime = 0.25;
    gInitialValues[0] = 1.5;
    gInitialValues[4] = -2;
    HWND d = Open(0);
    ASSERT_TRUE(d);
    EXPECT_EQ(gBrowserDialogs[0], d);
    char title[64] = {};
    GetWindowTextA(d, title, sizeof title);
    EXPECT_STREQ(title, "Initial Values");
    EXPECT_EQ(TextOf(d, IDC_BROWSER_NAME_FIRST), gColumnTable[kColumnInitialTime].name);
    // Row 0 holds the initial time, and each row n from 1 on holds gInitialValues[n - 1], so
    // gInitialValues[4] = -2 shows in row 5.
    EXPECT_EQ(TextOf(d, IDC_BROWSER_VALUE_FIRST), "0.25");
    EXPECT_EQ(TextOf(d, IDC_BROWSER_NAME_FIRST + 1), "p");
    EXPECT_EQ(TextOf(d, IDC_BROWSER_VALUE_FIRST + 1), "1.5");
    char second[64];
    // The second value row is named by the initial column's name with the index 1 + low, so [1]
    // when low is 0.
    std::snprintf(second, sizeof second, "%s[%d]", gColumnTable[kColumnInitial].name,
                  1 + gColumnTable[kColumnInitial].low);
    EXPECT_EQ(TextOf(d, IDC_BROWSER_NAME_FIRST + 2), second);
    EXPECT_EQ(TextOf(d, IDC_BROWSER_VALUE_FIRST + 5), "-2");
    for (int row = 0; row <= 20; ++row)
        EXPECT_EQ(Shown(d, IDC_BROWSER_VALUE_FIRST + row), row <= 5) << row;
    // The help button follows the last row, the dialog ends below it.
    const RECT last = ClientRectOf(d, IDC_BROWSER_VALUE_FIRST + 5), help = ClientRectOf(d, IDHELP);
    EXPECT_GT(help.top, last.bottom);
    RECT client;
    GetClientRect(d, &client);
    EXPECT_GE(client.bottom, help.bottom);
    // The dialog is cut short above the hidden rows: its client area must end before row 8 starts.
    EXPECT_LT(client.bottom, ClientRectOf(d, IDC_BROWSER_VALUE_FIRST + 8).top);

    // A refresh reloads the values the program changed.
    gInitialValues[0] = 3.125;
    RefreshBrowsers();
    Pump();
    EXPECT_EQ(TextOf(d, IDC_BROWSER_VALUE_FIRST + 1), "3.125");
    gInitialTime = 9;
    // Checked without a pump: UpdateInitialValueRows sets the row's text at once.
    UpdateInitialValueRows(0, 1);
    EXPECT_EQ(TextOf(d, IDC_BROWSER_VALUE_FIRST), "9");
}

TEST_F(BrowsersTest, TypedValuesReachTheProblemOnlyWhenTheyReadAsNumbers) {
    HWND d = Open(0);
    // SetDlgItemTextA sends WM_SETTEXT, which makes the edit send EN_CHANGE to the dialog straight
    // away, so the globals can be read without a pump.
    SetDlgItemTextA(d, IDC_BROWSER_VALUE_FIRST + 2, "2.5e-3");
    EXPECT_EQ(gInitialValues[1], 2.5e-3);
    EXPECT_EQ(gProblemChanged, 1);
    // Text that does not read as a number leaves the earlier value in place.
    SetDlgItemTextA(d, IDC_BROWSER_VALUE_FIRST + 2, "abc");
    EXPECT_EQ(gInitialValues[1], 2.5e-3);
    SetDlgItemTextA(d, IDC_BROWSER_VALUE_FIRST, "-4");
    EXPECT_EQ(gInitialTime, -4);

    // Two zeroed entries: the second has no name, so its row shows its 1-based number, "#2".
    gParameters = static_cast<ParameterEntry *>(AllocZeroed(2 * sizeof(ParameterEntry)));
    gParameterCount = 2;
    SetNonEmptyStringCopy(gParameters[0].name, "a");
    gParameters[0].value = 0.5;
    gParameters[1].value = 7;
    gPhaseXMin = -3;
    HWND p = Open(1);
    ASSERT_TRUE(p);
    EXPECT_EQ(TextOf(p, IDC_BROWSER_PARAM_NAME), "a");
    EXPECT_EQ(TextOf(p, IDC_BROWSER_PARAM_NAME + 1), "#2");
    EXPECT_EQ(TextOf(p, IDC_BROWSER_PARAM_VALUE + 1), "7");
    EXPECT_EQ(TextOf(p, IDC_BROWSER_PX_MIN), "-3");
    // With two parameters the third row is hidden, and the phase rows move up into its place.
    EXPECT_FALSE(Shown(p, IDC_BROWSER_PARAM_VALUE + 2));
    // Rows step by the measured row height; the template's rows round to
    // pixels each on its own.
    EXPECT_NEAR(ClientRectOf(p, IDC_BROWSER_PX_MIN).top, ClientRectOf(p, IDC_BROWSER_PARAM_VALUE + 2).top, 1);
    SetDlgItemTextA(p, IDC_BROWSER_PARAM_VALUE, "0.75");
    EXPECT_EQ(gParameters[0].value, 0.75);
    SetDlgItemTextA(p, IDC_BROWSER_PX_MAX, "12");
    EXPECT_EQ(gPhaseXMax, 12);
    SetDlgItemTextA(p, IDC_BROWSER_PX_MAX, "12.5");  // not an integer
    EXPECT_EQ(gPhaseXMax, 12);
}

// What the dialogs asked of the help engine: the command and the pair of
// control and topic.
struct HelpAsked {
    UINT command;
    DWORD control, topic;
};
std::vector<HelpAsked> gHelpAsked;

// Stands in for the WinHelp call: data is read as a pair of DWORDs, control then topic, and null
// data is recorded as zeros.
BOOL WINAPI RecordHelp(HWND, LPCSTR, UINT command, ULONG_PTR data) {
    const DWORD *pairs = reinterpret_cast<const DWORD *>(data);
    gHelpAsked.push_back({command, pairs ? pairs[0] : 0, pairs ? pairs[1] : 0});
    return TRUE;
}

// F1 and the context menu on any row of a list show the help of its first
// row; the initial time is a kind of its own.
TEST_F(BrowsersTest, HelpOnARowIsTheHelpOfItsKind) {
    HWND d = Open(0);
    ASSERT_TRUE(d);
    const HelpEngines savedEngines = gHelpEngines;
    char savedFile[sizeof gHelpFile];
    std::snprintf(savedFile, sizeof savedFile, "%s", gHelpFile);
    std::snprintf(gHelpFile, sizeof gHelpFile, "%s", "Vantorel.hlp");
    gHelpEngines.winHelp = RecordHelp;
    // Each case gives the message, the control it points at and the topic expected: every value
    // row and its name map to the first value row's topic, so VALUE_FIRST + 4 gives VALUE_FIRST +
    // 1, while row 0 keeps its own.
    struct Case {
        UINT message;
        int control, topic;
    } cases[] = {
        {WM_HELP, IDC_BROWSER_VALUE_FIRST + 4, IDC_BROWSER_VALUE_FIRST + 1},
        {WM_HELP, IDC_BROWSER_NAME_FIRST + 3, IDC_BROWSER_VALUE_FIRST + 1},  // a name: its value's help
        {WM_HELP, IDC_BROWSER_VALUE_FIRST, IDC_BROWSER_VALUE_FIRST},
        {WM_CONTEXTMENU, IDC_BROWSER_VALUE_FIRST + 5, IDC_BROWSER_VALUE_FIRST + 1},
        {WM_CONTEXTMENU, IDC_BROWSER_VALUE_FIRST + 1, IDC_BROWSER_VALUE_FIRST + 1},
    };
    for (const Case &c : cases) {
        gHelpAsked.clear();
        HWND control = GetDlgItem(d, c.control);
        RECT r;
        GetWindowRect(control, &r);
        if (c.message == WM_HELP) {
            // The point, 2 pixels inside the control's corner, is in screen coordinates, as both
            // messages carry it.
            HELPINFO info = {sizeof info, HELPINFO_WINDOW, c.control, control, 0, {r.left + 2, r.top + 2}};
            SendMessageA(d, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
        } else {
            SendMessageA(d, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(control), MAKELPARAM(r.left + 2, r.top + 2));
        }
        ASSERT_EQ(gHelpAsked.size(), 1u) << c.control;
        EXPECT_EQ(gHelpAsked[0].command, c.message == WM_HELP ? 12u : 10u) << c.control;
        EXPECT_EQ(gHelpAsked[0].topic, static_cast<DWORD>(c.topic)) << c.control;
    }
    gHelpEngines = savedEngines;
    std::snprintf(gHelpFile, sizeof gHelpFile, "%s", savedFile);
}

TEST_F(BrowsersTest, WithoutParametersThePhaseRowsTakeTheFirstRowsPlace) {
    HWND p = Open(1);
    ASSERT_TRUE(p);
    EXPECT_FALSE(Shown(p, IDC_BROWSER_PARAM_VALUE));
    EXPECT_TRUE(Shown(p, IDC_BROWSER_PX_MIN));
    // The first phase row sits exactly where the first parameter row would be, and the y row lies
    // below it.
    EXPECT_EQ(ClientRectOf(p, IDC_BROWSER_PX_MIN).top, ClientRectOf(p, IDC_BROWSER_PARAM_VALUE).top);
    EXPECT_GT(ClientRectOf(p, IDC_BROWSER_PY_MIN).top, ClientRectOf(p, IDC_BROWSER_PX_MIN).top);
    EXPECT_EQ(TextOf(p, IDC_BROWSER_PX_NAME), gColumnTable[kColumnFamilyX].name);
}

TEST_F(BrowsersTest, TheyStandAtTheFramesTopRightAndKeepTheirPlaces) {
    HWND initial = Open(0), parameters = Open(1);
    RECT frame, a, b;
    GetWindowRect(gFrameWindow, &frame);
    GetWindowRect(initial, &a);
    GetWindowRect(parameters, &b);
    // The parameter browser meets the frame's top right corner, and the initial-value browser has
    // the same width and stands directly to its left: with frame.right 800 and a width of 150,
    // b.left is 650 and a.left is 500.
    EXPECT_EQ(b.right, frame.right);
    EXPECT_EQ(b.top, frame.top);
    EXPECT_EQ(a.right - a.left, b.right - b.left);
    EXPECT_EQ(a.left, frame.right - 2 * (b.right - b.left));

    // Closing stores the place; with "Save position" it is used again.
    SetWindowPos(parameters, nullptr, 40, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // Destroying the window, not hiding it, writes its place to the Options section of the test's
    // ini and clears its slot in gBrowserDialogs.
    DestroyWindow(parameters);
    EXPECT_EQ(gBrowserDialogs[1], nullptr);
    EXPECT_EQ(GetPrivateProfileIntA("Options", "BrowserP X position", -1, ini), 40);
    EXPECT_EQ(GetPrivateProfileIntA("Options", "BrowserP Y position", -1, ini), 60);
    gSavePosition = 1;
    parameters = Open(1);
    GetWindowRect(parameters, &b);
    EXPECT_EQ(b.left, 40);
    EXPECT_EQ(b.top, 60);
    gSavePosition = 0;

    // Cancel hides; the command shows it again.
    PostMessageA(parameters, WM_COMMAND, IDCANCEL, 0);
    Pump();
    EXPECT_FALSE(IsWindowVisible(parameters));
    EXPECT_EQ(Open(1), parameters);
    EXPECT_TRUE(IsWindowVisible(parameters));
}

TEST_F(BrowsersTest, InactiveTransparencyThirtyGivesAlpha178) {
    HWND d = Open(0);
    SendMessageA(d, WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_TRUE(GetWindowLongA(d, GWL_EXSTYLE) & WS_EX_LAYERED);
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(d, nullptr, &alpha, &flags));
    // 178 equals 255 × (100 − 30) / 100 = 178.5 with the fraction dropped.
    EXPECT_EQ(alpha, 178);
    EXPECT_TRUE(flags & LWA_ALPHA);
    // Activation removes the layered style altogether rather than setting the alpha back to full.
    SendMessageA(d, WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_FALSE(GetWindowLongA(d, GWL_EXSTYLE) & WS_EX_LAYERED);
    gTransparency = 0;
    // With gTransparency 0, SetInactiveTransparency leaves the dialog without the layered style.
    SetInactiveTransparency(d, 0);
    EXPECT_FALSE(GetWindowLongA(d, GWL_EXSTYLE) & WS_EX_LAYERED);
}

}  // namespace
