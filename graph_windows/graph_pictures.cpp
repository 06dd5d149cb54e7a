/*
 * Takes a graph window's picture as a device-dependent bitmap, a packed DIB or a plain metafile,
 * and puts it on the clipboard or into BMP, placeable WMF or image-library files; it also pastes
 * or loads pictures back into the window. Capture reads the window's backing memory DC when it has
 * one and the screen otherwise, and draws the overlays by running the window's redraw with
 * gCurrentGraph and gDrawDc swapped in and restored. Pastes and loads here run the paste dialog
 * first, then draw with the chosen raster operation, stretch mode and resize rule onto the window
 * DC and, when present, the memory DC. InstallGraphPictures wires the file replacement and
 * active-picture hooks.
 */
#include "graphics_host.h"
#include "graph_pictures.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "display_list.h"
#include "file_channels.h"
#include "graph_window_win32.h"
#include "image_library.h"
#include "messages.h"
#include "msgbox_win32.h"
#include "placeable_wmf.h"
#include "platform.h"
#include "safe_save.h"
#include "save_points.h"
#include "settings.h"
#include "string_ids.h"
#include "window_helpers.h"

namespace {

// ORDER: the "Cop&y colors" choices of dialog 500.
const DWORD kRasterOperations[] = {SRCCOPY, SRCPAINT, SRCAND, NOTSRCCOPY, SRCINVERT, MERGEPAINT, SRCERASE};
// ORDER: "&Priority to:" None, Black, White.
const int kStretchModes[] = {COLORONCOLOR, BLACKONWHITE, WHITEONBLACK};

// Shows the wait cursor for the enclosing scope and restores the previous cursor on every exit,
// early returns included.
struct WaitCursor {
    HCURSOR previous;
    WaitCursor() : previous(SetCursor(LoadCursor(nullptr, IDC_WAIT))) {}
    ~WaitCursor() { SetCursor(previous); }
};

// Hides the caret for the enclosing scope. The matching ShowCaret runs on every exit, keeping the
// nested hide count balanced.
struct HiddenCaret {
    HWND window;
    explicit HiddenCaret(HWND w) : window(w) { HideCaret(w); }
    ~HiddenCaret() { ShowCaret(window); }
};

// The state keeps the memory DC as an integer. The result is null without a state or without a
// backing DC, and CaptureGraphBitmap chooses its path by this value.
HDC MemoryDcOf(HWND window) {
    GraphWindowState *state = GraphStateOf(window);
    return state && state->memoryDc ? reinterpret_cast<HDC>(static_cast<UINT_PTR>(state->memoryDc)) : nullptr;
}

SIZE ClientSize(HWND window) {
    RECT r;
    GetClientRect(window, &r);
    return {r.right - r.left, r.bottom - r.top};
}

// The overlays (axes, field or histogram, elements) that painting draws
// over the window's picture, drawn by the window's full redraw into dc,
// with the window's record current and gDrawDc set to dc for the time.
void DrawOverlays(HWND window, HDC dc) {
    GraphWindowState *state = GraphStateOf(window);
    if (!state) return;
    GraphWindowState *savedGraph = gCurrentGraph;
    DcHandle saved = gDrawDc;
    gCurrentGraph = state;
    gDrawDc = FromHdc(dc);
    // Both globals are restored afterwards, so a caller that has set its own values, as
    // CaptureGraphMetafile does, keeps them.
    RedrawGraphWindow(nullptr);
    gDrawDc = saved;
    gCurrentGraph = savedGraph;
}

// The size a picture of (w, h) gets by the "Resize" choice; resizing the
// window to it when that is chosen.
SIZE ResizedPicture(HWND window, int w, int h) {
    SIZE client = ClientSize(window);
    // With Figure the result is the client size whatever w and h are, and with None it is (w, h)
    // unchanged. With Window the window is resized so its client becomes w by h, and (w, h) is
    // returned.
    if (gPasteOptions.resize == kResizeFigure) return client;
    if (gPasteOptions.resize == kResizeWindow) {
        RECT outer, inner;
        GetWindowRect(window, &outer);
        GetClientRect(window, &inner);
        // Frame sizes: an outer width of 616 around a client 600 wide gives dw 16, so a picture
        // 800 wide makes the window 816 wide.
        const int dw = (outer.right - outer.left) - inner.right, dh = (outer.bottom - outer.top) - inner.bottom;
        SetWindowPos(window, nullptr, 0, 0, w + dw, h + dh, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return {w, h};
}

// Shows the message and returns 0, so callers can write `return Fail(id)`.
int Fail(int stringId) {
    ShowErrorBox(stringId);
    return 0;
}

// The C library's rename does not replace an existing file here.
int ReplaceFileWin32(const char *from, const char *to) {
    // MOVEFILE_WRITE_THROUGH makes the call return only once the move is flushed to disk.
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

HWND ActiveGraphWindow() {
    // The active MDI child. The result is null without an MDI client or when the active child is
    // not a graph window.
    HWND active = gMdiClient ? reinterpret_cast<HWND>(SendMessageA(gMdiClient, WM_MDIGETACTIVE, 0, 0)) : nullptr;
    return active && GraphStateOf(active) ? active : nullptr;
}

bool ActiveChildIsGraph() { return ActiveGraphWindow() != nullptr; }

// False when no graph window is active or the save fails; SaveScreenBmp has already shown its own
// error.
bool SaveActivePicture(const char *path) {
    HWND window = ActiveGraphWindow();
    return window && SaveScreenBmp(window, path);
}

}  // namespace

void InstallGraphPictures() {
    gGraphicsHost.replaceFile = ReplaceFileWin32;
    gGraphPictureHooks.activeChildIsGraph = ActiveChildIsGraph;
    gGraphPictureHooks.saveActivePicture = SaveActivePicture;
}


// Out-of-range indices fall back to SRCCOPY and COLORONCOLOR, so any option value gives a defined
// operation; colors 9 gives SRCCOPY.
DWORD PasteRasterOperation(int colors) {
    return colors >= 0 && colors < 7 ? kRasterOperations[colors] : SRCCOPY;
}
int PasteStretchMode(int priority) { return priority >= 0 && priority < 3 ? kStretchModes[priority] : COLORONCOLOR; }

// ---------------------------------------------------------------- capture

HBITMAP CaptureScreen(HWND window, bool withOverlays) {
    // Copies the part of the client that is on the screen into a new bitmap of client size. The
    // bitmap is filled first with the window's background color (white without a state), so hidden
    // parts show that color. The caller owns the result. It is null when the DC, the bitmap or the
    // memory DC cannot be made.
    WaitCursor wait;
    HiddenCaret caret(window);
    SIZE size = ClientSize(window);
    HDC dc = GetDC(window);
    if (!dc) return nullptr;
    HBITMAP bitmap = CreateCompatibleBitmap(dc, size.cx, size.cy);
    HDC memory = bitmap ? CreateCompatibleDC(dc) : nullptr;
    if (memory) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        GraphWindowState *state = GraphStateOf(window);
        HBRUSH background = CreateSolidBrush(state ? static_cast<COLORREF>(state->backgroundColor) : RGB(255, 255, 255));
        RECT all = {0, 0, size.cx, size.cy};
        FillRect(memory, &all, background);
        DeleteObject(background);
        // Only the part of the client that is on the screen: inside the
        // multi-document client and the desktop.
        RECT visible = all;
        // The client is taken to screen coordinates, clipped to the parent's client and to the
        // desktop, and mapped back. A window that sticks halfway past the parent's right edge
        // copies only its left half; the rest keeps the background.
        MapWindowPoints(window, nullptr, reinterpret_cast<POINT *>(&visible), 2);
        RECT clip;
        if (HWND parent = GetParent(window)) {
            GetClientRect(parent, &clip);
            MapWindowPoints(parent, nullptr, reinterpret_cast<POINT *>(&clip), 2);
            IntersectRect(&visible, &visible, &clip);
        }
        GetWindowRect(GetDesktopWindow(), &clip);
        IntersectRect(&visible, &visible, &clip);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT *>(&visible), 2);
        if (!IsRectEmpty(&visible))
            BitBlt(memory, visible.left, visible.top, visible.right - visible.left, visible.bottom - visible.top, dc,
                   visible.left, visible.top, SRCCOPY);
        if (withOverlays) DrawOverlays(window, memory);
        SelectObject(memory, old);
        DeleteDC(memory);
    } else if (bitmap) {
        DeleteObject(bitmap);
        bitmap = nullptr;
    }
    ReleaseDC(window, dc);
    return bitmap;
}

// Nothing changes when the fresh bitmap cannot be made. The returned bitmap belongs to the caller
// and is selected into no DC once the copy DC is deleted.
HBITMAP CaptureBackingBitmap(HWND window, bool withOverlays) {
    HDC memory = MemoryDcOf(window);
    if (!memory) return nullptr;
    SIZE size = ClientSize(window);
    HBITMAP fresh = CreateCompatibleBitmap(memory, size.cx, size.cy);
    if (!fresh) return nullptr;
    // The window keeps an identical picture without overlays; the previous
    // bitmap, with them, is what the caller gets.
    HBITMAP previous = static_cast<HBITMAP>(SelectObject(memory, fresh));
    HDC copy = CreateCompatibleDC(memory);
    HGDIOBJ old = SelectObject(copy, previous);
    // The copy is made before the overlays are drawn on the returned bitmap, so the window's
    // backing picture stays without them.
    BitBlt(memory, 0, 0, size.cx, size.cy, copy, 0, 0, SRCCOPY);
    if (withOverlays) DrawOverlays(window, copy);
    SelectObject(copy, old);
    DeleteDC(copy);
    return previous;
}

HBITMAP CaptureGraphBitmap(HWND window, bool withOverlays) {
    // Either path gives a bitmap the caller must delete, or null.
    return MemoryDcOf(window) ? CaptureBackingBitmap(window, withOverlays) : CaptureScreen(window, withOverlays);
}

// Builds a moveable global packed DIB in two GetDIBits passes. The first pass, with null bits,
// fills the header and color table in a block of just that size. The block is then grown by the
// image size, and the second pass fills the pixels after the table. Depth 3 becomes 4 and anything
// above 8 becomes 24, so 16- and 32-bit bitmaps come out as 24-bit DIBs. The caller owns the
// block, and null means failure.
HGLOBAL BitmapToDib(HBITMAP bitmap) {
    if (!bitmap) return nullptr;
    BITMAP bm;
    if (!GetObjectA(bitmap, sizeof bm, &bm)) return nullptr;
    int depth = bm.bmPlanes * bm.bmBitsPixel;
    if (depth == 3) depth = 4;
    else if (depth > 8) depth = 24;
    BmpInfo info = {};
    info.headerSize = kBmpInfoHeaderSize;
    info.width = bm.bmWidth;
    info.height = bm.bmHeight;
    info.planes = 1;
    info.bitCount = static_cast<uint16_t>(depth);
    // Four bytes per color table entry.
    const uint32_t table = 4 * GetDibColorCount(info);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kBmpInfoHeaderSize + table);
    if (!block) return nullptr;
    HDC screen = GetDC(nullptr);
    bool ok = false;
    if (auto *header = static_cast<unsigned char *>(GlobalLock(block))) {
        StoreBmpInfo(info, header);
        ok = GetDIBits(screen, bitmap, 0, bm.bmHeight, nullptr, reinterpret_cast<BITMAPINFO *>(header),
                       DIB_RGB_COLORS) != 0;
        ParseBmpInfo(header, &info);
        GlobalUnlock(block);
    }
    // When the first pass left the image size at 0, it is computed as row bytes times height.
    if (info.sizeImage == 0) info.sizeImage = DibRowBytes(depth, bm.bmWidth) * bm.bmHeight;
    if (ok) {
        HGLOBAL grown = GlobalReAlloc(block, kBmpInfoHeaderSize + table + info.sizeImage, GMEM_MOVEABLE);
        ok = grown != nullptr;
        if (grown) block = grown;
    }
    if (ok) {
        auto *header = static_cast<unsigned char *>(GlobalLock(block));
        // The header is written again with the settled image size before the pixels are fetched
        // into the grown block.
        StoreBmpInfo(info, header);
        ok = header && GetDIBits(screen, bitmap, 0, bm.bmHeight, header + kBmpInfoHeaderSize + table,
                                 reinterpret_cast<BITMAPINFO *>(header), DIB_RGB_COLORS) != 0;
        GlobalUnlock(block);
    }
    ReleaseDC(nullptr, screen);
    if (!ok) {
        GlobalFree(block);
        return nullptr;
    }
    return block;
}

