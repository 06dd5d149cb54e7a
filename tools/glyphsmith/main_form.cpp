// The main window: file commands, recent fonts, the speed bar and status
// bar, the registry settings and the merging of the children's menus.
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>

#include "glyphsmith.h"
#include "glyphsmith_ids.h"

namespace {

const char kFrameClass[] = "GlyphsmithMain";
// The status-bar hint shared by all four recent-font items, ids CM_OLD_INI1 to CM_OLD_INI1 + 3.
const char kOldIniHint[] = "Select this previous font file";

// RebuildRecentMenu takes the count of these items (seven, the separator included) as the position
// where recent entries start, so adding an item here moves that position too.
const MenuItemDef kFileItems[] = {
    {CM_FILE_NEW, "&New", "Create a new font file", 0, 0},
    {CM_FILE_OPEN, "&Open", "Open an existing font file", 0, 0},
    {CM_FILE_CLOSE, "&Close", "Close current font file", 0, 0},
    {CM_FILE_SAVE, "&Save", "Save current font file", 0, 0},
    {CM_FILE_SAVE_AS, "Save &As...", "Save current font file as...", 0, 0},
    {0, "-", "", 0, 0},
    {CM_FILE_EXIT, "E&xit", "Exit the application", 0, 0},
};
const MenuItemDef kWindowItems[] = {
    {CM_WINDOW_CASCADE, "&Cascade", "Arrange windows to overlap", 0, 0},
    {CM_WINDOW_TILE, "&Tile", "Arrange windows without overlap", 0, 0},
    {CM_WINDOW_ARRANGE, "&Arrange Icons", "Arrange window icons at bottom of main window", 0, 0},
    {CM_WINDOW_MINIMIZE, "&Minimize All", "Minimize all windows", 0, 0},
};
const MenuItemDef kHelpItems[] = {
    {CM_HELP_CONTENTS, "&Contents", "Open contents of help system", VK_F1, 0},
    {CM_HELP_SEARCH, "&Search for help on...", "Search keywords in help system", 0, 0},
    {0, "-", "", 0, 0},
    {CM_HELP_ABOUT, "&About...", "Show program information", 0, 0},
};
// Indices 0, 1 and 2 are File, Window and Help throughout this file (FormCreate, UpdateMenuItems),
// so this order must stay.
const MenuDef kFrameMenus[] = {
    Popup("&File", "File related commands", 0, kFileItems),
    Popup("&Window", "Window related commands such as Tile and Cascade", 5, kWindowItems),
    Popup("&Help", "Help topics", 50, kHelpItems),
};

// Standard small images of the common controls.
const SpeedButtonDef kSpeedButtons[] = {
    {CM_FILE_NEW, STD_FILENEW, "New"},        {CM_FILE_OPEN, STD_FILEOPEN, "Open"},
    {CM_FILE_SAVE, STD_FILESAVE, "Save"},     {CM_CUT_BUTTON, STD_CUT, "Cut"},
    {CM_COPY_BUTTON, STD_COPY, "Copy"},       {CM_PASTE_BUTTON, STD_PASTE, "Paste"},
    {CM_HELP_CONTENTS, STD_HELP, "Help"},     {CM_HELP_ABOUT, STD_PROPERTIES, "About"},
    {CM_FILE_EXIT, STD_DELETE, "Exit"},
};
// FormResize puts the MDI client just below the speed bar, and FirstClientHeight counts this
// height.
constexpr int kSpeedBarHeight = 30;
// The first client area is 501 x 289 pixels, and higher where a font window
// of its first size would not fit whole between the speed and status bars.
constexpr int kFirstClientWidth = 501, kFirstClientHeight = 289;
// Every MDI child is created at this size (CreateChild), and FirstFontWindowHeight fits a square
// grid into it.
constexpr int kFirstChildWidth = 264, kFirstChildHeight = 283;

// Commands that need an open child window.
const int kChildCommands[] = {CM_FILE_CLOSE,      CM_FILE_SAVE,      CM_FILE_SAVE_AS,   CM_WINDOW_CASCADE,
                              CM_WINDOW_TILE,     CM_WINDOW_ARRANGE, CM_WINDOW_MINIMIZE};
// These buttons are disabled while no child is open; the clipboard buttons only forward to a child
// (ForwardClipboardButton).
const int kChildButtons[] = {CM_FILE_SAVE, CM_CUT_BUTTON, CM_COPY_BUTTON, CM_PASTE_BUTTON};

// FormCreate installs this as gShowHint and WM_DESTROY removes it; the null check covers hints
// that arrive while no main form exists.
void ShowHintInPanel(const char *hint) {
    if (gMainForm) gMainForm->SetPanel(kPanelHint, hint);
}

// MoveFileEx puts the new file in place of the old in one step.
bool ReplaceWin32(const char *from, const char *to) {
    // This is handed to SaveFontReplacing; MOVEFILE_WRITE_THROUGH makes the call return only after
    // the move has reached the disk.
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// The main window's side of gChildFrame.
HWND FrameWindow() { return gMainForm->hwnd; }
// These forward to gMainForm without a null check, so gChildFrame must be emptied once gMainForm
// is gone, as WM_DESTROY does.
HWND ClientWindow() { return gMainForm->client; }
void UpdateFrameMenus() { gMainForm->UpdateMenuItems(); }
void SetFramePanel(int panel, const std::string &text) { gMainForm->SetPanel(panel, text); }
void CreateFrameChild(Form *child, const char *className, const std::string &caption) {
    gMainForm->CreateChild(child, className, caption);
}
bool SaveFrameFont(FontChild *font) { return gMainForm->SaveFont(font); }

}  // namespace

// gMainForm and gChildFrame are set before CreateWindowExA, so messages sent during creation
// already find the form. FormCreate runs once hwnd exists because the bar and child controls need
// it. The client size is set after that, when FirstClientHeight can measure the status bar and the
// MDI client.
MainForm *MainForm::Create(HINSTANCE instance, int show) {
    // ICC_BAR_CLASSES covers the toolbar and the status bar behind speed and status.
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);
    HICON icon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_GLYPHSMITH));
    Form::RegisterFormClass(kFrameClass, icon);
    Form::RegisterFormClass(kFontClassName, icon);
    Form::RegisterFormClass(kCharClassName, icon);

    MainForm *form = new MainForm;
    form->instance = instance;
    gMainForm = form;
    gChildFrame = {FrameWindow, ClientWindow, UpdateFrameMenus, SetFramePanel, CreateFrameChild, SaveFrameFont};
    CreateWindowExA(0, kFrameClass, "Glyphsmith", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
                    CW_USEDEFAULT, 600, 400, nullptr, nullptr, instance, form);
    form->FormCreate();
    // The order matters: FirstClientHeight reads status and client, and FormCreate is what creates
    // them.
    form->SetClientSize(kFirstClientWidth, form->FirstClientHeight());
    ShowWindow(form->hwnd, show);
    UpdateWindow(form->hwnd);
    // The about box is made at start and finishes the start-up.
    LoadAboutTexts();
    // The recent list and the command-line font come last, once the window is shown.
    form->FinishStartup();
    return form;
}

