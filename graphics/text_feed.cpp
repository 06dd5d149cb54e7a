#include "text_feed.h"

#include "memory.h"

namespace {

// The text of one append, kept from one step to the next.
char *gGive;
uint32_t gGiveSize;

bool Room(uint32_t n) {
    if (n <= gGiveSize) return true;
    uint32_t size = gGiveSize ? gGiveSize : 4096;
    while (size < n) size *= 2;
    char *p = static_cast<char *>(AllocZeroed(size));
    if (!p) return false;  // reported there
    FreeAndNull(gGive);
    gGive = p;
    gGiveSize = size;
    return true;
}

// Line numbers and offsets run on modulo 2^32: they are compared by their
// distance from the first kept one.
uint32_t LineIndex(const TextRows &r, uint32_t line) { return line - r.firstBreak; }

uint32_t RowsHeld(const TextShown &s) { return s.to == s.from ? 0 : s.toLine - s.fromLine + 1; }

// Whether the control's stretch is still kept rows: its first line was not
// let go (nor the rows erased) since it was given.
bool StretchIsKept(const TextRows &r, const TextShown &s) {
    return s.from - r.start <= TextRowsLength(r) && LineIndex(r, s.fromLine) <= r.breaks &&
           TextRowsLineStart(r, s.fromLine) == s.from && s.to - s.from <= r.end - s.from;
}

// The line that begins the newest rows filling the view.
uint32_t TailLine(const TextRows &r, int viewRows) {
    uint32_t rows = viewRows > 0 ? static_cast<uint32_t>(viewRows) : 1;
    if (rows > kFeedRows / 4) rows = kFeedRows / 4;
    return r.breaks >= rows ? TextRowsLastLine(r) - rows + 1 : r.firstBreak;
}

// Gives the rows after the stretch, up to at most kFeedRows lines and
// kFeedCharacters (at least one line, however long), at the control's end.
TextFeedStep Append(const TextRows &r, TextShown &s, const TextControlOps &ops) {
    const uint32_t limit = LineIndex(r, TextRowsLastLine(r));
    // The first line given: the stretch's last, unless it is there whole.
    uint32_t first = LineIndex(r, s.toLine);
    if (s.to == TextRowsLineEnd(r, s.toLine) && first != limit) ++first;
    auto end = [&](uint32_t index) { return TextRowsLineEnd(r, r.firstBreak + index); };
    uint32_t last = limit - first >= kFeedRows ? first + kFeedRows - 1 : limit;
    if (end(last) - s.to > kFeedCharacters) {
        uint32_t fits = first, over = last;
        while (over - fits > 1) {
            const uint32_t mid = fits + (over - fits) / 2;
            if (end(mid) - s.to <= kFeedCharacters) fits = mid;
            else over = mid;
        }
        last = fits;
    }
    const uint32_t to = end(last), n = to - s.to;
    if (!Room(n)) return {1, 0, 0};
    CopyTextRows(r, s.to, to, gGive);
    ops.append(ops.context, s.to - s.from, gGive, n);
    s.to = to;
    s.toLine = r.firstBreak + last;
    return {0, last - first + 1, 0};
}

}  // namespace

uint32_t TextShownLength(const TextShown &s) { return s.to - s.from; }

TextFeedStep FeedTextControl(const TextRows &r, TextShown &s, const TextControlOps &ops, TextFeedGoal goal,
                             int viewRows) {
    const uint32_t view = viewRows > 0 ? static_cast<uint32_t>(viewRows) : 1;
    uint32_t begin;  // the line where the stretch must begin anew
    if (!StretchIsKept(r, s)) begin = goal == kFeedAll ? r.firstBreak : TailLine(r, viewRows);
    else if (goal == kFeedAll && s.from != r.start) begin = r.firstBreak;
    else if (goal == kFeedNewest && (LineIndex(r, TextRowsLastLine(r)) - LineIndex(r, s.toLine) > view ||
                                     (s.from != r.start &&
                                      LineIndex(r, TextRowsLastLine(r)) - LineIndex(r, s.fromLine) >= kShortStretchRows)))
        begin = TailLine(r, viewRows);
    else return s.to == r.end ? TextFeedStep{1, 0, 0} : Append(r, s, ops);

    const uint32_t held = RowsHeld(s);
    s.from = s.to = TextRowsLineStart(r, begin);
    s.fromLine = s.toLine = begin;
    if (held > 0) {
        ops.empty(ops.context, held);
        return {0, 0, held};
    }
    return s.to == r.end ? TextFeedStep{1, 0, 0} : Append(r, s, ops);
}

bool TextShownIsStale(const TextRows &r, const TextShown &s) {
    return RowsHeld(s) > kShortStretchRows && !StretchIsKept(r, s);
}

bool TextShowsAllRows(const TextRows &r, const TextShown &s) {
    return StretchIsKept(r, s) && s.from == r.start && s.to == r.end;
}

void ShownAreAllRows(const TextRows &r, TextShown &s) {
    s.from = r.start;
    s.to = r.end;
    s.fromLine = r.firstBreak;
    s.toLine = TextRowsLastLine(r);
}
