/*
 * Wraps the system's file calls so each answers a plain integer. OpenFileHandle copies the path
 * into the caller's FileRecord and leaves any error code there without showing anything. Reading,
 * writing, closing and seeking show the system's error text through ShowSystemError and answer -1
 * on failure. While gSimulateDiskFull is set, every write asks for half its bytes, so the
 * full-disk path can be reached in tests.
 */
#include "file_handles.h"

#include <cstring>

#include "msgbox_win32.h"

int gSimulateDiskFull;

HANDLE OpenFileHandle(const char *path, FileRecord *record, int mode) {
    record->error = 0;
    const size_t n = path ? std::strlen(path) : 0;
    // A null or empty path gives ERROR_INVALID_NAME. With the 260-byte path field, a 260-character
    // path is refused because no byte is left for the terminator, while a 259-character path fits.
    if (n == 0 || n >= sizeof record->path) {
        record->path[0] = 0;
        record->error = n ? ERROR_FILENAME_EXCED_RANGE : ERROR_INVALID_NAME;
        return INVALID_HANDLE_VALUE;
    }
    std::memcpy(record->path, path, n + 1);
    static const DWORD kAccess[4] = {GENERIC_READ, GENERIC_WRITE, GENERIC_READ | GENERIC_WRITE, 0};
    const int access = mode & 3;
    const DWORD share = access == kFileRead ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE : 0;
    // CREATE_NEW is tested first, so a mode holding both create flags never truncates an existing
    // file.
    const DWORD disposition = (mode & kFileCreateNew) ? CREATE_NEW
                              : (mode & kFileCreate)  ? CREATE_ALWAYS
                                                      : OPEN_EXISTING;
    HANDLE h = CreateFileA(path, kAccess[access], share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        record->error = GetLastError();
        return h;
    }
    if (mode & kFileCloseAtOnce) CloseHandle(h);
    return h;
}

long ReadFileBlock(HANDLE file, void *buffer, long n) {
    DWORD read = 0;
    if (n < 0 || !ReadFile(file, buffer, static_cast<DWORD>(n), &read, nullptr)) {
        ShowSystemError(n < 0 ? ERROR_INVALID_PARAMETER : GetLastError());
        return -1;
    }
    return static_cast<long>(read);
}

long WriteFileBlock(HANDLE file, const void *buffer, long n) {
    DWORD wanted = n < 0 ? 0 : static_cast<DWORD>(n);
    // With n 10 the call asks for 5 bytes and writes 5, and the count check below then reports a
    // full disk.
    if (gSimulateDiskFull) wanted /= 2;
    DWORD written = 0;
    if (n < 0 || !WriteFile(file, buffer, wanted, &written, nullptr)) {
        ShowSystemError(n < 0 ? ERROR_INVALID_PARAMETER : GetLastError());
        return -1;
    }
    if (written != static_cast<DWORD>(n)) {
        ShowSystemError(ERROR_DISK_FULL);
        return -1;
    }
    return n;
}

int CloseFileHandle(HANDLE file) {
    if (!CloseHandle(file)) {
        ShowSystemError(GetLastError());
        return -1;
    }
    return 0;
}

long SeekFileHandle(HANDLE file, long distance, int origin) {
    static const DWORD kMethod[3] = {FILE_BEGIN, FILE_CURRENT, FILE_END};
    if (origin < 0 || origin > 2) {
        ShowSystemError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    SetLastError(NO_ERROR);
    const DWORD at = SetFilePointer(file, distance, nullptr, kMethod[origin]);
    // A successful seek can also land on the position INVALID_SET_FILE_POINTER, so only a set
    // error code marks failure. Clearing the code first keeps an older error from counting.
    if (at == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) {
        ShowSystemError(GetLastError());
        return -1;
    }
    return static_cast<long>(at);
}
