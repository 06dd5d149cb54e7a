// Win32 side of the platform services: the windows they act on.
#pragma once
#include <windows.h>

#include "channel_dialogs.h"
#include "compiler_error_dialog.h"
#include "platform.h"
#include "window_helpers.h"  // gFrameWindow, gMdiClient

// Fills gPlatformHost with the services on real windows; part of
// InstallWin32Platform.
void InstallWin32PlatformHost();