// Outer height of a font window of the first size once it has made its
// grid square.
static int FirstFontWindowHeight() {
    // AdjustWindowRectEx on an empty rectangle yields the border and caption thickness of an MDI
    // child. Subtracting it from 264 x 283 gives the client area the grid must fit, and
    // CorrectGridCell picks a cell size for that area. The square grid plus frame is returned when
    // it is taller than 283, and 283 otherwise.
    RECT frame = {0, 0, 0, 0};
    AdjustWindowRectEx(&frame, WS_CHILD | WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, FALSE, WS_EX_MDICHILD);
    const int frameWidth = frame.right - frame.left, frameHeight = frame.bottom - frame.top;
    const int cell = CorrectGridCell(kMinCell, kFirstChildWidth - frameWidth, kFirstChildHeight - frameHeight);
    const int height = GridClientSize(cell) + frameHeight;
    return height > kFirstChildHeight ? height : kFirstChildHeight;
}

int MainForm::FirstClientHeight() const {
    RECT r = {0, 0, 0, 0};
    if (status.hwnd) GetWindowRect(status.hwnd, &r);
    // The speed bar, one font window and the status bar are stacked; before the status bar exists,
    // its height counts as zero.
    int needed = kSpeedBarHeight + FirstFontWindowHeight() + (r.bottom - r.top);
    // The client's own edge.
    RECT outer, inner;
    if (client && GetWindowRect(client, &outer) && GetClientRect(client, &inner))
        needed += (outer.bottom - outer.top) - inner.bottom;
    // For example, with a status bar of 22 pixels and a font window of 283: 30 + 283 + 22 = 335,
    // which is above 289, so 335 plus the client edge is used.
    return needed > kFirstClientHeight ? needed : kFirstClientHeight;
}

