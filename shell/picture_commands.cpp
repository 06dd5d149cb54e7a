/*
 * Carries out the frame's picture commands on the active MDI child: copying, pasting, saving and
 * loading a graph window's picture, copying or saving a text window's text, and saving a graph's
 * points through dialog 880. Each command asks the MDI client for the active child and beeps when
 * it is of no suitable kind; otherwise it hands the window to the graph-picture functions or to
 * CopyTextWindow. The save-points dialog reads every field into a SavePointsAnswer before anything
 * reaches gSavePoints or gFileDialogBuffer. InstallPictureCommands puts the paste-mode dialog, a
 * described-dialog table, into the graph window hooks.
 */
#include "picture_commands.h"

#include <richedit.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "described_dialog_win32.h"
#include "file_dialogs.h"
#include "graph_window_win32.h"
#include "msgbox_win32.h"
#include "resource_ids.h"
#include "run_host_win32.h"
#include "safe_save.h"
#include "save_points.h"
#include "settings_tables.h"
#include "window_helpers.h"

namespace {

constexpr int kModeHelpTopic = 2100;
constexpr int kSavePointsHelpTopic = 2860;
// The rich-edit control of a text window is its child 1.
constexpr int kTextControlId = 1;

HWND ActiveMdiChild() {
    return gMdiClient ? reinterpret_cast<HWND>(SendMessageA(gMdiClient, WM_MDIGETACTIVE, 0, 0)) : nullptr;
}

bool IsTextWindow(HWND window) {
    char cls[16];
    return window && GetClassNameA(window, cls, sizeof cls) && std::strcmp(cls, kTextWindowClass) == 0;
}

void BeepRefusal() { MessageBeep(MB_ICONEXCLAMATION); }

// Turns the errno left by the safe-save calls into a Win32 error that ShowSystemError can word;
// any errno not listed, 0 included, reads as a write fault.
DWORD ErrnoToSystemError(int error) {
    switch (error) {
    case ENOENT: return ERROR_PATH_NOT_FOUND;
    case EACCES: return ERROR_ACCESS_DENIED;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case ENOSPC: return ERROR_DISK_FULL;
    default: return ERROR_WRITE_FAULT;
    }
}

// ---- Dialog 880

// The dialog's own copy of what OK stores, filled only when every field
// reads, so that a refused OK changes nothing.
struct SavePointsAnswer {
    char name[kFileNameSize];
    double distance;
    int clip;
    double rect[4];
};

const int kRectangleIds[4] = {IDC_SAVE_POINTS_X_MIN, IDC_SAVE_POINTS_X_MAX, IDC_SAVE_POINTS_Y_MIN,
                              IDC_SAVE_POINTS_Y_MAX};

void SetDouble(HWND dialog, int id, double v) {
    char text[48];
    std::snprintf(text, sizeof text, "%.15lg", v);
    SetDlgItemTextA(dialog, id, text);
}

// True when every field reads (then answer holds them); else the first
// field that does not is refused and the dialog stays as it is.
bool ReadSavePointsFields(HWND dialog, SavePointsAnswer *answer) {
    // A name too long for the buffer is refused rather than cut.
    const int length = GetWindowTextLengthA(GetDlgItem(dialog, IDC_SAVE_POINTS_FILE));
    // An empty name is refused the same way: focus, selection and a beep, with no message box.
    if (length <= 0 || length >= kFileNameSize) {
        RefuseDialogField(dialog, IDC_SAVE_POINTS_FILE);
        return false;
    }
    GetDlgItemTextA(dialog, IDC_SAVE_POINTS_FILE, answer->name, sizeof answer->name);
    // The distance and the rectangle are compared with every point: a NaN
    // there would trap in the walk.
    if (ReadFiniteField(dialog, IDC_SAVE_POINTS_DISTANCE, &answer->distance)) return false;
    answer->clip = IsDlgButtonChecked(dialog, IDC_SAVE_POINTS_CLIP) == BST_CHECKED;
    for (int i = 0; i < 4; ++i) {
        // Each corner is zeroed first so that without clipping the answer still holds defined
        // values; StoreSavePoints does not store them then.
        answer->rect[i] = 0;
        if (answer->clip && ReadFiniteField(dialog, kRectangleIds[i], &answer->rect[i])) return false;
    }
    return true;
}

void StoreSavePoints(const SavePointsAnswer &answer) {
    // The name goes both to gFileDialogBuffer, which the field shows the next time the dialog
    // opens, and to gSavePoints, whose file name SavePointsCommand passes to SaveGraphPoints.
    std::snprintf(gFileDialogBuffer, sizeof gFileDialogBuffer, "%s", answer.name);
    std::snprintf(gSavePoints.fileName, sizeof gSavePoints.fileName, "%s", answer.name);
    gSavePoints.minDistance = answer.distance;
    gSavePoints.clip = answer.clip;
    // Without clipping the stored rectangle keeps its earlier values.
    if (answer.clip) {
        gSavePoints.xMin = answer.rect[0];
        gSavePoints.xMax = answer.rect[1];
        gSavePoints.yMin = answer.rect[2];
        gSavePoints.yMax = answer.rect[3];
    }
}

void InitSavePointsDialog(HWND dialog, const GraphWindowState *graph) {
    CenterDialogInFrame(dialog);
    SendDlgItemMessageA(dialog, IDC_SAVE_POINTS_FILE, EM_LIMITTEXT, kFileNameSize - 1, 0);
    SetDlgItemTextA(dialog, IDC_SAVE_POINTS_FILE, gFileDialogBuffer);
    EnableAutoComplete(dialog, IDC_SAVE_POINTS_FILE);
    SetDouble(dialog, IDC_SAVE_POINTS_DISTANCE, gSavePoints.minDistance);
    CheckDlgButton(dialog, IDC_SAVE_POINTS_CLIP, gSavePoints.clip ? BST_CHECKED : BST_UNCHECKED);
    // The rectangle fields show the graph's current ranges, not the stored clip rectangle; without
    // a graph they show zeros.
    const double rect[4] = {graph ? graph->xMin : 0, graph ? graph->xMax : 0, graph ? graph->yMin : 0,
                            graph ? graph->yMax : 0};
    for (int i = 0; i < 4; ++i) SetDouble(dialog, kRectangleIds[i], rect[i]);
}

}  // namespace

