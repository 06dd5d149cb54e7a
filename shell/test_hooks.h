// Hooks through which the program's own tests query and disturb a running
// Vantorel: the frame answers them only when the environment variable
// VR_TEST_HOOKS is "1" at start-up.
#pragma once
#include <windows.h>

constexpr UINT kTestHookMessage = WM_APP + 0x3A5;

enum TestHook {
    kTestHookControlWord = 1,     // answers the x87 control word
    kTestHookFault = 2,           // faults (a write through a null pointer)
    kTestHookProblemChanged = 3,  // answers whether the problem changed
    kTestHookRunning = 4,         // answers whether a run is in progress
    kTestHookChildCount = 5,      // answers the number of child windows
    // The frame menu's state of command lParam, or with lParam -1 - i of its
    // popup i (GetMenuState's answer).
    kTestHookMenuState = 6,
    // With lParam 1 every file write stops halfway as on a full disk; 0 ends it.
    kTestHookDiskFull = 7,
    // The text of the frame menu's item lParam as a global atom (the asker
    // deletes it); 0 when there is no such item.
    kTestHookMenuText = 8,
    // The status bar's text of part lParam (255: the simple-mode part, while
    // the bar is in simple mode) as a global atom (the asker deletes it);
    // " " for an empty part.
    kTestHookStatusText = 9,
    // Answers how many runs have begun since start-up: a short run may begin
    // and end between two looks at kTestHookRunning.
    kTestHookRunsStarted = 10,
    // The x87 unit of the user-interface thread: its tag word (0xFFFF: the
    // register stack is empty) in the high 16 bits, its status word in the
    // low 16.
    kTestHookFpuState = 11,
    // Answers how many walks over graph windows' records (repaints, saving
    // points, the direction field, EPS) are open.
    kTestHookRecordWalks = 12,
    // Lets the program end after its "/x" run, which VR_TEST_HOLD_EXIT=1 at
    // start-up holds until this hook: the test reads the windows first.
    kTestHookReleaseExit = 13,
    // Answers 1 when the program waits in its message loop with no posted or
    // input message queued: everything posted before has been handled.
    kTestHookIdle = 14,
    // Answers 1 while a print is in progress (its dialog, a question, the
    // writing, the post program's wait) with no posted or input message
    // queued: everything posted meanwhile has been handled inside it.
    kTestHookPrintQuiet = 24,
    // Drops the file named by the global atom lParam (the asker deletes it)
    // on the frame, as the shell would.
    kTestHookDropFile = 21,
    // Sets the most characters a text window holds to lParam (0: the
    // program's own budget), so that tests meet the limit with few rows.
    kTestHookTextBudget = 22,
    // Batches of rows given to the text windows' controls since start-up
    // (lParam 0), the most calls into a control in one batch (1), the calls
    // of the latest batch (2); 1 when every control holds all its window's
    // kept rows (3); the most lines a batch gave a control during a run (4);
    // the most rows given to and taken from a control in one call (5), and
    // between two looks at the message queue (6).
    kTestHookTextFeeds = 23,
    // Faults in the x87 unit (an invalid operation under the options'
    // control word) outside any guard, in a message the frame sends itself.
    kTestHookFloatFault = 25,
    // Answers how many point and line records the display list of graph
    // window lParam holds; -1 when lParam is no graph window.
    kTestHookDisplayPoints = 26,
};