void MainForm::FormCreate() {
    gShowHint = ShowHintInPanel;
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, sizeof path);
    helpFile = path;
    // The help file is the executable's path with its extension replaced by .chm. A dot counts
    // only after the last slash, so C:\a.b\glyph becomes C:\a.b\glyph.chm, not a path cut at the
    // folder's dot.
    const size_t dot = helpFile.find_last_of('.'), slash = helpFile.find_last_of("\\/");
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) helpFile.erase(dot);
    helpFile += ".chm";

    filePopup_ = BuildPopup(kFrameMenus[0]);
    windowPopup_ = BuildPopup(kFrameMenus[1]);
    helpPopup_ = BuildPopup(kFrameMenus[2]);
    const HMENU framePopups[] = {filePopup_, windowPopup_, helpPopup_};
    RegisterHints(kFrameMenus, 3, framePopups);
    accelerators_ = BuildAccelerators(kFrameMenus, 3);
    // The children's menus and accelerators are static and shared by every font and character
    // window, so they are built once; a second MainForm reuses them.
    if (!FontChild::menu) {
        FontChild::menu = BuildPopup(FontChild::kMenu);
        RegisterHints(&FontChild::kMenu, 1, &FontChild::menu);
        FontChild::accelerators = BuildAccelerators(&FontChild::kMenu, 1);
        for (int i = 0; i < 3; ++i) CharChild::menus[i] = BuildPopup(CharChild::kMenus[i]);
        RegisterHints(CharChild::kMenus, 3, CharChild::menus);
        CharChild::accelerators = BuildAccelerators(CharChild::kMenus, 3);
    }
    // This bar starts empty; UpdateMenuItems at the end of FormCreate replaces it with the merged
    // one.
    SetMenu(hwnd, CreateMenu());

    speed.Create(hwnd, kSpeedButtons, sizeof kSpeedButtons / sizeof kSpeedButtons[0], kSpeedBarHeight);
    // There are six panels, one per kPanel value; FormResize recomputes the first five widths from
    // the client width.
    status.Create(hwnd, {150, 150, 50, 50, 50, 50}, {DT_LEFT, DT_CENTER, DT_CENTER, DT_CENTER, DT_CENTER, DT_CENTER});
    // The Window popup receives the MDI list of open children, with ids numbered from
    // CM_FIRST_CHILD.
    CLIENTCREATESTRUCT ccs = {windowPopup_, CM_FIRST_CHILD};
    client = CreateWindowExA(WS_EX_CLIENTEDGE, "MDICLIENT", nullptr,
                             WS_CHILD | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL | WS_VISIBLE, 0, 0, 0, 0, hwnd,
                             nullptr, instance, &ccs);

    RegistrySection options(kRegistryPath, "Options", false);
    if (options.Open()) {
        // The settings are read into a copy and accepted only as a whole.
        CharWindowSettings read = gCharWindowDefaults;
        for (int i = 0; i < CharWindowSettings::kCount; ++i) options.ReadInt(kSettingNames[i], read.Field(i));
        // Values that no window could show keep the defaults.
        if (SettingsUsable(read)) gCharWindowDefaults = read;
    }
    RegistrySection previous(kRegistryPath, "Previous", false);
    for (int k = 0; k < RecentFonts::kSlots; ++k) {
        // Each slot is cleared first, so it holds only what Read puts there.
        gRecentFonts.entry[k].clear();
        previous.Read(std::to_string(k).c_str(), gRecentFonts.entry[k]);
    }
    // No child exists yet, so this greys the child commands and installs the File, Window, Help
    // bar. mergedKind_ starts at -1, so the bar is built even for kind 0.
    UpdateMenuItems();
    FormResize();
}

