// Shared window helpers and the single-instance check on real windows.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "instance_check.h"
#include "settings.h"
#include "win32_modal.h"
#include "window_helpers.h"

namespace {

// Module handle used for every class and window this file creates.
HINSTANCE Instance() { return GetModuleHandleA(nullptr); }

LRESULT CALLBACK FrameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    // Answers with the problem path stored in the frame's user data by MakeFrame.
    if (m == kInstanceQueryMessage)
        return AnswerInstanceQuery(wp, lp, reinterpret_cast<const char *>(GetWindowLongPtrA(w, GWLP_USERDATA)));
    return DefWindowProcA(w, m, wp, lp);
}

void RegisterClasses() {
    // Registers both classes only once per process; later calls return at once.
    static bool done;
    if (done) return;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = FrameProc;
    wc.hInstance = Instance();
    wc.lpszClassName = "VR_Frame";
    RegisterClassA(&wc);
    // The child class reuses the structure with the MDI default procedure, as MDI children
    // require.
    wc.lpfnWndProc = DefMDIChildProcA;
    wc.lpszClassName = "VrTestChild";
    RegisterClassA(&wc);
    done = true;
}

HWND MakeFrame(const char *title, const char *problemPath) {
    RegisterClasses();
    HWND frame = CreateWindowA("VR_Frame", title, WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                               Instance(), nullptr);
    // Only the pointer is stored, so the path string must outlive the frame: the fixture's string
    // members and literals do.
    SetWindowLongPtrA(frame, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(problemPath));
    return frame;
}

TEST(WindowHelpers, UniqueTitleTakesTheFirstFreeNumber) {
    HWND frame = MakeFrame("Vrtest frame", "");
    // No window menu; MDI children get ids starting at 1000.
    CLIENTCREATESTRUCT ccs = {nullptr, 1000};
    gMdiClient = CreateWindowA("MDICLIENT", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 400, 300, frame,
                               nullptr, Instance(), &ccs);
    ASSERT_TRUE(gMdiClient);
    EXPECT_STREQ(MakeUniqueTitle(515), "Graph Window #1");  // no child at all
    for (const char *t : {"Graph Window #1", "Graph Window #2", "Graph Window #4", "Text Window #3"})
        ASSERT_TRUE(CreateMDIWindowA("VrTestChild", t, 0, 0, 0, 100, 100, gMdiClient, Instance(), 0));
    // 3 is the lowest free graph number; for text windows only 3 is taken, so 1 is free.
    EXPECT_STREQ(MakeUniqueTitle(515), "Graph Window #3");
    EXPECT_STREQ(MakeUniqueTitle(516), "Text Window #1");
    DestroyWindow(frame);
    gMdiClient = nullptr;
}

TEST(WindowHelpers, FrameSubmenuSkipsAMaximisedChildsSystemMenu) {
    gFrameWindow = MakeFrame("Vrtest frame", "");
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu(), edit = CreatePopupMenu();
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Edit");
    SetMenu(gFrameWindow, bar);
    // Without a maximised child, File is at index 0 and Edit at index 1.
    EXPECT_EQ(GetFrameSubmenu(1), edit);
    HMENU system = CreatePopupMenu();
    AppendMenuA(system, MF_STRING, 61728, "&Restore");
    // Inserting a popup at position 0 stands for the system menu that a maximised MDI child adds
    // to the frame bar; the indices must still reach File and Edit.
    InsertMenuA(bar, 0, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(system), "");
    EXPECT_EQ(GetFrameSubmenu(1), edit);
    EXPECT_EQ(GetFrameSubmenu(0), file);
    DestroyWindow(gFrameWindow);
    gFrameWindow = nullptr;
}

TEST(WindowHelpers, CentringStaysOnTheDesktopAndForgetsTheReference) {
    HWND w = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, Instance(), nullptr);
    // The reference is 401 by 300 at (100, 100); the window is 200 by 100.
    SetRect(&gCenterReference, 100, 100, 501, 400);
    CenterDialogInFrame(w);
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 200);  // (100 + 501 - 0 - 200) / 2, truncated
    // (100 + 400 - 0 - 100) / 2 = 200, in the same way as the left edge.
    EXPECT_EQ(r.top, 200);
    // The reference is used once and emptied by the centring call.
    EXPECT_TRUE(IsRectEmpty(&gCenterReference));
    SetRect(&gCenterReference, -3000, -3000, -2000, -2000);  // would leave the desktop
    CenterDialogInFrame(w);
    GetWindowRect(w, &r);
    // With the reference far above and left of the desktop, the window is not moved to that
    // negative position; its left edge stays at 200.
    EXPECT_EQ(r.left, 200);
    DestroyWindow(w);
}

