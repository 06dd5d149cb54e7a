/*
 * Reads the start-up font path from the command line, creates the main window, then runs the
 * message loop, where the frame and the active child get the first chance to translate
 * accelerators.
 */
#include <windows.h>

#include "glyphsmith.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    gStartupFontPath = StartupPathFromCommandLine(GetCommandLineA());
    MainForm *main = MainForm::Create(instance, show);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        // An exception that reaches the loop is shown, and the loop goes on.
        try {
            if (gMainForm && gMainForm->TranslateAccelerators(&message)) continue;
            TranslateMessage(&message);
            DispatchMessageA(&message);
        } catch (const std::exception &e) {
            ShowExceptionBox(&e);
        } catch (...) {
            ShowExceptionBox(nullptr);
        }
    }
    (void)main;
    return 0;
}
