// Stands in for a post program that stays open, as a viewer does: appends
// its command line to the file named by VR_STANDIN_LOG, then waits until the
// file named by VR_STANDIN_RELEASE exists, and ends with code 0.
#include "standin_log.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    char release[MAX_PATH];
    DWORD n = GetEnvironmentVariableA("VR_STANDIN_RELEASE", release, sizeof release);
    if (n == 0 || n >= sizeof release) return 2;
    if (int failed = AppendCommandLineToLog()) return failed;
    while (GetFileAttributesA(release) == INVALID_FILE_ATTRIBUTES) Sleep(50);
    return 0;
}
