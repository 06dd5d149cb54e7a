/*
 * Implements the window-free model of the font editor: settings checks, integer parsing, the
 * recent-font list, command-line parsing, grid arithmetic, status texts, the stroke text form, the
 * character editor and saving by replacement. CharEditor keeps a pointer to a character it does
 * not own and two indices into it, which every command re-checks through CurrentStroke and
 * CurrentPoint, since another window may change the character. Each editing command returns an
 * EditEffect, so the caller can tell a moved selection from a changed character. Text parsing
 * fills a fresh FChar and copies it to out only on success. Saving writes a temporary file first
 * and hands it to the caller's replace function.
 */
#include "glyph_editor.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "save_temporary.h"

// Entry i names the registry value of Field(i); the two orders must stay in step.
const char *const kSettingNames[CharWindowSettings::kCount] = {"MinX0", "MinY0", "MaxX0", "MaxY0",
                                                               "Zoom0", "MaxD0", "Step0"};

// Gives a field by reference so that loops can read and write settings by number; every index
// other than 0..5 falls to the default case and yields step.
int &CharWindowSettings::Field(int i) {
    switch (i) {
    case 0: return minX;
    case 1: return minY;
    case 2: return maxX;
    case 3: return maxY;
    case 4: return zoom;
    case 5: return maxD;
    default: return step;
    }
}

