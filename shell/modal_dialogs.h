// Dialogs of one's own procedure: running a template of the resources and
// the help of their controls.
#pragma once
#include <windows.h>

#include <string>

// Finds the template in the resources and runs it modally; an owner that is
// the frame is replaced by the frame's last active popup.
INT_PTR RunModalDialog(int resourceId, HWND owner, DLGPROC procedure, LPARAM param = 0);
HWND CreateModelessDialog(int resourceId, HWND owner, DLGPROC procedure, LPARAM param = 0);

// WM_HELP and WM_CONTEXTMENU of a dialog: the help of the control; true
// when the message was one of them.
bool OnDialogHelpMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Number fields of such dialogs, read as the described dialogs read theirs.
// 0 when edit id holds a finite number (then in *out); else the field is
// refused (RefuseDialogField) and the result is the message that refuses it.
int ReadFiniteField(HWND dialog, int id, double *out);
// A refused field takes the focus with its text selected and a warning beep
// sounds; a number that is not finite (message IDS_DIALOG_NOT_FINITE, with
// the text as typed) also says so in a box. The dialog stays open.
void RefuseDialogField(HWND dialog, int id, int message = 0, const std::string &text = "");