TEST(WindowHelpers, MappingCallsReturnThePreviousValuePacked) {
    HDC dc = CreateCompatibleDC(nullptr);
    SetMapMode(dc, MM_ANISOTROPIC);
    // The previous value comes back packed as y in the high word and x in the low word: the
    // initial extent is 1 by 1, giving 0x00010001.
    EXPECT_EQ(SetWindowExtent(dc, 100, 200), 0x00010001);
    EXPECT_EQ(SetWindowExtent(dc, 5, 6), (200 << 16) | 100);
    EXPECT_EQ(SetViewportOrigin(dc, 3, -4), 0);
    // The previous origin (3, -4) packs -4 as 0xFFFC in the high word and 3 in the low word.
    EXPECT_EQ(static_cast<unsigned>(SetViewportOrigin(dc, 0, 0)), 0xFFFC0003u);
    EXPECT_EQ(SetViewportExtent(dc, 7, 8), 0x00010001);
    DeleteDC(dc);
}

// Returns FALSE for everything, leaving each message to the default dialog handling.
INT_PTR CALLBACK InertDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

HWND MakeInstanceDialog() {
    return CreateDialogParamA(Instance(), MAKEINTRESOURCEA(kAlreadyRunningDialog), nullptr, InertDialogProc, 0);
}

// A label has no topic of its own: its help is the next control's in tab
// order.
TEST(WindowHelpers, ContextHelpOnALabelGivesTheNextControlsTopic) {
    HWND dialog = MakeInstanceDialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(IsStaticControl(28604, GetDlgItem(dialog, 28604)));
    // An id of -1 with no window also counts as a label.
    EXPECT_TRUE(IsStaticControl(-1, nullptr));
    EXPECT_FALSE(IsStaticControl(28601, GetDlgItem(dialog, 28601)));
    // Help on the label 28604 reports the topic of 28601, the next control in tab order; the
    // control 28603 keeps its own.
    EXPECT_EQ(ShowControlHelp(GetDlgItem(dialog, 28604), dialog, 12, 0, 0), 28601);
    EXPECT_EQ(ShowControlHelp(GetDlgItem(dialog, 28603), dialog, 12, 0, 0), 28603);
    EnableAutoCompleteAll(dialog);  // none of the file edits here: nothing happens
    DestroyWindow(dialog);
}

