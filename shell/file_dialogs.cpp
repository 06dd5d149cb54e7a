/*
 * Provides the program's open and save file questions on top of the common file dialogs.
 * AskFileName builds a double-NUL filter block from a pair of string resources, adding a metafile
 * pair and the image library's picture filter for screen dialogs, or an all-files pair otherwise;
 * it takes a default extension from the first pattern and calls RunFileDialog. Most Ask functions
 * leave the choice in gFileDialogBuffer, and a successful dialog also records the chosen filter
 * index and extension offset for callers such as AskPictureFileName. A start folder is offered at
 * most once per run, and only when gNoMyDocs is set. SplitExtension, AddDefaultExtension and
 * FileExists are small path helpers.
 */
#include "file_dialogs.h"

#include <algorithm>
#include <commdlg.h>
#include <cstdlib>
#include <cstring>
#include <string>

#include "image_library.h"
#include "messages.h"
#include "picture_filter.h"
#include "platform.h"
#include "settings.h"
#include "string_ids.h"

// Receives the chosen name for most Ask functions, and also serves as the start name for
// AskInputFileName.
char gFileDialogBuffer[kFileNameSize];
// 1-based index of the filter chosen in the last successful dialog; a cancel leaves the old value.
int gFileDialogFilterIndex;
int gFileDialogExtensionOffset;

namespace {

// Base size of the filter block; screen dialogs add the length of the image library's filter to
// it.
constexpr int kFilterBlockSize = 2308;
char gStartFolder[kFileNameSize];
bool gStartFolderTaken = false;

// Appends text and its terminator at *at, inside a block of size bytes that
// keeps room for the final double NUL; false when it would not fit.
bool AppendPart(char *block, size_t size, size_t *at, const char *text) {
    size_t n = std::strlen(text) + 1;
    // The extra byte keeps room for the block's final NUL, which the calloc'd block already holds.
    // With size 10, at 0 and "abc", n = 4 and 0 + 4 + 1 ≤ 10, so the text fits and at becomes 4.
    if (*at + n + 1 > size) return false;
    std::memcpy(block + *at, text, n);
    *at += n;
    return true;
}

void CopyString(char *to, const char *from, size_t size) {
    // A null source counts as empty; the copy is cut to size - 1 characters and always terminated.
    if (!from) from = "";
    const size_t n = std::min(std::strlen(from), size - 1);
    std::memcpy(to, from, n);
    to[n] = 0;
}

bool IsScreenDialog(int titleId) { return titleId == IDS_TITLE_SAVE_SCREEN || titleId == IDS_TITLE_LOAD_SCREEN; }

// The one common open or save dialog of the program. name (kFileNameSize)
// holds the start and receives the choice; filter is a block of name and
// pattern pairs; title, folder and extension may be null; flags adds to the
// fixed ones. Non-zero when a name was chosen.
int RunFileDialog(char *name, const char *filter, const char *title, const char *initialDirectory,
                  const char *defaultExtension, DWORD flags, int save, HWND owner) {
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    // Without an owner, the focused window owns the dialog.
    ofn.hwndOwner = owner ? owner : GetFocus();
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = name;
    // name must therefore hold kFileNameSize bytes.
    ofn.nMaxFile = kFileNameSize;
    ofn.lpstrTitle = title;
    ofn.lpstrInitialDir = initialDirectory;
    ofn.lpstrDefExt = defaultExtension;
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | flags;
    if (!save) ofn.Flags |= OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;

    // The focus is restored after the dialog, whatever the result.
    HWND focus = GetFocus();
    const BOOL chosen = save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
    if (focus) SetFocus(focus);
    if (!chosen) return 0;
    gFileDialogFilterIndex = static_cast<int>(ofn.nFilterIndex);
    gFileDialogExtensionOffset = ofn.nFileExtension;
    return 1;
}

}  // namespace

const char *GetInitialDirectory(const char *name) {
    // Offers the current folder only when gNoMyDocs is set, on the first qualifying call, and when
    // the name is empty or a pattern such as "*.vr"; "data.txt" gets null.
    if (!gNoMyDocs || gStartFolderTaken || (name && name[0] && name[0] != '*')) return nullptr;
    gStartFolderTaken = true;
    if (!GetCurrentDirectoryA(sizeof gStartFolder, gStartFolder)) return nullptr;
    return gStartFolder;
}

