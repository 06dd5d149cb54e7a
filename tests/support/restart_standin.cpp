// Stands in for the program that crash recovery starts again: appends its
// command line to the file named by VR_STANDIN_LOG and ends.
#include "standin_log.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return AppendCommandLineToLog(); }
