// The described-dialog engine: fill, check-then-store, row lists and pages.
#include "described_dialog.h"

#include <cctype>
#include <cstdarg>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "memory.h"
#include "messages.h"
#include "platform.h"
#include "resource_ids.h"
#include "problem_settings.h"
#include "problem_windows.h"
#include "resource_ids.h"
#include "settings.h"
#include "string_ids.h"
#include "text_window_state.h"
#include "workspace.h"
#include "x87_unit.h"
#include "compiler.h"
#include "graph_state.h"

// Compares two C strings ignoring case, by applying tolower to each byte read as unsigned char.
// The loop stops at the first terminator, and the final test is true only when both strings end
// together, so "Pen" and "PEN" match but "pen" and "PENS" do not. Neither pointer may be null.
bool EqualNoCase(const char *a, const char *b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    return *a == *b;
}

// The host's callback table. Any slot may be left null: each Shell wrapper below then does nothing
// or returns a fixed fallback, so the engine runs with whatever subset of callbacks is installed.
DialogShell gDialogShell;

// OpenDescribedDialog calls this with 0 before filling, and OkDescribedDialog calls it with 1
// after storing.
void ShellSyncActiveChild(int toWindow) {
    if (gDialogShell.syncActiveChild) gDialogShell.syncActiveChild(toWindow);
}
void ShellSetActiveChildTitle(const char *title) {
    if (gDialogShell.setActiveChildTitle) gDialogShell.setActiveChildTitle(title);
}
// With no callback installed, the save query answers true, so a caller goes on as if saving had
// been agreed to.
bool ShellQuerySaveProblem() { return gDialogShell.querySaveProblem ? gDialogShell.querySaveProblem() : true; }
void ShellShowHelp(int topic) {
    if (gDialogShell.showHelp) gDialogShell.showHelp(topic);
}
// With no callback, no other graph titles are reported: the vector is empty.
std::vector<std::string> ShellOtherGraphTitles() {
    return gDialogShell.otherGraphTitles ? gDialogShell.otherGraphTitles() : std::vector<std::string>();
}
void ShellLinkGraph(int index) {
    if (gDialogShell.linkGraph) gDialogShell.linkGraph(index);
}
// Falls back to index 0 when no callback is installed.
int ShellLinkedGraphIndex() { return gDialogShell.linkedGraphIndex ? gDialogShell.linkedGraphIndex() : 0; }
// FillItem uses this with the plotter-drivers section to build the driver combo; without a
// callback the combo stays empty.
std::vector<std::string> ShellSectionKeys(int sectionStringId) {
    return gDialogShell.sectionKeys ? gDialogShell.sectionKeys(sectionStringId) : std::vector<std::string>();
}
// Without a callback every key reads as the empty string.
std::string ShellSectionValue(int sectionStringId, const std::string &key) {
    return gDialogShell.sectionValue ? gDialogShell.sectionValue(sectionStringId, key) : std::string();
}
void ShellRebuildToolbars() {
    if (gDialogShell.rebuildToolbars) gDialogShell.rebuildToolbars();
}
void ShellSetStatusFont() {
    if (gDialogShell.setStatusFont) gDialogShell.setStatusFont();
}
void ShellApplyTransparency() {
    if (gDialogShell.applyTransparency) gDialogShell.applyTransparency();
}
void ShellBuildRecentFilesMenu() {
    if (gDialogShell.buildRecentFilesMenu) gDialogShell.buildRecentFilesMenu();
}
void ShellSetBackwardButton(bool checked, bool enabled) {
    if (gDialogShell.setBackwardButton) gDialogShell.setBackwardButton(checked, enabled);
}
void ShellSetBackingBitmapMode(int mode) {
    if (gDialogShell.setBackingBitmapMode) gDialogShell.setBackingBitmapMode(mode);
}
// This is the only wrapper with a fallback action. Without a callback, HostSelectCodeLibrary is
// called with the index alone, and the entry text is not passed on.
void ShellSelectCodeLibrary(int index, const std::string &entry) {
    if (gDialogShell.selectCodeLibrary) gDialogShell.selectCodeLibrary(index, entry);
    else HostSelectCodeLibrary(index);
}
void ShellClosePlotterSession() {
    if (gDialogShell.closePlotterSession) gDialogShell.closePlotterSession();
}
// The && short-circuit gives false when no callback is installed. names and values are written
// only by the callback itself.
bool ShellPeekCodeLibraryParameters(const std::string &entry, std::vector<std::string> *names,
                                    std::vector<double> *values) {
    return gDialogShell.peekCodeLibraryParameters && gDialogShell.peekCodeLibraryParameters(entry, names, values);
}
// StoreRowList calls this right after it swaps in a new parameter table.
void ShellParametersChanged() {
    if (gDialogShell.parametersChanged) gDialogShell.parametersChanged();
}
// OkDescribedDialog calls this only for the two graph-format dialogs, after every item has been
// stored.
void ShellGraphFormatApplied() {
    if (gDialogShell.graphFormatApplied) gDialogShell.graphFormatApplied();
}
int ShellAvailablePictureFormats() {
    // Without a callback the fixed value 7 is returned.
    return gDialogShell.availablePictureFormats ? gDialogShell.availablePictureFormats() : 7;
}

// ---- Texts and numbers

std::string TrimTrailing(const std::string &text) {
    // Drops trailing bytes at or below 32, meaning the blank and all control characters. Bytes are
    // read as unsigned, so bytes above 127 stay. Example: "ab \r\n" becomes "ab".
    size_t n = text.size();
    while (n > 0 && static_cast<unsigned char>(text[n - 1]) <= 32) --n;
    return text.substr(0, n);
}

// Tab, CR and LF are allowed, so multi-line texts pass. Any other byte below 32 refuses the text,
// and callers then report IDS_DIALOG_CONTROL_CHARACTER. An empty text passes.
bool DialogTextStorable(const std::string &text) {
    for (unsigned char c : text)
        if (c < 32 && c != '\t' && c != '\r' && c != '\n') return false;
    return true;
}

