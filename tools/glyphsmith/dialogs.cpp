// The character window style dialog, the character edit dialog and the
// about box, from the resource script.
#define OEMRESOURCE  // the system's check mark image
#include <windows.h>
#include <shellapi.h>

#include "glyphsmith.h"
#include "glyphsmith_ids.h"

namespace {

// The about box's texts, read once at start from the version block.
struct AboutTexts {
    // Stays the bare prefix unless LoadAboutTexts finds a product name; it then becomes this
    // prefix plus that name and is used as the about box's title.
    std::string caption = "About ";
    // Each default here is kept unless LoadAboutTexts reads a non-empty version string for it; a
    // missing or empty entry leaves the default.
    std::string name = "Product Name";
    std::string version = "Version";
    std::string copyright = "Copyright";
    std::string comments = "Glyphsmith is free to use and to pass on unchanged.";
} gAbout;

// The e-mail label shows this text past its seven-character mailto: scheme, while the whole string
// goes to the shell when the label is clicked.
const char kMailLink[] = "mailto:glyphsmith@quorvale.example";
const char kHomePage[] = "https://quorvale.example/glyphsmith";
// Each tip text serves both as the link's tooltip and as its status hint from AboutDialog::Hint.
const char kMailTip[] = "Click to send me a message";
const char kHomePageTip[] = "Click to open my home page";
// The same side is used to load the icon and to resize the picture control in AboutDialog::Init.
constexpr int kAboutIconSide = 39;  // pixels

// The about box's labels on their raised panel; the links as links are
// shown: blue, underlined.
const LabelLook kAboutLooks[] = {
    {IDC_ABOUT_NAME, RGB(0, 128, 128), true, false, nullptr},  // teal
    {IDC_ABOUT_VERSION, RGB(0, 128, 0), false, false, nullptr},
    {IDC_ABOUT_COPYRIGHT, RGB(0, 0, 128), false, false, nullptr},  // navy
    {IDC_ABOUT_BUGS, RGB(255, 0, 0), false, false, nullptr},
    {IDC_ABOUT_EMAIL, RGB(0, 0, 255), false, true, "Courier New"},
    {IDC_ABOUT_HOMEPAGE, RGB(0, 0, 255), false, true, "Courier New"},
};

// Edit ids in the order of CharWindowSettings' field indices: Fill and Validate pair entry i with
// Field(i), so this order must match those indices.
const int kStyleEdits[CharWindowSettings::kCount] = {IDC_MIN_X, IDC_MIN_Y, IDC_MAX_X, IDC_MAX_Y,
                                                     IDC_ZOOM,  IDC_MAX_D, IDC_STEP};

// Edits a copy of the window settings: Init shows values, Validate writes them back only when the
// whole set passes SettingsProblem, and EditCharWindowStyle copies them out after OK.
class StyleDialog : public Dialog {
public:
    // Set by the caller before Run; only a successful Validate replaces it, so after Cancel it
    // still holds what was passed in.
    CharWindowSettings values;

protected:
    void Init() override {
        Fill(values);
        // The new-defaults box starts unticked on each run, so the defaults change only if the
        // user ticks it or presses the factory button.
        CheckDlgButton(hwnd, IDC_NEW_DEFAULTS, BST_UNCHECKED);
    }
    bool Command(int id) override {
        // Loading the current defaults only refills the edits; neither values nor
        // gCharWindowDefaults changes until OK, and any id not handled here returns false for the
        // default handling.
        if (id == IDC_DEFAULTS) Fill(gCharWindowDefaults);
        else if (id == IDC_FACTORY) {
            // At once, not only on OK: Cancel afterwards keeps the reset.
            gCharWindowDefaults = CharWindowSettings();
            Fill(gCharWindowDefaults);
            // Ticking the box means an OK afterwards also stores the accepted values as defaults.
            CheckDlgButton(hwnd, IDC_NEW_DEFAULTS, BST_CHECKED);
        } else return false;
        return true;
    }
    bool Validate() override {
        CharWindowSettings read = values;
        // An edit that holds no whole number keeps the window's value.
        for (int i = 0; i < CharWindowSettings::kCount; ++i) {
            int v;
            if (ParseInteger(ItemText(kStyleEdits[i]), v)) read.Field(i) = v;
        }
        // An empty problem text accepts the set; any other text is shown, and false keeps the
        // dialog open with values and the defaults unchanged.
        const std::string problem = SettingsProblem(read);
        if (!problem.empty()) {
            MessageBoxA(hwnd, problem.c_str(), "Character Window Style", MB_OK | MB_ICONERROR);
            return false;
        }
        values = read;
        // The defaults are replaced only after the values have passed the check above.
        if (IsDlgButtonChecked(hwnd, IDC_NEW_DEFAULTS) == BST_CHECKED) gCharWindowDefaults = values;
        return true;
    }
    // Texts for the status hint while the pointer is over a control; any id not listed gets the
    // general description.
    const char *Hint(int id) const override {
        switch (id) {
        case IDC_MAX_Y: return "Maximum vertical coordinate";
        case IDC_MIN_X: return "Minimum horizontal coordinate";
        case IDC_LABEL_X: return "Displayed ranges";
        case IDC_MAX_X: return "Maximum horizontal coordinate";
        case IDC_MIN_Y: return "Minimum vertical coordinate";
        case IDC_ZOOM: return "Magnification factor";
        case IDC_STEP: return "Grid point spacing (0=none)";
        case IDC_MAX_D: return "Max. error in mouse pointer position";
        case IDOK: return "Accept current ranges";
        case IDCANCEL: return "Cancel changes";
        case IDC_DEFAULTS: return "Use current default values";
        case IDC_FACTORY: return "Use factory default values";
        case IDC_NEW_DEFAULTS: return "Use these values as new default from now on";
        }
        return "Define the appearance of character windows";
    }

private:
    void Fill(const CharWindowSettings &s) {
        // Writes each field as decimal text into its edit, in kStyleEdits order.
        for (int i = 0; i < CharWindowSettings::kCount; ++i) SetItemText(kStyleEdits[i], std::to_string(s.Field(i)));
    }
};

// The caller fills caption, width and strokes as text before Run; after Run returns IDOK, result
// holds the character parsed from the edited texts.
class EditDialog : public Dialog {
public:
    std::string caption, width, strokes;
    // Written by ParseCharText during Validate; the caller reads it only after IDOK.
    FChar result;

protected:
    void Init() override {
        SetWindowTextA(hwnd, caption.c_str());
        SetItemText(IDC_WIDTH, width);
        SetItemText(IDC_STROKES, strokes);
        // A negative height asks for a character height of 13 rather than a cell height; the font
        // is owned here and deleted in Message on WM_DESTROY, because the edit only holds its
        // handle.
        font_ = CreateFontA(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, FIXED_PITCH | FF_MODERN,
                            "Courier New");
        // FALSE skips an immediate redraw, since the dialog is not yet shown while Init runs.
        SendDlgItemMessageA(hwnd, IDC_STROKES, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        SetFocus(GetDlgItem(hwnd, IDC_WIDTH));
    }
    bool Validate() override {
        std::string message;
        // A bad pair is named and nothing is stored: the text stays to be mended.
        if (ParseCharText(ItemText(IDC_WIDTH), ItemText(IDC_STROKES), result, message)) return true;
        // The parser's message appears under the character's own caption.
        MessageBoxA(hwnd, message.c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
        return false;
    }
    const char *Hint(int id) const override {
        switch (id) {
        case IDC_WIDTH: return "Char width spacing";
        case IDC_STROKES: return "List of strokes (lists of points: x1 y1 x2 y2 ...)";
        case IDOK: return "Accept current values";
        case IDCANCEL: return "Discard changes and exit";
        }
        return "Edit here character definition";
    }
    // Frees the stroke font as the dialog is destroyed; returning FALSE leaves every message to
    // the default handling.
    BOOL Message(UINT message, WPARAM, LPARAM) override {
        if (message == WM_DESTROY && font_) {
            DeleteObject(font_);
            font_ = nullptr;
        }
        return FALSE;
    }

private:
    HFONT font_ = nullptr;
};

// Fills its labels from gAbout, so the version block's texts appear only if LoadAboutTexts ran
// before it; the e-mail and home page labels act as links, with a hand cursor and a click that
// opens them through the shell.
class AboutDialog : public Dialog {
protected:
    void Init() override {
        SetWindowTextA(hwnd, gAbout.caption.c_str());
        SetItemText(IDC_ABOUT_NAME, gAbout.name);
        SetItemText(IDC_ABOUT_VERSION, gAbout.version);
        SetItemText(IDC_ABOUT_COPYRIGHT, gAbout.copyright);
        SetItemText(IDC_ABOUT_COMMENTS, gAbout.comments);
        SetItemText(IDC_ABOUT_EMAIL, kMailLink + 7);
        SetItemText(IDC_ABOUT_HOMEPAGE, kHomePage);
        // The count is the number of rows in kAboutLooks; the fonts made for them are freed by
        // ReleaseLooks when the dialog goes.
        SetLabelLooks(kAboutLooks, sizeof kAboutLooks / sizeof kAboutLooks[0]);
        AddTooltip(IDC_ABOUT_EMAIL, kMailTip);
        AddTooltip(IDC_ABOUT_HOMEPAGE, kHomePageTip);
        // A shared system cursor: unlike icon_, it is not destroyed with the dialog.
        hand_ = LoadCursorA(nullptr, IDC_HAND);
        // The program's icon stretched to the picture's 39 pixels square.
        icon_ = static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_GLYPHSMITH), IMAGE_ICON,
                                              kAboutIconSide, kAboutIconSide, 0));
        SendDlgItemMessageA(hwnd, IDC_ABOUT_ICON, STM_SETICON, reinterpret_cast<WPARAM>(icon_), 0);
        // The picture control is then resized to exactly the icon's side.
        SetWindowPos(GetDlgItem(hwnd, IDC_ABOUT_ICON), nullptr, 0, 0, kAboutIconSide, kAboutIconSide,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The shell opens each link with its registered handler and the dialog stays open; other ids
    // return false for the default handling.
    bool Command(int id) override {
        if (id == IDC_ABOUT_EMAIL) ShellExecuteA(nullptr, "open", kMailLink, nullptr, nullptr, SW_SHOWNORMAL);
        else if (id == IDC_ABOUT_HOMEPAGE) ShellExecuteA(nullptr, "open", kHomePage, nullptr, nullptr, SW_SHOWNORMAL);
        else return false;
        return true;
    }
    // A dialog procedure hands its result back through DWLP_MSGRESULT, so both handled cases set
    // it to TRUE and return TRUE.
    BOOL Message(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_DESTROY && icon_) {
            DestroyIcon(icon_);
            icon_ = nullptr;
        }
        // For WM_DRAWITEM wParam is the control id: only OK is drawn here, and any other
        // owner-drawn item falls through to FALSE.
        if (message == WM_DRAWITEM && wParam == IDOK) {
            DrawOkButton(*reinterpret_cast<const DRAWITEMSTRUCT *>(lParam));
            SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, TRUE);
            return TRUE;
        }
        if (message == WM_SETCURSOR && hand_) {
            // wParam is the window under the pointer; over any other control FALSE keeps the
            // default cursor.
            int id = GetDlgCtrlID(reinterpret_cast<HWND>(wParam));
            if (id == IDC_ABOUT_EMAIL || id == IDC_ABOUT_HOMEPAGE) {
                SetCursor(hand_);
                SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, TRUE);
                return TRUE;
            }
        }
        return FALSE;
    }
    // Only the two links have hints; nullptr elsewhere is shown by Dialog::Dispatch as an empty
    // hint.
    const char *Hint(int id) const override {
        if (id == IDC_ABOUT_EMAIL) return kMailTip;
        if (id == IDC_ABOUT_HOMEPAGE) return kHomePageTip;
        return nullptr;
    }