// A bitmap that is passed in is converted and left to the caller. Otherwise a capture with
// overlays is converted and then deleted here.
HGLOBAL CaptureGraphDib(HWND window, HBITMAP bitmap) {
    if (bitmap) return BitmapToDib(bitmap);
    HBITMAP captured = CaptureGraphBitmap(window, true);
    HGLOBAL dib = BitmapToDib(captured);
    if (captured) DeleteObject(captured);
    return dib;
}

HGLOBAL CaptureGraphDibPlain(HWND window, bool deleteBitmap) {
    HBITMAP captured = CaptureGraphBitmap(window, false);
    HGLOBAL dib = BitmapToDib(captured);
    // The capture is deleted only when deleteBitmap is set.
    if (captured && deleteBitmap) DeleteObject(captured);
    return dib;
}

// Records into a memory metafile: first the overlays by way of the redraw, then the display list
// replayed. The window's plotter output is off while recording. The graph, DC and replay hooks are
// all restored before returning. The caller owns the handle, which is null without a state or
// recording DC.
HMETAFILE CaptureGraphMetafile(HWND window) {
    WaitCursor wait;
    GraphWindowState *state = GraphStateOf(window);
    HDC dc = CreateMetaFileA(nullptr);
    if (!dc || !state) {
        // A recording DC that cannot be used is closed and its metafile deleted.
        if (dc) DeleteMetaFile(CloseMetaFile(dc));
        return nullptr;
    }
    SIZE size = ClientSize(window);
    SetWindowExtent(dc, size.cx, size.cy);
    const int32_t plotter = state->plotterOutput;
    state->plotterOutput = 0;
    GraphWindowState *savedGraph = gCurrentGraph;
    DcHandle savedDc = gDrawDc;
    gCurrentGraph = state;
    gDrawDc = FromHdc(dc);
    DrawOverlays(window, dc);
    // A metafile records the lines one by one, as it always did.
    const DisplayReplayHooks hooks = gDisplayReplayHooks;
    gDisplayReplayHooks.ticks = nullptr;
    ReplayDisplayList();
    gDisplayReplayHooks = hooks;
    gDrawDc = savedDc;
    gCurrentGraph = savedGraph;
    state->plotterOutput = plotter;
    return CloseMetaFile(dc);
}

