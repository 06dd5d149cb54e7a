// Stands in for a post program that stays open, as a viewer does: appends
// its command line to the file named by VR_STANDIN_LOG, then waits until the
// file named by VR_STANDIN_RELEASE exists, and ends with code 0.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    char log[MAX_PATH], release[MAX_PATH];
    DWORD n = GetEnvironmentVariableA("VR_STANDIN_LOG", log, sizeof log);
    if (n == 0 || n >= sizeof log) return 2;
    n = GetEnvironmentVariableA("VR_STANDIN_RELEASE", release, sizeof release);
    if (n == 0 || n >= sizeof release) return 2;
    HANDLE file = CreateFileA(log, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 3;
    const char *line = GetCommandLineA();
    DWORD written;
    WriteFile(file, line, lstrlenA(line), &written, nullptr);
    WriteFile(file, "\n", 1, &written, nullptr);
    CloseHandle(file);
    while (GetFileAttributesA(release) == INVALID_FILE_ATTRIBUTES) Sleep(50);
    return 0;
}
