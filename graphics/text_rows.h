// The rows a text window keeps, in a buffer of its own: the text exactly as
// its control shows it (lines joined by "\r\n") in a ring of characters, and
// where each line begins. Appending a row and letting the oldest lines go
// cost the row's characters and nothing that grows with what the window
// holds or has let go; once the ring has grown to the window's budget, they
// allocate nothing. Portable: the control is fed from here by the host.
#pragma once
#include <cstddef>
#include <cstdint>

// What a window's control holds of its rows (kept by the host that feeds
// it, text_feed.h): the kept characters [from, to), where `from` is the
// start of line fromLine and `to` lies in line toLine. A zeroed record: the
// control is empty, at the start of a zeroed TextRows.
struct TextShown {
    uint32_t from, to, fromLine, toLine;
};

// Offsets and line numbers run on from the window's first character and
// first line break, modulo 2^32; ring and break-ring sizes are powers of
// two, so that an offset's slot is its low bits. A zeroed record is empty.
struct TextRows {
    char *ring;              // owned; `capacity` bytes
    uint32_t capacity;
    uint32_t start, end;     // running offsets of the first kept character and past the last
    uint32_t *breakEnds;     // owned; offset just after each kept "\r\n", `breakCapacity` slots
    uint32_t breakCapacity;
    uint32_t firstBreak;     // running number of the first kept line break
    uint32_t breaks;         // kept line breaks: the text holds breaks + 1 lines
    TextShown shown;
    // The user changed the control's text: the rows take it up before more
    // rows come (set by the host, cleared when taken).
    int32_t controlEdited;
};

inline uint32_t TextRowsLength(const TextRows &r) { return r.end - r.start; }
// Lines the text holds; an empty text holds one (empty) line, as a control does.
inline int TextRowsLineCount(const TextRows &r) { return static_cast<int>(r.breaks) + 1; }

// Running numbers of the first and the last kept line: a line's number is
// the count of line breaks before it since the window's first character.
inline uint32_t TextRowsFirstLine(const TextRows &r) { return r.firstBreak; }
inline uint32_t TextRowsLastLine(const TextRows &r) { return r.firstBreak + r.breaks; }
// Whether line `line` is kept.
inline bool TextRowsKeepsLine(const TextRows &r, uint32_t line) { return line - r.firstBreak <= r.breaks; }
// The running offset where kept line `line` begins, and where it ends
// (before its line break, or the text's end for the last line).
uint32_t TextRowsLineStart(const TextRows &r, uint32_t line);
uint32_t TextRowsLineEnd(const TextRows &r, uint32_t line);

// Appends text; any "\r\n", lone "\r" or lone "\n" becomes one line break
// "\r\n". 0 when memory is short (the user has been told) or the text is
// longer than 2^30: nothing is appended.
int AppendTextRows(TextRows &r, const char *text, size_t length);
// Lets the lines before line `line` (0-based) go; a line at or past the last
// lets everything go.
void DropTextRowsBefore(TextRows &r, int line);
// Lets everything go; the offsets run on.
void ClearTextRows(TextRows &r);
// Copies the characters [from, to) of the kept text (running offsets) to
// out, which has room for to - from bytes; no terminating zero.
void CopyTextRows(const TextRows &r, uint32_t from, uint32_t to, char *out);
// The running offset where the text's last `lines` lines after a break
// begin: the start of line breaks - lines, or of the whole text when it
// holds no more lines than that.
uint32_t TextRowsTailStart(const TextRows &r, int lines);
// Frees the ring and the breaks; the record is empty and zeroed.
void FreeTextRows(TextRows &r);