// ---------------------------------------------------------------- clipboard

void CopyGraphWindow(HWND window) {
    // Empties the clipboard and puts each format switched on by gPutBmp, gPutDib and gPutMetaFile.
    // A handle that SetClipboardData accepts belongs to the clipboard; any refused handle is freed
    // here. An error box appears only when the clipboard cannot be opened or emptied.
    if (!OpenClipboard(window)) {
        ShowErrorBox(IDS_CANNOT_GET_SCREEN);
        return;
    }
    if (!EmptyClipboard()) {
        CloseClipboard();
        ShowErrorBox(IDS_CANNOT_GET_SCREEN);
        return;
    }
    HBITMAP bitmap = nullptr;
    if (gPutBmp) {
        bitmap = CaptureGraphBitmap(window, true);
        // The packed bitmap comes from the same picture, before the
        // clipboard owns the bitmap.
        if (gPutDib) {
            if (HGLOBAL dib = BitmapToDib(bitmap))
                if (!SetClipboardData(CF_DIB, dib)) GlobalFree(dib);
        }
        if (bitmap && !SetClipboardData(CF_BITMAP, bitmap)) DeleteObject(bitmap);
    } else if (gPutDib) {
        // DIB alone: captured, converted, and the temporary bitmap deleted inside CaptureGraphDib.
        if (HGLOBAL dib = CaptureGraphDib(window, nullptr))
            if (!SetClipboardData(CF_DIB, dib)) GlobalFree(dib);
    }
    if (gPutMetaFile) {
        HMETAFILE metafile = CaptureGraphMetafile(window);
        HGLOBAL record = metafile ? GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(METAFILEPICT)) : nullptr;
        if (record) {
            GraphWindowState *state = GraphStateOf(window);
            SIZE size = ClientSize(window);
            HDC screen = GetDC(nullptr);
            auto *picture = static_cast<METAFILEPICT *>(GlobalLock(record));
            // Aspect mode 0 lets receivers stretch freely (anisotropic); any other value keeps
            // proportions (isotropic).
            picture->mm = state && state->aspectMode == 0 ? MM_ANISOTROPIC : MM_ISOTROPIC;
            // The extent is in 0.01 mm: pixels times the screen's millimetres times 100, divided
            // by its pixels. A client 800 wide on a screen 1920 pixels and 508 mm wide gives
            // MulDiv(800, 50800, 1920) = 21167.
            picture->xExt = MulDiv(size.cx, GetDeviceCaps(screen, HORZSIZE) * 100, GetDeviceCaps(screen, HORZRES));
            picture->yExt = MulDiv(size.cy, GetDeviceCaps(screen, VERTSIZE) * 100, GetDeviceCaps(screen, VERTRES));
            picture->hMF = metafile;
            GlobalUnlock(record);
            ReleaseDC(nullptr, screen);
            // If the clipboard refuses the record, both the record and the metafile it names are
            // freed.
            if (!SetClipboardData(CF_METAFILEPICT, record)) {
                GlobalFree(record);
                DeleteMetaFile(metafile);
            }
        } else if (metafile) {
            DeleteMetaFile(metafile);
        }
    }
    CloseClipboard();
}