INT_PTR CALLBACK SavePointsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        InitSavePointsDialog(dialog, reinterpret_cast<const GraphWindowState *>(lParam));
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: {
            SavePointsAnswer answer;
            // A refused field keeps the dialog open; TRUE only marks the command as handled.
            if (!ReadSavePointsFields(dialog, &answer)) return TRUE;
            StoreSavePoints(answer);
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        case IDC_SAVE_POINTS_HELP: ShowHelpTopic(kSavePointsHelpTopic); return TRUE;
        case IDC_SAVE_POINTS_BROWSE:
            if (AskOutputFileName(dialog)) SetDlgItemTextA(dialog, IDC_SAVE_POINTS_FILE, gFileDialogBuffer);
            return TRUE;
        }
        return FALSE;
    case WM_HELP:
    case WM_CONTEXTMENU: return OnDialogHelpMessage(dialog, message, wParam, lParam);
    }
    return FALSE;
}

// ---- Dialog 500

int RunModeDialog(HWND, PasteOptions *options, unsigned enabledFormats) {
    gPasteFormat = options->format;
    gPasteRasterOp = options->colors;
    gPasteResize = options->resize;
    gPastePriority = options->priority;
    // Only the low three bits of enabledFormats pass; the value is read while the described dialog
    // runs and set back to -1 afterwards, so it applies to this run alone.
    gPictureFormatsOffered = static_cast<int>(enabledFormats & 7);
    const int ok = RunDescribedDialog(kPasteModeTable, kDialogPasteMode, kModeHelpTopic);
    gPictureFormatsOffered = -1;
    if (!ok) return IDCANCEL;
    // Radio groups store a byte index.
    *options = {gPasteFormat & 0xFF, gPasteRasterOp & 0xFF, gPasteResize & 0xFF, gPastePriority & 0xFF};
    return IDOK;
}