void MainForm::FinishStartup() {
    gRecentFonts.Rebuild();
    RebuildRecentMenu();
    // The font opens last, so its pushed path lands on the rebuilt list.
    if (!gStartupFontPath.empty()) OpenFontChild(gStartupFontPath);
}

void MainForm::FormClose() {
    // Every setting is written, but recent entries are written only up to Count.
    RegistrySection options(kRegistryPath, "Options", true);
    for (int i = 0; i < CharWindowSettings::kCount; ++i)
        options.Write(kSettingNames[i], std::to_string(gCharWindowDefaults.Field(i)));
    RegistrySection previous(kRegistryPath, "Previous", true);
    for (int k = 0; k < gRecentFonts.Count(); ++k) previous.Write(std::to_string(k).c_str(), gRecentFonts.entry[k]);
}

bool MainForm::TranslateAccelerators(MSG *message) {
    // Nothing is translated before the frame window exists.
    if (!hwnd) return false;
    // MDI system keys such as Ctrl+F4 go first, then the active child's table, then the frame's,
    // so a child accelerator wins over a frame accelerator on the same key.
    if (client && TranslateMDISysAccel(client, message)) return true;
    Form *active = ActiveChild();
    // dynamic_cast picks the table by the child's type; any other active window, or none, uses
    // only the frame's table.
    HACCEL childTable = dynamic_cast<FontChild *>(active)   ? FontChild::accelerators
                        : dynamic_cast<CharChild *>(active) ? CharChild::accelerators
                                                            : nullptr;
    if (childTable && TranslateAcceleratorA(hwnd, childTable, message)) return true;
    return accelerators_ && TranslateAcceleratorA(hwnd, accelerators_, message);
}

// --- Children.

void MainForm::CreateChild(Form *child, const char *className, const std::string &caption) {
    MDICREATESTRUCTA mcs = {};
    mcs.szClass = className;
    mcs.szTitle = caption.c_str();
    mcs.hOwner = instance;
    mcs.x = mcs.y = CW_USEDEFAULT;
    mcs.cx = kFirstChildWidth;
    mcs.cy = kFirstChildHeight;
    mcs.style = WS_CLIPCHILDREN;
    // The Form pointer travels in lParam so that its window can be bound to it on creation; the
    // client chooses the position, and the size is always the first child size.
    mcs.lParam = reinterpret_cast<LPARAM>(child);
    SendMessageA(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs));
}

Form *MainForm::ActiveChild() const {
    if (!client) return nullptr;
    // WM_MDIGETACTIVE returns the active child window or null; FromHandle maps the window back to
    // its Form.
    HWND active = reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0));
    return active ? Form::FromHandle(active) : nullptr;
}

FontChild *MainForm::TargetFont() const {
    Form *active = ActiveChild();
    if (FontChild *font = dynamic_cast<FontChild *>(active)) return font;
    // A character window targets its owning font, so Save and Save As work from either kind of
    // window.
    if (CharChild *ch = dynamic_cast<CharChild *>(active)) return ch->OwnerFont;
    return nullptr;
}

int MainForm::ChildCount() const {
    int n = 0;
    // Owned windows under the client, such as the icon titles of minimized children, are skipped,
    // and only windows bound to a Form are counted.
    for (HWND w = client ? GetWindow(client, GW_CHILD) : nullptr; w; w = GetWindow(w, GW_HWNDNEXT))
        if (!GetWindow(w, GW_OWNER) && Form::FromHandle(w)) ++n;
    return n;
}

