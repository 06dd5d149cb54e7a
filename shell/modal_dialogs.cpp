/*
 * Runs dialog templates from the executable's resources, modally or modelessly, and gives those
 * dialogs help and number checking. Both runners pass the owner through OwnerFor. ReadFiniteField
 * reads the edit text, hands it to ParseDialogFiniteDouble, and on a refusal passes the message
 * and text to RefuseDialogField.
 */
#include "modal_dialogs.h"

#include <cstring>

#include "described_dialog.h"
#include "messages.h"
#include "string_ids.h"
#include "window_helpers.h"  // gFrameWindow, OnDialogHelp, OnDialogContextMenu

bool OnDialogHelpMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_HELP) {
        OnDialogHelp(dialog, reinterpret_cast<const HELPINFO *>(lParam));
        return true;
    }
    if (message != WM_CONTEXTMENU) return false;
    // The screen point comes packed in lParam; each half is cast to short so that points left of
    // or above the primary monitor stay negative.
    OnDialogContextMenu(dialog, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)),
                        reinterpret_cast<HWND>(wParam));
    return true;
}

namespace {

HWND OwnerFor(HWND owner) {
    // GetLastActivePopup gives the owner itself when no popup is active, so a frame without one
    // still owns the dialog.
    if (owner && owner == gFrameWindow) return GetLastActivePopup(owner);
    return owner;
}

}  // namespace

INT_PTR RunModalDialog(int resourceId, HWND owner, DLGPROC procedure, LPARAM param) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    HRSRC found = FindResourceA(instance, MAKEINTRESOURCEA(resourceId), reinterpret_cast<LPCSTR>(RT_DIALOG));
    if (!found) return -1;
    HGLOBAL loaded = LoadResource(instance, found);
    if (!loaded) return -1;
    const INT_PTR result = DialogBoxIndirectParamA(
        instance, static_cast<LPCDLGTEMPLATEA>(LockResource(loaded)), OwnerFor(owner), procedure, param);
    FreeResource(loaded);
    return result;
}

HWND CreateModelessDialog(int resourceId, HWND owner, DLGPROC procedure, LPARAM param) {
    return CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(resourceId), OwnerFor(owner), procedure,
                              param);
}

int ReadFiniteField(HWND dialog, int id, double *out) {
    HWND edit = GetDlgItem(dialog, id);
    const int length = edit ? GetWindowTextLengthA(edit) : 0;
    std::string text(static_cast<size_t>(length) + 1, '\0');
    if (edit) GetWindowTextA(edit, &text[0], length + 1);
    // The buffer was sized from the length read before the text; cutting at the first zero drops
    // the terminator and any unfilled tail.
    text.resize(std::strlen(text.c_str()));
    const int refused = ParseDialogFiniteDouble(text, out);
    if (refused) RefuseDialogField(dialog, id, refused, text);
    return refused;
}

void RefuseDialogField(HWND dialog, int id, int message, const std::string &text) {
    HWND edit = GetDlgItem(dialog, id);
    SetFocus(edit);
    SendMessageA(edit, EM_SETSEL, 0, -1);
    MessageBeep(MB_ICONEXCLAMATION);
    // A NaN or an infinity reads as a number: without the box the beep
    // would not say why it is refused.
    if (message != IDS_DIALOG_NOT_FINITE) return;
    ShowErrorBoxFormatted(message, TrimTrailing(text).c_str());
    SetFocus(edit);
}