void InstallPictureCommands() { gGraphWindowHooks.pasteDialog = RunModeDialog; }

// ---- Text windows

int CopyTextWindow(HWND window, int toFile, const char *path) {
    // A window without the rich-edit child copies nothing and returns 0.
    HWND control = GetDlgItem(window, kTextControlId);
    if (!control) return 0;
    HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    int result = 0;
    if (!toFile) {
        // All of it, and the user's selection back afterwards.
        CHARRANGE selection = {0, 0};
        SendMessageA(control, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selection));
        SendMessageA(control, EM_SETSEL, 0, -1);
        SendMessageA(control, WM_COPY, 0, 0);
        SendMessageA(control, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&selection));
        result = 1;
    } else {
        const int length = GetWindowTextLengthA(control);
        // 32 spare bytes past the reported length; GetWindowTextA returns how many characters it
        // really wrote, and only those go to the file.
        char *text = static_cast<char *>(std::calloc(static_cast<size_t>(length) + 32, 1));
        SafeSave save;
        // ENOMEM remains the error when the buffer could not be allocated; otherwise errno from
        // BeginSafeSave or CommitSafeSave is kept.
        int error = ENOMEM;
        if (text && BeginSafeSave(&save, path, 0)) {
            const int n = GetWindowTextA(control, text, length + 32);
            std::fwrite(text, 1, static_cast<size_t>(n), save.file);
            // errno is cleared so that a commit failing without setting it leaves 0, which
            // ErrnoToSystemError turns into a write fault.
            errno = 0;
            result = CommitSafeSave(&save);
            error = errno;
        } else if (text) {
            error = errno;
        }
        std::free(text);
        // The failure is shown here, so callers need only the 0 or 1 result.
        if (!result) ShowSystemError(ErrnoToSystemError(error));
    }
    SetCursor(previous);
    return result;
}

// ---- Commands

void CopyActiveWindow() {
    HWND child = ActiveMdiChild();
    // A minimized child is passed over silently; only the lack of any child beeps.
    if (!child || IsIconic(child)) {
        if (!child) BeepRefusal();
        return;
    }
    // Graph windows are recognized by their state, text windows by their class; any other child
    // beeps.
    if (GraphStateOf(child)) CopyGraphPicture(child);
    else if (IsTextWindow(child)) CopyTextWindow(child, 0);
    else BeepRefusal();
}

void PastePicture() {
    HWND child = ActiveMdiChild();
    if (!child || !GraphStateOf(child)) {
        BeepRefusal();
        return;
    }
    PasteGraphPicture(child);
}

void SaveScreenCommand() {
    HWND child = ActiveMdiChild();
    if (child && GraphStateOf(child)) {
        if (const int format = AskPictureFileName(gFrameWindow, 1)) SaveGraphPicture(child, gFileDialogBuffer, format);
    } else if (IsTextWindow(child)) {
        if (AskOutputFileName(gFrameWindow)) CopyTextWindow(child, 1, gFileDialogBuffer);
    } else {
        BeepRefusal();
    }
}

void LoadScreenCommand() {
    HWND child = ActiveMdiChild();
    if (!child || !GraphStateOf(child)) {
        BeepRefusal();
        return;
    }
    if (const int format = AskPictureFileName(gFrameWindow, 0)) LoadGraphPicture(child, gFileDialogBuffer, format);
}

void SavePointsCommand() {
    HWND child = ActiveMdiChild();
    GraphWindowState *graph = child ? GraphStateOf(child) : nullptr;
    if (!graph) {
        BeepRefusal();
        return;
    }
    // The graph becomes current even when nothing is saved afterwards.
    gCurrentGraph = graph;
    // When displayFirst is zero the command ends here, with no dialog and no beep.
    if (!graph->displayFirst) return;
    if (RunModalDialog(IDD_SAVE_POINTS, gFrameWindow, SavePointsDlgProc, reinterpret_cast<LPARAM>(graph)) != IDOK)
        return;
    // The window may have gone while the dialog was open.
    if (IsWindow(child)) SaveGraphPoints(child, gSavePoints.fileName);
}
