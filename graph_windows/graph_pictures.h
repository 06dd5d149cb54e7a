// Screen images of graph windows: capture, the clipboard (bitmap, packed
// bitmap, metafile picture), paste, BMP and placeable-metafile files,
// metafile playback (with OpenGL records), pictures through the image
// library, and saving a window's points. One entry point per frame command
// (the Copy/Paste/save/load commands call these with the active child).
#pragma once
#include <windows.h>

#include "dib.h"
#include "graph_metafiles.h"

// ---- Paste options (graph_metafiles.h)
DWORD PasteRasterOperation(int colors);
int PasteStretchMode(int priority);

// ---- Capture and conversion
HBITMAP CaptureScreen(HWND window, bool withOverlays);
HBITMAP CaptureBackingBitmap(HWND window, bool withOverlays);
HBITMAP CaptureGraphBitmap(HWND window, bool withOverlays);
// A packed bitmap in movable global memory; null for no bitmap or failure.
HGLOBAL BitmapToDib(HBITMAP bitmap);
HGLOBAL CaptureGraphDib(HWND window, HBITMAP bitmap);
HGLOBAL CaptureGraphDibPlain(HWND window, bool deleteBitmap);
HMETAFILE CaptureGraphMetafile(HWND window);

// ---- Metafiles (the others in graph_metafiles.h)
// 1 written, 0 not, with no message: the caller names the failure.
int WritePlaceableWmf(const char *path, HMETAFILE metafile, const RECT &box, int inch);

// ---- Clipboard
void CopyGraphWindow(HWND window);
// Draws what the clipboard holds into the window; 0 when nothing was drawn.
int PasteIntoGraph(HWND window);

// Draws a packed bitmap with the paste options (resize, stretch mode, raster
// operation), also into the window's off-screen bitmap. Result of the last
// drawing call.
int DrawDibIntoGraph(HWND window, HDC dc, const BITMAPINFO *info, const void *bits);

// ---- Commands (window: a graph window)
enum PictureFileFormat { kPictureFileBmp = 1, kPictureFileWmf = 2, kPictureFileLibrary = 3 };
void CopyGraphPicture(HWND window);
void PasteGraphPicture(HWND window);
// Each shows its own message on failure and returns 0.
int SaveGraphPicture(HWND window, const char *path, int format);
int LoadGraphPicture(HWND window, const char *path, int format);
int SaveGraphPoints(HWND window, const char *path);
int LoadGraphBmp(HWND window, const char *path);
int SaveScreenBmp(HWND window, const char *path);
int SaveScreenWmf(HWND window, const char *path);

// Files are replaced in one step even where they exist; the BMP function of
// the expression language saves the active graph window.
void InstallGraphPictures();

// Copies a packed bitmap block into movable global memory (for the
// clipboard), and back.
HGLOBAL DibToGlobal(const DibBlock &dib);
