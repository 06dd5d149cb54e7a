// The temporary file of a save. Every save writes into a file beside its
// target and moves it over the target in one step once it is whole, so that
// a failure or a kill leaves the old file as it was.
#pragma once
#include <cstdio>

enum SaveTemporaryKind {
    kTemporaryNone,   // past the last name
    kTemporaryNamed,  // the target's own name with the suffix: opened over a file left by a kill
    kTemporaryShort,  // a short name: created only where no file is
};

// The temporary names for path, in the order to try them. The target's name
// with suffix added ("points.txt.vr~"), so that one left behind by a kill
// says what it is, is the only one where it fits the system's limits. Where
// the target's name leaves no room for the suffix, short names in the same
// folder follow instead, none longer than the target's own name, so that
// the system takes them wherever it takes the target: "~", "~0" to "~z",
// "~00" and so on; created only where no file is, such a name never takes
// the place of a file of the user's. name holds strlen(path) +
// strlen(suffix) + 1 characters.
SaveTemporaryKind SaveTemporaryName(const char *path, const char *suffix, unsigned index, char *name);

enum SaveTemporaryOpen { kTemporaryOpened, kTemporaryTaken, kTemporaryFailed };

// Opens the temporary file through open(name, exclusive), trying the names
// in order; exclusive is set for the short names, which open creates only
// where no file is, answering kTemporaryTaken where one is. True with the
// name used left in name; false when none opened, the last failure's reason
// left where open leaves it.
template <class Open>
bool OpenSaveTemporary(const char *path, const char *suffix, char *name, Open open) {
    for (unsigned i = 0;; ++i) {
        const SaveTemporaryKind kind = SaveTemporaryName(path, suffix, i, name);
        if (kind == kTemporaryNone) return false;
        const SaveTemporaryOpen result = open(static_cast<const char *>(name), kind == kTemporaryShort);
        if (result != kTemporaryTaken) return result == kTemporaryOpened;
    }
}

// The same through the C library: the file open for writing ("wb"), or
// null with errno set.
FILE *CreateSaveTemporary(const char *path, const char *suffix, char *name);