std::vector<FontChild *> MainForm::FontChildren() const {
    std::vector<FontChild *> fonts;
    for (HWND w = client ? GetWindow(client, GW_CHILD) : nullptr; w; w = GetWindow(w, GW_HWNDNEXT))
        if (FontChild *f = dynamic_cast<FontChild *>(Form::FromHandle(w))) fonts.push_back(f);
    return fonts;
}

FontChild *MainForm::OpenFontChild(const std::string &path) {
    // An empty path is a new, unnamed font, and it stays off the recent list.
    if (!path.empty()) PushRecentFont(path);
    FontChild *font = new FontChild;
    font->FontFileName = path;
    // The caption counts the new window, which is not open yet.
    CreateChild(font, kFontClassName, path.empty() ? NewFontCaption(ChildCount() + 1) : path);
    // The window exists before the file is read.
    if (!path.empty()) ReadWriteFontFile(font, false);
    // The caption is read back from the window, so an unnamed font shows the name made for it.
    SetPanel(kPanelFont, font->Caption());
    return font;
}

void MainForm::PushRecentFont(const std::string &path) {
    gRecentFonts.Push(path);
    RebuildRecentMenu();
}

// The recent items follow Exit behind a separator, one per entry.
void MainForm::RebuildRecentMenu() {
    // Everything after the seven fixed items (the old separator and the recent entries) is deleted
    // at position 7 again and again until only the fixed items remain.
    const int fixed = sizeof kFileItems / sizeof kFileItems[0];
    while (GetMenuItemCount(filePopup_) > fixed) DeleteMenu(filePopup_, fixed, MF_BYPOSITION);
    if (gRecentFonts.Count() == 0) return;
    AppendMenuA(filePopup_, MF_SEPARATOR, 0, nullptr);
    for (int k = 0; k < gRecentFonts.Count(); ++k)
        AppendMenuA(filePopup_, MF_STRING, CM_OLD_INI1 + k, FileNamePart(gRecentFonts.entry[k]).c_str());
}

// --- Files.

bool MainForm::AskFontFile(bool save, std::string &path) {
    // The override replaces the whole dialog, the preset name included.
    if (gAskFontFileOverride) return gAskFontFileOverride(save, path);
    char name[MAX_PATH] = "";
    // Only Save starts from the current path, and only when that path fits the buffer with its
    // terminator; Open always starts empty.
    if (save && path.size() < sizeof name) lstrcpynA(name, path.c_str(), sizeof name);
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = hwnd;
    // The filter ends in two nulls: the embedded one and the literal's own.
    ofn.lpstrFilter = "Font files (*.ft)\0*.ft\0";
    ofn.lpstrFile = name;
    ofn.nMaxFile = sizeof name;
    ofn.lpstrDefExt = "ft";
    // Save asks before overwriting a file; Open accepts only a file that exists.
    ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    // On Cancel or a dialog error, path is left as it was.
    if (!(save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn))) return false;
    path = name;
    return true;
}

void MainForm::OpenFile() {
    std::string path;
    if (AskFontFile(false, path)) OpenFontChild(path);
}

bool MainForm::ReadWriteFontFile(FontChild *font, bool save) {
    if (!save) {
        // A failed read only warns: the function still returns true, and the window keeps whatever
        // Read left in Chars.
        if (StrokeFontFile::Read(font->FontFileName.c_str(), font->Chars) != kFontFileOk)
            MessageBoxA(hwnd, "Not a font file", "Error reading file", MB_OKCANCEL | MB_ICONERROR);
        return true;
    }
    switch (SaveFontReplacing(font->FontFileName, font->Chars, ReplaceWin32)) {
    // Only success clears FontChanged; every failure keeps the font marked as changed.
    case kFontFileOk: font->FontChanged = false; return true;
    case kFontFileCannotCreate:
        MessageBoxA(hwnd, "Not a font file", "Error reading file", MB_OKCANCEL | MB_ICONERROR);
        return false;
    default: {
        const std::string text = "The font could not be written to " + font->FontFileName +
                                 "\nThe file is as it was before; the changes are still in the window.";
        MessageBoxA(hwnd, text.c_str(), "Error writing file", MB_OK | MB_ICONERROR);
        return false;
    }
    }
}