// Stretches w by h from source to the resized size onto dc and then onto the memory DC, with the
// chosen raster operation and stretch mode. The result is from the last draw, which is the memory
// DC when there is one.
static int StretchInto(HWND window, HDC dc, HDC source, int w, int h) {
    SIZE size = ResizedPicture(window, w, h);
    const DWORD rop = PasteRasterOperation(gPasteOptions.colors);
    SetStretchBltMode(dc, PasteStretchMode(gPasteOptions.priority));
    int result = StretchBlt(dc, 0, 0, size.cx, size.cy, source, 0, 0, w, h, rop);
    if (HDC memory = MemoryDcOf(window)) {
        SetStretchBltMode(memory, PasteStretchMode(gPasteOptions.priority));
        result = StretchBlt(memory, 0, 0, size.cx, size.cy, source, 0, 0, w, h, rop);
    }
    return result;
}

int DrawDibIntoGraph(HWND window, HDC dc, const BITMAPINFO *info, const void *bits) {
    // The height is taken as an absolute value, since top-down DIBs store it as negative.
    const int w = info->bmiHeader.biWidth, h = std::abs(info->bmiHeader.biHeight);
    SIZE size = ResizedPicture(window, w, h);
    const DWORD rop = PasteRasterOperation(gPasteOptions.colors);
    SetStretchBltMode(dc, PasteStretchMode(gPasteOptions.priority));
    int result = StretchDIBits(dc, 0, 0, size.cx, size.cy, 0, 0, w, h, bits, info, DIB_RGB_COLORS, rop);
    if (HDC memory = MemoryDcOf(window)) {
        SetStretchBltMode(memory, PasteStretchMode(gPasteOptions.priority));
        result = StretchDIBits(memory, 0, 0, size.cx, size.cy, 0, 0, w, h, bits, info, DIB_RGB_COLORS, rop);
    }
    return result;
}

