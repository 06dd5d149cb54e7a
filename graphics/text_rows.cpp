/*
 * Keeps a window's text as a ring of characters addressed by running 32-bit offsets, plus a ring
 * of line-break end offsets indexed by running break numbers. Both rings have power-of-two sizes,
 * so an offset's or number's slot is its low bits. Appending first reserves worst-case room in
 * both rings, growing each by copying kept entries to the same running positions, then writes runs
 * of text and "\r\n" breaks. Dropping lines only moves start and firstBreak, so nothing is copied.
 */
#include "text_rows.h"

#include <cstring>

#include "memory.h"

namespace {

constexpr uint32_t kFirstCapacity = 4096;
constexpr uint32_t kFirstBreakCapacity = 256;

// Copies n bytes to or from the ring slots of running offset `at` on.
void RingWrite(char *ring, uint32_t capacity, uint32_t at, const char *from, uint32_t n) {
    // The slot is the offset's low bits; first counts bytes up to the ring's end, and the rest
    // wraps to slot 0. For capacity 8, at 14 and n 5: slot 6, 2 bytes there, 3 at slot 0. n must
    // not exceed capacity.
    const uint32_t slot = at & (capacity - 1);
    const uint32_t first = n < capacity - slot ? n : capacity - slot;
    std::memcpy(ring + slot, from, first);
    std::memcpy(ring, from + first, n - first);
}

void RingRead(const char *ring, uint32_t capacity, uint32_t at, char *to, uint32_t n) {
    const uint32_t slot = at & (capacity - 1);
    const uint32_t first = n < capacity - slot ? n : capacity - slot;
    std::memcpy(to, ring + slot, first);
    std::memcpy(to + first, ring, n - first);
}

// The smallest power of two from `least` on that holds `needed`; 0 past 2^31.
uint32_t RoomFor(uint64_t needed, uint32_t least) {
    uint64_t c = least;
    while (c < needed) c *= 2;
    // A size past 2^31 yields 0, which the callers treat as failed allocation.
    return c > 0x80000000u ? 0 : static_cast<uint32_t>(c);
}

bool EnsureCharacters(TextRows &r, uint64_t adding) {
    const uint64_t needed = static_cast<uint64_t>(TextRowsLength(r)) + adding;
    if (needed <= r.capacity) return true;
    const uint32_t capacity = RoomFor(needed, r.capacity ? r.capacity * 2 : kFirstCapacity);
    char *ring = capacity ? static_cast<char *>(AllocZeroed(capacity)) : nullptr;
    if (!ring) return false;
    // The kept text moves to the same running offsets in the larger ring.
    const uint32_t length = TextRowsLength(r);
    // Each piece stops at the old ring's end so its source is contiguous; RingWrite wraps it in
    // the new ring.
    for (uint32_t done = 0; done < length;) {
        const uint32_t at = r.start + done;
        const uint32_t slot = at & (r.capacity - 1);
        const uint32_t n = length - done < r.capacity - slot ? length - done : r.capacity - slot;
        RingWrite(ring, capacity, at, r.ring + slot, n);
        done += n;
    }
    FreeAndNull(r.ring);
    r.ring = ring;
    r.capacity = capacity;
    return true;
}

bool EnsureBreaks(TextRows &r, uint64_t adding) {
    const uint64_t needed = static_cast<uint64_t>(r.breaks) + adding;
    if (needed <= r.breakCapacity) return true;
    const uint32_t capacity = RoomFor(needed, r.breakCapacity ? r.breakCapacity * 2 : kFirstBreakCapacity);
    auto *ends = capacity ? static_cast<uint32_t *>(AllocZeroed(sizeof(uint32_t) * capacity)) : nullptr;
    if (!ends) return false;
    for (uint32_t i = 0; i < r.breaks; ++i) {
        const uint32_t number = r.firstBreak + i;
        // A break keeps its running number, so its new slot is that number's low bits in the
        // larger ring.
        ends[number & (capacity - 1)] = r.breakEnds[number & (r.breakCapacity - 1)];
    }
    FreeAndNull(r.breakEnds);
    r.breakEnds = ends;
    r.breakCapacity = capacity;
    return true;
}

void Put(TextRows &r, const char *text, uint32_t n) {
    RingWrite(r.ring, r.capacity, r.end, text, n);
    r.end += n;
}

void PutBreak(TextRows &r) {
    Put(r, "\r\n", 2);
    // Stores the offset just past "\r\n" under running number firstBreak + breaks.
    r.breakEnds[(r.firstBreak + r.breaks) & (r.breakCapacity - 1)] = r.end;
    ++r.breaks;
}

}  // namespace

int AppendTextRows(TextRows &r, const char *text, size_t length) {
    // Room for the worst case, every character a break of two.
    size_t breaks = 0;
    // Each '\r' or '\n' may become a two-byte break, so length + breaks bounds the output. For
    // "a\nb": 3 + 1 reserved, "a\r\nb" written.
    for (size_t i = 0; i < length; ++i) breaks += text[i] == '\r' || text[i] == '\n';
    // All room is reserved before anything is written, so a failure appends nothing.
    if (length > 0x40000000u || !EnsureCharacters(r, static_cast<uint64_t>(length) + breaks) ||
        !EnsureBreaks(r, breaks))
        return 0;
    size_t i = 0;
    while (i < length) {
        size_t j = i;
        while (j < length && text[j] != '\r' && text[j] != '\n') ++j;
        Put(r, text + i, static_cast<uint32_t>(j - i));
        // Text ending without a break leaves its last line open; a trailing break leaves an empty
        // last line.
        if (j == length) break;
        PutBreak(r);
        i = j + (text[j] == '\r' && j + 1 < length && text[j + 1] == '\n' ? 2 : 1);
    }
    return 1;
}

void DropTextRowsBefore(TextRows &r, int line) {
    if (line <= 0) return;
    if (static_cast<uint32_t>(line) > r.breaks) {
        ClearTextRows(r);
        return;
    }
    const uint32_t last = r.firstBreak + static_cast<uint32_t>(line) - 1;
    r.start = r.breakEnds[last & (r.breakCapacity - 1)];
    r.firstBreak = last + 1;
    r.breaks -= static_cast<uint32_t>(line);
}

void ClearTextRows(TextRows &r) {
    // The offsets and break numbers run on, so later line numbers keep increasing.
    r.start = r.end;
    r.firstBreak += r.breaks;
    r.breaks = 0;
}

void CopyTextRows(const TextRows &r, uint32_t from, uint32_t to, char *out) {
    if (to != from) RingRead(r.ring, r.capacity, from, out, to - from);
}

uint32_t TextRowsTailStart(const TextRows &r, int lines) {
    if (lines < 0) lines = 0;
    if (r.breaks <= static_cast<uint32_t>(lines)) return r.start;
    const uint32_t last = r.firstBreak + r.breaks - static_cast<uint32_t>(lines) - 1;
    return r.breakEnds[last & (r.breakCapacity - 1)];
}

uint32_t TextRowsLineStart(const TextRows &r, uint32_t line) {
    if (line == r.firstBreak) return r.start;
    return r.breakEnds[(line - 1) & (r.breakCapacity - 1)];
}

uint32_t TextRowsLineEnd(const TextRows &r, uint32_t line) {
    if (line == TextRowsLastLine(r)) return r.end;
    // Subtracting 2 leaves out the line's own "\r\n".
    return r.breakEnds[line & (r.breakCapacity - 1)] - 2;
}

void FreeTextRows(TextRows &r) {
    FreeAndNull(r.ring);
    FreeAndNull(r.breakEnds);
    r = TextRows{};
}
