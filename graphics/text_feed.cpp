#include "text_feed.h"

#include <cstring>

#include "memory.h"

namespace {

// The text of one change, kept from one step to the next.
char *gGive;
uint32_t gGiveSize;

bool Room(uint32_t n) {
    if (n <= gGiveSize) return true;
    uint32_t size = gGiveSize ? gGiveSize : 4096;
    while (size < n) size *= 2;
    char *p = static_cast<char *>(AllocZeroed(size));
    if (!p) return false;  // reported there
    if (gGiveSize) std::memcpy(p, gGive, gGiveSize);
    FreeAndNull(gGive);
    gGive = p;
    gGiveSize = size;
    return true;
}

uint32_t BackLength(const TextShown &s) { return s.back ? s.end - s.start : 0; }
uint32_t BackRows(const TextShown &s) { return s.back ? s.endLine - s.startLine + 1 : 0; }
// Rows in a text: its line breaks, and a last line without one.
uint32_t RowsIn(const char *text, uint32_t n) {
    if (n == 0) return 0;
    uint32_t rows = text[n - 1] != '\n';
    for (uint32_t i = 0; i < n; ++i) rows += text[i] == '\n';
    return rows;
}

bool Empty(const TextRows &r) { return r.start == r.end && r.breaks == 0; }

bool BackIsKept(const TextRows &r, const TextShown &s) {
    if (!TextRowsKeepsLine(r, s.startLine) || !TextRowsKeepsLine(r, s.endLine)) return false;
    if (s.endLine - r.firstBreak < s.startLine - r.firstBreak) return false;
    if (TextRowsLineStart(r, s.startLine) != s.start) return false;
    // Its last line may have grown since (a Separator joins the line before it).
    const uint32_t lineStart = TextRowsLineStart(r, s.endLine);
    return s.end - lineStart <= TextRowsLineEnd(r, s.endLine) - lineStart;
}

bool FrontIsKept(const TextRows &r, const TextShown &s) {
    return s.frontFromLine == r.firstBreak && s.frontFrom == r.start && TextRowsKeepsLine(r, s.frontToLine) &&
           TextRowsLineStart(r, s.frontToLine) == s.frontTo;
}

void FrontToJunk(TextShown &s) {
    s.frontKept = 0;
    s.frontFrom = s.frontTo = s.frontFromLine = s.frontToLine = 0;
}

// Rows let go since the control was fed turn what holds them into text to
// be let go; a kept front that reaches the back part joins it.
void Normalize(const TextRows &r, TextShown &s) {
    if (s.frontKept && (!s.back || !FrontIsKept(r, s))) FrontToJunk(s);
    if (s.back && !BackIsKept(r, s)) {
        s.frontLength += BackLength(s);
        s.frontBreaks += s.endLine - s.startLine;
        FrontToJunk(s);
        s.back = 0;
    }
    if (s.back && s.frontKept && s.frontTo == s.start) {
        s.start = s.frontFrom;
        s.startLine = s.frontFromLine;
        s.frontLength = s.frontBreaks = 0;
        FrontToJunk(s);
    }
}

// The back part now holds the rows from line `first` (at offset `from`) to
// the newest, `last`.
void BackFromLineToEnd(const TextRows &r, TextShown &s, uint32_t from, uint32_t first, uint32_t last) {
    s.start = from;
    s.startLine = first;
    s.end = r.end;
    s.endLine = last;
    Normalize(r, s);
}

// The last line from `from` on such that lines from..last are at most
// `rows` and, beyond the first, their characters [start of from, end of
// last) at most kFeedCharacters; `limit` is the last line there is.
uint32_t LastLineWithin(const TextRows &r, uint32_t from, uint32_t limit, uint32_t rows, uint32_t base) {
    uint32_t last = limit - from >= rows ? from + rows - 1 : limit;
    if (TextRowsLineEnd(r, last) - base <= kFeedCharacters) return last;
    uint32_t lo = from, hi = last;  // lo fits (at least one line), hi does not
    while (hi - lo > 1) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (TextRowsLineEnd(r, mid) - base <= kFeedCharacters) lo = mid;
        else hi = mid;
    }
    return lo;
}