static int PasteBitmap(HWND window, HDC dc) {
    // The bitmap belongs to the clipboard: it is only selected into a temporary DC and never
    // deleted here.
    HBITMAP bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
    BITMAP bm;
    if (!bitmap || !GetObjectA(bitmap, sizeof bm, &bm)) return 0;
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, bitmap);
    int result = StretchInto(window, dc, source, bm.bmWidth, bm.bmHeight);
    SelectObject(source, old);
    DeleteDC(source);
    return result;
}

static int PasteDib(HWND window, HDC dc) {
    HGLOBAL block = GetClipboardData(CF_DIB);
    if (!block) return 0;
    const auto *bytes = static_cast<const unsigned char *>(GlobalLock(block));
    int result = 0;
    // Another program's block is checked before its sizes are believed.
    if (bytes && CheckDib(bytes, GlobalSize(block)) == kBmpOk) {
        DibBlock dib = {const_cast<unsigned char *>(bytes), GlobalSize(block)};
        result = DrawDibIntoGraph(window, dc, reinterpret_cast<const BITMAPINFO *>(bytes), GetDibBitsPointer(dib));
    }
    if (bytes) GlobalUnlock(block);
    return result;
}

// Works out the target size in pixels from the METAFILEPICT, then plays the metafile on the window
// and on the memory DC. Mapping modes other than isotropic and anisotropic leave the size at zero
// and play with the picture's own mode.
static int PasteMetafile(HWND window, HDC dc) {
    HGLOBAL block = GetClipboardData(CF_METAFILEPICT);
    if (!block || GlobalSize(block) < sizeof(METAFILEPICT)) return 0;
    auto *picture = static_cast<METAFILEPICT *>(GlobalLock(block));
    if (!picture) return 0;
    SIZE client = ClientSize(window), size = {0, 0};
    int saved = SaveDC(dc);
    SetMapMode(dc, picture->mm);
    if (picture->mm == MM_ISOTROPIC || picture->mm == MM_ANISOTROPIC) {
        HDC screen = GetDC(nullptr);
        // Pixels per 0.01 mm, from the screen's measures.
        const double px = GetDeviceCaps(screen, HORZRES) / (GetDeviceCaps(screen, HORZSIZE) * 100.0);
        const double py = GetDeviceCaps(screen, VERTRES) / (GetDeviceCaps(screen, VERTSIZE) * 100.0);
        ReleaseDC(nullptr, screen);
        // Three cases: a zero extent fills the client, negative values give only an aspect ratio,
        // and positive values are 0.01 mm converted to pixels and rounded. An xExt of 21167 on a
        // 1920-pixel, 508 mm screen gives 800 pixels.
        if (picture->xExt == 0 || picture->yExt == 0) {
            size = client;
        } else if (picture->xExt < 0 || picture->yExt < 0) {
            // An aspect ratio only: the largest size of it that fits.
            const double sx = client.cx / px / -picture->xExt, sy = client.cy / py / -picture->yExt;
            const double s = sx < sy ? sx : sy;
            size = {static_cast<LONG>(-picture->xExt * s * px), static_cast<LONG>(-picture->yExt * s * py)};
        } else {
            size = {static_cast<LONG>(picture->xExt * px + 0.5), static_cast<LONG>(picture->yExt * py + 0.5)};
        }
    }
    int result;
    // Saves and restores each target's state. With a size, anisotropic mapping and that viewport
    // extent set the pixel size; otherwise the picture's own mapping mode applies.
    auto play = [&](HDC target) {
        int s = SaveDC(target);
        if (size.cx && size.cy) {
            SetMapMode(target, MM_ANISOTROPIC);
            SetViewportExtent(target, size.cx, size.cy);
        } else {
            SetMapMode(target, picture->mm);
        }
        int r = PlayMetaFile(target, picture->hMF);
        RestoreDC(target, s);
        return r;
    };
    // The Figure choice replaces the computed size with the client size here, and Window resizes
    // the window to it.
    if (size.cx && size.cy) size = ResizedPicture(window, size.cx, size.cy);
    result = play(dc);
    if (HDC memory = MemoryDcOf(window)) result = play(memory);
    RestoreDC(dc, saved);
    GlobalUnlock(block);
    return result;
}