bool MainForm::SaveFont(FontChild *font) {
    if (!font) return false;
    // An unnamed font goes through Save As, which comes back here with a name; if the user
    // cancels, nothing is written and the result is false.
    if (font->FontFileName.empty()) return SaveFontAs(font);
    return ReadWriteFontFile(font, true);
}

bool MainForm::SaveFontAs(FontChild *font) {
    if (!font) return false;
    std::string path = font->FontFileName;
    // On Cancel the font keeps its name and nothing changes.
    if (!AskFontFile(true, path)) return false;
    // The name changes before the write, so a failed write leaves the window already carrying the
    // new name.
    font->FontFileName = path;
    font->SetCaption(path);
    font->InvalidateChilds(-1, nullptr);  // their captions name the font
    SetPanel(kPanelFont, path);
    // FontFileName is now set, so SaveFont writes directly instead of asking again.
    return SaveFont(font);
}

// --- Commands.

void MainForm::ForwardClipboardButton(int fontCommand, int charCommand) {
    Form *active = ActiveChild();
    // The frame's shared buttons become the active child's own Cut, Copy or Paste command; with no
    // child, or another kind of window, nothing happens.
    if (dynamic_cast<FontChild *>(active)) active->FormCommand(fontCommand);
    else if (dynamic_cast<CharChild *>(active)) active->FormCommand(charCommand);
}