private:
    // The OK button with the standard OK image: the system's check mark in
    // green before its text.
    static void DrawOkButton(const DRAWITEMSTRUCT &item) {
        // r is moved one pixel down and right when pushed so the content looks pressed, while the
        // focus rectangle uses the unmoved rcItem.
        RECT r = item.rcItem;
        const bool pushed = (item.itemState & ODS_SELECTED) != 0;
        DrawFrameControl(item.hDC, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
        if (pushed) OffsetRect(&r, 1, 1);
        // A caption longer than 15 characters is cut to fit this buffer.
        char text[16] = "";
        GetWindowTextA(item.hwndItem, text, sizeof text);
        SIZE extent = {};
        GetTextExtentPoint32A(item.hDC, text, lstrlenA(text), &extent);
        HBITMAP check = LoadBitmapA(nullptr, MAKEINTRESOURCEA(OBM_CHECK));
        BITMAP size = {};
        if (check) GetObjectA(check, sizeof size, &size);
        // Without the bitmap its size stays zero and so does the gap, so the text alone is
        // centred.
        const int gap = check ? 4 : 0;
        // Centres mark, gap and text as one block: for a rectangle from 0 to 80, a 13-pixel mark
        // and 16-pixel text, x = (0 + 80 - 13 - 4 - 16) / 2 = 23.
        const int x = (r.left + r.right - size.bmWidth - gap - extent.cx) / 2;
        if (check) {
            // A one-bit image: its set pixels take the background colour, the
            // others (the mark) the text colour.
            HDC memory = CreateCompatibleDC(item.hDC);
            HGDIOBJ old = SelectObject(memory, check);
            // The previous colours are kept so they can be put back right after the copy.
            const COLORREF textColour = SetTextColor(item.hDC, RGB(0, 128, 0));
            const COLORREF backColour = SetBkColor(item.hDC, GetSysColor(COLOR_BTNFACE));
            BitBlt(item.hDC, x, (r.top + r.bottom - size.bmHeight) / 2, size.bmWidth, size.bmHeight, memory, 0, 0,
                   SRCCOPY);
            SetTextColor(item.hDC, textColour);
            SetBkColor(item.hDC, backColour);
            SelectObject(memory, old);
            DeleteDC(memory);
            // The bitmap is loaded and freed on every draw of the button.
            DeleteObject(check);
        }
        // Transparent text keeps the face drawn by DrawFrameControl behind it.
        SetBkMode(item.hDC, TRANSPARENT);
        SetTextColor(item.hDC, GetSysColor(COLOR_BTNTEXT));
        // The text starts just after the mark and gap and is left-aligned, so the block stays
        // where x centred it.
        RECT textRect = {x + size.bmWidth + gap, r.top, r.right, r.bottom};
        DrawTextA(item.hDC, text, -1, &textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        if (item.itemState & ODS_FOCUS) {
            RECT focus = item.rcItem;
            // Insets the focus rectangle three pixels inside the button's frame.
            InflateRect(&focus, -3, -3);
            DrawFocusRect(item.hDC, &focus);
        }
    }

    // Null if loading failed, in which case WM_SETCURSOR is left to the default.
    HCURSOR hand_ = nullptr;
    // Owned by the dialog and destroyed on WM_DESTROY.
    HICON icon_ = nullptr;
};

// Looks up one string under the given translation prefix; a missing key or a value with no data
// gives an empty string, which LoadAboutTexts takes as "keep the default".
std::string VersionString(const std::vector<char> &block, const char *prefix, const char *name) {
    char query[128];
    wsprintfA(query, "%s%s", prefix, name);
    char *value = nullptr;
    UINT size = 0;
    if (!VerQueryValueA(block.data(), query, reinterpret_cast<void **>(&value), &size) || !value || !size) return "";
    // value points into block, so it is copied into the returned string here.
    return value;
}

}  // namespace