// Reads every entry of the list box 28601 in the already-running dialog, each into a buffer of
// MAX_PATH characters.
std::vector<std::string> ListEntries(HWND dialog) {
    std::vector<std::string> out;
    int n = static_cast<int>(SendDlgItemMessageA(dialog, 28601, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        char text[MAX_PATH];
        SendDlgItemMessageA(dialog, 28601, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
        out.push_back(text);
    }
    return out;
}

bool Contains(const std::vector<std::string> &v, const char *s) { return std::find(v.begin(), v.end(), s) != v.end(); }

// Two frames in this process stand for two running instances: each answers
// the query message from its own window procedure with its problem path,
// exactly as another process's frame does (the atom table is global).
class InstanceCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        folder_ = std::string(temp) + "Vantorel Instance Folder";
        // A folder name with spaces and long file names makes the short form of the path differ
        // from the long one.
        CreateDirectoryA(folder_.c_str(), nullptr);
        first_ = folder_ + "\\Problem Number One.vr";
        second_ = folder_ + "\\Other Problem.vr";
        for (const std::string &p : {first_, second_})
            CloseHandle(CreateFileA(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        char shortPath[MAX_PATH];
        ASSERT_GT(GetShortPathNameA(first_.c_str(), shortPath, sizeof shortPath), 0u);
        asked_ = shortPath;
        // Uppercased in place, so asked_ differs from first_ in both form and case.
        CharUpperA(&asked_[0]);
        a_ = MakeFrame("Vantorel - Problem Number One.vr", first_.c_str());
        b_ = MakeFrame("Vantorel - Other Problem.vr", second_.c_str());
        // Three frames: a_ holds the asked problem, b_ another one, and c_ no problem file.
        c_ = MakeFrame("Vantorel", "");
    }
    void TearDown() override {
        for (HWND w : {a_, b_, c_}) DestroyWindow(w);
    }
    std::string folder_, first_, second_, asked_;
    HWND a_, b_, c_;
};

TEST_F(InstanceCheckTest, ShortFormInOtherCaseFindsTheSameProblem) {
    ASSERT_NE(asked_, first_);  // really another spelling
    EXPECT_TRUE(InstanceHasSameProblem(asked_.c_str(), a_));
    // The answer travels as a global atom; the asker deletes it after reading.
    EXPECT_EQ(GlobalFindAtomA(first_.c_str()), 0);  // the asker deleted the answer
    EXPECT_FALSE(InstanceHasSameProblem(asked_.c_str(), b_));
    EXPECT_FALSE(InstanceHasSameProblem(asked_.c_str(), c_));
    // An empty asking path matches every instance, even one without a problem.
    EXPECT_TRUE(InstanceHasSameProblem("", c_));  // no file of our own: every instance
}

TEST_F(InstanceCheckTest, ListShowsTheInstancesThatQualify) {
    HWND dialog = MakeInstanceDialog();
    // Reset so the scan's effect on it can be checked; the test expects 1 afterwards.
    gOtherFrameSeen = 0;
    CollectRunningInstances(dialog, asked_.c_str());
    std::vector<std::string> same = ListEntries(dialog);
    EXPECT_TRUE(Contains(same, "Problem Number One.vr"));
    EXPECT_FALSE(Contains(same, "Other Problem.vr"));
    EXPECT_FALSE(Contains(same, "(Untitled problem file)"));
    EXPECT_EQ(gOtherFrameSeen, 1);

    // Emptied before the second scan so its entries are counted on their own.
    SendDlgItemMessageA(dialog, 28601, LB_RESETCONTENT, 0, 0);
    // An empty path lists every instance, with the untitled one shown by a placeholder name.
    CollectRunningInstances(dialog, "");
    std::vector<std::string> all = ListEntries(dialog);
    for (const char *entry : {"Problem Number One.vr", "Other Problem.vr", "(Untitled problem file)"})
        EXPECT_TRUE(Contains(all, entry)) << entry;
    DestroyWindow(dialog);
}

TEST_F(InstanceCheckTest, DialogSwitchesOrStartsANewCopy) {
    {
        // 28603 is the New copy button: the check returns 0 so that this copy goes on starting.
        ModalAnswerer answer(28603);  // New copy
        EXPECT_EQ(CheckPreviousInstance(asked_.c_str()), 0);
        const ModalCapture &box = answer.Result();
        ASSERT_TRUE(box.found);
        EXPECT_EQ(box.caption, "The Vantorel problem file is already open");
    }
    {
        ModalAnswerer answer(28602);  // Open selected copy: the first frame
        EXPECT_EQ(CheckPreviousInstance(asked_.c_str()), 1);
        ASSERT_TRUE(answer.Result().found);
    }
    {
        ModalAnswerer answer(IDCANCEL);
        // Cancel also returns 1, as the open-selected answer does.
        EXPECT_EQ(CheckPreviousInstance(asked_.c_str()), 1);
    }
    std::string nobody = folder_ + "\\Nobody has this.vr";
    // Stays armed for the last two calls; found must stay false because neither of them shows the
    // dialog.
    ModalAnswerer none(IDCANCEL);
    EXPECT_EQ(CheckPreviousInstance(nobody.c_str()), 0);  // no instance qualifies: no dialog
    // With the check switched off, 0 is returned even for a path that has a match; the setting is
    // then restored for later tests.
    gCheckPrevious = 0;  // "Check previous" off
    EXPECT_EQ(CheckPreviousInstance(asked_.c_str()), 0);
    gCheckPrevious = 1;
    EXPECT_FALSE(none.Result().found);
}

}  // namespace