// Does nothing when the clipboard holds none of the three formats. Returns 0 without a message
// when the dialog is cancelled, and shows an error box when drawing fails.
int PasteIntoGraph(HWND window) {
    HDC dc = GetDC(window);
    if (!dc) return Fail(IDS_CANNOT_PUT_SCREEN);
    int result = 0;
    if (OpenClipboard(window)) {
        const bool any = IsClipboardFormatAvailable(CF_BITMAP) || IsClipboardFormatAvailable(CF_DIB) ||
                         IsClipboardFormatAvailable(CF_METAFILEPICT);
        // Every format the clipboard holds may be chosen.
        unsigned enabled = (IsClipboardFormatAvailable(CF_BITMAP) ? 1u << kPasteBitmap : 0) |
                           (IsClipboardFormatAvailable(CF_DIB) ? 1u << kPasteDib : 0) |
                           (IsClipboardFormatAvailable(CF_METAFILEPICT) ? 1u << kPasteMetafile : 0);
        if (any && RunPasteDialog(window, enabled) == IDOK) {
            PlatformPumpMessages();
            WaitCursor wait;
            HiddenCaret caret(window);
            // A choice the clipboard does not hold falls to the next one it has.
            int format = gPasteOptions.format;
            // Steps round the three formats to the first one present. With only DIB held and
            // Metafile chosen, 2 goes to 0 (absent) and then to 1 (present). Since some format is
            // held, three steps are enough.
            for (int i = 0; i < 3 && !(enabled & (1u << format)); ++i) format = (format + 1) % 3;
            // Stored back so the next dialog opens on the format actually used.
            gPasteOptions.format = format;
            result = format == kPasteBitmap ? PasteBitmap(window, dc)
                     : format == kPasteDib  ? PasteDib(window, dc)
                                            : PasteMetafile(window, dc);
            if (!result) ShowErrorBox(IDS_CANNOT_PUT_SCREEN);
        }
        CloseClipboard();
    }
    ReleaseDC(window, dc);
    return result;
}

