/*
 * Opens problem and notes files from one of several sources (the Open example dialog, a recent
 * entry, a pending path, or the Open dialog) and resolves shell shortcuts before opening them. It
 * also picks the name a save writes to and keeps the recent-problems list, which holds no vanished
 * files and puts the newest first. That list is mirrored into the File menu after a separator and
 * into the shell's recent documents. GetDisplayName and ShortenPathForMenu both return the same
 * static buffer, so a caller must use or copy the result before the next call. The HTML notes file
 * is found beside the problem by trying extensions in turn.
 */
#include "problem_files.h"

#include <objbase.h>
#include <shlobj.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "app.h"
#include "file_dialogs.h"
#include "file_handles.h"
#include "messages.h"
#include "msgbox_win32.h"
#include "platform.h"
#include "problem_settings.h"
#include "resource_ids.h"
#include "settings.h"
#include "string_ids.h"

// One-based index of the recent entry the next problem load opens; OpenProblemForReading uses it
// only when it lies in 1..gRecentProblemCount, and ForgetLoadRequest clears it.
int gRecentSlotToOpen;
char gProblemFullPath[MAX_PATH];
char gNotesTextFile[MAX_PATH];

namespace {

// Path of the last example opened successfully; the next Open example dialog starts there instead
// of in the Examples folder.
char gLastExample[MAX_PATH];
// Shared result of GetDisplayName and ShortenPathForMenu; every call overwrites it.
char gDisplayBuffer[MAX_PATH];
// Fetched on first use by AddToRecentDocuments to free the Recent folder's item list;
// ReleaseShellAllocator drops it.
IMalloc *gShellAllocator;
// What the last BuildRecentFilesMenu appended: its items and a separator.
int gRecentItemsInMenu;
bool gRecentSeparatorInMenu;

// A null source gives an empty string; the copy is cut to MAX_PATH - 1 characters, so the target
// must hold MAX_PATH bytes.
void CopyPath(char *to, const char *from) { std::snprintf(to, MAX_PATH, "%s", from ? from : ""); }

// Program folder + "Examples".
void ExamplesFolder(char *out) {
    char self[MAX_PATH];
    out[0] = 0;
    // When the module name cannot be read, out stays empty; otherwise "C:\\App\\prog.exe" is cut
    // after its last backslash to give "C:\\App\\Examples".
    if (!GetModuleFileNameA(nullptr, self, sizeof self)) return;
    if (char *slash = std::strrchr(self, '\\')) slash[1] = 0;
    std::snprintf(out, MAX_PATH, "%sExamples", self);
}

// The first pattern of the problem filter ("*.vr" of "*.vr;*.ode").
void ProblemPattern(char *out, size_t size) {
    // The user's extension list wins over the resource default; with neither holding a semicolon
    // the whole text is the pattern.
    std::snprintf(out, size, "%s", gVantorelExtensions[0] ? gVantorelExtensions : LoadTextResource(IDS_PROBLEM_FILE_PATTERN));
    if (char *semicolon = std::strchr(out, ';')) *semicolon = 0;
}

// True when the extension's class in HKEY_CLASSES_ROOT carries an "IsShortcut" value; the buffer
// is zeroed and its size given one short, so the class name stays terminated.
bool HasShortcutClass(const char *path) {
    char extension[MAX_PATH];
    SplitExtension(path, nullptr, extension);
    if (!extension[0]) return false;
    HKEY key;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, extension, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    char cls[MAX_PATH] = "";
    DWORD size = sizeof cls - 1;
    DWORD type = 0;
    const bool named = RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE *>(cls), &size) ==
                           ERROR_SUCCESS && type == REG_SZ;
    RegCloseKey(key);
    if (!named || !cls[0]) return false;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, cls, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    const bool shortcut = RegQueryValueExA(key, "IsShortcut", nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(key);
    return shortcut;
}

HMENU FileMenu() {
    // With the frame's menu attached the File submenu comes from the frame; before that, from the
    // stored menu.
    if (gFrameWindow && GetMenu(gFrameWindow)) return GetFrameSubmenu(0);
    return gFrameMenu ? GetSubMenu(gFrameMenu, 0) : nullptr;
}

}  // namespace

