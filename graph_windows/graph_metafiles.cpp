// Metafiles: opening any kind (enhanced, plain, placeable), playing one with
// its OpenGL records, loading one into a graph window; and the stand-in of
// dialog 500 until the dialog engine provides it.
#include "graph_metafiles.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "graph_window_win32.h"
#include "messages.h"
#include "placeable_wmf.h"
#include "string_ids.h"

// Defaults shared by the paste commands and metafile loading: put as bitmap, colors index 0
// (SRCCOPY in the pictures' table), fill the client with the figure, priority None. RunPasteDialog
// overwrites these only when the dialog ends with OK.
PasteOptions gPasteOptions = {kPasteBitmap, 0, kResizeFigure, 0};

namespace {

// The libraries are loaded by InitMetafileOpenGL for one playback and released again by
// FreeMetafileOpenGL. MetafileOpenGLLoaded reports on the first of them.
HMODULE gOpenGl, gGlu;
// The rendering context made current on the playing DC. It is null outside a playback and when
// creating it failed.
HGLRC gGlContext;
// Set once a pixel format has been applied to the DC. PlayMetafileGL swaps buffers only when both
// this flag and the context are set.
int gDoubleBuffered;

// Signatures of the wgl entry points, which are looked up from the loaded opengl32 module at run
// time.
typedef HGLRC(WINAPI *CreateContextProc)(HDC);
typedef BOOL(WINAPI *MakeCurrentProc)(HDC, HGLRC);
typedef BOOL(WINAPI *DeleteContextProc)(HGLRC);

// Turns GetProcAddress's result into a function pointer of type T by way of void*. The result is
// null when the module lacks the name.
template <class T> T Entry(HMODULE module, const char *name) {
    return reinterpret_cast<T>(reinterpret_cast<void *>(GetProcAddress(module, name)));
}

// Converts the bytes of a plain Windows metafile into an enhanced one. The METAFILEPICT asks for
// anisotropic mapping with a suggested extent of cx by cy in 0.01 mm units, and the screen DC is
// the reference device. The result is null on failure, and the caller still owns bits.
HENHMETAFILE FromWindowsBits(const void *bits, UINT size, LONG cx, LONG cy) {
    METAFILEPICT picture = {MM_ANISOTROPIC, cx, cy, nullptr};
    HDC screen = GetDC(nullptr);
    HENHMETAFILE result = SetWinMetaFileBits(size, static_cast<const BYTE *>(bits), screen, &picture);
    ReleaseDC(nullptr, screen);
    return result;
}

// The whole file, or null (with *size 0) when it cannot be read.
unsigned char *ReadWholeFile(const char *path, size_t *size) {
    *size = 0;
    // Binary mode, so the bytes arrive untranslated for the placeable header parser.
    FILE *file = fopen(path, "rb");
    if (!file) return nullptr;
    unsigned char *data = nullptr;
    if (fseek(file, 0, SEEK_END) == 0) {
        long length = ftell(file);
        // Empty files, files of 256 MiB or more, and files whose length cannot be told all give
        // null. The bound also keeps the length small enough for the later casts to size_t and
        // UINT.
        if (length > 0 && length < (256L << 20) && fseek(file, 0, SEEK_SET) == 0) {
            data = static_cast<unsigned char *>(malloc(static_cast<size_t>(length)));
            // A short read counts as failure: the buffer is freed and *size stays 0.
            if (data && fread(data, 1, static_cast<size_t>(length), file) == static_cast<size_t>(length)) {
                *size = static_cast<size_t>(length);
            } else {
                free(data);
                data = nullptr;
            }
        }
    }
    fclose(file);
    return data;
}

}  // namespace