// ---------------------------------------------------------------- files

HGLOBAL DibToGlobal(const DibBlock &dib) {
    // The caller owns the unlocked copy of the DIB bytes.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, dib.size);
    if (!block) return nullptr;
    memcpy(GlobalLock(block), dib.bytes, dib.size);
    GlobalUnlock(block);
    return block;
}

// Captures with overlays as a DIB and writes it with WriteBmpFile. The block is freed on success
// and failure alike.
int SaveScreenBmp(HWND window, const char *path) {
    WaitCursor wait;
    HiddenCaret caret(window);
    HGLOBAL block = CaptureGraphDib(window, nullptr);
    if (!block) return Fail(IDS_CANNOT_SAVE_SCREEN);
    DibBlock dib = {static_cast<unsigned char *>(GlobalLock(block)), GlobalSize(block)};
    BmpStatus status = WriteBmpFile(path, dib);
    GlobalUnlock(block);
    GlobalFree(block);
    return status == kBmpOk ? 1 : Fail(IDS_CANNOT_SAVE_SCREEN);
}

// Fills the shared template's box, cut to 16 bits, and its units per inch. It then writes the
// header and the metafile bits through WritePlaceableWmfFile, returning 1 on success and 0
// otherwise.
int WritePlaceableWmf(const char *path, HMETAFILE metafile, const RECT &box, int inch) {
    gPlaceableTemplate.left = static_cast<int16_t>(box.left);
    gPlaceableTemplate.top = static_cast<int16_t>(box.top);
    gPlaceableTemplate.right = static_cast<int16_t>(box.right);
    gPlaceableTemplate.bottom = static_cast<int16_t>(box.bottom);
    gPlaceableTemplate.inch = static_cast<uint16_t>(inch);
    // The first call asks for the size; a zero size or a short copy returns 0.
    UINT size = GetMetaFileBitsEx(metafile, 0, nullptr);
    void *bits = size ? calloc(1, size) : nullptr;
    if (!bits || GetMetaFileBitsEx(metafile, size, bits) != size) {
        free(bits);
        return 0;
    }
    WmfStatus status = WritePlaceableWmfFile(path, gPlaceableTemplate, bits, size);
    free(bits);
    return status == kWmfOk ? 1 : 0;
}

int SaveScreenWmf(HWND window, const char *path) {
    WaitCursor wait;
    HiddenCaret caret(window);
    // The replay reads the blocks while the metafile is recorded.
    gMetafileRecording = 1;
    HMETAFILE metafile = CaptureGraphMetafile(window);
    gMetafileRecording = 0;
    if (!metafile) return Fail(IDS_CANNOT_SAVE_SCREEN);
    RECT box;
    GetClientRect(window, &box);
    HDC dc = GetDC(window);
    // The screen's pixels per inch become the file's units per inch, so the pixel box reads back
    // at screen size: a client 800 wide at 96 is 800/96 inch, which LoadMetafilePicture turns into
    // MulDiv(800, dpi, 96) pixels.
    const int inch = GetDeviceCaps(dc, LOGPIXELSX);
    ReleaseDC(window, dc);
    const int ok = WritePlaceableWmf(path, metafile, box, inch);
    DeleteMetaFile(metafile);
    return ok ? 1 : Fail(IDS_CANNOT_SAVE_SCREEN);
}

// Reads the BMP, runs the dialog with DIB as the only put choice, and draws it. The DIB is freed
// in every case once the read has succeeded. A failed read or draw shows an error box.
int LoadGraphBmp(HWND window, const char *path) {
    DibBlock dib{};
    if (ReadBmpFile(path, &dib) != kBmpOk) return Fail(IDS_CANNOT_LOAD_SCREEN);
    int result = 0;
    if (RunPasteDialog(window, 1u << kPasteDib) == IDOK) {
        HDC dc = GetDC(window);
        HiddenCaret caret(window);
        result = dc ? DrawDibIntoGraph(window, dc, reinterpret_cast<const BITMAPINFO *>(dib.bytes),
                                       GetDibBitsPointer(dib))
                    : 0;
        if (dc) ReleaseDC(window, dc);
        if (!result) ShowErrorBox(IDS_CANNOT_LOAD_SCREEN);
    }
    FreeDib(&dib);
    return result;
}