// The first line of the newest rows that fill the view, not before `least`.
uint32_t TailLine(const TextRows &r, uint32_t least, int viewRows) {
    const uint32_t last = TextRowsLastLine(r);
    if (least - r.firstBreak > last - r.firstBreak) least = last;
    uint32_t rows = viewRows > 0 ? static_cast<uint32_t>(viewRows) : 1;
    if (rows > kFeedRows / 4) rows = kFeedRows / 4;
    uint32_t first = last - r.firstBreak >= rows ? last - rows + 1 : r.firstBreak;
    if (first - r.firstBreak < least - r.firstBreak) first = least;
    while (first != last && r.end - TextRowsLineStart(r, first) > kFeedCharacters) ++first;
    return first;
}

struct Change {
    TextFeedStep step = {};
    bool Do(const TextControlOps &ops, TextShown &s, uint32_t from, uint32_t to, uint32_t taken, uint32_t n) {
        ops.replace(ops.context, from, to, gGive, n);
        step.given = RowsIn(gGive, n);
        step.taken = taken;
        step.atEnd = to == TextShownLength(s);
        return true;
    }
};

// Copies the kept characters [from, to) to the change's text at `at`.
bool Put(const TextRows &r, uint32_t at, uint32_t from, uint32_t to) {
    if (!Room(at + (to - from))) return false;
    CopyTextRows(r, from, to, gGive + at);
    return true;
}

// Lets the last rows of the front part go (at most kFeedRows).
TextFeedStep DropFrontRows(TextShown &s, const TextControlOps &ops) {
    Change c;
    const uint32_t line = s.frontBreaks >= kFeedRows ? s.frontBreaks - kFeedRows + 1 : 0;
    const uint32_t from = line == 0 ? 0 : ops.lineStart(ops.context, line);
    // With a back part the front ends with a line break.
    c.Do(ops, s, from, s.frontLength, s.frontBreaks - line + (s.back ? 0 : 1), 0);
    c.step.atEnd = !s.back;
    s.frontLength = from;
    s.frontBreaks = line;
    if (s.frontLength == 0) FrontToJunk(s);
    return c.step;
}

// The newest rows that fill the view become the back part: after the front
// part, or in place of everything when that is small.
TextFeedStep GiveTail(const TextRows &r, TextShown &s, const TextControlOps &ops, uint32_t least, int viewRows) {
    Change c;
    const uint32_t first = TailLine(r, least, viewRows);
    const uint32_t from = TextRowsLineStart(r, first), tailRows = TextRowsLastLine(r) - first + 1;
    const uint32_t length = TextShownLength(s), rows = s.frontBreaks + 1;
    if (length > 0 && rows + tailRows <= kFeedRows) {
        if (!Put(r, 0, from, r.end)) return {1, 0, 0, 0};
        c.Do(ops, s, 0, length, rows, r.end - from);
        s.frontLength = s.frontBreaks = 0;
    } else {
        const uint32_t sep = length > 0 ? 2 : 0;
        if (!Room(sep) || !Put(r, sep, from, r.end)) return {1, 0, 0, 0};
        std::memcpy(gGive, "\r\n", sep);
        c.Do(ops, s, length, length, 0, sep + r.end - from);
        s.frontLength += sep;
        s.frontBreaks += sep / 2;
    }
    FrontToJunk(s);
    s.back = 1;
    s.start = from;
    s.end = r.end;
    s.startLine = first;
    s.endLine = TextRowsLastLine(r);
    return c.step;
}