void ResolveShortcut(char *path) {
    // Only a path whose class is a shortcut is loaded; SLR_NO_UI keeps Resolve from showing a
    // dialog. The path is replaced only by a non-empty target, otherwise it is left as given, so
    // it must hold MAX_PATH bytes.
    if (!path || !*path || !HasShortcutClass(path)) return;
    IShellLinkA *link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void **>(&link))))
        return;
    IPersistFile *file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file)))) {
        WCHAR wide[MAX_PATH];
        if (MultiByteToWideChar(CP_ACP, 0, path, -1, wide, MAX_PATH) && SUCCEEDED(file->Load(wide, STGM_READ)) &&
            SUCCEEDED(link->Resolve(gFrameWindow, SLR_ANY_MATCH | SLR_NO_UI))) {
            char target[MAX_PATH] = "";
            WIN32_FIND_DATAA data;
            if (SUCCEEDED(link->GetPath(target, sizeof target, &data, 0)) && target[0]) CopyPath(path, target);
        }
        file->Release();
    }
    link->Release();
}

// 1 only when the link's target was set and the file saved; a failed COM step gives 0.
int CreateShortcut(const char *linkPath, const char *target) {
    IShellLinkA *link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void **>(&link))))
        return 0;
    int ok = 0;
    IPersistFile *file = nullptr;
    if (SUCCEEDED(link->SetPath(target)) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file)))) {
        WCHAR wide[MAX_PATH];
        ok = MultiByteToWideChar(CP_ACP, 0, linkPath, -1, wide, MAX_PATH) && SUCCEEDED(file->Save(wide, TRUE));
        file->Release();
    }
    link->Release();
    return ok;
}

HANDLE OpenProblemForReading(HWND owner, int kind, int isExample, char *name) {
    const bool problem = kind == kProblemFile;
    // A slot outside 1..count (say 3 with two entries) is no recent request, and the load falls
    // through to a pending path or the dialog.
    const bool recent = problem && !isExample && gRecentSlotToOpen > 0 && gRecentSlotToOpen <= gRecentProblemCount;
    const bool pending = problem && !isExample && gFileNamePending;
    char pattern[kProblemPatternSize];
    ProblemPattern(pattern, sizeof pattern);
    HANDLE h = INVALID_HANDLE_VALUE;
    bool asked = true;
    // The dialog starts from the current problem path, or from the notes file for text.
    CopyPath(name, problem ? gProblemPath : gNotesTextFile);
    if (isExample) {
        char start[MAX_PATH];
        if (gLastExample[0]) {
            CopyPath(start, gLastExample);
        } else {
            char folder[MAX_PATH];
            ExamplesFolder(folder);
            std::snprintf(start, sizeof start, "%s\\%s", folder, pattern);
        }
        asked = AskFileName(start, name, IDS_TITLE_OPEN, IDS_FILTER_PROBLEMS, 0, owner) != 0;
    } else if (recent) {
        CopyPath(name, gRecentProblems[gRecentSlotToOpen - 1]);
    } else if (pending) {
        CopyPath(name, gPendingProblemPath);
    } else {
        asked = problem ? AskFileName(nullptr, name, IDS_TITLE_OPEN, IDS_FILTER_PROBLEMS, 0, owner) != 0
                        : AskFileName(LoadTextResource(IDS_FILTER_TEXT_PATTERN), name, IDS_TITLE_OPEN,
                                      IDS_FILTER_TEXT, 0, owner) != 0;
    }
    // The request is dropped before any return, even on cancel, so no later Open replays it.
    if (problem) ForgetLoadRequest();
    if (!asked) return INVALID_HANDLE_VALUE;
    // Recent entries are stored as full paths from earlier loads and are not resolved again.
    if (!recent) ResolveShortcut(name);
    FileRecord record;
    h = OpenFileHandle(name, &record, kFileRead);
    if (h == INVALID_HANDLE_VALUE) {
        ShowSystemError(record.error);
        // A recent entry whose file has gone leaves the list now.
        if (recent) {
            // Compacting drops every vanished file, not only this one, and the menu is rebuilt to
            // match.
            CompactRecentList();
            BuildRecentFilesMenu();
        }
    } else if (isExample) {
        CopyPath(gLastExample, name);
    }
    // The notes path is set to the opened file, or cleared when opening fails.
    if (!problem) CopyPath(gNotesTextFile, h == INVALID_HANDLE_VALUE ? "" : name);
    return h;
}

void ForgetLoadRequest() {
    gRecentSlotToOpen = 0;
    gFileNamePending = 0;
    gPendingProblemPath[0] = 0;
}

