/*
 * Answers the file-identity questions with exact name comparison and fstat: only regular files
 * count, two streams match by device and inode, and emptying uses ftruncate.
 */
#include "file_identity.h"

#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

bool DiskFile(FILE *stream, struct stat *info) {
    return fstat(fileno(stream), info) == 0 && S_ISREG(info->st_mode);
}

}  // namespace

bool NamesSpellOnePath(const char *a, const char *b) { return std::strcmp(a, b) == 0; }

bool StreamsShareAFile(FILE *a, FILE *b) {
    struct stat x, y;
    return DiskFile(a, &x) && DiskFile(b, &y) && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

bool EmptyOutputStream(FILE *stream) {
    struct stat info;
    return !DiskFile(stream, &info) || ftruncate(fileno(stream), 0) == 0;
}
