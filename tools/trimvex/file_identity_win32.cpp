#include "file_identity.h"

#include <io.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

namespace {

HANDLE StreamHandle(FILE *stream) { return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))); }

// Volume serial and file index name a file whatever path reached it: a
// hard link, a symbolic link, a short 8.3 name, a redirected handle.
bool DiskFile(FILE *stream, BY_HANDLE_FILE_INFORMATION *info) {
    HANDLE handle = StreamHandle(stream);
    return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_DISK &&
           GetFileInformationByHandle(handle, info);
}

}  // namespace

bool NamesSpellOnePath(const char *a, const char *b) {
    char x[_MAX_PATH], y[_MAX_PATH];
    if (!_fullpath(x, a, sizeof x) || !_fullpath(y, b, sizeof y)) return _stricmp(a, b) == 0;
    return _stricmp(x, y) == 0;
}

bool StreamsShareAFile(FILE *a, FILE *b) {
    BY_HANDLE_FILE_INFORMATION x, y;
    return DiskFile(a, &x) && DiskFile(b, &y) && x.dwVolumeSerialNumber == y.dwVolumeSerialNumber &&
           x.nFileIndexHigh == y.nFileIndexHigh && x.nFileIndexLow == y.nFileIndexLow;
}

bool EmptyOutputStream(FILE *stream) {
    BY_HANDLE_FILE_INFORMATION info;
    return !DiskFile(stream, &info) || _chsize(_fileno(stream), 0) == 0;
}