namespace {

// Ranges beyond this many units each way, or zooms above kZoomLimit, would
// make windows far larger than any screen.
constexpr int kRangeLimit = 1000;
constexpr int kZoomLimit = 100;

// Every format receives three ints; snprintf ignores those it does not use, and text longer than
// 63 characters is cut off.
std::string Format(const char *format, int a, int b = 0, int c = 0) {
    char text[64];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

// Visible ASCII only: the space (32) is excluded, so a status text never ends in a blank
// character.
bool Printable(int code) { return code >= 33 && code <= 126; }

// Keeps AddPoint within the same limit that MoveCurrentPoint and ParseStrokeLine enforce.
int Clamp(int v) { return std::max(-kCoordinateLimit, std::min(kCoordinateLimit, v)); }

}  // namespace

// Checks run in order and the first failure is reported: with minX = -1001 and minX >= maxX, the
// range message wins. Fields 0..3 are minX, minY, maxX and maxY.
std::string SettingsProblem(const CharWindowSettings &s) {
    for (int i = 0; i < 4; ++i)
        if (s.Field(i) < -kRangeLimit || s.Field(i) > kRangeLimit)
            return Format("The ranges must lie within -%d..%d", kRangeLimit, kRangeLimit);
    // Equal bounds fail too, because a span of zero leaves no area to draw.
    if (s.minX >= s.maxX) return "The smallest x must be below the largest";
    if (s.minY >= s.maxY) return "The smallest y must be below the largest";
    // Zoom has no lower bound here; CorrectSize raises any zoom below 2 to 2.
    if (s.zoom > kZoomLimit) return Format("The zoom factor must not exceed %d", kZoomLimit);
    if (s.maxD < 0 || s.maxD > kRangeLimit) return Format("The mouse accuracy must lie within 0..%d", kRangeLimit);
    // A step of 1 or less means no grid, so only large steps are refused.
    if (s.step > 2 * kRangeLimit) return Format("The grid spacing must not exceed %d", 2 * kRangeLimit);
    return "";
}

bool SettingsUsable(const CharWindowSettings &s) { return SettingsProblem(s).empty(); }

// " -12 " gives -12. "12a" fails at the trailing check, and "" or blanks alone fail before strtol
// is called. errno is reset first because strtol sets it only on overflow.
bool ParseInteger(const std::string &text, int &value) {
    const char *p = text.c_str();
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) return false;
    char *end = nullptr;
    errno = 0;
    long v = std::strtol(p, &end, 10);
    // end == p catches text with no digits, such as "+". The INT range test matters where long is
    // wider than int.
    if (end == p || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    while (*end == ' ' || *end == '\t') ++end;
    // Only blanks may follow the number, so "12 3" fails here.
    if (*end) return false;
    value = static_cast<int>(v);
    return true;
}

// --- Recent fonts.

bool SameFileName(const std::string &a, const std::string &b) {
    // Bytes go through unsigned char, because tolower needs non-negative values for bytes above
    // 127.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// With [A,B,C,D], pushing C takes slot 2 and gives [C,A,B,D]. Pushing E into that full list with
// no match drops the oldest: [E,C,A,B]. [A,B,"",""] plus X gives [X,A,B,""].
void RecentFonts::Push(const std::string &path) {
    int slot = kSlots - 1;
    for (int k = 0; k < kSlots; ++k)
        if (entry[k].empty() || SameFileName(entry[k], path)) {
            slot = k;
            break;
        }
    for (int k = slot; k > 0; --k) entry[k] = entry[k - 1];
    entry[0] = path;
}

// Counting stops at the first empty entry, which relies on empties lying only at the end.
int RecentFonts::Count() const {
    int n = 0;
    while (n < kSlots && !entry[n].empty()) ++n;
    return n;
}

// Pushing oldest first leaves the newest on top; a repeat only moves to the top, and holes are
// skipped. For example, {A,"",A,B} pushes B, then A, then A again, giving [A,B,"",""].
void RecentFonts::Rebuild() {
    RecentFonts old = *this;
    *this = RecentFonts();
    for (int k = kSlots - 1; k >= 0; --k)
        if (!old.entry[k].empty()) Push(old.entry[k]);
}

// Cuts after the last backslash, slash or colon, so "C:font.chr" gives "font.chr". A path without
// any separator comes back whole.
std::string FileNamePart(const std::string &path) {
    size_t cut = path.find_last_of("\\/:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// A null command line counts as empty. If the program name's quote never closes, the rest of the
// line is consumed and the path is "".
std::string StartupPathFromCommandLine(const char *commandLine) {
    const char *p = commandLine ? commandLine : "";
    // The program name, quoted or up to the first blank.
    if (*p == '"') {
        ++p;
        while (*p && *p != '"') ++p;
        if (*p) ++p;
    } else {
        while (*p && *p != ' ' && *p != '\t') ++p;
    }
    while (*p == ' ' || *p == '\t') ++p;
    std::string path;
    // `prog "a""b.chr" x` gives a"b.chr, and text after the closing quote is ignored. Without a
    // closing quote, the rest of the line is taken.
    if (*p == '"') {
        for (++p; *p; ++p) {
            if (*p == '"') {
                if (p[1] != '"') break;
                ++p;
            }
            path += *p;
        }
        return path;
    }
    // `prog my font.chr ` gives "my font.chr": inner blanks stay, trailing ones go.
    path = p;
    while (!path.empty() && (path.back() == ' ' || path.back() == '\t')) path.pop_back();
    return path;
}

std::string NewFontCaption(int n) { return "(No Name " + std::to_string(n) + ")"; }

// --- Font grid.

int CorrectGridCell(int cell, int width, int height) {
    // A square area keeps the current cell. Otherwise the width decides: 300 gives 300/16 = 18,
    // and 200 gives 12, which rises to 16.
    if (width != height) cell = width / kGridCells;
    return std::max(cell, kMinCell);
}

// With cell 20, pixel (45, 30) is column 2, row 1, code 18. Pixel x = 320 lies at column 16, the
// closing line, and gives 0.
int CharAtPixel(int x, int y, int cell) {
    if (x < 0 || y < 0 || cell <= 0) return 0;
    int column = x / cell, row = y / cell;
    if (column >= kGridCells || row >= kGridCells) return 0;
    int code = column + kGridCells * row;
    return code >= 1 && code < kFontCharCount ? code : 0;
}

// Left keeps codes 1 and column 0 in place. Up needs code 17 or more, so row 0 and code 16 stay
// put and the move never reaches code 0. Down stops in the last row, codes 240..255.
int MoveInGrid(int code, GridKey key) {
    switch (key) {
    case kGridLeft: return code >= 2 && code % kGridCells != 0 ? code - 1 : code;
    case kGridRight: return code % kGridCells != kGridCells - 1 ? code + 1 : code;
    case kGridUp: return code >= 17 ? code - kGridCells : code;
    case kGridDown: return code < 240 ? code + kGridCells : code;
    }
    // Reached only by a value outside the enum.
    return code;
}

std::string CharStatusText(int code) {
    return Printable(code) ? Format("Ch#%d = %c", code, code) : Format("Ch#%d", code);
}

std::string CharHoverText(int code, int width) {
    return Printable(code) ? Format("Char #%d = %c (width %d)", code, code, width)
                           : Format("Char #%d (width %d)", code, width);
}

std::string CharWindowCaption(int code, int width, const std::string &fontCaption) {
    return (Printable(code) ? Format("Ch#%d = %c (width = %d) from ", code, code, width)
                            : Format("Ch#%d (width = %d) from ", code, width)) +
           fontCaption;
}

std::string EditDialogCaption(int code, const std::string &fontCaption) {
    return (Printable(code) ? Format("Edit char #%d = %c from ", code, code) : Format("Edit char #%d from ", code)) +
           fontCaption;
}

std::string PositionText(int x, int y) { return Format("(%d,%d)", x, y); }

// --- Text form.

std::string StrokesToText(const FChar &ch) {
    // Strokes are joined by CR LF with none after the last; a character without strokes gives "",
    // and a stroke without points gives an empty line.
    std::string text;
    for (size_t s = 0; s < ch.strokes.size(); ++s) {
        if (s) text += "\r\n";
        std::string line;
        for (const Spoint &p : ch.strokes[s].points)
            line += (line.empty() ? "" : " ") + std::to_string(p.x) + " " + std::to_string(p.y);
        text += line;
    }
    return text;
}

namespace {

// Splits on any isspace character, including the CR left at the end of each CR LF line; runs of
// whitespace give no empty words.
std::vector<std::string> Words(const std::string &line) {
    std::vector<std::string> words;
    size_t i = 0;
    for (;;) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i == line.size()) return words;
        size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        words.push_back(line.substr(start, i - start));
    }
}

// Whitespace-separated integers, read two at a time: the reading stops at
// the first word that is not an integer and at a last number without its
// partner. Only a point that would be stored must lie within the limit.
bool ParseStrokeLine(const std::string &line, int number, Stroke &stroke, std::string &message) {
    std::vector<std::string> words = Words(line);
    // i + 1 < size leaves out an odd last word, so "1 2 3" gives the single point (1,2).
    for (size_t i = 0; i + 1 < words.size(); i += 2) {
        int xy[2];
        // A non-integer ends the line without failing: "1 2 x 3 4" keeps only (1,2).
        if (!ParseInteger(words[i], xy[0]) || !ParseInteger(words[i + 1], xy[1])) break;
        // Checked before the narrowing casts below, so a stored value never wraps.
        for (int v : xy)
            if (v < -kCoordinateLimit || v > kCoordinateLimit) {
                message = Format("Line %d: %d lies outside -%d..", number, v, kCoordinateLimit) +
                          std::to_string(kCoordinateLimit);
                return false;
            }
        Spoint p;
        p.x = static_cast<signed char>(xy[0]);
        p.y = static_cast<signed char>(xy[1]);
        stroke.points.push_back(p);
    }
    return true;
}

}  // namespace

bool ParseCharText(const std::string &widthText, const std::string &strokesText, FChar &out,
                   std::string &message) {
    // Text that is not one integer is width 0.
    int width = 0;
    const std::vector<std::string> widthWords = Words(widthText);
    // Blank or two-word width text also becomes 0.
    if (widthWords.size() != 1 || !ParseInteger(widthWords[0], width)) width = 0;
    // The marker value is refused along with anything outside 0..255.
    if (width < 0 || width > 255 || width == kStrokeMarker) {
        message = "The width must be a whole number from 0 to 255, other than 128";
        return false;
    }
    FChar result;
    result.SetWidth(width);
    size_t start = 0;
    // start <= size runs once after the last '\n', so text ending in a newline yields a final
    // empty line; empty text yields one empty line and no strokes. Numbering from 1 matches the
    // line numbers in messages.
    for (int number = 1; start <= strokesText.size(); ++number) {
        size_t end = strokesText.find('\n', start);
        if (end == std::string::npos) end = strokesText.size();
        Stroke stroke;
        if (!ParseStrokeLine(strokesText.substr(start, end - start), number, stroke, message)) return false;
        if (!stroke.points.empty()) result.strokes.push_back(stroke);
        start = end + 1;
    }
    // out is written only here, after every line has parsed.
    out = result;
    message.clear();
    return true;
}

// --- Character editor.

CharEditor::CharEditor(FChar &ch, const CharWindowSettings &s) : settings(s), ch_(&ch) { ResetSelection(); }

// Point 0 is chosen without checking that stroke 0 has points; CurrentPoint then returns null.
void CharEditor::ResetSelection() {
    bool any = !ch_->strokes.empty();
    currentStroke = any ? 0 : -1;
    currentPoint = any ? 0 : -1;
}

// Bounds are checked on every call because the character may have shrunk since the index was set.
Stroke *CharEditor::CurrentStroke() const {
    if (currentStroke < 0 || currentStroke >= static_cast<int>(ch_->strokes.size())) return nullptr;
    return &ch_->strokes[currentStroke];
}

Spoint *CharEditor::CurrentPoint() const {
    Stroke *s = CurrentStroke();
    if (!s || currentPoint < 0 || currentPoint >= static_cast<int>(s->points.size())) return nullptr;
    return &s->points[currentPoint];
}

// The zoom is kept at 2 or more so this never divides by zero. Adding half a zoom rounds to the
// nearest unit: with zoom 4, minX -10 and px 6, (6+2)/4 = 2 gives x = -8; with maxY 20 and py 9, y
// = 20 - 2 = 18.
void CharEditor::PixelToUnit(int px, int py, int &x, int &y) const {
    int zoom = std::max(settings.zoom, 2);
    x = (px + zoom / 2) / zoom + settings.minX;
    y = settings.maxY - (py + zoom / 2) / zoom;
}

// The exact inverse for unit coordinates, using settings.zoom without rounding.
void CharEditor::UnitToPixel(int x, int y, int &px, int &py) const {
    px = (x - settings.minX) * settings.zoom;
    py = (settings.maxY - y) * settings.zoom;
}

// With spans 100 x 100 and an area of 450 x 300, a resize gives zoom min(4, 3) = 3 and a client
// area of 301 x 301. The extra pixel holds the far edge.
void CharEditor::CorrectSize(bool resized, int width, int height, int &newWidth, int &newHeight) {
    int spanX = settings.maxX - settings.minX, spanY = settings.maxY - settings.minY;
    if (spanX <= 0 || spanY <= 0) {
        settings = CharWindowSettings();  // a range with no area: never divide by it
        spanX = settings.maxX - settings.minX;
        spanY = settings.maxY - settings.minY;
    }
    if (resized) settings.zoom = std::min(width / spanX, height / spanY);
    settings.zoom = std::min(std::max(settings.zoom, 2), kZoomLimit);
    newWidth = spanX * settings.zoom + 1;
    newHeight = spanY * settings.zoom + 1;
}

// The strict < keeps the earlier point on a tie, so the stroke searched first wins. The selection
// changes as better points appear, even when PickPoint rejects the result later.
int64_t CharEditor::NearestPointInStroke(int s, int x, int y, int64_t best) {
    const Stroke &stroke = ch_->strokes[s];
    for (size_t i = 0; i < stroke.points.size(); ++i) {
        int64_t dx = stroke.points[i].x - x, dy = stroke.points[i].y - y;
        int64_t d = dx * dx + dy * dy;
        if (d < best) {
            currentStroke = s;
            currentPoint = static_cast<int>(i);
            best = d;
            if (d == 0) return 0;
        }
    }
    return best;
}

// The current stroke is searched first so that it wins ties; the full loop visits it again without
// effect. With maxD 2 the reach is 4: a point at offset (1,1), d = 2, is picked, while one at
// (2,1), d = 5, restores the old selection.
bool CharEditor::PickPoint(int x, int y) {
    const int oldStroke = currentStroke, oldPoint = currentPoint;
    if (ch_->strokes.empty()) return false;
    // Any real distance beats this; squares of int differences fit in 64 bits.
    int64_t best = INT64_MAX;
    if (CurrentStroke()) {
        best = NearestPointInStroke(currentStroke, x, y, best);
        if (best == 0) return true;
    }
    for (int s = 0; s < static_cast<int>(ch_->strokes.size()); ++s) {
        best = NearestPointInStroke(s, x, y, best);
        if (best == 0) return true;
    }
    const int64_t reach = static_cast<int64_t>(settings.maxD) * settings.maxD;
    // best stays INT64_MAX when no stroke has any points.
    if (best == INT64_MAX || reach < best) {
        currentStroke = oldStroke;
        currentPoint = oldPoint;
        return false;
    }
    return true;
}

// The sum is formed in int before the check, so it cannot wrap. A move past the limit is refused,
// not clamped.
EditEffect CharEditor::MoveCurrentPoint(int dx, int dy) {
    Spoint *p = CurrentPoint();
    if (!p) return kEditNothing;
    int x = p->x + dx, y = p->y + dy;
    if (x < -kCoordinateLimit || x > kCoordinateLimit || y < -kCoordinateLimit || y > kCoordinateLimit)
        return kEditNothing;
    p->x = static_cast<signed char>(x);
    p->y = static_cast<signed char>(y);
    return kEditChanged;
}

// AddPoint finds the new stroke current and sets currentPoint to 0, so it never recurses into
// NewStroke here.
EditEffect CharEditor::AddStroke(int x, int y) {
    ch_->strokes.emplace_back();
    currentStroke = static_cast<int>(ch_->strokes.size()) - 1;
    currentPoint = -1;
    return AddPoint(x, y);
}

// Without a current stroke, x and y are ignored and NewStroke starts a stroke at (0,0).
EditEffect CharEditor::AddPoint(int x, int y) {
    Stroke *s = CurrentStroke();
    if (!s) return NewStroke();
    Spoint p;
    p.x = static_cast<signed char>(Clamp(x));
    p.y = static_cast<signed char>(Clamp(y));
    s->points.push_back(p);
    currentPoint = static_cast<int>(s->points.size()) - 1;
    return kEditChanged;
}

// Deleting the last stroke selects the one before it; deleting the only stroke leaves -1/-1.
EditEffect CharEditor::DeleteStroke() {
    if (!CurrentStroke()) return kEditNothing;
    ch_->strokes.erase(ch_->strokes.begin() + currentStroke);
    if (currentStroke >= static_cast<int>(ch_->strokes.size())) --currentStroke;
    currentPoint = currentStroke >= 0 ? 0 : -1;
    return kEditChanged;
}

// From -1 this goes to stroke 0 when any exist; an index already past the end is refused.
EditEffect CharEditor::NextStroke() {
    if (currentStroke < -1 || currentStroke + 1 >= static_cast<int>(ch_->strokes.size())) return kEditNothing;
    ++currentStroke;
    currentPoint = 0;
    return kEditSelection;
}

EditEffect CharEditor::PreviousStroke() {
    if (!CurrentStroke() || currentStroke == 0) return kEditNothing;
    --currentStroke;
    currentPoint = 0;
    return kEditSelection;
}

// The selection follows the moved stroke; the point index stays as it was.
EditEffect CharEditor::StrokeUp() {
    if (!CurrentStroke() || currentStroke == 0) return kEditNothing;
    std::swap(ch_->strokes[currentStroke], ch_->strokes[currentStroke - 1]);
    --currentStroke;
    return kEditChanged;
}

EditEffect CharEditor::StrokeDown() {
    if (!CurrentStroke() || currentStroke + 1 >= static_cast<int>(ch_->strokes.size())) return kEditNothing;
    std::swap(ch_->strokes[currentStroke], ch_->strokes[currentStroke + 1]);
    ++currentStroke;
    return kEditChanged;
}

// The new point lies one unit up and right of the stroke's last point and is clamped by AddPoint.
// With an empty stroke or none at all, it goes to (0,0).
EditEffect CharEditor::NewPoint() {
    Stroke *s = CurrentStroke();
    if (s && !s->points.empty()) return AddPoint(s->points.back().x + 1, s->points.back().y + 1);
    return AddPoint(0, 0);
}

// Removing a stroke's only point removes the whole stroke, so no stroke is left without points.
EditEffect CharEditor::DeletePoint() {
    if (!CurrentPoint()) return kEditNothing;
    Stroke &s = *CurrentStroke();
    if (s.points.size() == 1) return DeleteStroke();
    s.points.erase(s.points.begin() + currentPoint);
    if (currentPoint >= static_cast<int>(s.points.size())) --currentPoint;
    return kEditChanged;
}

EditEffect CharEditor::NextPoint() {
    if (!CurrentPoint() || currentPoint + 1 >= static_cast<int>(CurrentStroke()->points.size())) return kEditNothing;
    ++currentPoint;
    return kEditSelection;
}

EditEffect CharEditor::PreviousPoint() {
    if (!CurrentPoint() || currentPoint == 0) return kEditNothing;
    --currentPoint;
    return kEditSelection;
}

// Numbering is 1-based, such as "S#2 of 5"; with no current stroke the text is the count, such as
// "5 strokes".
std::string CharEditor::StrokeStatus() const {
    const int n = static_cast<int>(ch_->strokes.size());
    if (!CurrentStroke()) return std::to_string(n) + " strokes";
    return Format("S#%d of %d", currentStroke + 1, n);
}

// Empty without a current stroke; with a stroke but no current point, it shows the stroke count.
std::string CharEditor::PointStatus() const {
    if (!CurrentStroke()) return "";
    if (!CurrentPoint()) return std::to_string(ch_->strokes.size()) + " strokes";
    return Format("P#%d of %d", currentPoint + 1, static_cast<int>(CurrentStroke()->points.size()));
}

// --- Saving.

FontFileResult SaveFontReplacing(const std::string &path, const FChar *chars, ReplaceFileFn replace) {
    if (path.empty()) return kFontFileCannotCreate;
    static const char kSuffix[] = ".tmp";
    // Room for the path, ".tmp" and the terminator; the name actually chosen is written into it.
    std::string temporary(path.size() + sizeof kSuffix, '\0');
    // Its name taken by creating it; Write then fills it.
    FILE *taken = CreateSaveTemporary(path.c_str(), kSuffix, &temporary[0]);
    if (!taken) return kFontFileCannotCreate;
    // Only the name is kept, since Write opens the file again by name.
    std::fclose(taken);
    // Drops the unused zeros after the chosen name.
    temporary.resize(std::strlen(temporary.c_str()));
    FontFileResult result = StrokeFontFile::Write(temporary.c_str(), chars);
    // A failed replace counts as a write failure, and replace is called only after a successful
    // write.
    if (result == kFontFileOk && !replace(temporary.c_str(), path.c_str())) result = kFontFileWriteFailed;
    if (result != kFontFileOk) std::remove(temporary.c_str());
    return result;
}
