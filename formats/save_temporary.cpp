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

int SaveTemporaryName(const char *path, const char *suffix, unsigned index, char *name) {
    const size_t n = std::strlen(path);
    if (index == 0) {
        std::memcpy(name, path, n);
        std::strcpy(name + n, suffix);
        return 1;
    }
    if (index > kShortNames) return 0;
    size_t folder = n;
    while (folder && !IsSeparator(path[folder - 1])) --folder;
    // "~" and index - 1 in bijective base 36: each name once, shortest first.
    char digits[8];
    size_t count = 0;
    for (unsigned k = index - 1; k; k = (k - 1) / 36) digits[count++] = kShortDigits[(k - 1) % 36];
    if (1 + count > n - folder) return 0;
    std::memcpy(name, path, folder);
    char *at = name + folder;
    *at++ = '~';
    while (count) *at++ = digits[--count];
    *at = 0;
    return 1;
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
