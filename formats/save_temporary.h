// The temporary file of a save. Every save writes into a file beside its
// target and moves it over the target in one step once it is whole, so that
// a failure or a kill leaves the old file as it was.
#pragma once
#include <cstdio>

// The temporary names for path, best first. Index 0 is path with suffix
// added ("points.txt.vr~"), so that one left behind by a kill says what it
// is. Where the system refuses that name (the target's may leave no room
// for the suffix), indices 1 and up give short names in the same folder,
// none longer than the target's own name, so that the system takes them
// wherever it takes the target: "~", "~0" to "~z", "~00" and so on. Such a
// name is created only where no file is, so that it never takes the place
// of a file of the user's. name holds strlen(path) + strlen(suffix) + 1
// characters. 0 past the last name.
int SaveTemporaryName(const char *path, const char *suffix, unsigned index, char *name);

enum SaveTemporaryOpen { kTemporaryOpened, kTemporaryTaken, kTemporaryFailed };

// Opens the temporary file through open(name, exclusive), trying the names
// in order; exclusive is set for the short names, which open creates only
// where no file is, answering kTemporaryTaken where one is. True with the
// name used left in name; false when none opened, the last failure's reason
// left where open leaves it.
template <class Open>
bool OpenSaveTemporary(const char *path, const char *suffix, char *name, Open open) {
    for (unsigned i = 0; SaveTemporaryName(path, suffix, i, name); ++i) {
        const SaveTemporaryOpen result = open(static_cast<const char *>(name), i > 0);
        if (result == kTemporaryOpened) return true;
        if (i > 0 && result != kTemporaryTaken) return false;
    }
    return false;
}

// The same through the C library: the file open for writing ("wb"), or
// null with errno set.
FILE *CreateSaveTemporary(const char *path, const char *suffix, char *name);
