#include "file_identity.h"

#include <io.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

namespace {

// What names a file whatever path reached it (a hard link, a symbolic link,
// a short 8.3 name, a redirected handle): the volume serial and the file
// index. Wine answers GetFileInformationByHandle with an error for a handle
// made from a descriptor that a Unix shell redirected; the file index still
// comes through GetFileInformationByHandleEx, without the volume, and the
// size and the time of the last write then stand in for it.
struct FileIdentity {
    bool volumeKnown;
    DWORD volume;
    ULONGLONG index, size;
    FILETIME written;
};

HANDLE StreamHandle(FILE *stream) { return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))); }

bool DiskHandle(HANDLE handle) { return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_DISK; }

// The index alone, for the handles above; GetFileInformationByHandleEx is
// missing before Vista, where no such handles exist.
bool QueryFileIndex(HANDLE handle, ULONGLONG *index) {
    typedef BOOL(WINAPI * GetInfoEx)(HANDLE, int, void *, DWORD);
    const int kFileIdInfo = 18;
    struct {
        ULONGLONG volume;
        ULONGLONG id[2];
    } info;
    GetInfoEx getInfoEx = reinterpret_cast<GetInfoEx>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetFileInformationByHandleEx")));
    if (!getInfoEx || !getInfoEx(handle, kFileIdInfo, &info, sizeof info)) return false;
    *index = info.id[0];
    return true;
}

bool QueryIdentity(FILE *stream, FileIdentity *id) {
    HANDLE handle = StreamHandle(stream);
    if (!DiskHandle(handle)) return false;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(handle, &info)) {
        id->volumeKnown = true;
        id->volume = info.dwVolumeSerialNumber;
        id->index = static_cast<ULONGLONG>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
        id->size = static_cast<ULONGLONG>(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
        id->written = info.ftLastWriteTime;
        return true;
    }
    LARGE_INTEGER size;
    id->volumeKnown = false;
    if (!QueryFileIndex(handle, &id->index) || !GetFileSizeEx(handle, &size) ||
        !GetFileTime(handle, nullptr, nullptr, &id->written))
        return false;
    id->size = size.QuadPart;
    return true;
}

}  // namespace

bool NamesSpellOnePath(const char *a, const char *b) {
    char x[_MAX_PATH], y[_MAX_PATH];
    if (!_fullpath(x, a, sizeof x) || !_fullpath(y, b, sizeof y)) return _stricmp(a, b) == 0;
    return _stricmp(x, y) == 0;
}

bool StreamsShareAFile(FILE *a, FILE *b) {
    FileIdentity x, y;
    if (!QueryIdentity(a, &x) || !QueryIdentity(b, &y) || x.index != y.index) return false;
    if (x.volumeKnown && y.volumeKnown) return x.volume == y.volume;
    return x.size == y.size && CompareFileTime(&x.written, &y.written) == 0;
}

bool EmptyOutputStream(FILE *stream) {
    return !DiskHandle(StreamHandle(stream)) || _chsize(_fileno(stream), 0) == 0;
}