int ChooseProblemFileForWriting(HWND owner, int saveAs, char *name) {
    CopyPath(name, gProblemPath);
    // A problem read only in part replaces its file only when the user
    // agrees; else it goes under another name.
    if (!saveAs && name[0] && gProblemReadInPart && AskYesNoAboutFile(IDS_REPLACE_FILE_READ_IN_PART, name) != kIdYes)
        saveAs = 1;
    if (saveAs || !name[0]) {
        char start[MAX_PATH];
        CopyPath(start, name);
        if (!AskFileName(start, name, IDS_TITLE_SAVE_AS, IDS_FILTER_PROBLEMS, 1, owner)) return 0;
        AddDefaultExtension(name);
    }
    if (FileExists(name)) {
        char full[MAX_PATH] = "", current[MAX_PATH] = "";
        GetFullPathNameA(name, sizeof full, full, nullptr);
        if (gProblemPath[0]) GetFullPathNameA(gProblemPath, sizeof current, current, nullptr);
        // Saving to the file already loaded (same full path, compared without case) asks nothing;
        // Save as, or another existing file, asks first.
        if ((saveAs || lstrcmpiA(full, current) != 0) && AskOkCancel(IDS_EPS_OVERWRITE) != kIdOk) return 0;
    }
    return 1;
}

// Keeps the surviving entries in their order and clears the freed tail slots.
void CompactRecentList() {
    int kept = 0;
    for (int i = 0; i < gRecentProblemCount; ++i) {
        if (!FileExists(gRecentProblems[i])) continue;
        if (kept != i) std::memcpy(gRecentProblems[kept], gRecentProblems[i], kRecentPathSize);
        ++kept;
    }
    for (int i = kept; i < gRecentProblemCount; ++i) gRecentProblems[i][0] = 0;
    gRecentProblemCount = kept;
}

void AddRecentProblem(const char *path) {
    CompactRecentList();
    char full[MAX_PATH];
    const DWORD n = GetFullPathNameA(path, sizeof full, full, nullptr);
    // A failed or too-long full path falls back to the path as given.
    if (n == 0 || n >= sizeof full) CopyPath(full, path);
    CopyPath(gProblemFullPath, full);
    // When the caller passed gProblemPath itself, that buffer keeps its text rather than being
    // copied onto itself.
    if (gProblemPath != path) CopyPath(gProblemPath, full);
    UpdateFrameTitle();

    // Existing entry: moved to the front. New entry: the list grows, or the last slot is reused.
    // Example [A,B,C] adding B: at 1, shift gives [A,A,C], then [B,A,C]; adding D gives at 3 and
    // [D,A,B,C].
    int at = gRecentProblemCount;
    for (int i = 0; i < gRecentProblemCount; ++i)
        if (lstrcmpiA(gRecentProblems[i], full) == 0) at = i;
    if (at == gRecentProblemCount) {
        if (gRecentProblemCount < kRecentProblemMax) ++gRecentProblemCount;
        else at = kRecentProblemMax - 1;  // the oldest falls off
    }
    for (int i = at; i > 0; --i) std::memcpy(gRecentProblems[i], gRecentProblems[i - 1], kRecentPathSize);
    std::snprintf(gRecentProblems[0], kRecentPathSize, "%s", full);
    AddToRecentDocuments(full);
    BuildRecentFilesMenu();
}

// A document is added only when no link with its display name is already in the Recent folder;
// without an allocator nothing is added.
void AddToRecentDocuments(const char *path) {
    if (!gShellAllocator && FAILED(SHGetMalloc(&gShellAllocator))) {
        gShellAllocator = nullptr;
        return;
    }
    LPITEMIDLIST recent = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_RECENT, &recent)) || !recent) return;
    char folder[MAX_PATH], link[2 * MAX_PATH];
    if (SHGetPathFromIDListA(recent, folder)) {
        std::snprintf(link, sizeof link, "%s\\%s.lnk", folder, GetDisplayName(path));
        if (!FileExists(link)) SHAddToRecentDocs(SHARD_PATHA, path);
    }
    gShellAllocator->Free(recent);
}

void ReleaseShellAllocator() {
    if (gShellAllocator) gShellAllocator->Release();
    gShellAllocator = nullptr;
}