// Appends the rows after the back part, at most kFeedRows of them.
TextFeedStep AppendRows(const TextRows &r, TextShown &s, const TextControlOps &ops) {
    Change c;
    const uint32_t last = LastLineWithin(r, s.endLine, TextRowsLastLine(r), kFeedRows, s.end);
    const uint32_t to = TextRowsLineEnd(r, last);
    if (!Put(r, 0, s.end, to)) return {1, 0, 0, 0};
    const uint32_t length = TextShownLength(s);
    c.Do(ops, s, length, length, 0, to - s.end);
    s.end = to;
    s.endLine = last;
    return c.step;
}

// The rows missing before the back part, at most kFeedRows, go in just
// before it.
TextFeedStep FillGap(const TextRows &r, TextShown &s, const TextControlOps &ops) {
    Change c;
    if (!s.frontKept) {
        s.frontKept = 1;
        s.frontFrom = s.frontTo = r.start;
        s.frontFromLine = s.frontToLine = r.firstBreak;
        s.frontLength = s.frontBreaks = 0;
    }
    // Lines frontToLine.. startLine - 1, whole with their breaks.
    const uint32_t last = LastLineWithin(r, s.frontToLine, s.startLine - 1, kFeedRows, s.frontTo);
    const uint32_t to = TextRowsLineStart(r, last + 1);
    if (!Put(r, 0, s.frontTo, to)) return {1, 0, 0, 0};
    c.Do(ops, s, s.frontLength, s.frontLength, 0, to - s.frontTo);
    c.step.atEnd = 0;
    s.frontLength += to - s.frontTo;
    s.frontBreaks += last + 1 - s.frontToLine;
    s.frontTo = to;
    s.frontToLine = last + 1;
    Normalize(r, s);
    return c.step;
}

TextFeedStep FeedNewest(const TextRows &r, TextShown &s, const TextControlOps &ops, int viewRows) {
    if (!s.back) {
        if (Empty(r)) return s.frontLength > 0 ? DropFrontRows(s, ops) : TextFeedStep{1, 0, 0, 0};
        return GiveTail(r, s, ops, r.firstBreak, viewRows);
    }
    const uint32_t last = TextRowsLastLine(r), fresh = last - s.endLine, backRows = BackRows(s);
    const bool fromStart = s.frontLength == 0 && s.start == r.start;
    if (fresh == 0 && s.end == r.end) {
        if (s.frontLength > 0 && !s.frontKept) return DropFrontRows(s, ops);
        return {1, 0, 0, 0};
    }
    uint32_t view = viewRows > 0 ? static_cast<uint32_t>(viewRows) : 1;
    if (s.frontLength > 0 && !s.frontKept &&
        s.frontBreaks + 1 + backRows + (last - TailLine(r, r.firstBreak, viewRows) + 1) <= kFeedRows) {
        // A short control: the newest rows take the place of all it holds.
        s.frontLength += BackLength(s);
        s.frontBreaks += s.endLine - s.startLine;
        s.back = 0;
        return GiveTail(r, s, ops, r.firstBreak, viewRows);
    }
    if (fresh <= view && (fromStart || backRows + fresh <= kFeedRows)) return AppendRows(r, s, ops);
    // More new rows than the view holds: the newest that fill it.
    const uint32_t first = TailLine(r, s.endLine + 1, viewRows);
    const uint32_t tailRows = last - first + 1;
    if (fromStart) {
        // What the control holds stays, as the rows that begin the text, and
        // the rest of its last line joins it; the newest rows follow a gap.
        Change c;
        const uint32_t lineEnd = TextRowsLineStart(r, s.endLine + 1), from = TextRowsLineStart(r, first);
        const uint32_t head = lineEnd - s.end;
        if (!Put(r, 0, s.end, lineEnd) || !Put(r, head, from, r.end)) return {1, 0, 0, 0};
        const uint32_t length = TextShownLength(s);
        c.Do(ops, s, length, length, 0, head + r.end - from);
        s.frontKept = 1;
        s.frontFrom = s.start;
        s.frontFromLine = s.startLine;
        s.frontTo = lineEnd;
        s.frontToLine = s.endLine + 1;
        s.frontLength = lineEnd - s.start;
        s.frontBreaks = s.frontToLine - s.frontFromLine;
        BackFromLineToEnd(r, s, from, first, last);
        return c.step;
    }
    if (backRows + tailRows <= kFeedRows) {
        // The back part gives way to the newest rows, at the control's end.
        Change c;
        const uint32_t from = TextRowsLineStart(r, first);
        if (!Put(r, 0, from, r.end)) return {1, 0, 0, 0};
        c.Do(ops, s, s.frontLength, TextShownLength(s), backRows, r.end - from);
        BackFromLineToEnd(r, s, from, first, last);
        return c.step;
    }
    // A long back part behind a front: all of it is let go, step by step.
    s.frontLength += BackLength(s);
    s.frontBreaks += s.endLine - s.startLine;
    FrontToJunk(s);
    s.back = 0;
    return GiveTail(r, s, ops, r.firstBreak, viewRows);
}