// The descriptor that the header points at, read from the metafile's own
// bytes: Wine exports GetEnhMetaFilePixelFormat only as a stub that ends the
// program when called, so looking it up proves nothing.
bool ReadMetafilePixelFormat(HENHMETAFILE metafile, PIXELFORMATDESCRIPTOR *descriptor) {
    ENHMETAHEADER header;
    // A header shorter than ENHMETAHEADER lacks the pixel format fields read next, so it is
    // refused.
    if (!GetEnhMetaFileHeader(metafile, sizeof header, &header) || header.nSize < sizeof header) return false;
    // No descriptor, one smaller than PIXELFORMATDESCRIPTOR, or a zero offset all mean there is no
    // format to read.
    if (header.cbPixelFormat < sizeof *descriptor || header.offPixelFormat == 0) return false;
    const UINT size = GetEnhMetaFileBits(metafile, 0, nullptr);
    // Asks for the size with a null buffer, then checks that offset plus descriptor fits inside
    // the bits. The test uses a difference so the sum cannot overflow: a size of 200 with offset
    // 180 leaves 20 bytes, fewer than the 40-byte descriptor, so the result is false.
    if (size == 0 || header.offPixelFormat > size || size - header.offPixelFormat < sizeof *descriptor) return false;
    BYTE *bits = static_cast<BYTE *>(malloc(size));
    // The whole metafile is copied because the descriptor sits inside its bytes. A copy of a
    // different length counts as failure.
    const bool ok = bits && GetEnhMetaFileBits(metafile, size, bits) == size;
    if (ok) memcpy(descriptor, bits + header.offPixelFormat, sizeof *descriptor);
    free(bits);
    return ok;
}

bool MetafileOpenGLLoaded() { return gOpenGl != nullptr; }

// Tries an enhanced metafile, then a plain Windows one, then a placeable file parsed from raw
// bytes; the first that opens wins. The placeable globals are cleared first, so
// LoadMetafilePicture sees a header only when this call took the third path.
HENHMETAFILE OpenAnyMetafile(const char *path) {
    gLastPlaceableHeader = PlaceableHeader{};
    gLastPlaceableValid = 0;
    if (HENHMETAFILE enhanced = GetEnhMetaFileA(path)) return enhanced;
    if (HMETAFILE plain = GetMetaFileA(path)) {
        HENHMETAFILE result = nullptr;
        // The first call asks for the size. A size of zero skips the copy, so the result is null
        // after the plain handle is deleted.
        UINT size = GetMetaFileBitsEx(plain, 0, nullptr);
        if (void *bits = size ? calloc(1, size) : nullptr) {
            // A plain metafile carries no size of its own, so a fixed 1000 by 1000 extent is
            // passed.
            if (GetMetaFileBitsEx(plain, size, bits) == size) result = FromWindowsBits(bits, size, 1000, 1000);
            free(bits);
        }
        // The plain handle is deleted after the conversion, whether it succeeded or not.
        DeleteMetaFile(plain);
        return result;
    }
    size_t size;
    unsigned char *data = ReadWholeFile(path, &size);
    if (!data) return nullptr;
    HENHMETAFILE result = nullptr;
    PlaceableHeader header;
    // An inch of 0 or a file shorter than its headers is refused here.
    if (ParsePlaceableHeader(data, size, &header) == kWmfOk && size - kPlaceableHeaderSize <= 0xFFFFFFFFu) {
        // Recorded for LoadMetafilePicture, which sizes the picture from this box and its units
        // per inch.
        gLastPlaceableHeader = header;
        gLastPlaceableValid = 1;
        int32_t cx, cy;
        PlaceableExtentHimetric(header, &cx, &cy);
        // The records start after the placeable header, so that header's bytes are skipped. The
        // size test above keeps the cast to UINT exact.
        result = FromWindowsBits(data + kPlaceableHeaderSize, static_cast<UINT>(size - kPlaceableHeaderSize), cx, cy);
    }
    free(data);
    return result;
}

// Loads both libraries, looks up the wgl entry points, applies the metafile's own pixel format to
// dc, and makes a fresh context current. It returns 0 at the first step that fails and leaves what
// was loaded for FreeMetafileOpenGL, which PlayMetafileGL calls after each OpenGL playback it
// starts.
int InitMetafileOpenGL(HDC dc, HENHMETAFILE metafile) {
    gOpenGl = LoadLibraryA("opengl32.dll");
    gGlu = LoadLibraryA("glu32.dll");
    if (!gOpenGl || !gGlu) return 0;
    auto create = Entry<CreateContextProc>(gOpenGl, "wglCreateContext");
    auto makeCurrent = Entry<MakeCurrentProc>(gOpenGl, "wglMakeCurrent");
    if (!create || !makeCurrent) return 0;
    PIXELFORMATDESCRIPTOR descriptor = {};
    if (!ReadMetafilePixelFormat(metafile, &descriptor)) return 0;
    // ChoosePixelFormat gives the closest format the device supports, or 0 when there is none.
    int format = ChoosePixelFormat(dc, &descriptor);
    if (!format || !SetPixelFormat(dc, format, &descriptor)) return 0;
    gDoubleBuffered = 1;
    gGlContext = create(dc);
    if (!gGlContext) return 0;
    // Nonzero when the new context became current on dc.
    return makeCurrent(dc, gGlContext);
}

