// What the tool asks of the platform about its files: whether two names or
// two open streams are one file, and how to empty an output file that was
// opened without truncation. One implementation per platform.
#pragma once
#include <cstdio>

// Whether two names spell the same path: Windows compares the full paths
// without regard to case, elsewhere the names are compared as they are.
bool NamesSpellOnePath(const char *a, const char *b);

// Whether two open streams reach one file on disk (the same volume and file
// index, or device and inode), whatever names or links led to it. Streams
// on no disk file (consoles, pipes, devices) are never the same file.
bool StreamsShareAFile(FILE *a, FILE *b);

// Empties the disk file behind an output stream opened for appending; a
// stream on no disk file is left as it is. False when the file could not be
// emptied.
bool EmptyOutputStream(FILE *stream);