int AskFileName(const char *start, char *result, int titleId, int filterId, int save, HWND owner) {
    char title[128], pattern[kProblemPatternSize + 64];
    CopyString(title, LoadTextResource(titleId), sizeof title);
    // Each resource pair is a description at filterId and its pattern at filterId + 1. Opening
    // problems uses gVantorelExtensions instead, when it is set.
    if (filterId == IDS_FILTER_PROBLEMS && !save && gVantorelExtensions[0])
        CopyString(pattern, gVantorelExtensions, sizeof pattern);
    else
        CopyString(pattern, LoadTextResource(filterId + 1), sizeof pattern);

    // The image library's list may be long: the block grows with it.
    char *library = nullptr;
    size_t librarySize = 0;
    // Only screen dialogs with the image library loaded (LoadFreeImage returns 1) get its list.
    if (IsScreenDialog(titleId) && LoadFreeImage() == 1) {
        int entries = 0;
        library = BuildPictureFilter(save, &entries);
        if (library) librarySize = FilterLength(library);
    }
    size_t size = kFilterBlockSize + librarySize;
    char *filter = static_cast<char *>(std::calloc(size, 1));
    if (!filter) {
        std::free(library);
        return 0;
    }
    size_t at = 0;
    AppendPart(filter, size, &at, LoadTextResource(filterId));
    AppendPart(filter, size, &at, pattern);
    // Screen dialogs start with an empty name; the others start from start, or else from the
    // pattern.
    char name[kFileNameSize] = "";
    if (IsScreenDialog(titleId)) {
        AppendPart(filter, size, &at, LoadTextResource(IDS_FILTER_METAFILE));
        AppendPart(filter, size, &at, LoadTextResource(IDS_FILTER_METAFILE_PATTERN));
        if (library) {
            std::memcpy(filter + at, library, librarySize);
            at += librarySize;
        }
    } else {
        AppendPart(filter, size, &at, LoadTextResource(IDS_FILTER_ALL_FILES));
        AppendPart(filter, size, &at, LoadTextResource(IDS_FILTER_ALL_PATTERN));
        CopyString(name, start && start[0] ? start : pattern, sizeof name);
        // Several patterns ("*.vr;*.ode") cannot start a dialog.
        if (!(start && start[0])) {
            char *semicolon = std::strchr(name, ';');
            if (semicolon) *semicolon = 0;
        }
    }
    std::free(library);

    char extension[16] = "";
    // The default extension comes from the first pattern: "*.txt;*.dat" gives "txt", while "*.*"
    // gives "*", which is passed as null so no extension is added.
    if (pattern[0] == '*' && pattern[1] == '.') {
        CopyString(extension, pattern + 2, sizeof extension);
        char *semicolon = std::strchr(extension, ';');
        if (semicolon) *semicolon = 0;
    }
    const int chosen = RunFileDialog(name, filter, title, GetInitialDirectory(name),
                                     extension[0] && extension[0] != '*' ? extension : nullptr, 0, save, owner);
    std::free(filter);
    if (!chosen) return 0;
    // result is touched only when a name was chosen.
    CopyString(result, name, kFileNameSize);
    return 1;
}

int AskFileNameFromPairs(char *name, const char *pairs, const char *defaultExtension, int save, HWND owner) {
    std::string filter = pairs;
    // Pairs come as "Text|*.txt|"; each '|' becomes a NUL.
    for (char &c : filter)
        if (c == '|') c = '\0';
    filter.push_back('\0');  // the block ends in two NULs even without a last '|'
    char chosen[kFileNameSize];
    // A local copy, so a cancelled dialog leaves name as it was.
    CopyString(chosen, name, sizeof chosen);
    if (!RunFileDialog(chosen, filter.c_str(), nullptr, nullptr, defaultExtension, OFN_PATHMUSTEXIST, save, owner))
        return 0;
    CopyString(name, chosen, kFileNameSize);
    return 1;
}

int AskChannelFileName(HWND owner, char *name, int save) {
    return AskFileNameFromPairs(name, LoadTextResource(IDS_TEXT_FILE_FILTER), "txt", save, owner);
}

int AskOutputFileName(HWND owner) {
    return AskFileName("", gFileDialogBuffer, IDS_TITLE_OUTPUT_FILE, IDS_FILTER_TEXT, 1, owner);
}

int AskExportFileName(HWND owner, char *exportName) {
    if (!AskFileName(exportName, gFileDialogBuffer, IDS_TITLE_EXPORT, IDS_FILTER_EPS, 1, owner)) return 0;
    // exportName is updated only on a choice; gFileDialogBuffer holds the same name.
    CopyString(exportName, gFileDialogBuffer, kFileNameSize);
    return 1;
}

