/*
 * Defines the one RunState that steers and tests every run.
 */
#include "run_state.h"

// As a global it starts all zero, before any run.
RunState gRunState;