// Reads the running program's own version resource into gAbout; any failing step returns early and
// leaves the defaults in place.
void LoadAboutTexts() {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, sizeof path);
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(path, &handle);
    if (!size) return;
    std::vector<char> block(size);
    if (!GetFileVersionInfoA(path, 0, size, block.data())) return;
    WORD *translation = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void **>(&translation),
                        &length) ||
        length < 4)
        return;
    char prefix[64];
    // Language and code page as eight hex digits, e.g. 0409 and 04B0 give
    // \StringFileInfo\040904B0\.
    wsprintfA(prefix, "\\StringFileInfo\\%04X%04X\\", translation[0], translation[1]);
    std::string value = VersionString(block, prefix, "ProductName");
    // A product name sets both the shown name and the title.
    if (!value.empty()) {
        gAbout.name = value;
        gAbout.caption = "About " + value;
    }
    if (!(value = VersionString(block, prefix, "ProductVersion")).empty()) gAbout.version = value;
    if (!(value = VersionString(block, prefix, "LegalCopyright")).empty()) gAbout.copyright = value;
    if (!(value = VersionString(block, prefix, "Comments")).empty()) gAbout.comments = value;
}

// Modal and owned by the main form: returns when the box is closed.
void ShowAboutBox() {
    AboutDialog about;
    about.Run(gMainForm->instance, IDD_ABOUT, gMainForm->hwnd);
}

// Works on a copy, so values changes only when the dialog ends with OK, and the return value says
// whether it did; the factory button can still reset gCharWindowDefaults even when the dialog is
// cancelled.
bool EditCharWindowStyle(CharWindowSettings &values) {
    StyleDialog dialog;
    dialog.values = values;
    if (dialog.Run(gMainForm->instance, IDD_CHAR_STYLE, gMainForm->hwnd) != IDOK) return false;
    values = dialog.values;
    return true;
}

// The dialog starts from the character's current width and stroke text, and font->Chars[code] is
// overwritten only when it ends with OK.
bool EditCharDefinition(FontChild *font, int code) {
    EditDialog dialog;
    FChar &ch = font->Chars[code];
    dialog.caption = EditDialogCaption(code, font->Caption());
    dialog.width = std::to_string(ch.GetWidth());
    dialog.strokes = StrokesToText(ch);
    if (dialog.Run(gMainForm->instance, IDD_EDIT_CHAR, gMainForm->hwnd) != IDOK) return false;
    ch = dialog.result;
    return true;
}
