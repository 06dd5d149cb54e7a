/*
 * Routes every heap request through one failure path: a failed allocation calls ReportOutOfMemory,
 * which resets the solver method, sets gOutOfMemory and shows the error box, while AllocZeroed and
 * AdoptStringBuffer first call ResetSolverMethod(0) and retry once. The slot helpers always free
 * what a slot holds before storing into it. The rest are text helpers: escape decoding into one
 * static buffer, checking that a user's format holds only double conversions, and measuring a
 * text's longest line.
 */
#include "memory.h"

#include <cstring>

#include "escapes.h"
#include "heap.h"
#include "messages.h"
#include "platform.h"
#include "solver_method.h"
#include "string_ids.h"

int gOutOfMemory;

void ReportOutOfMemory() {
    ResetSolverMethod(0);
    gOutOfMemory = 1;
    // The ordinary box needs memory of its own. When even it cannot be made,
    // the plain system-modal box still shows, and the trajectory, whose
    // storage is gone, can no longer be continued.
    if (!ShowErrorBoxAnswer(IDS_NOT_ENOUGH_MEMORY)) {
        ResetSolverMethod(1);
        PlatformMemoryExhausted();
    }
}

void *AllocZeroed(size_t bytes) {
    void *block = HeapAllocZeroed(bytes);
    if (!block) {
        // The method's stage, dense-output and history arrays can always be
        // rebuilt before the next run: give them up first.
        ResetSolverMethod(0);
        block = HeapAllocZeroed(bytes);
        // The block stays null and goes back to the caller, who must test it.
        if (!block) ReportOutOfMemory();
    }
    return block;
}

// The extra byte holds the terminating zero, and zero fill makes the buffer an empty string at
// once: 10 chars give 11 bytes.
char *AllocTextBuffer(size_t chars) { return static_cast<char *>(AllocZeroed(chars + 1)); }

void FreeAndNullRaw(void **slot) {
    if (*slot) {
        HeapRelease(*slot);
        *slot = nullptr;
    }
}

void AllocArrayRaw(void **slot, size_t count, size_t elementSize) {
    // While the flag is set the slot keeps its old block, neither freed nor replaced.
    if (gOutOfMemory) return;
    FreeAndNullRaw(slot);
    if (count == 0 || elementSize == 0) return;
    // Catches a product that would wrap: with elementSize 8, any count above SIZE_MAX / 8 is
    // reported instead of allocating a short block.
    if (count > static_cast<size_t>(-1) / elementSize) {
        ReportOutOfMemory();
        return;
    }
    *slot = HeapAllocZeroed(count * elementSize);
    if (!*slot) ReportOutOfMemory();
}

int ResizeBlockRaw(void **slot, size_t bytes) {
    void *block = *slot ? HeapResize(*slot, bytes) : HeapAllocZeroed(bytes);
    if (!block) {
        // After a failed resize the old block is released, so the slot never keeps a block of the
        // wrong size.
        FreeAndNullRaw(slot);
        ReportOutOfMemory();
        return 0;
    }
    *slot = block;
    return 1;
}

void AdoptStringBuffer(char *&slot, char *text) {
    void *old = slot;
    FreeAndNullRaw(&old);
    slot = nullptr;
    if (!text) return;
    size_t bytes = std::strlen(text) + 1;
    // A buffer from AllocTextBuffer(100) holding "abc" shrinks to 4 bytes.
    void *shrunk = HeapResize(text, bytes);
    if (!shrunk) {
        ResetSolverMethod(0);
        shrunk = HeapResize(text, bytes);
        if (!shrunk) {
            // The caller gave up the text, so it is released here; the slot stays null.
            HeapRelease(text);
            ReportOutOfMemory();
            return;
        }
    }
    slot = static_cast<char *>(shrunk);
}

namespace {
// Reports and returns null on failure, with no retry.
char *CopyOfText(const char *text) {
    size_t bytes = std::strlen(text) + 1;
    char *copy = static_cast<char *>(HeapAllocZeroed(bytes));
    if (copy) std::memcpy(copy, text, bytes);
    else ReportOutOfMemory();
    return copy;
}
}  // namespace

void SetNonEmptyStringCopy(char *&slot, const char *text) {
    FreeAndNull(slot);
    if (text && *text) slot = CopyOfText(text);
}

void MakeOwnedCopy(char *&slot) {
    if (!slot) return;
    if (char *copy = CopyOfText(slot)) slot = copy;
}

unsigned char ParseDigits(const char **pos, int base, int maxDigits) {
    unsigned char value = ParseEscapeDigits(pos, base, maxDigits);
    // ParseEscapeDigits leaves *pos just past the digits; one step back puts it on the last.
    --*pos;
    return value;
}

const char *UnescapeFormat(const char *text) {
    static char buffer[kUnescapeBufferSize];
    // A null text is decoded as "".
    DecodeEscapes(text ? text : "", buffer, sizeof buffer);
    return buffer;
}

namespace {

// One printf conversion of a double at p (just past '%'); returns the end of
// it, or null when it is anything else.
const char *SkipDoubleConversion(const char *p) {
    while (*p && std::strchr("-+ #0", *p)) ++p;
    int digits = 0;
    while (*p >= '0' && *p <= '9') ++p, ++digits;
    // "%1000f" stops here with null; "%999f" goes on.
    if (digits > 3) return nullptr;
    if (*p == '.') {
        ++p;
        digits = 0;
        while (*p >= '0' && *p <= '9') ++p, ++digits;
        if (digits > 3) return nullptr;
    }
    // Accepts "%lf" as well as "%f".
    if (*p == 'l') ++p;
    // *p is tested first because strchr would also match the terminating zero.
    return *p && std::strchr("eEfFgGaA", *p) ? p + 1 : nullptr;
}

}  // namespace

int CountDoubleConversions(const char *format) {
    int conversions = 0;
    for (const char *p = format; *p; ++p) {
        if (*p != '%') continue;
        // "%%" is literal text: both characters are skipped.
        if (p[1] == '%') {
            ++p;
            continue;
        }
        const char *end = SkipDoubleConversion(p + 1);
        if (!end) return -1;
        ++conversions;
        // For "%8.3f x" end points at the space; end - 1 lets the loop's ++p land there.
        p = end - 1;
    }
    return conversions;
}

TextLine LongestLine(const char *text, size_t before, size_t after) {
    TextLine longest = {1, 0};
    unsigned number = 1;
    size_t length = before;
    for (const char *p = text ? text : "";; ++p) {
        if (*p && *p != '\r' && *p != '\n') {
            ++length;
            continue;
        }
        // after counts only on the last line, before only on the first.
        if (!*p) length += after;
        // Strict greater-than keeps the first of equally long lines.
        if (length > longest.length) longest = {number, length};
        if (!*p) return longest;
        if (p[0] == '\r' && p[1] == '\r' && p[2] == '\n') p += 2;
        else if (p[0] == '\r' && p[1] == '\n') ++p;
        ++number;
        length = 0;
    }
}