const char *GetDisplayName(const char *path) {
    SHFILEINFOA info = {};
    // An existing file gets the shell's display name; otherwise, or when that is empty, the path
    // itself.
    if (FileExists(path) && SHGetFileInfoA(path, 0, &info, sizeof info, SHGFI_DISPLAYNAME) && info.szDisplayName[0])
        CopyPath(gDisplayBuffer, info.szDisplayName);
    else
        CopyPath(gDisplayBuffer, path);
    return gDisplayBuffer;
}

// maximum is clamped to 0..MAX_PATH; longer text keeps only what follows its last backslash, or
// failing that its last colon. With 0, as the frame title passes, "C:\\work\\a.vr" shows as
// "a.vr".
const char *ShortenPathForMenu(const char *path, int maximum) {
    char text[MAX_PATH];
    CopyPath(text, gShowExtensions ? path : GetDisplayName(path));
    const size_t limit = maximum < MAX_PATH ? (maximum > 0 ? maximum : 0) : MAX_PATH;
    const char *shown = text;
    if (std::strlen(text) > limit) {
        if (const char *slash = std::strrchr(text, '\\')) shown = slash + 1;
        else if (const char *colon = std::strrchr(text, ':')) shown = colon + 1;
    }
    CopyPath(gDisplayBuffer, shown);
    return gDisplayBuffer;
}

void BuildRecentFilesMenu() {
    HMENU menu = FileMenu();
    if (!menu) return;
    // Items are removed by the IDs of the last build; an ID whose file was skipped then finds no
    // item.
    for (; gRecentItemsInMenu > 0; --gRecentItemsInMenu)
        DeleteMenu(menu, IDM_RECENT_FIRST + gRecentItemsInMenu - 1, MF_BYCOMMAND);
    if (gRecentSeparatorInMenu) {
        const int last = GetMenuItemCount(menu) - 1;
        // The separator goes only when it is still the menu's last item, so the File menu's own
        // items stay.
        if (last >= 0 && (GetMenuState(menu, last, MF_BYPOSITION) & MF_SEPARATOR))
            DeleteMenu(menu, last, MF_BYPOSITION);
        gRecentSeparatorInMenu = false;
    }
    if (gRecentProblemCount == 0) return;
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    gRecentSeparatorInMenu = true;
    for (int k = 0; k < gRecentProblemCount; ++k) {
        if (!FileExists(gRecentProblems[k])) continue;
        // An "&" of a file name is shown, not taken as a mnemonic.
        char item[2 * MAX_PATH];
        size_t n = 0;
        // n + 2 leaves room for a doubled "&" and the terminator.
        for (const char *c = ShortenPathForMenu(gRecentProblems[k], gFilenameLength); *c && n + 2 < sizeof item; ++c) {
            if (*c == '&') item[n++] = '&';
            item[n++] = *c;
        }
        item[n] = 0;
        AppendMenuA(menu, MF_STRING, IDM_RECENT_FIRST + k, item);
        // Items carry their list index k, so a skipped file leaves a gap; the count covers every
        // ID up to the last one added.
        gRecentItemsInMenu = k + 1;
    }
}

void UpdateFrameTitle() {
    if (!gFrameWindow) return;
    char title[2 * kPathSize + 4];
    // With a problem path, the caption is followed by the path's file part; otherwise the caption
    // stands alone.
    if (*gProblemPath) std::snprintf(title, sizeof title, "%s - %s", gCaption, ShortenPathForMenu(gProblemPath, 0));
    else std::snprintf(title, sizeof title, "%s", gCaption);
    SetWindowTextA(gFrameWindow, title);
}

// Swaps the problem path's extension for mht, htm and html in turn ("lorenz.vr" tries "lorenz.mht"
// first). 1 when one exists; otherwise 0, with the ".html" form left in gHtmlNotesFile. A path
// without a dot gives "new.html".
int FindHtmlNotesFile() {
    std::snprintf(gHtmlNotesFile, sizeof gHtmlNotesFile, "%s", gProblemPath);
    char *dot = std::strrchr(gHtmlNotesFile, '.');
    if (!*gHtmlNotesFile || !dot) {
        std::snprintf(gHtmlNotesFile, sizeof gHtmlNotesFile, "new.html");
        return 0;
    }
    const size_t room = sizeof gHtmlNotesFile - static_cast<size_t>(dot + 1 - gHtmlNotesFile);
    for (const char *extension : {"mht", "htm", "html"}) {
        std::snprintf(dot + 1, room, "%s", extension);
        if (GetFileAttributesA(gHtmlNotesFile) != INVALID_FILE_ATTRIBUTES) return 1;
    }
    return 0;
}
