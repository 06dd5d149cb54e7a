// What every stand-in program records: its command line, appended as one
// line to the file named by VR_STANDIN_LOG.
#pragma once

#include <windows.h>

// 0 when recorded; 2 without the variable, 3 when the file cannot be opened.
inline int AppendCommandLineToLog() {
    char path[MAX_PATH];
    DWORD n = GetEnvironmentVariableA("VR_STANDIN_LOG", path, sizeof path);
    if (n == 0 || n >= sizeof path) return 2;
    HANDLE file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 3;
    const char *line = GetCommandLineA();
    DWORD written;
    WriteFile(file, line, lstrlenA(line), &written, nullptr);
    WriteFile(file, "\n", 1, &written, nullptr);
    CloseHandle(file);
    return 0;
}