// Tears down in reverse order: the context is unbound from the thread and deleted, then both
// libraries are freed. Both module globals end null, so MetafileOpenGLLoaded reads false
// afterwards.
int FreeMetafileOpenGL() {
    if (gOpenGl) {
        auto deleteContext = Entry<DeleteContextProc>(gOpenGl, "wglDeleteContext");
        auto makeCurrent = Entry<MakeCurrentProc>(gOpenGl, "wglMakeCurrent");
        if (!deleteContext || !makeCurrent) return 0;
        if (gGlContext) {
            makeCurrent(nullptr, nullptr);
            deleteContext(gGlContext);
            gGlContext = nullptr;
        }
    }
    if (gGlu) FreeLibrary(gGlu);
    if (gOpenGl) FreeLibrary(gOpenGl);
    gGlu = gOpenGl = nullptr;
    return 1;
}

// A null metafile counts as played and returns 1. An unreadable header returns 0. Only metafiles
// whose header sets bOpenGL get the context set-up before playback and the teardown after it. The
// result is PlayEnhMetaFile's, whatever the OpenGL set-up gave.
int PlayMetafileGL(HDC dc, HENHMETAFILE metafile, const RECT *rect) {
    if (!metafile) return 1;
    ENHMETAHEADER header;
    if (!GetEnhMetaFileHeader(metafile, sizeof header, &header)) return 0;
    // Set-up failures fall back to playing without a context.
    const bool openGl = header.bOpenGL != 0;
    if (openGl) InitMetafileOpenGL(dc, metafile);
    int result = PlayEnhMetaFile(dc, metafile, rect);
    if (openGl) {
        // With double buffering, the rendered back buffer is shown before the context goes away.
        if (gDoubleBuffered && gGlContext) SwapBuffers(dc);
        FreeMetafileOpenGL();
    }
    return result;
}

