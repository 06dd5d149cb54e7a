// A temporary folder of the test program's own, made at its first use and
// removed with all it holds when the program ends. Tests write there, never
// into the folder they are started from, and two programs run side by side
// never share a file.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <ftw.h>
#include <unistd.h>
#endif

namespace scratch_detail {

#ifdef _WIN32
inline void RemoveTree(const std::string &folder) {
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = found.cFileName;
            if (name == "." || name == "..") continue;
            const std::string path = folder + "\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(path);
            else {
                SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);  // a test may leave it read-only
                DeleteFileA(path.c_str());
            }
        } while (FindNextFileA(h, &found));
        FindClose(h);
    }
    RemoveDirectoryA(folder.c_str());
}

inline std::string MakeFolder() {
    char temp[MAX_PATH];
    DWORD n = GetTempPathA(sizeof temp, temp);
    std::string base = n > 0 && n < sizeof temp ? temp : ".\\";
    if (base.back() != '\\') base += '\\';
    for (unsigned i = 0;; ++i) {
        const std::string folder =
            base + "vr_test_" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(GetTickCount() + i);
        if (CreateDirectoryA(folder.c_str(), nullptr)) return folder;
        if (GetLastError() != ERROR_ALREADY_EXISTS || i > 1000) {
            std::fprintf(stderr, "cannot make a temporary folder in %s\n", base.c_str());
            std::abort();
        }
    }
}
const char kSeparator = '\\';
#else
inline int RemoveEntry(const char *path, const struct stat *, int, struct FTW *) { return std::remove(path); }
inline void RemoveTree(const std::string &folder) { nftw(folder.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS); }

inline std::string MakeFolder() {
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vr_test_XXXXXX";
    if (!mkdtemp(&pattern[0])) {
        std::perror(pattern.c_str());
        std::abort();
    }
    return pattern;
}
const char kSeparator = '/';
#endif

struct Folder {
    std::string path = MakeFolder();
    ~Folder() { RemoveTree(path); }
};

}  // namespace scratch_detail

// The folder, with its trailing separator.
inline const std::string &ScratchFolder() {
    static const scratch_detail::Folder folder;
    static const std::string withSeparator = folder.path + scratch_detail::kSeparator;
    return withSeparator;
}

inline std::string ScratchPath(const std::string &name) { return ScratchFolder() + name; }

// The longest name of a file in the folder that the system takes: on Win32
// a whole path of MAX_PATH less its terminator (and a name of at most 255,
// NTFS's limit), on POSIX the longest name the folder's file system takes.
inline std::string LongestScratchName() {
#ifdef _WIN32
    const size_t n = MAX_PATH - 1 - ScratchFolder().size();
    return std::string(n < 255 ? n : 255, 'n');
#else
    const long n = pathconf(ScratchFolder().c_str(), _PC_NAME_MAX);
    return std::string(n > 0 ? static_cast<size_t>(n) : 255, 'n');
#endif
}
