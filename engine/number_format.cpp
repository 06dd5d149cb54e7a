#include "number_format.h"

#include <cstddef>

// fmt moves every piece of a number with std::copy, which ends in memmove:
// in the Windows program a call into the C runtime's DLL for a few bytes,
// several times a value. Here it goes to a loop of this file's own instead.
#if defined(_WIN32) && defined(__GNUC__) && !defined(__clang__)
extern "C" void *memmove(void *to, const void *from, size_t n) __asm__("_VrNumberMove");
extern "C" __attribute__((used, optimize("no-tree-loop-distribute-patterns"))) void *VrNumberMove(
    void *to, const void *from, size_t n) {
    auto *t = static_cast<unsigned char *>(to);
    const auto *f = static_cast<const unsigned char *>(from);
    if (t < f)
        for (size_t i = 0; i < n; ++i) t[i] = f[i];
    else
        for (size_t i = n; i-- > 0;) t[i] = f[i];
    return to;
}
#endif

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "memory.h"

namespace {

// A format taken apart once: the literal text around the conversion
// ("%%" already made "%") and the conversion as an fmt format string.
struct PreparedFormat {
    std::string text;    // the format itself, the key
    std::string prefix;
    std::string suffix;
    std::string spec;    // empty: snprintf prints it
    // The conversion parsed once by fmt's own parser: a value is then only
    // printed, its format no longer read again.
    fmt::formatter<double> formatter;
};

// The formats of the windows of a run are few; a run through many others
// starts over.
constexpr size_t kMaxPrepared = 64;
std::vector<PreparedFormat> gPrepared;

// snprintf prints it.
PreparedFormat Plain(const char *format) {
    PreparedFormat p;
    p.text = format;
    return p;
}

PreparedFormat Prepare(const char *format) {
    PreparedFormat p;
    p.text = format;
    std::string *literal = &p.prefix;
    bool fast = false, seen = false;
    for (const char *c = format; *c; ++c) {
        if (*c != '%') {
            *literal += *c;
            continue;
        }
        if (c[1] == '%') {
            *literal += '%';
            ++c;
            continue;
        }
        if (seen) return Plain(format);  // not a column format
        seen = true;
        bool left = false, plus = false, space = false, zero = false, alternate = false;
        for (++c; *c && std::strchr("-+ #0", *c); ++c) {
            left |= *c == '-';
            plus |= *c == '+';
            space |= *c == ' ';
            zero |= *c == '0';
            alternate |= *c == '#';
        }
        std::string width, precision;
        bool hasPrecision = false;
        while (*c >= '0' && *c <= '9') width += *c++;
        if (*c == '.') {
            hasPrecision = true;
            for (++c; *c >= '0' && *c <= '9'; ++c) precision += *c;
        }
        if (*c == 'l') ++c;
        if (!*c) return Plain(format);
        // printf's "#" keeps the point where fmt would add a digit; fmt
        // stops the exact digits of very long fractions short.
        fast = !alternate && std::strchr("fFeEgG", *c) != nullptr && precision.size() <= 2;
        p.spec = "{:";
        if (left) p.spec += '<';
        if (plus) p.spec += '+';
        else if (space) p.spec += ' ';
        if (zero && !left) p.spec += '0';
        p.spec += width;
        if (hasPrecision) p.spec += '.' + (precision.empty() ? std::string("0") : precision);
        p.spec += *c;
        p.spec += '}';
        literal = &p.suffix;
    }
    if (!fast || !seen) p.spec.clear();
    if (!p.spec.empty()) {
        try {
            fmt::format_parse_context context(fmt::string_view(p.spec.data() + 2, p.spec.size() - 3));
            p.formatter.parse(context);
        } catch (const fmt::format_error &) {
            p.spec.clear();
        }
    }
    return p;
}

const PreparedFormat &Prepared(const char *format) {
    for (const PreparedFormat &p : gPrepared)
        if (SameText(p.text.c_str(), format)) return p;
    if (gPrepared.size() >= kMaxPrepared) gPrepared.clear();
    gPrepared.push_back(Prepare(format));
    return gPrepared.back();
}

// Appends bytes to out (at most size with the zero) at position *length,
// counting the whole length like snprintf.
void Put(char *out, size_t size, size_t *length, const char *bytes, size_t n) {
    if (*length + 1 < size) {
        const size_t room = size - 1 - *length;
        std::memcpy(out + *length, bytes, n < room ? n : room);
    }
    *length += n;
}

}  // namespace

int FormatColumnValue(char *out, size_t size, const char *format, double value) {
    if (!std::isfinite(value)) return std::snprintf(out, size, format, value);
    const PreparedFormat *p;
    try {
        p = &Prepared(format);
    } catch (const std::bad_alloc &) {
        return std::snprintf(out, size, format, value);
    }
    if (p->spec.empty()) return std::snprintf(out, size, format, value);
    // The longest number: 309 digits, a point, 99 decimals and a sign, or a
    // width of 999.
    fmt::basic_memory_buffer<char, 1024> number;
    fmt::format_context context(fmt::appender(number), {});
    p->formatter.format(value, context);
    if (number.size() > 1024) return std::snprintf(out, size, format, value);
    size_t length = 0;
    Put(out, size, &length, p->prefix.data(), p->prefix.size());
    Put(out, size, &length, number.data(), number.size());
    Put(out, size, &length, p->suffix.data(), p->suffix.size());
    if (size > 0) out[length < size ? length : size - 1] = 0;
    return static_cast<int>(length);
}