// Draws a metafile file into the graph window and, when the window has one, into its backing
// memory DC. Only a placeable file carries a size; for that case the paste dialog runs with
// metafile as the only put choice, and Cancel returns 0. Other files fill the client, and the
// resize choice is forced to Figure without asking.
int LoadMetafilePicture(HWND window, const char *path) {
    HENHMETAFILE metafile = OpenAnyMetafile(path);
    if (!metafile) return ShowErrorBox(IDS_CANNOT_LOAD_SCREEN);
    int w = 0, h = 0;
    if (gLastPlaceableValid) {
        // The box is in the header's own units. It is converted below by units per inch: a width
        // of 2880 at 1440 per inch on a 96 dpi screen gives MulDiv(2880, 96, 1440) = 192 pixels.
        w = gLastPlaceableHeader.right - gLastPlaceableHeader.left;
        h = gLastPlaceableHeader.bottom - gLastPlaceableHeader.top;
    }
    if (w && h && RunPasteDialog(window, 1u << kPasteMetafile) != IDOK) {
        DeleteEnhMetaFile(metafile);
        return 0;
    }
    // Pending painting is done first, so a later WM_PAINT of an invalid area does not cover the
    // picture played here.
    UpdateWindow(window);
    HDC dc = GetDC(window);
    HideCaret(window);
    RECT client;
    GetClientRect(window, &client);
    if (w && h) {
        const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
        w = MulDiv(w, dpi, gLastPlaceableHeader.inch);
        h = MulDiv(h, dpi, gLastPlaceableHeader.inch);
    } else {
        gPasteOptions.resize = kResizeFigure;
        w = client.right;
        h = client.bottom;
    }
    int result = 0;
    // The screen DC comes first, then the backing memory DC (kept as an integer in the state), so
    // that repaints from the backing store keep the picture.
    HDC targets[2] = {dc, nullptr};
    if (GraphWindowState *state = GraphStateOf(window))
        if (state->memoryDc) targets[1] = reinterpret_cast<HDC>(static_cast<UINT_PTR>(state->memoryDc));
    // The picture's size by the "Resize" choice, then played into it.
    if (gPasteOptions.resize == kResizeWindow) {
        RECT outer;
        GetWindowRect(window, &outer);
        // The new outer size is the picture size plus the frame (outer size minus client), so the
        // client becomes w by h. For example, with a client 300 wide, an outer width of 316 and w
        // 400, the window becomes 416 wide.
        SetWindowPos(window, nullptr, 0, 0, w + (outer.right - outer.left) - client.right,
                     h + (outer.bottom - outer.top) - client.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (gPasteOptions.resize == kResizeFigure) {
        // For Figure the picture takes the client as it is now, whatever size the header gave.
        GetClientRect(window, &client);
        w = client.right;
        h = client.bottom;
    }
    RECT area = {0, 0, w, h};
    for (HDC target : targets) {
        if (!target) continue;
        // Each target's DC state is saved and restored around playback, so the mapping and OpenGL
        // pixel format changes do not stay in the window's DC. The result is that of the last
        // target played.
        int saved = SaveDC(target);
        result = PlayMetafileGL(target, metafile, &area);
        RestoreDC(target, saved);
    }
    ShowCaret(window);
    ReleaseDC(window, dc);
    DeleteEnhMetaFile(metafile);
    return result;
}

// ---------------------------------------------------------------- dialog 500

namespace {

// Until the dialog engine shows dialog 500, a template of our own: the four
// choices as lists, OK and Cancel.
enum { kIdFormat = 501, kIdColors, kIdResize, kIdPriority };

// Passed through WM_INITDIALOG's lParam and kept in DWLP_USER. Options are written back only on
// OK; enabled is the bit mask of allowed put formats.
struct PasteDialogData {
    PasteOptions options;
    unsigned enabled;
};

// Listed in PasteFormat order. Each list entry keeps its index as item data, so skipped entries do
// not shift the values read back.
const char *const kFormatNames[] = {"Device dependent bitmap", "Device independent bitmap", "Windows metafile"};
// Listed in the order of kRasterOperations in graph_pictures.cpp.
const char *const kColorNames[] = {"Copy", "Or", "And", "Not", "Xor", "Merge", "Erase"};
const char *const kResizeNames[] = {"Figure", "Window", "None"};
const char *const kPriorityNames[] = {"None", "Black", "White"};

// Adds each name whose bit is set in enabled, tagged with its own index. It selects `selected` if
// that entry was added, and otherwise the first entry. For example, with enabled 4 and selected 0,
// only "Windows metafile" is added, and it ends up selected.
void Fill(HWND dialog, int id, const char *const *names, int count, int selected, unsigned enabled) {
    HWND list = GetDlgItem(dialog, id);
    for (int i = 0; i < count; ++i) {
        if (!(enabled & (1u << i))) continue;
        int at = static_cast<int>(SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(names[i])));
        SendMessageA(list, CB_SETITEMDATA, at, i);
        if (i == selected) SendMessageA(list, CB_SETCURSEL, at, 0);
    }
    if (SendMessageA(list, CB_GETCURSEL, 0, 0) < 0) SendMessageA(list, CB_SETCURSEL, 0, 0);
}

// Returns the item data (the original index) of the selection, or 0 when nothing is selected.
int Selected(HWND dialog, int id) {
    HWND list = GetDlgItem(dialog, id);
    LRESULT at = SendMessageA(list, CB_GETCURSEL, 0, 0);
    return at < 0 ? 0 : static_cast<int>(SendMessageA(list, CB_GETITEMDATA, at, 0));
}

INT_PTR CALLBACK PasteDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null until WM_INITDIALOG stores the pointer. Only the WM_INITDIALOG and WM_COMMAND cases use
    // it.
    auto *data = reinterpret_cast<PasteDialogData *>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        data = reinterpret_cast<PasteDialogData *>(lParam);
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        Fill(dialog, kIdFormat, kFormatNames, 3, data->options.format, data->enabled);
        // The masks 0x7F and 7 enable all seven color choices and all three resize and priority
        // choices.
        Fill(dialog, kIdColors, kColorNames, 7, data->options.colors, 0x7F);
        Fill(dialog, kIdResize, kResizeNames, 3, data->options.resize, 7);
        Fill(dialog, kIdPriority, kPriorityNames, 3, data->options.priority, 7);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            // Selected returns original indices, so the fields receive PasteFormat, PasteResize
            // and table indices directly.
            data->options = {Selected(dialog, kIdFormat), Selected(dialog, kIdColors), Selected(dialog, kIdResize),
                             Selected(dialog, kIdPriority)};
            EndDialog(dialog, IDOK);
        } else if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
        }
        return TRUE;
    default: return FALSE;
    }
}

