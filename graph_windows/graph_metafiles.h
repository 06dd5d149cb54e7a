// Metafiles of graph windows: placeable metafiles written and read,
// playback with OpenGL records, and dialog 500 "Mode" with the paste options
// that the pictures' paste commands and metafile loading share.
#pragma once
#include <windows.h>

// ---- Paste options of dialog 500 "Mode"
enum PasteFormat { kPasteBitmap = 0, kPasteDib = 1, kPasteMetafile = 2 };
enum PasteResize { kResizeFigure = 0, kResizeWindow = 1, kResizeNone = 2 };
struct PasteOptions {
    int format;     // PasteFormat ("P&ut")
    int colors;     // index into the raster operations ("Cop&y colors")
    int resize;     // PasteResize ("&Resize:")
    int priority;   // 0 None, 1 Black, 2 White ("&Priority to:")
};
extern PasteOptions gPasteOptions;

// Runs dialog 500 on options with only the "P&ut" choices of enabledFormats
// (bit 1 << PasteFormat) enabled; IDOK stores the choices. The dialog side's
// one is gGraphWindowHooks.pasteDialog; while null, the built-in template of
// this module is shown.
int RunPasteDialog(HWND owner, unsigned enabledFormats);

// ---- Metafiles
HENHMETAFILE OpenAnyMetafile(const char *path);
int PlayMetafileGL(HDC dc, HENHMETAFILE metafile, const RECT *rect);
int InitMetafileOpenGL(HDC dc, HENHMETAFILE metafile);
// The pixel format an OpenGL metafile's header points at; false when none.
bool ReadMetafilePixelFormat(HENHMETAFILE metafile, PIXELFORMATDESCRIPTOR *descriptor);
int FreeMetafileOpenGL();
int LoadMetafilePicture(HWND window, const char *path);
// The OpenGL libraries are loaded (while an OpenGL metafile plays).
bool MetafileOpenGLLoaded();
