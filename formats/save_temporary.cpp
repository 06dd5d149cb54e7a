#include "save_temporary.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#ifndef O_BINARY
#define O_BINARY 0
#endif

namespace {

// The longest path the Win32 calls take (MAX_PATH less its terminator), and
// the longest name of one file on NTFS and on POSIX file systems (NAME_MAX).
constexpr size_t kLongestPath = 259, kLongestName = 255;
// More than any folder holds of them.
constexpr unsigned kShortNames = 1000;
const char kShortDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";

bool IsSeparator(char c) { return c == '/' || c == '\\' || c == ':'; }

FILE *CreateNewFile(const char *name) {
    const int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_BINARY, 0666);
    if (fd < 0) return nullptr;
    FILE *file = fdopen(fd, "wb");
    if (!file) {
        const int error = errno;
        close(fd);
        std::remove(name);
        errno = error;
    }
    return file;
}

}  // namespace

SaveTemporaryKind SaveTemporaryName(const char *path, const char *suffix, unsigned index, char *name) {
    const size_t n = std::strlen(path), added = std::strlen(suffix);
    size_t folder = n;
    while (folder && !IsSeparator(path[folder - 1])) --folder;
    const size_t own = n - folder;
    // A path that names no file (a folder) gets the long name, refused there
    // as the target is.
    if ((n + added <= kLongestPath && own + added <= kLongestName) || own == 0) {
        if (index > 0) return kTemporaryNone;
        std::memcpy(name, path, n);
        std::memcpy(name + n, suffix, added + 1);
        return kTemporaryNamed;
    }
    if (index >= kShortNames) return kTemporaryNone;
    // "~" and index in bijective base 36: each name once, shortest first.
    char digits[8];
    size_t count = 0;
    for (unsigned k = index; k; k = (k - 1) / 36) digits[count++] = kShortDigits[(k - 1) % 36];
    if (1 + count > own) return kTemporaryNone;
    std::memcpy(name, path, folder);
    char *at = name + folder;
    *at++ = '~';
    while (count) *at++ = digits[--count];
    *at = 0;
    return kTemporaryShort;
}

FILE *CreateSaveTemporary(const char *path, const char *suffix, char *name) {
    FILE *file = nullptr;
    OpenSaveTemporary(path, suffix, name, [&file](const char *candidate, bool exclusive) {
        file = exclusive ? CreateNewFile(candidate) : std::fopen(candidate, "wb");
        if (file) return kTemporaryOpened;
        return errno == EEXIST ? kTemporaryTaken : kTemporaryFailed;
    });
    return file;
}