namespace {

// Skips leading bytes at or below 32 by the same rule as TrimTrailing, then trims the tail.
std::string TrimBoth(const std::string &text) {
    size_t b = 0;
    while (b < text.size() && static_cast<unsigned char>(text[b]) <= 32) ++b;
    return TrimTrailing(text.substr(b));
}

// Whole decimal number with an optional sign, blanks around allowed.
bool ParseWhole(const std::string &text, bool allowMinus, long long lo, long long hi, long long *out) {
    // Blanks around the number are removed first, so " -12 " parses as -12. Blanks inside the
    // number are not removed, so "1 2" fails at the digit test.
    const std::string t = TrimBoth(text);
    size_t i = 0;
    bool minus = false;
    // At most one sign is taken. A lone "+" or "-" fails at the next test, because at least one
    // digit must follow.
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        minus = t[i] == '-';
        // A minus sign is refused outright for unsigned targets, so even "-0" fails there. A plus
        // sign is always accepted.
        if (minus && !allowMinus) return false;
        ++i;
    }
    if (i >= t.size()) return false;
    long long v = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9') return false;
        v = v * 10 + (t[i] - '0');
        // The magnitude is checked after every digit, which keeps v far from long long overflow.
        // Past 10^10, above both 32-bit ranges, the text fails at once, so "99999999999" is
        // refused here before the range test.
        if (v > 10000000000LL) return false;
    }
    if (minus) v = -v;
    // The range is tested after the sign is applied. "-2147483648" has magnitude 2147483648, which
    // is below 10^10, and it then equals INT32_MIN and passes. On any failure *out is left
    // untouched.
    if (v < lo || v > hi) return false;
    *out = v;
    return true;
}

}  // namespace

// Accepts signed whole numbers from INT32_MIN to INT32_MAX. Decimal points and exponents fail the
// digit test.
bool ParseDialogInt(const std::string &text, int32_t *out) {
    long long v;
    if (!ParseWhole(text, true, INT32_MIN, INT32_MAX, &v)) return false;
    *out = static_cast<int32_t>(v);
    return true;
}

// Accepts 0 to 4294967295. Because ParseWhole works in long long, the upper bound compares without
// wrap-around.
bool ParseDialogUnsigned(const std::string &text, uint32_t *out) {
    long long v;
    if (!ParseWhole(text, false, 0, UINT32_MAX, &v)) return false;
    *out = static_cast<uint32_t>(v);
    return true;
}

bool ParseDialogDouble(const std::string &text, double *out) {
    // At most 40 characters are read, as the edit's buffer holds; a text
    // that begins with a number is taken.
    const std::string head = text.substr(0, 40);
    // Success needs ScanDoubleMasked to report exactly one value, so text that yields no number
    // returns false. What lands in *out on failure is up to that routine.
    return ScanDoubleMasked(head.c_str(), out) == 1;
}

// Returns 0 when *out holds a finite value. Otherwise it returns the message id to show:
// IDS_DIALOG_NOT_FINITE for a number that is not finite, and IDS_DIALOG_NOT_A_NUMBER for any other
// scan result.
int ParseDialogFiniteDouble(const std::string &text, double *out) {
    // The same 40 characters as ParseDialogDouble.
    const std::string head = text.substr(0, 40);
    switch (ScanFiniteDouble(head.c_str(), out)) {
    case kFiniteNumber: return 0;
    case kNotFinite: return IDS_DIALOG_NOT_FINITE;
    default: return IDS_DIALOG_NOT_A_NUMBER;
    }
}

// %.15lg prints 15 significant digits and drops trailing zeros: 0.1 prints "0.1" and 1e20 prints
// "1e+20". The longest such output, about 22 characters, fits the 48-byte buffer.
std::string FormatDialogDouble(double v) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.15lg", v);
    return buffer;
}

// ---- Items

DialogItem *FindItem(DialogSession &session, int control) {
    // A linear scan where the first match wins. The kItemEnd terminator is skipped, so its control
    // field never matches. Returns null when no item owns the control.
    for (DialogItem &item : session.items)
        if (item.type != kItemEnd && item.control == control) return &item;
    return nullptr;
}