bool MainForm::FormCommand(int id) {
    switch (id) {
    case CM_FILE_NEW: OpenFontChild(""); return true;
    case CM_FILE_OPEN: OpenFile(); return true;
    case CM_FILE_CLOSE:
        // WM_CLOSE lets the child run its own close handling instead of being destroyed outright.
        if (Form *active = ActiveChild()) SendMessageA(active->hwnd, WM_CLOSE, 0, 0);
        return true;
    case CM_FILE_SAVE: SaveFont(TargetFont()); return true;
    case CM_FILE_SAVE_AS: SaveFontAs(TargetFont()); return true;
    // Exit goes through WM_CLOSE, so FormCloseQuery can still refuse.
    case CM_FILE_EXIT: SendMessageA(hwnd, WM_CLOSE, 0, 0); return true;
    case CM_OLD_INI1:
    case CM_OLD_INI1 + 1:
    case CM_OLD_INI1 + 2:
    case CM_OLD_INI1 + 3: {
        // A copy: opening pushes the list under our feet.
        const std::string path = gRecentFonts.entry[id - CM_OLD_INI1];
        // An empty slot opens nothing.
        if (!path.empty()) OpenFontChild(path);
        return true;
    }
    case CM_CUT_BUTTON: ForwardClipboardButton(CM_CUT_FONT, CM_CUT_CHAR); return true;
    case CM_COPY_BUTTON: ForwardClipboardButton(CM_COPY_FONT, CM_COPY_CHAR); return true;
    case CM_PASTE_BUTTON: ForwardClipboardButton(CM_PASTE_FONT, CM_PASTE_CHAR); return true;
    case CM_WINDOW_CASCADE: SendMessageA(client, WM_MDICASCADE, 0, 0); return true;
    // MDITILE_HORIZONTAL stacks the children one above another.
    case CM_WINDOW_TILE: SendMessageA(client, WM_MDITILE, MDITILE_HORIZONTAL, 0); return true;
    case CM_WINDOW_ARRANGE: SendMessageA(client, WM_MDIICONARRANGE, 0, 0); return true;
    case CM_WINDOW_MINIMIZE: {
        std::vector<HWND> children;
        // Owned icon-title windows are skipped. The list is collected first because minimizing can
        // change the z-order being walked. The children are then minimized from the bottom of that
        // order upward.
        for (HWND w = GetWindow(client, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
            if (!GetWindow(w, GW_OWNER)) children.push_back(w);
        for (auto w = children.rbegin(); w != children.rend(); ++w) ShowWindow(*w, SW_MINIMIZE);
        return true;
    }
    case CM_HELP_CONTENTS: ShowHtmlHelp(helpFile, 1, 0); return true;  // contents
    case CM_HELP_SEARCH: ShowHtmlHelp(helpFile, 2, reinterpret_cast<DWORD_PTR>("")); return true;  // index
    case CM_HELP_ABOUT: ShowAboutBox(); return true;
    }
    // Everything else belongs to the active child.
    if (Form *active = ActiveChild()) return active->FormCommand(id);
    return false;
}

void MainForm::UpdateMenuItems() {
    // The child commands are set in both the File and the Window popup; when a popup lacks an id,
    // EnableMenuItem by command simply finds nothing there.
    const bool any = ChildCount() > 0;
    for (int id : kChildCommands) {
        EnableMenuItem(filePopup_, id, any ? MF_ENABLED : MF_GRAYED);
        EnableMenuItem(windowPopup_, id, any ? MF_ENABLED : MF_GRAYED);
    }
    for (int id : kChildButtons) speed.Enable(id, any);

    // The bar: File, the active child's menus, Window, Help.
    Form *active = ActiveChild();
    // Kind 0 is no child or another window, 1 a font window, 2 a character window. The bar is
    // rebuilt only when the kind changes, so switching between two font windows leaves it alone.
    int kind = dynamic_cast<FontChild *>(active) ? 1 : dynamic_cast<CharChild *>(active) ? 2 : 0;
    if (kind == mergedKind_) return;
    mergedKind_ = kind;
    HMENU bar = CreateMenu();
    auto add = [&](HMENU popup, const MenuDef &def) {
        // MF_POPUP passes the popup handle as the item id; the popups are shared and outlive every
        // bar.
        AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), def.caption);
    };
    add(filePopup_, kFrameMenus[0]);
    if (kind == 1) add(FontChild::menu, FontChild::kMenu);
    if (kind == 2)
        for (int i = 0; i < 3; ++i) add(CharChild::menus[i], CharChild::kMenus[i]);
    add(windowPopup_, kFrameMenus[1]);
    add(helpPopup_, kFrameMenus[2]);
    HMENU old = GetMenu(hwnd);
    // WM_MDISETMENU installs the new bar and keeps the Window popup as the list of open children;
    // the old bar was taken with GetMenu just before.
    SendMessageA(client, WM_MDISETMENU, reinterpret_cast<WPARAM>(bar), reinterpret_cast<LPARAM>(windowPopup_));
    DrawMenuBar(hwnd);
    // The popups live on: take them out of the old bar before it goes.
    if (old && old != bar) {
        while (GetMenuItemCount(old) > 0) RemoveMenu(old, 0, MF_BYPOSITION);
        // RemoveMenu, unlike DeleteMenu, leaves each popup alive, so only the emptied bar is
        // destroyed.
        DestroyMenu(old);
    }
}