TextFeedStep FeedAll(const TextRows &r, TextShown &s, const TextControlOps &ops) {
    if (s.frontLength > 0 && !s.frontKept) {
        // With no back part, the first rows may take the place of a short front.
        if (!s.back && !Empty(r) && s.frontBreaks + 1 < kFeedRows) {
            Change c;
            const uint32_t last = LastLineWithin(r, r.firstBreak, TextRowsLastLine(r),
                                                 kFeedRows - s.frontBreaks - 1, r.start);
            const uint32_t to = TextRowsLineEnd(r, last);
            if (!Put(r, 0, r.start, to)) return {1, 0, 0, 0};
            c.Do(ops, s, 0, s.frontLength, s.frontBreaks + 1, to - r.start);
            s.frontLength = s.frontBreaks = 0;
            s.back = 1;
            s.start = r.start;
            s.startLine = r.firstBreak;
            s.end = to;
            s.endLine = last;
            return c.step;
        }
        return DropFrontRows(s, ops);
    }
    if (!s.back) {
        if (Empty(r)) return {1, 0, 0, 0};
        s.back = 1;
        s.start = s.end = r.start;
        s.startLine = s.endLine = r.firstBreak;
        return AppendRows(r, s, ops);
    }
    if (s.start != r.start || s.startLine != r.firstBreak) return FillGap(r, s, ops);
    if (s.end != r.end || s.endLine != TextRowsLastLine(r)) return AppendRows(r, s, ops);
    return {1, 0, 0, 0};
}

}  // namespace

uint32_t TextShownLength(const TextShown &s) { return s.frontLength + BackLength(s); }

TextFeedStep FeedTextControl(const TextRows &r, TextShown &s, const TextControlOps &ops, TextFeedGoal goal,
                             int viewRows) {
    Normalize(r, s);
    return goal == kFeedAll ? FeedAll(r, s, ops) : FeedNewest(r, s, ops, viewRows);
}

bool TextShowsAllRows(const TextRows &r, const TextShown &s) {
    TextShown n = s;
    Normalize(r, n);
    if (n.frontLength > 0) return false;
    if (!n.back) return Empty(r);
    return n.start == r.start && n.startLine == r.firstBreak && n.end == r.end && n.endLine == TextRowsLastLine(r);
}

void LetShownTextGo(TextShown &s) {
    s.frontLength += BackLength(s);
    s.frontBreaks += s.back ? s.endLine - s.startLine : 0;
    FrontToJunk(s);
    s.back = 0;
}

void ShownAreAllRows(const TextRows &r, TextShown &s) {
    s = TextShown{};
    if (Empty(r)) return;
    s.back = 1;
    s.start = r.start;
    s.end = r.end;
    s.startLine = r.firstBreak;
    s.endLine = TextRowsLastLine(r);
}