int AskInputFileName(HWND owner) {
    char start[kFileNameSize];
    // The start is copied first because gFileDialogBuffer is also the destination.
    CopyString(start, gFileDialogBuffer, sizeof start);
    return AskFileName(start, gFileDialogBuffer, IDS_TITLE_INPUT_FILE, IDS_FILTER_TEXT, 0, owner);
}

int AskPlotterFileName(HWND owner) {
    return AskFileName("", gFileDialogBuffer, IDS_TITLE_PLOTTER_FILE, IDS_FILTER_PLOTTER, 1, owner);
}

namespace {
int AskFromStart(HWND owner, const char *start, int titleId, int filterId) {
    char copy[kFileNameSize];
    CopyString(copy, start, sizeof copy);
    return AskFileName(copy, gFileDialogBuffer, titleId, filterId, 0, owner);
}
}  // namespace

int AskLibraryFileName(HWND owner, const char *start) {
    return AskFromStart(owner, start, IDS_TITLE_LIBRARY, IDS_FILTER_LIBRARY);
}
int AskLinkMapFileName(HWND owner, const char *start) {
    return AskFromStart(owner, start, IDS_TITLE_LINK_LIBRARY, IDS_FILTER_LINK_MAP);
}
int AskProgramFileName(HWND owner, const char *start) {
    return AskFromStart(owner, start, IDS_TITLE_PROGRAM, IDS_FILTER_PROGRAM);
}
int AskDriverFileName(HWND owner, const char *start) {
    return AskFromStart(owner, start, IDS_TITLE_DRIVER, IDS_FILTER_DRIVER);
}
int AskFontFileName(HWND owner, const char *start) {
    return AskFromStart(owner, start, IDS_TITLE_FONT, IDS_FILTER_FONT);
}
int AskHelpFileName(HWND owner, const char *start) {
    return AskFromStart(owner, start, IDS_TITLE_HELP, IDS_FILTER_HELP);
}

int AskPictureFileName(HWND owner, int save) {
    int titleId = save ? IDS_TITLE_SAVE_SCREEN : IDS_TITLE_LOAD_SCREEN;
    int filterId = save ? IDS_FILTER_BITMAP : IDS_FILTER_GRAPHICS;
    if (!AskFileName("", gFileDialogBuffer, titleId, filterId, save, owner)) return 0;
    // Saving over an existing file needs OK; the result then depends on the chosen filter index
    // and on whether the image library loaded.
    if (save && FileExists(gFileDialogBuffer) && AskOkCancel(IDS_EPS_OVERWRITE) != kIdOk) return 0;
    return ChoosePictureFormat(gFileDialogBuffer, gFileDialogFilterIndex, save != 0, LoadFreeImage() == 1);
}

void SplitExtension(const char *path, char *base, char *extension) {
    const char *dot = std::strrchr(path, '.');
    const char *slash = std::strrchr(path, '\\');
    // Only a dot after the last backslash counts. "C:\x\f.vr" gives base "C:\x\f" and extension
    // ".vr"; "C:\a.b\c" has none, so base is the whole path and the extension is empty.
    if (!dot || (slash && dot < slash)) dot = path + std::strlen(path);
    if (base) {
        size_t n = static_cast<size_t>(dot - path);
        if (n >= kFileNameSize) n = kFileNameSize - 1;
        std::memcpy(base, path, n);
        base[n] = 0;
    }
    // The extension keeps its dot.
    if (extension) CopyString(extension, dot, kFileNameSize);
}

void AddDefaultExtension(char *path) {
    char extension[kFileNameSize];
    SplitExtension(path, nullptr, extension);
    if (extension[0]) return;
    // The length + 3 check leaves room for ".vr" and the NUL, so "plot" becomes "plot.vr"; a path
    // without that room stays unchanged.
    if (std::strlen(path) + 3 < kFileNameSize) std::strcat(path, ".vr");
}

bool FileExists(const char *path) {
    // SEM_FAILCRITICALERRORS keeps the system from showing an error box (for an empty drive, say)
    // during the search; the old mode is restored before returning.
    UINT old = SetErrorMode(SEM_FAILCRITICALERRORS);
    WIN32_FIND_DATAA data;
    // A wildcard path counts as existing when anything matches it.
    HANDLE found = FindFirstFileA(path, &data);
    SetErrorMode(old);
    if (found == INVALID_HANDLE_VALUE) return false;
    FindClose(found);
    return true;
}