// Every font is asked first, and nothing closes unless all agree; a refusal returns false with
// every window still open.
bool MainForm::CloseAll() {
    for (FontChild *font : FontChildren())
        if (!font->FormCloseQuery()) return false;
    // Character windows first: they refer to their fonts.
    std::vector<HWND> chars, fonts;
    for (HWND w = GetWindow(client, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        Form *f = Form::FromHandle(w);
        if (dynamic_cast<CharChild *>(f)) chars.push_back(w);
        else if (dynamic_cast<FontChild *>(f)) fonts.push_back(w);
    }
    // WM_MDIDESTROY destroys a window directly, without WM_CLOSE, so the fonts are not asked a
    // second time.
    for (HWND w : chars) SendMessageA(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(w), 0);
    for (HWND w : fonts) SendMessageA(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(w), 0);
    return true;
}

bool MainForm::FormCloseQuery() {
    // A false result cancels the closing of the main window.
    return CloseAll();
}

// --- Layout and messages.

void MainForm::FormResize() {
    // The speed bar goes on top, the status bar at the bottom, and the MDI client fills the space
    // between them.
    SIZE size = ClientSize();
    if (speed.hwnd) MoveWindow(speed.hwnd, 0, 0, size.cx, kSpeedBarHeight, TRUE);
    int statusHeight = 0;
    if (status.hwnd) {
        // A status bar sizes and places itself on WM_SIZE, so its height is read only after this
        // message.
        SendMessageA(status.hwnd, WM_SIZE, 0, 0);
        RECT r;
        GetWindowRect(status.hwnd, &r);
        statusHeight = r.bottom - r.top;
        std::vector<int> widths = status.Widths();
        // For example, a 600-pixel client gives 150, 150, 75, 75, 75, while the last panel keeps
        // its width.
        widths[0] = widths[1] = size.cx / 4;
        widths[2] = widths[3] = widths[4] = size.cx / 8;
        status.SetWidths(widths);
    }
    if (client) MoveWindow(client, 0, kSpeedBarHeight, size.cx, size.cy - kSpeedBarHeight - statusHeight, TRUE);
}

void MainForm::FormMouseMove(const MouseEvent &) {
    // Moving over the frame itself clears the hint and position panels a child may have left.
    SetPanel(kPanelHint, "");
    SetPanel(kPanelPosition, "");
}

LRESULT MainForm::Default(UINT message, WPARAM wParam, LPARAM lParam) {
    // DefFrameProc needs the MDI client to handle child activation, the Window menu and the
    // client's sizing.
    return DefFrameProcA(hwnd, client, message, wParam, lParam);
}

LRESULT MainForm::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_MENUSELECT: {
        const UINT flags = HIWORD(wParam);
        // A flag value of 0xFFFF with no menu means the menu has closed, so the hint goes.
        if (flags == 0xFFFF && !lParam) SetPanel(kPanelHint, "");
        else if (flags & MF_POPUP)
            SetPanel(kPanelHint, HintOfPopup(GetSubMenu(reinterpret_cast<HMENU>(lParam), LOWORD(wParam))));
        else {
            const int id = LOWORD(wParam);
            // The recent items share one hint; every other id looks up its own command hint.
            SetPanel(kPanelHint, id >= CM_OLD_INI1 && id < CM_OLD_INI1 + 4 ? kOldIniHint : HintOfCommand(id));
        }
        break;
    }
    case WM_NOTIFY: {
        NMHDR *header = reinterpret_cast<NMHDR *>(lParam);
        // The tooltip text comes from the speed bar by button id; when there is no tip, the text
        // field stays as the toolbar set it.
        if (header->code == TTN_GETDISPINFOA) {
            NMTTDISPINFOA *info = reinterpret_cast<NMTTDISPINFOA *>(lParam);
            if (const char *tip = speed.Tooltip(static_cast<int>(header->idFrom)))
                info->lpszText = const_cast<char *>(tip);
            return 0;
        }
        // The buttons' long hints are empty.
        if (header->hwndFrom == speed.hwnd && header->code == TBN_HOTITEMCHANGE) SetPanel(kPanelHint, "");
        break;
    }
    case WM_DESTROY:
        gShowHint = nullptr;
        // Only the form that is still gMainForm clears it, and the hooks are emptied only once no
        // main form is left, since they all call through gMainForm.
        if (gMainForm == this) gMainForm = nullptr;
        if (!gMainForm) gChildFrame = {};
        // Tests turn quitOnDestroy off so that closing their window does not end their own message
        // loop.
        if (quitOnDestroy) PostQuitMessage(0);
        break;
    }
    // Every message, handled here or not, also reaches DefFrameProc; only the tooltip request
    // returns early.
    return Default(message, wParam, lParam);
}
