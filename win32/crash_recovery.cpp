#include "crash_recovery.h"

#include <windows.h>
#include <shellapi.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "messages.h"
#include "string_ids.h"

int gStartedByRecovery;
unsigned long gStartTickCount;
CrashHooks gCrashHooks;
char gRestartProgramPath[260];
char gRecoveryProblemPath[260];

namespace {

int gFatalErrorHandled;

const char kRecoveryPrefix[] = "VRG";

const char kFatalErrorText[] =
    "An unexpected error will end this session. The program will try\n"
    "saving the problem under a new name and then opening it again.\n"
    "Save it under its former name only once you are sure it is correct. ";

// A new empty "VRG" file in the temporary folder names the copy; it is
// deleted so that the writer creates the file itself.
bool MakeRecoveryPath(char *path) {
    char folder[MAX_PATH];
    DWORD n = GetTempPathA(sizeof folder, folder);
    if (n == 0 || n >= sizeof folder) return false;
    if (!GetTempFileNameA(folder, kRecoveryPrefix, 0, path)) return false;
    DeleteFileA(path);
    return true;
}

// The long form of a path, so that a short and a long name of one folder
// compare equal; the full form when the file cannot be found.
bool LongForm(const char *path, char *out, DWORD size) {
    DWORD n = GetLongPathNameA(path, out, size);
    if (n == 0 || n >= size) n = GetFullPathNameA(path, size, out, nullptr);
    return n != 0 && n < size;
}

bool IsRecoveryName(const char *name) {
    const size_t prefix = sizeof kRecoveryPrefix - 1;
    if (_strnicmp(name, kRecoveryPrefix, prefix) != 0) return false;
    const char *p = name + prefix;
    while (std::isxdigit(static_cast<unsigned char>(*p))) ++p;
    const ptrdiff_t digits = p - (name + prefix);
    return digits >= 1 && digits <= 4 && lstrcmpiA(p, ".tmp") == 0;
}

void RestartOn(const char *path) {
    char program[MAX_PATH];
    if (gRestartProgramPath[0]) std::snprintf(program, sizeof program, "%s", gRestartProgramPath);
    else if (!GetModuleFileNameA(nullptr, program, sizeof program)) return;
    // Quoted: a temporary folder with a blank in its name must still reach
    // the new instance as one argument.
    char parameters[MAX_PATH + 8];
    std::snprintf(parameters, sizeof parameters, "/g \"%s\"", path);
    ShellExecuteA(nullptr, nullptr, program, parameters, ".\\", SW_SHOWNORMAL);
}

}  // namespace

bool IsRecoveryCopy(const char *path) {
    char file[MAX_PATH], temp[MAX_PATH], folder[MAX_PATH];
    const DWORD n = GetTempPathA(sizeof temp, temp);
    if (n == 0 || n >= sizeof temp || !LongForm(temp, folder, sizeof folder) || !LongForm(path, file, sizeof file))
        return false;
    char *name = std::strrchr(file, '\\');
    if (!name || !IsRecoveryName(name + 1)) return false;
    name[1] = 0;
    const size_t length = std::strlen(folder);
    if (length && folder[length - 1] != '\\' && length + 1 < sizeof folder) std::strcat(folder, "\\");
    return lstrcmpiA(file, folder) == 0;
}

int HandleFatalError() {
    if (gStartedByRecovery && GetTickCount() - gStartTickCount < kRestartGuardMs) ExitProcess(1);
    if (gFatalErrorHandled) return 0;
    gFatalErrorHandled = 1;

    char caption[kMessageBufferSize];
    std::snprintf(caption, sizeof caption, "%s", LoadTextResource(IDS_PROGRAM_CAPTION));
    MessageBoxA(nullptr, kFatalErrorText, caption, MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);

    if (MakeRecoveryPath(gRecoveryProblemPath) && gCrashHooks.writeProblem &&
        gCrashHooks.writeProblem(gRecoveryProblemPath))
        RestartOn(gRecoveryProblemPath);
    if (gCrashHooks.releaseResources) gCrashHooks.releaseResources();
    return 0;
}
