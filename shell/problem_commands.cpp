// The problem-file commands: Save and Save as through a temporary file,
// the question before a problem is replaced, Load (Open, Open example, a
// recent entry, the command line, a dropped file) and the print mode.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "editor_windows.h"
#include "file_dialogs.h"
#include "file_handles.h"
#include "problem_files.h"
#include "app.h"
#include "memory.h"
#include "messages.h"
#include "msgbox_win32.h"
#include "platform.h"
#include "printing_win32.h"
#include "problem_file.h"
#include "problem_settings.h"
#include "resource_ids.h"
#include "safe_save.h"
#include "save_temporary.h"
#include "string_ids.h"
#include "ui_lock.h"
#include "workspace.h"

namespace {

// Files beyond this are no problem file of this program; the reader's
// block must also fit in memory.
constexpr DWORD kLargestProblemFile = 0x7FFFFFF0u;

// The whole open file into a zeroed block 32 bytes longer, closed after;
// null (and *size 0 for an empty file) when it cannot be read, the reason
// shown except for an empty file.
char *ReadWholeFile(HANDLE h, DWORD *size) {
    *size = 0;
    DWORD high = 0;
    const DWORD length = GetFileSize(h, &high);
    char *text = nullptr;
    if (high || length > kLargestProblemFile) {
        ShowSystemError(ERROR_NOT_ENOUGH_MEMORY);
    } else if (length > 0 && (text = static_cast<char *>(AllocZeroed(length + 32))) != nullptr) {
        if (ReadFileBlock(h, text, static_cast<long>(length)) != static_cast<long>(length)) FreeAndNull(text);
    }
    CloseFileHandle(h);
    if (text) *size = length;
    return text;
}

}  // namespace


// Through a temporary file beside it, named as every save names its
// temporary file, and replaced in one step: a failure leaves the old file
// as it was.
int WriteProblemTo(const char *path) {
    // A name too long for the system is refused as opening it would be.
    if (std::strlen(path) >= kPathSize) {
        ShowSystemError(ERROR_FILENAME_EXCED_RANGE);
        return 0;
    }
    if (!BuildProblemText(0)) return 0;
    char temporary[kPathSize + sizeof kSaveTemporarySuffix];
    FileRecord record;
    HANDLE h = INVALID_HANDLE_VALUE;
    OpenSaveTemporary(path, kSaveTemporarySuffix, temporary, [&](const char *name, bool exclusive) {
        h = OpenFileHandle(name, &record, kFileWrite | (exclusive ? kFileCreateNew : kFileCreate));
        if (h != INVALID_HANDLE_VALUE) return kTemporaryOpened;
        return record.error == ERROR_FILE_EXISTS ? kTemporaryTaken : kTemporaryFailed;
    });
    bool ok = h != INVALID_HANDLE_VALUE;
    if (!ok) ShowSystemError(record.error);
    else ok = WriteFileBlock(h, gProblemTextBuffer, static_cast<long>(gProblemTextLength)) ==
              static_cast<long>(gProblemTextLength);
    if (h != INVALID_HANDLE_VALUE && CloseFileHandle(h) != 0) ok = false;
    if (ok && !MoveFileExA(temporary, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ok = false;
        ShowSystemError(GetLastError());
    }
    if (!ok) DeleteFileA(temporary);
    FreeAndNull(gProblemTextBuffer);
    return ok ? 1 : 0;
}

// Also during a run, from its pump: the file holds the problem as it
// stands, the windows' settings and not their points.
int SaveProblemFile(HWND owner, int saveAs) {
    char name[MAX_PATH];
    if (!ChooseProblemFileForWriting(owner, saveAs || gAskForProblemName, name)) return 0;
    if (!WriteProblemTo(name)) return 0;
    AddRecentProblem(name);
    gAskForProblemName = 0;
    gProblemChanged = 0;
    gProblemReadInPart = 0;  // the file now holds the problem whole
    return 1;
}

int QuerySaveProblem(HWND owner) {
    if (gRunning) return 0;
    if (gCommandLine.printMode) return 1;
    if (gProblemChanged) {
        switch (AskYesNoCancel(IDS_PROBLEM_CHANGED_SAVE)) {
        case kIdYes:
            if (!SaveProblemFile(owner, 0)) return 0;
            break;
        case kIdNo: break;
        default: return 0;  // the editors keep what they hold
        }
    }
    // What the editors hold was typed for this problem, which is about to
    // go: dropped now, before any dialog of what follows could let an
    // editor apply it halfway.
    AbandonEditorChanges();
    return 1;
}

// A load that reads nothing (cancelled, unreadable, empty, a newer version
// refused, an error in the version line not to be corrected) leaves the
// problem, its name and the recent list as they were,
// so that a later Save cannot write the old problem over the file refused,
// and leaves no request behind for a later Open.
int LoadProblemFile(HWND owner, int isExample) {
    if (!QuerySaveProblem(owner)) {
        ForgetLoadRequest();
        return 0;
    }
    char name[kPathSize];
    HANDLE h = OpenProblemForReading(owner, kProblemFile, isExample, name);
    if (h == INVALID_HANDLE_VALUE) return 0;
    DWORD size = 0;
    char *text = ReadWholeFile(h, &size);
    if (text) ShowNulBytes(text, size);
    FreeAndNull(gProblemTextBuffer);
    gProblemTextBuffer = text;
    // Print mode prints the text as it stands, unattended: no question.
    const int version = !text ? 0 : gCommandLine.printMode ? 1 : AcceptProblemTextVersion();
    if (!version) {
        FreeAndNull(gProblemTextBuffer);
        return 0;
    }
    const unsigned errorLine = gProblemErrorLine;
    // A recovery copy goes once it is loaded: it joins no list.
    if (gCommandLine.deleteAfterLoad) {
        std::snprintf(gProblemPath, sizeof gProblemPath, "%s", name);
        UpdateFrameTitle();
    } else {
        AddRecentProblem(name);
    }
    gProblemTextBuffer = nullptr;
    gSameUserFile = 0;
    gProblemErrorLine = 0;
    if (!gCommandLine.printMode && owner) SendMessageA(owner, WM_COMMAND, IDM_NEW, kNewBeforeLoading);
    FreeAndNull(gProblemTextBuffer);
    gProblemTextBuffer = text;
    if (gCommandLine.printMode) return 1;
    if (version == kCorrectVersionLine) {
        // Nothing was read before the line: the new problem and the text.
        gProblemErrorLine = errorLine;
        gProblemReadInPart = 1;
        OpenAllSettingsAtError();
        return 1;
    }
    switch (ParseProblemText()) {
    case kParseLoaded: gProblemChanged = 0; break;
    case kParseCorrect: OpenAllSettingsAtError(); break;  // the user corrects the line there
    }
    return 1;
}

// The text as it stands, through the "All settings" editor, printed as the
// editors print (header, monospaced pages) on the printer "/pt" names or the
// default one, without the print dialog.
int PrintProblemFromCommandLine() {
    gFileNamePending = 1;
    if (!LoadProblemFile(nullptr, 0) || !gProblemTextBuffer) return 0;
    gPrintWithoutDialog = 1;
    gPrintWithoutDialogPrinter = {gCommandLine.printerDevice, gCommandLine.printerDriver, gCommandLine.printerPort};
    PrintProblemTextInEditor();
    gPrintWithoutDialog = 0;
    gPrintWithoutDialogPrinter = {};
    return 0;
}