namespace {

// An item counts only when its control exists and is enabled. Items that are not live are neither
// filled, checked nor stored.
bool Live(DialogSession &s, const DialogItem &item) {
    return s.controls->Exists(item.control) && s.controls->Enabled(item.control);
}

// Relies on the row-list types forming one contiguous range in the enum, from kItemNameRows to
// kItemSolverParamRows.
bool IsRowType(int type) { return type >= kItemNameRows && type <= kItemSolverParamRows; }

// Length of the radio group starting at index i.
size_t RadioGroupEnd(const DialogSession &s, size_t i) {
    // Consecutive radio items that share the same target pointer form one group. The value
    // returned is the index one past the group: buttons at 4, 5 and 6 with one target give 7.
    size_t j = i + 1;
    while (j < s.items.size() && s.items[j].type == kItemRadio && s.items[j].target == s.items[i].target) ++j;
    return j;
}

// The message that refuses text as a double item's value; 0 when *out holds
// the value.
int ParseItemDouble(const std::string &text, bool finite, double *out) {
    // Initial-value rows and doubles marked kFiniteDouble use the finite scan. All others accept
    // anything ParseDialogDouble takes.
    if (finite) return ParseDialogFiniteDouble(text, out);
    return ParseDialogDouble(text, out) ? 0 : IDS_DIALOG_NOT_A_NUMBER;
}

// Fills the text resource with up to three string arguments; arguments its format does not use are
// ignored. Output is cut at kMessageBufferSize.
std::string Format(int id, const std::string &arg, const std::string &arg2 = "", const std::string &arg3 = "") {
    char buffer[kMessageBufferSize];
    std::snprintf(buffer, sizeof buffer, LoadTextResource(id), arg.c_str(), arg2.c_str(), arg3.c_str());
    return buffer;
}

// ---- Row lists: where each kind lives and how many rows it has.

int Dimension() { return static_cast<int>(gDimension); }

// The column table must hold 2n+9 entries for dimension n: the kFixedColumnCount (7) fixed
// columns, n variable names and n+2 initial-value names. For n=3 that is 15 entries. Every read of
// gColumnTable here is guarded by this test.
bool ColumnsReady() { return gColumnTable && gColumnCount == 2 * Dimension() + 9; }

// First column entry of a name row list, and its row count.
int NameBase(const DialogItem &item) {
    // Variable names start right after the fixed columns, and initial-value names start n entries
    // later. For n=3, the variable names are entries 7 to 9 and the initial names are entries 10
    // to 14.
    return kFixedColumnCount + (item.control == IDC_DEF_VARIABLE_ROWS ? 0 : Dimension());
}
// The variable list has n rows and the initial-name list n+2, which matches the n+2 initial
// values.
int NameCount(const DialogItem &item) { return item.control == IDC_DEF_VARIABLE_ROWS ? Dimension() : Dimension() + 2; }

// Any other type falls through to the boundary texts. Only the three text-row types reach this
// function.
char **TextArrayOf(int type) {
    if (type == kItemEquationRows) return gEquationTexts;
    if (type == kItemInitialFunctionRows) return gInitialFunctionTexts;
    return gBoundaryTexts;
}

std::string OrEmpty(const char *s) { return s ? s : ""; }

// Initial-value and solver-parameter lists count their values. Every other list counts its first
// column. The copy must already exist, because at() throws otherwise.
int RowCount(const DialogSession &s, int index) {
    const DialogItem &item = s.items[index];
    const RowListCopy &c = s.rows.at(index);
    switch (item.type) {
    case kItemNameRows: return static_cast<int>(c.first.size());
    case kItemParameterRows:
    case kItemExpressionRows: return static_cast<int>(c.first.size());
    case kItemInitialValueRows:
    case kItemSolverParamRows: return static_cast<int>(c.values.size());
    default: return static_cast<int>(c.first.size());
    }
}

// Only these two lists can gain a row one past their end, which MoveRow appends.
bool Growable(int type) { return type == kItemParameterRows || type == kItemExpressionRows; }

// Builds the working copy a row list edits. The globals change only in StoreRowList on OK, so
// Cancel just drops the copy.
void MakeRowCopy(DialogSession &s, int index) {
    const DialogItem &item = s.items[index];
    RowListCopy c;
    const int n = Dimension();
    switch (item.type) {
    case kItemNameRows:
        // The names are copied only when the column table has the expected size. Otherwise the
        // list opens with no rows.
        if (ColumnsReady())
            for (int i = 0; i < NameCount(item); ++i) c.first.push_back(OrEmpty(gColumnTable[NameBase(item) + i].name));
        break;
    case kItemParameterRows:
        for (int i = 0; i < gParameterCount; ++i) {
            c.first.push_back(OrEmpty(gParameters[i].name));
            c.values.push_back(gParameters[i].value);
        }
        // A parameter list is never left without rows: one blank row is added so there is
        // something to type into.
        if (c.first.empty()) {
            c.first.push_back("");
            c.values.push_back(0);
        }
        break;
    case kItemEquationRows:
    case kItemInitialFunctionRows:
    case kItemBoundaryRows: {
        char **texts = TextArrayOf(item.type);
        // The texts are copied only when the array count equals the dimension. Otherwise the list
        // stays empty and StoreRowList writes nothing back.
        if (texts && gTextArrayCount == n)
            for (int i = 0; i < n; ++i) c.first.push_back(OrEmpty(texts[i]));
        // For a single ODE, only the last equation row is reachable. firstRow, and with it the
        // starting row, is n-1, and MoveRow refuses rows below it.
        if (item.type == kItemEquationRows && gProblemKind == kSingleOde && n > 0) c.firstRow = n - 1;
        break;
    }
    case kItemInitialValueRows:
        if (gInitialValues)
            for (int i = 0; i < n + 2; ++i) c.values.push_back(gInitialValues[i]);
        break;
    case kItemExpressionRows:
        for (int i = 0; i < gTextWorkCopy.count; ++i) {
            c.first.push_back(OrEmpty(gTextWorkCopy.expressions ? gTextWorkCopy.expressions[i] : nullptr));
            c.second.push_back(OrEmpty(gTextWorkCopy.formats ? gTextWorkCopy.formats[i] : nullptr));
        }
        if (c.first.empty()) {
            c.first.push_back("");
            c.second.push_back("");
        }
        break;
    case kItemSolverParamRows:
        if (gCodeLibraryIndex)
            for (int i = 0; const char *name = HostLibraryParamName(i); ++i) {
                const double *v = HostLibraryParamValue(i);
                c.first.push_back(name);
                c.values.push_back(v ? *v : 0);
            }
        break;
    }
    // Every list opens on its first reachable row.
    c.row = c.firstRow;
    s.rows[index] = c;
}

// Text of a name edit of the Definitions dialog, or the column entry's name.
std::string LiveName(DialogSession &s, int column) {
    // Maps a fixed column to its name edit in the Definitions dialog. When that edit is open, its
    // current trimmed text is used, so labels follow names that have been typed but not yet
    // stored.
    static const int kNameControls[kFixedColumnCount] = {IDC_DEF_VARIABLES_NAME, IDC_DEF_TIME_NAME, IDC_DEF_INITIAL_NAME, IDC_DEF_INITIAL_TIME_NAME, IDC_DEF_TRAJECTORY_NAME, IDC_DEF_PHASE_X_NAME, IDC_DEF_PHASE_Y_NAME};
    const int id = kNameControls[column];
    if (FindItem(s, id) && s.controls->Exists(id)) return TrimTrailing(s.controls->Text(id));
    return ColumnsReady() ? OrEmpty(gColumnTable[column].name) : "";
}

// The column's lowest index, which RowLabel adds to the row number. It is 0 while the table is not
// ready.
int LowIndex(int column) { return ColumnsReady() ? gColumnTable[column].low : 0; }

// Individual name of dependent variable i (names 0) or initial-value quantity
// i (names 1), from the open name list when there is one.
std::string IndividualName(DialogSession &s, int which, int i) {
    // Looks for an open name list of the requested kind. If the row asked for is the one shown in
    // its edit, the live edit text wins. Otherwise the copy's entry is used, and a row past the
    // copy's end reads as "".
    const int control = which == 0 ? IDC_DEF_VARIABLE_ROWS : IDC_DEF_INITIAL_ROWS;
    for (auto &entry : s.rows) {
        const DialogItem &item = s.items[entry.first];
        if (item.type == kItemNameRows && item.control == control) {
            if (item.control == control && entry.second.row == i) {
                // The shown row may be edited right now.
                if (s.controls->Exists(control)) return TrimTrailing(s.controls->Text(control));
            }
            return i < static_cast<int>(entry.second.first.size()) ? entry.second.first[i] : "";
        }
    }
    // With no open list, the stored column table is read at the same base that NameBase uses.
    if (!ColumnsReady()) return "";
    const int base = kFixedColumnCount + (which == 0 ? 0 : Dimension());
    return OrEmpty(gColumnTable[base + i].name);
}

std::string Printf(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Formats into a 512-byte buffer, so longer labels are cut off.
std::string Printf(const char *format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// Builds the label shown above a row list's edit. RefreshRowList writes it to control
// item.control-2.
std::string RowLabel(DialogSession &s, int index) {
    const DialogItem &item = s.items[index];
    const RowListCopy &c = s.rows[index];
    const int row = c.row;
    switch (item.type) {
    case kItemNameRows: {
        const int column = item.control == IDC_DEF_VARIABLE_ROWS ? kColumnVariables : kColumnInitial;
        const std::string base = LiveName(s, column);
        const int k = row + LowIndex(column);
        // k is the row number shifted by the column's low index. k=0 gives the bare name: with
        // base "x" and low index 1, row 0 gives "x[1]", while with low index 0 it gives "x".
        return k ? Printf("%s[%d]", base.c_str(), k) : base;
    }
    // These three lists number their rows from 1 using a resource format.
    case kItemParameterRows: return Printf(LoadTextResource(IDS_PARAMETER_ROW), row + 1);
    case kItemBoundaryRows: return Printf(LoadTextResource(IDS_CONDITION_ROW), row + 1);
    case kItemExpressionRows: return Printf(LoadTextResource(IDS_EXPRESSION_ROW), row + 1);
    case kItemSolverParamRows: return row < static_cast<int>(c.first.size()) ? c.first[row] : "";
    case kItemInitialValueRows: {
        // A quantity that has its own name is labelled by it, as in "v =". Otherwise the indexed
        // initial name is used, following the same k rule as the name rows.
        const std::string q = IndividualName(s, 1, row);
        if (!q.empty()) return q + " =";
        const std::string x0 = LiveName(s, kColumnInitial);
        const int k = row + LowIndex(kColumnInitial);
        return k ? Printf("%s[%d] =", x0.c_str(), k) : x0 + " =";
    }
    default: {  // equations and initial functions
        const bool initial = item.type == kItemInitialFunctionRows;
        const bool map = gProblemKind == kMap;
        const std::string t = LiveName(s, kColumnTime), x = LiveName(s, kColumnVariables),
                          x0 = LiveName(s, kColumnInitial);
        const std::string q = IndividualName(s, 0, row);
        // A variable that has its own name q labels its row as "q(t) =" for initial functions, "q
        // <-" for maps and "dq/dt =" for ODEs.
        if (!q.empty()) {
            if (initial) return Printf("%s(%s) =", q.c_str(), t.c_str());
            if (map) return Printf("%s <-", q.c_str());
            return Printf("d%s/d%s =", q.c_str(), t.c_str());
        }
        // A single ODE numbers its rows from 1 and ignores the low index.
        if (!initial && gProblemKind == kSingleOde) return Printf("%s[%d] =", x.c_str(), row + 1);
        const int k = row + LowIndex(kColumnVariables);
        // Example: with x "x", t "t", low index 1 and row 1 of an ODE, k is 2 and the label is
        // "dx[2]/dt =".
        if (k) {
            if (initial) return Printf("%s[%d](%s) =", x0.c_str(), k, t.c_str());
            if (map) return Printf("%s[%d] <-", x.c_str(), k);
            return Printf("d%s[%d]/d%s =", x.c_str(), k, t.c_str());
        }
        if (initial) return Printf("%s(%s) =", x0.c_str(), t.c_str());
        if (map) return Printf("%s <-", x.c_str());
        return Printf("d%s/d%s =", x.c_str(), t.c_str());
    }
    }
}

// Reads the shown row back into the copy; false (nothing changed) when it
// cannot be kept, with the message id in *message.
bool StoreRowFromEdit(DialogSession &s, int index, int *message, std::string *arg) {
    const DialogItem &item = s.items[index];
    RowListCopy &c = s.rows[index];
    const int row = c.row;
    const int id = item.control;
    // A row outside the copy has nothing to read back, and counts as success.
    if (row < 0 || row >= RowCount(s, index)) return true;
    switch (item.type) {
    case kItemParameterRows: {
        // A parameter row uses two edits: the name at control id and the value at id+1.
        const std::string name = TrimTrailing(s.controls->Text(id));
        double v = 0;
        if (!DialogTextStorable(name)) {
            *message = IDS_DIALOG_CONTROL_CHARACTER;
            return false;
        }
        const std::string valueText = s.controls->Text(id + 1);
        if (!ParseDialogDouble(valueText, &v)) {
            // An unnamed row is dropped on OK, whatever its value.
            if (name.empty()) {
                c.first[row].clear();
                return true;
            }
            *message = IDS_DIALOG_PARAMETER_VALUE;
            *arg = name;
            return false;
        }
        // The name and the value are written together, only after both have been checked.
        c.first[row] = name;
        c.values[row] = v;
        return true;
    }
    case kItemInitialValueRows:
    case kItemSolverParamRows: {
        double v;
        const std::string text = s.controls->Text(id);
        // The graph cursor draws at the initial values between runs.
        const int refused = ParseItemDouble(text, item.type == kItemInitialValueRows, &v);
        if (refused) {
            *message = refused;
            *arg = TrimTrailing(text);
            // The refused text goes into the message argument, trimmed.
            return false;
        }
        c.values[row] = v;
        return true;
    }
    default: {
        // Name, equation, initial-function and boundary rows, and an expression row's first
        // column, are stored as trimmed text.
        const std::string text = TrimTrailing(s.controls->Text(id));
        if (!DialogTextStorable(text)) {
            *message = IDS_DIALOG_CONTROL_CHARACTER;
            return false;
        }
        std::string second;
        if (item.type == kItemExpressionRows) {
            // The format as typed: a trailing blank parts its column from the
            // next one.
            second = s.controls->Text(id + 1);
            if (!DialogTextStorable(second)) {
                *message = IDS_DIALOG_CONTROL_CHARACTER;
                return false;
            }
            c.second[row] = second;
        }
        // The first column is written last, so a refused format leaves the whole row unchanged.
        c.first[row] = text;
        return true;
    }
    }
}

// A row list spans three neighbouring controls: the edit at item.control, its row scroller at
// control-1 and the label at control-2.
void OpenRowList(DialogSession &s, int index) {
    MakeRowCopy(s, index);
    const DialogItem &item = s.items[index];
    const RowListCopy &c = s.rows[index];
    // Growable lists allow the scroller to move up to 32767 so it can step onto new rows. Other
    // lists stop at their last row.
    const int count = Growable(item.type) ? 32767 : RowCount(s, index);
    s.controls->SetRowRange(item.control - 1, c.firstRow, count - 1, c.firstRow);
    // The scroller is disabled when only one row can be reached. For a single ODE with n=3,
    // firstRow is 2 and count is 3, so it is disabled.
    s.controls->Enable(item.control - 1, c.firstRow < count - 1);
    if (gFixedPoint) s.controls->SetFixedFont(item.control);
    // The Enter-key setting lets the equation, initial-function and boundary edits take line
    // breaks. It relies on those three types being adjacent in the enum.
    if (gEnterKey && item.type >= kItemEquationRows && item.type <= kItemBoundaryRows)
        s.controls->SetWantReturn(item.control);
    RefreshRowList(s, index, true);
}

// ---- Filling

void FillItem(DialogSession &s, size_t i) {
    // Writes the target's current value into the control. Text-kind items get the fixed-pitch font
    // when gFixedPoint is set.
    DialogItem &item = s.items[i];
    DialogControls &c = *s.controls;
    const int id = item.control;
    const bool text = item.type == kItemString || item.type == kItemCharArray || item.type == kItemDeviceText;
    if (text && gFixedPoint) c.SetFixedFont(id);
    switch (item.type) {
    case kItemCheck: c.SetChecked(id, item.target && *static_cast<int32_t *>(item.target) != 0); break;
    case kItemInt:
    case kItemStackLength:
    case kItemPcodeLength:
        if (item.target) c.SetText(id, std::to_string(*static_cast<int32_t *>(item.target)));
        break;
    case kItemUnsigned:
        // An unsigned item with targetSize 1 points at an int32, and is shown as signed.
        if (item.target && item.targetSize == 1) c.SetText(id, std::to_string(*static_cast<int32_t *>(item.target)));
        else if (item.target) c.SetText(id, std::to_string(*static_cast<uint32_t *>(item.target)));
        break;
    case kItemDouble:
        if (item.target) c.SetText(id, FormatDialogDouble(*static_cast<double *>(item.target)));
        break;
    case kItemString:
        if (item.target) c.SetText(id, OrEmpty(*static_cast<char **>(item.target)));
        break;
    // The device text comes from the graph work copy, whatever the item's target is.
    case kItemDeviceText: c.SetText(id, OrEmpty(gGraphWorkCopy.plotter.device)); break;
    case kItemCharArray:
        // At most targetSize bytes are read, so an array without a terminator is still shown
        // within its bounds.
        if (item.target) c.SetText(id, std::string(static_cast<char *>(item.target),
                                                   strnlen(static_cast<char *>(item.target), item.targetSize)));
        break;
    case kItemCombo:
        if (item.target) c.SetComboSelection(id, *static_cast<int32_t *>(item.target));
        break;
    // The combo is rebuilt from the host's driver keys on every fill. The current driver is
    // matched without regard to case, the last matching key is selected, and -1 selects nothing.
    case kItemDriverCombo: {
        c.ClearCombo(id);
        const std::vector<std::string> keys = ShellSectionKeys(IDS_SECTION_PLOTTER_DRIVERS);
        int selected = -1;
        for (size_t k = 0; k < keys.size(); ++k) {
            c.AddComboString(id, keys[k]);
            if (gGraphWorkCopy.plotter.driver && EqualNoCase(keys[k].c_str(), gGraphWorkCopy.plotter.driver))
                selected = static_cast<int>(k);
        }
        c.SetComboSelection(id, selected);
        break;
    }
    default:
        // Row-list items build their copy and show their first reachable row.
        if (IsRowType(item.type)) OpenRowList(s, static_cast<int>(i));
        break;
    }
}

// ---- Checking and storing

struct Pending {
    bool set = false;
    int32_t i = 0;
    uint32_t u = 0;
    double d = 0;
    std::string s;
};

// The lengths an item of a length type accepts.
void LengthLimits(int type, uint32_t *low, uint32_t *high) {
    // Stack lengths take the stack bounds. Every other length item takes the p-code bounds.
    if (type == kItemStackLength) *low = kMinStackLength, *high = kMaxStackLength;
    else *low = kMinPcodeLength, *high = kMaxPcodeLength;
}

// Reads item i (or its radio group) into p; false with the message when it
// cannot be stored.
bool CheckItem(DialogSession &s, size_t i, Pending &p, int *message, std::string (&args)[3]) {
    std::string *arg = &args[0];
    DialogItem &item = s.items[i];
    DialogControls &c = *s.controls;
    const int id = item.control;
    switch (item.type) {
    case kItemCheck: p.i = c.Checked(id) ? 1 : 0; p.set = true; return true;
    case kItemInt:
        if (!ParseDialogInt(c.Text(id), &p.i)) {
            *message = IDS_DIALOG_NOT_AN_INTEGER;
            *arg = TrimTrailing(c.Text(id));
            return false;
        }
        p.set = true;
        return true;
    case kItemUnsigned:
        // A targetSize of 1 marks an int32 target, so values above INT32_MAX are refused:
        // "3000000000" fails here even though it parses.
        if (!ParseDialogUnsigned(c.Text(id), &p.u) || (item.targetSize == 1 && p.u > INT32_MAX)) {
            *message = IDS_DIALOG_NOT_AN_INTEGER;
            *arg = TrimTrailing(c.Text(id));
            return false;
        }
        p.set = true;
        return true;
    case kItemStackLength:
    case kItemPcodeLength: {
        uint32_t low = 0, high = 0;
        LengthLimits(item.type, &low, &high);
        if (!ParseDialogUnsigned(c.Text(id), &p.u) || p.u < low || p.u > high) {
            *message = IDS_DIALOG_LENGTH_RANGE;
            // The length message takes three arguments: the text typed and the bounds, low then
            // high.
            args[0] = TrimTrailing(c.Text(id));
            args[1] = std::to_string(low);
            args[2] = std::to_string(high);
            return false;
        }
        p.set = true;
        return true;
    }
    case kItemDouble: {
        const int refused = ParseItemDouble(c.Text(id), item.targetSize == kFiniteDouble, &p.d);
        if (refused) {
            *message = refused;
            *arg = TrimTrailing(c.Text(id));
            return false;
        }
        p.set = true;
        return true;
    }
    case kItemString:
    case kItemCharArray:
    case kItemDeviceText:
        // kStringAsTyped keeps trailing blanks. Every other text item is trimmed first.
        p.s = item.type == kItemString && item.targetSize == kStringAsTyped ? c.Text(id) : TrimTrailing(c.Text(id));
        if (!DialogTextStorable(p.s)) {
            *message = IDS_DIALOG_CONTROL_CHARACTER;
            return false;
        }
        // A char array keeps one byte for its terminator: with targetSize 16, up to 15 characters
        // fit, and the message argument is 15.
        if (item.type == kItemCharArray && static_cast<int>(p.s.size()) >= item.targetSize) {
            *message = IDS_DIALOG_TEXT_TOO_LONG;
            *arg = std::to_string(item.targetSize - 1);
            return false;
        }
        p.set = true;
        return true;
    case kItemRadio: {
        // p.i is the position within the group of a checked, live button. If several are checked,
        // the last one wins. A disabled button is never taken, even when checked.
        const size_t end = RadioGroupEnd(s, i);
        for (size_t k = i; k < end; ++k)
            if (Live(s, s.items[k]) && c.Checked(s.items[k].control)) {
                p.i = static_cast<int32_t>(k - i);
                p.set = true;
            }
        return true;  // none checked: the target keeps its value
    }
    case kItemCombo: {
        const int sel = c.ComboSelection(id);
        // No selection keeps the value: an index of 65535 would point
        // past every table indexed by it.
        if (sel >= 0) {
            p.i = sel;
            p.set = true;
        }
        return true;
    }
    case kItemDriverCombo: {
        // The device edit belongs to this item too. Its text is only checked here, and StoreItem
        // reads it again.
        const std::string device = TrimTrailing(c.Text(IDC_PLOTTER_DEVICE));
        p.s = TrimTrailing(c.Text(id));
        if (!DialogTextStorable(device) || !DialogTextStorable(p.s)) {
            *message = IDS_DIALOG_CONTROL_CHARACTER;
            return false;
        }
        p.set = true;
        return true;
    }
    default:
        // Only the shown row is read back here. Other rows went into the copy when MoveRow left
        // them.
        if (IsRowType(item.type) && s.rows.count(static_cast<int>(i)))
            return StoreRowFromEdit(s, static_cast<int>(i), message, arg);
        return true;
    }
}

// Differs, case-insensitively, from the held string (null reads as "").
bool DiffersNoCase(const std::string &text, const char *held) {
    // Case-insensitive comparison, so changing only the case of a device or driver name does not
    // count as a change.
    return !EqualNoCase(text.c_str(), held ? held : "");
}

// Writes a row list's copy back to the globals. This runs only from StoreItem, after every item
// has passed its check.
void StoreRowList(DialogSession &s, int index) {
    const DialogItem &item = s.items[index];
    RowListCopy &c = s.rows[index];
    const int n = Dimension();
    switch (item.type) {
    case kItemNameRows:
        // Names are written only when the copy has exactly the expected number of rows.
        if (ColumnsReady() && static_cast<int>(c.first.size()) == NameCount(item))
            for (int i = 0; i < NameCount(item); ++i)
                SetNonEmptyStringCopy(gColumnTable[NameBase(item) + i].name, c.first[i].c_str());
        break;
    case kItemParameterRows: {
        // Rows with an empty name are dropped. The new table is built in full before the old one
        // is freed.
        int kept = 0;
        for (const std::string &name : c.first) kept += !name.empty();
        ParameterEntry *table = nullptr;
        if (kept) table = static_cast<ParameterEntry *>(AllocZeroed(sizeof(ParameterEntry) * kept));
        if (kept && !table) break;  // reported; the old table stays
        int k = 0;
        for (size_t i = 0; i < c.first.size(); ++i) {
            if (c.first[i].empty()) continue;
            SetNonEmptyStringCopy(table[k].name, c.first[i].c_str());
            table[k].value = c.values[i];
            ++k;
        }
        // The old names are freed from last to first, then the array itself, and the new table
        // takes its place. With no named rows the table becomes null and the count 0.
        for (int i = gParameterCount - 1; i >= 0; --i) FreeAndNull(gParameters[i].name);
        FreeAndNull(gParameters);
        gParameters = table;
        gParameterCount = kept;
        // Parameter values are compiled into the code.
        ShellParametersChanged();
        break;
    }
    case kItemEquationRows:
    case kItemInitialFunctionRows:
    case kItemBoundaryRows: {
        char **texts = TextArrayOf(item.type);
        if (texts && gTextArrayCount == n && static_cast<int>(c.first.size()) == n)
            for (int i = 0; i < n; ++i) SetNonEmptyStringCopy(texts[i], c.first[i].c_str());
        break;
    }
    case kItemInitialValueRows:
        if (gInitialValues && static_cast<int>(c.values.size()) == n + 2)
            for (int i = 0; i < n + 2; ++i) gInitialValues[i] = c.values[i];
        break;
    case kItemExpressionRows: {
        // The old columns are freed first. A row is kept when either of its columns is non-empty,
        // and when none is kept the work copy stays empty.
        FreeTextColumns(&gTextWorkCopy);
        int kept = 0;
        for (size_t i = 0; i < c.first.size(); ++i) kept += !c.first[i].empty() || !c.second[i].empty();
        if (!kept) break;
        // gOutOfMemory is cleared first so it reports only these three allocations. Any of them
        // failing frees the columns again.
        gOutOfMemory = 0;
        AllocArray(gTextWorkCopy.expressions, kept);
        AllocArray(gTextWorkCopy.codes, kept);
        AllocArray(gTextWorkCopy.formats, kept);
        if (gOutOfMemory) {
            FreeTextColumns(&gTextWorkCopy);
            break;
        }
        // The count is set only once all three arrays exist. Code columns are allocated but not
        // filled here.
        gTextWorkCopy.count = kept;
        int k = 0;
        for (size_t i = 0; i < c.first.size(); ++i) {
            if (c.first[i].empty() && c.second[i].empty()) continue;
            SetNonEmptyStringCopy(gTextWorkCopy.expressions[k], c.first[i].c_str());
            SetNonEmptyStringCopy(gTextWorkCopy.formats[k], c.second[i].c_str());
            ++k;
        }
        break;
    }
    case kItemSolverParamRows:
        // Values are written back through the library's pointers by position, and positions
        // without a pointer are skipped.
        if (gCodeLibraryIndex)
            for (size_t i = 0; i < c.values.size(); ++i)
                if (double *v = HostLibraryParamValue(static_cast<int>(i))) *v = c.values[i];
        break;
    }
}

void StoreItem(DialogSession &s, size_t i, const Pending &p) {
    DialogItem &item = s.items[i];
    switch (item.type) {
    case kItemCheck:
    case kItemInt:
    case kItemRadio:
    case kItemCombo:
        if (p.set && item.target) *static_cast<int32_t *>(item.target) = p.i;
        break;
    case kItemStackLength:
    case kItemPcodeLength:
        // Length items store their unsigned value into an int32 target. CheckItem has already held
        // it within the length bounds.
        if (item.target) *static_cast<int32_t *>(item.target) = static_cast<int32_t>(p.u);
        break;
    case kItemUnsigned:
        if (item.target && item.targetSize == 1) *static_cast<int32_t *>(item.target) = static_cast<int32_t>(p.u);
        else if (item.target) *static_cast<uint32_t *>(item.target) = p.u;
        break;
    case kItemDouble:
        if (item.target) *static_cast<double *>(item.target) = p.d;
        break;
    case kItemString:
        if (item.target) SetNonEmptyStringCopy(*static_cast<char **>(item.target), p.s.c_str());
        break;
    case kItemCharArray:
        if (item.target) {
            char *array = static_cast<char *>(item.target);
            // The whole array is zeroed, then the text is copied in. CheckItem kept the text
            // shorter than targetSize, so at least one terminator byte remains.
            std::memset(array, 0, item.targetSize);
            std::memcpy(array, p.s.data(), p.s.size());
        }
        break;
    case kItemDriverCombo: {
        PlotterDriver &d = gGraphWorkCopy.plotter;
        const std::string device = TrimTrailing(s.controls->Text(IDC_PLOTTER_DEVICE));
        // The device and the driver are each compared with their stored names. Both are read again
        // here, from the edit and from p.s.
        const bool deviceChanged = DiffersNoCase(device, d.device);
        const bool driverChanged = DiffersNoCase(p.s, d.driver);
        // The open job ends on the device and with the driver it began with.
        if (deviceChanged || driverChanged) ShellClosePlotterSession();
        if (deviceChanged) SetNonEmptyStringCopy(d.device, device.c_str());
        if (driverChanged) SetNonEmptyStringCopy(d.driver, p.s.c_str());
        if (deviceChanged || driverChanged) {
            // Any change marks the session as not open. Only a driver change also clears loaded.
            d.sessionOpen = 0;
            if (driverChanged) d.loaded = 0;
        }
        break;
    }
    default:
        if (IsRowType(item.type) && s.rows.count(static_cast<int>(i))) StoreRowList(s, static_cast<int>(i));
        break;
    }
}

}  // namespace

// Brings the failed item into view by switching to its page, focusing it and beeping. It records
// the control and the formatted message in the session, then shows the error box. Focus is set
// again after the box, so input returns to the failed control. A messageId of 0 reports with no
// text.
void FailDialogItem(DialogSession &s, int itemIndex, int messageId, const std::string &arg, const std::string &arg2,
                    const std::string &arg3) {
    const DialogItem &item = s.items[itemIndex];
    if (!s.pages.empty() && item.page != s.currentPage) ShowDialogPage(s, item.page);
    s.controls->Focus(item.control);
    s.controls->Beep();
    s.failedControl = item.control;
    s.failure = messageId ? Format(messageId, arg, arg2, arg3) : std::string();
    if (messageId) ShowErrorBoxFormatted(messageId, arg.c_str(), arg2.c_str(), arg3.c_str());
    s.controls->Focus(item.control);
}

// ---- Opening, OK, Cancel

void OpenDescribedDialog(DialogSession &s, const DialogItem *table, int dialogId, int helpContext,
                         const DialogPage *pages, int pageCount, int firstPage, DialogControls *controls) {
    // Copies the table up to and including its kItemEnd terminator, so the table must end with
    // one. OkDescribedDialog relies on that last entry.
    s.items.clear();
    for (const DialogItem *p = table;; ++p) {
        s.items.push_back(*p);
        if (p->type == kItemEnd) break;
    }
    s.dialogId = dialogId;
    s.helpContext = helpContext;
    // A null page pointer yields no pages, and then currentPage is 0.
    s.pages.assign(pages, pages + (pages ? pageCount : 0));
    s.currentPage = s.pages.empty() ? 0 : firstPage;
    s.controls = controls;
    s.rows.clear();
    s.savedTexts.clear();
    s.keptHidden.clear();
    // The result reads -1 while the dialog is open, 1 after OK and 0 after Cancel.
    s.result = -1;
    s.failure.clear();
    s.failedControl = 0;
    ShellSyncActiveChild(0);
    // A radio group is handled as one step. The first button's init runs once, then the button
    // whose position equals the target's value is checked. A value of 2 checks the third button,
    // and a null target (-1) checks none.
    for (size_t i = 0; i < s.items.size() && s.items[i].type != kItemEnd;) {
        DialogItem &item = s.items[i];
        if (item.type == kItemRadio) {
            const size_t end = RadioGroupEnd(s, i);
            if (Live(s, item) && item.init) item.init(s, item);
            const int32_t value = item.target ? *static_cast<int32_t *>(item.target) : -1;
            for (size_t k = i; k < end; ++k)
                if (controls->Exists(s.items[k].control))
                    controls->SetChecked(s.items[k].control, static_cast<int32_t>(k - i) == value);
            i = end;
            continue;
        }
        // Any other item gets its init and fill only while live, so a disabled control keeps
        // whatever text it had.
        if (Live(s, item)) {
            if (item.init) item.init(s, item);
            FillItem(s, i);
        }
        ++i;
    }
    // Every page but the current one is hidden, and their label texts are saved so
    // ShowControlRange can restore them.
    for (int p = 0; p < static_cast<int>(s.pages.size()); ++p)
        if (p != s.currentPage) ShowControlRange(s, s.pages[p].first, s.pages[p].last, false);
    if (!s.pages.empty()) controls->SelectTab(s.currentPage);
}

// count leaves out the terminator, which is never checked or stored.
int OkDescribedDialog(DialogSession &s) {
    const size_t count = s.items.size() - 1;
    std::vector<Pending> pending(count);
    std::vector<bool> live(count);
    // First every item is read and checked: nothing is stored before all pass.
    for (size_t i = 0; i < count;) {
        const DialogItem &item = s.items[i];
        const size_t end = item.type == kItemRadio ? RadioGroupEnd(s, i) : i + 1;
        live[i] = Live(s, item);
        // A group is stored while any of its buttons can be used.
        for (size_t k = i + 1; k < end; ++k) live[i] = live[i] || Live(s, s.items[k]);
        // A radio group without a target is never read or stored.
        if (!item.target && item.type == kItemRadio) live[i] = false;
        if (live[i]) {
            int message = 0;
            std::string args[3];
            if (!CheckItem(s, i, pending[i], &message, args)) {
                FailDialogItem(s, static_cast<int>(i), message, args[0], args[1], args[2]);
                return 0;
            }
        }
        i = end;
    }
    for (size_t i = 0; i < count;) {
        DialogItem &item = s.items[i];
        const size_t end = item.type == kItemRadio ? RadioGroupEnd(s, i) : i + 1;
        if (live[i]) {
            StoreItem(s, i, pending[i]);
            DialogItem &last = s.items[end - 1];
            // The apply hook of a group's last item runs after the store. For a single item that
            // is the item itself, and the hooks run in table order.
            if (last.apply) last.apply(s, last);
        }
        i = end;
    }
    // Clearing the copies makes later row-list calls return early.
    s.rows.clear();
    // The terminator's control field doubles as a flag: 1 marks a dialog whose OK changes the
    // problem.
    if (s.items.back().control == 1) gProblemChanged = 1;
    ShellSyncActiveChild(1);
    if (s.dialogId == IDD_GRAPH_FORMAT || s.dialogId == IDD_MAP_GRAPH_FORMAT) ShellGraphFormatApplied();
    EndDialogPages(s);
    s.result = 1;
    return 1;
}

// Dropping the copies discards every row edit, because no global was written while the dialog was
// open.
void CancelDescribedDialog(DialogSession &s) {
    s.rows.clear();
    EndDialogPages(s);
    s.result = 0;
}

// With pages, the help topic is the current page's, not the dialog's.
void HelpDescribedDialog(DialogSession &s) {
    if (!s.pages.empty()) ShellShowHelp(s.pages[s.currentPage].helpContext);
    else ShellShowHelp(s.helpContext);
}

// ---- Pages

void ShowControlRange(DialogSession &s, int first, int last, bool show) {
    // Shows or hides each existing control in the inclusive id range. A hidden label-like control
    // has its text saved and blanked once, so a second hide does not overwrite the saved text with
    // "". On show that text is restored, and controls listed in keptHidden stay hidden.
    DialogControls &c = *s.controls;
    for (int id = first; id <= last; ++id) {
        if (!c.Exists(id)) continue;
        const bool label = c.IsLabelLike(id);
        if (!show) {
            c.Show(id, false);
            if (label && !s.savedTexts.count(id)) {
                s.savedTexts[id] = c.Text(id);
                c.SetText(id, "");
            }
        } else {
            auto saved = s.savedTexts.find(id);
            if (label && saved != s.savedTexts.end()) {
                c.SetText(id, saved->second);
                s.savedTexts.erase(saved);
            }
            bool kept = false;
            for (int k : s.keptHidden) kept |= k == id;
            if (!kept) c.Show(id, true);
        }
    }
}

void ShowDialogPage(DialogSession &s, int index) {
    // A negative index, the current page or an index past the last page changes nothing.
    if (index < 0 || index == s.currentPage || index >= static_cast<int>(s.pages.size())) return;
    const DialogPage &old = s.pages[s.currentPage];
    ShowControlRange(s, old.first, old.last, false);
    s.currentPage = index;
    ShowControlRange(s, s.pages[index].first, s.pages[index].last, true);
    s.controls->SelectTab(index);
    // The labels of row lists follow the names typed on other pages.
    for (auto &entry : s.rows) RefreshRowList(s, entry.first, false);
}

// Finds the first page whose selector matches. It returns false and changes nothing when no page
// does.
bool SelectDialogPageBySelector(DialogSession &s, int selector) {
    for (size_t p = 0; p < s.pages.size(); ++p)
        if (s.pages[p].selector == selector) {
            ShowDialogPage(s, static_cast<int>(p));
            return true;
        }
    return false;
}

// Drops the saved label texts at the dialog's end, so they do not carry into the next session.
void EndDialogPages(DialogSession &s) { s.savedTexts.clear(); }

// ---- Row lists

int RowItemOfControl(DialogSession &s, int control) {
    // Maps a control to the item index of its open row list. Parameter and expression lists also
    // own their second edit, at control+1. Returns -1 when no open list owns the control.
    for (auto &entry : s.rows) {
        const DialogItem &item = s.items[entry.first];
        if (item.control == control) return entry.first;
        if ((item.type == kItemParameterRows || item.type == kItemExpressionRows) && item.control + 1 == control)
            return entry.first;
    }
    return -1;
}

// The label is always rebuilt. With fill set, the edits are also rewritten from the copy, and a
// row out of range shows empty edits.
void RefreshRowList(DialogSession &s, int index, bool fill) {
    if (!s.rows.count(index)) return;
    const DialogItem &item = s.items[index];
    RowListCopy &c = s.rows[index];
    DialogControls &ctl = *s.controls;
    ctl.SetText(item.control - 2, RowLabel(s, index));
    if (!fill) return;
    const int row = c.row;
    const bool inRange = row >= 0 && row < RowCount(s, index);
    switch (item.type) {
    case kItemParameterRows:
        ctl.SetText(item.control, inRange ? c.first[row] : "");
        ctl.SetText(item.control + 1, inRange ? FormatDialogDouble(c.values[row]) : "");
        break;
    case kItemInitialValueRows:
    case kItemSolverParamRows: ctl.SetText(item.control, inRange ? FormatDialogDouble(c.values[row]) : ""); break;
    case kItemExpressionRows:
        ctl.SetText(item.control, inRange ? c.first[row] : "");
        ctl.SetText(item.control + 1, inRange ? c.second[row] : "");
        break;
    default: ctl.SetText(item.control, inRange ? c.first[row] : ""); break;
    }
}

// kRowBack and kRowOn step one row; any other key jumps to target. The row must stay between
// firstRow and the last row, and a growable list also allows count itself. The shown row is stored
// first, and a refusal keeps the current row and reports it.
bool MoveRow(DialogSession &s, int index, int key, int target) {
    if (!s.rows.count(index)) return false;
    const DialogItem &item = s.items[index];
    RowListCopy &c = s.rows[index];
    int next = key == kRowBack ? c.row - 1 : key == kRowOn ? c.row + 1 : target;
    const int count = RowCount(s, index);
    const int last = Growable(item.type) ? count : count - 1;
    if (next < c.firstRow || next > last || next == c.row) return false;
    int message = 0;
    std::string arg;
    if (!StoreRowFromEdit(s, index, &message, &arg)) {
        FailDialogItem(s, index, message, arg);
        return false;
    }
    // Example: a parameter list of 2 rows at row 1 with kRowOn moves to row 2, which equals count,
    // so an empty row with value 0 is appended.
    if (next == count) {  // one row past the end: a new empty row
        c.first.push_back("");
        if (item.type == kItemParameterRows) c.values.push_back(0);
        if (item.type == kItemExpressionRows) c.second.push_back("");
    }
    c.row = next;
    // The scroller's position follows the new row, then the label and edits are refilled.
    s.controls->SetRowPosition(item.control - 1, next);
    RefreshRowList(s, index, true);
    return true;
}