// A DLGTEMPLATE in memory: items are WORD-aligned, DWORD at each item start.
struct TemplateWriter {
    // Dialog templates must start on a DWORD boundary, so the buffer is aligned to 4 bytes. n
    // counts the WORDs written so far.
    alignas(4) WORD words[1024];
    int n = 0;
    // Pads to an even WORD count, which is a 4-byte boundary, before each DLGITEMTEMPLATE.
    void Align() {
        if (n & 1) words[n++] = 0;
    }
    void Text(const char *s) {
        // Writes each byte as one WORD, including the terminating zero; "OK" takes three WORDs.
        do words[n++] = static_cast<WORD>(static_cast<unsigned char>(*s)); while (*s++);
    }
    // Writes an item as follows: the aligned item header, the class as 0xFFFF followed by the atom
    // passed in, the title text, and a zero WORD for no creation data.
    void Item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD atom, const char *text) {
        Align();
        auto *item = reinterpret_cast<DLGITEMTEMPLATE *>(words + n);
        *item = {style | WS_CHILD | WS_VISIBLE, 0, x, y, cx, cy, id};
        n += sizeof(DLGITEMTEMPLATE) / sizeof(WORD);
        words[n++] = 0xFFFF;
        words[n++] = atom;
        Text(text);
        words[n++] = 0;
    }
};

}  // namespace

// An installed dialog-side hook handles everything, working on gPasteOptions itself. Otherwise a
// template is built anew in the static writer on each call (n reset to 0), run modally, and the
// options are copied back only on IDOK. The return value is DialogBoxIndirectParamA's.
int RunPasteDialog(HWND owner, unsigned enabledFormats) {
    if (gGraphWindowHooks.pasteDialog) return gGraphWindowHooks.pasteDialog(owner, &gPasteOptions, enabledFormats);
    PasteDialogData data = {gPasteOptions, enabledFormats};
    static TemplateWriter t;
    t.n = 0;
    auto *dialog = reinterpret_cast<DLGTEMPLATE *>(t.words);
    *dialog = {DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 10, 0, 0, 200, 110};
    t.n = sizeof(DLGTEMPLATE) / sizeof(WORD);
    t.words[t.n++] = 0;  // no menu
    t.words[t.n++] = 0;  // default class
    // The caption follows the menu and class words.
    t.Text("Mode");
    const char *const labels[] = {"P&ut", "Cop&y colors", "&Resize:", "&Priority to:"};
    for (int i = 0; i < 4; ++i) {
        // Row i puts its label at y 7+20i and its list at 5+20i; row 2 sits at 47 and 45. The
        // lists get ids kIdFormat+i in enum order, and their height of 80 is the dropped-down
        // height.
        t.Item(SS_LEFT, 5, static_cast<short>(7 + 20 * i), 60, 10, 0xFFFF, 0x0082, labels[i]);
        t.Item(CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL, 70, static_cast<short>(5 + 20 * i), 125, 80,
               static_cast<WORD>(kIdFormat + i), 0x0085, "");
    }
    t.Item(BS_DEFPUSHBUTTON | WS_TABSTOP, 90, 90, 50, 14, IDOK, 0x0080, "OK");
    t.Item(BS_PUSHBUTTON | WS_TABSTOP, 145, 90, 50, 14, IDCANCEL, 0x0080, "Cancel");
    INT_PTR result = DialogBoxIndirectParamA(GetModuleHandleA(nullptr), dialog, owner, PasteDialogProc,
                                             reinterpret_cast<LPARAM>(&data));
    if (result == IDOK) gPasteOptions = data.options;
    return static_cast<int>(result);
}