// A failed read returns 0 with no message; only a failed draw shows an error box. The image is
// freed whichever way the dialog ends.
int LoadGraphLibraryPicture(HWND window, const char *path) {
    LibraryImage image;
    if (!ReadLibraryImage(path, &image)) return 0;
    int result = 0;
    if (RunPasteDialog(window, 1u << kPasteDib) == IDOK) {
        HDC dc = GetDC(window);
        HideCaret(window);
        result = dc && image.info && image.bits ? DrawDibIntoGraph(window, dc, image.info, image.bits) : 0;
        if (!result) ShowErrorBox(IDS_CANNOT_LOAD_SCREEN);
        ShowCaret(window);
        if (dc) ReleaseDC(window, dc);
    }
    FreeLibraryImage(&image);
    return result;
}

int SaveGraphLibraryPicture(HWND window, const char *path) {
    // Saves only when LoadFreeImage returns 1; otherwise the result is 0 with nothing shown.
    if (LoadFreeImage() != 1) return 0;
    HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    HideCaret(window);
    HBITMAP captured = CaptureGraphBitmap(window, true);
    const int result = WriteLibraryImage(captured, path);
    if (captured) DeleteObject(captured);
    ShowCaret(window);
    SetCursor(previous);
    return result;
}

// ---------------------------------------------------------------- commands

void CopyGraphPicture(HWND window) {
    // A minimized window has nothing to copy, so nothing happens.
    if (IsIconic(window)) return;
    CopyGraphWindow(window);
}

void PasteGraphPicture(HWND window) {
    // Non-graph windows get a beep instead of a paste.
    if (!GraphStateOf(window)) {
        MessageBeep(MB_ICONEXCLAMATION);
        return;
    }
    if (IsIconic(window)) return;
    PasteIntoGraph(window);
}

int SaveGraphPicture(HWND window, const char *path, int format) {
    // Unknown formats return 0 with no message.
    switch (format) {
    case kPictureFileBmp: return SaveScreenBmp(window, path);
    case kPictureFileWmf: return SaveScreenWmf(window, path);
    case kPictureFileLibrary: return SaveGraphLibraryPicture(window, path);
    default: return 0;
    }
}

int LoadGraphPicture(HWND window, const char *path, int format) {
    switch (format) {
    case kPictureFileBmp: return LoadGraphBmp(window, path);
    case kPictureFileWmf: return LoadMetafilePicture(window, path);
    case kPictureFileLibrary: return LoadGraphLibraryPicture(window, path);
    default: return 0;
    }
}

// Beeps for a window that is not a graph window. An empty display list (no displayFirst) returns 0
// silently.
int SaveGraphPoints(HWND window, const char *path) {
    GraphWindowState *state = GraphStateOf(window);
    if (!state) {
        MessageBeep(MB_ICONEXCLAMATION);
        return 0;
    }
    if (!state->displayFirst) return 0;
    PlatformPumpMessages();
    // The pump may have closed the window.
    state = IsWindow(window) ? GraphStateOf(window) : nullptr;
    if (!state) return 0;
    // Cleared so that a value left over from earlier calls cannot pick the wrong message below.
    errno = 0;
    switch (SaveDisplayPoints(state, path, gSavePoints)) {
    case kSavePointsDone: return 1;
    case kSavePointsNothing: return 0;
    case kSavePointsInterrupted:
        ShowErrorBox(IDS_POINTS_NOT_SAVED);
        return 0;
    case kSavePointsOpenFailed:
        // Maps the C library's errno from the failed open to a Windows error code for the system
        // message; anything unlisted becomes ERROR_OPEN_FAILED.
        ShowSystemError(errno == ENOENT ? ERROR_PATH_NOT_FOUND
                        : errno == EACCES ? ERROR_ACCESS_DENIED
                        : errno == ENOMEM ? ERROR_NOT_ENOUGH_MEMORY
                                          : ERROR_OPEN_FAILED);
        return 0;
    default:
        ShowSystemError(ERROR_WRITE_FAULT);
        return 0;
    }
}
