#include "run_host.h"

// Filled by the host (InstallWin32Platform, or a test's fake); all null at
// start-up, and the run then does without.
RunHost gRunHost;
