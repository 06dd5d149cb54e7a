#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "text_rows.h"

namespace {

std::string TextOf(const TextRows &r) {
    std::string text(TextRowsLength(r), '\0');
    CopyTextRows(r, r.start, r.end, &text[0]);
    return text;
}

// The same operations on a plain string: lines split at "\r\n".
struct Model {
    std::string text;
    int Lines() const {
        int n = 1;
        for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++n;
        return n;
    }
    void DropBefore(int line) {
        size_t at = 0;
        for (int i = 0; i < line; ++i) {
            at = text.find("\r\n", at);
            if (at == std::string::npos) {
                text.clear();
                return;
            }
            at += 2;
        }
        text.erase(0, at);
    }
};

// Every kind of break in an appended text becomes one "\r\n".
TEST(TextRowsTest, BreaksOfAnyKindBecomeOnePairEach) {
    const struct {
        const char *in, *out;
        int lines;
    } cases[] = {
        {"", "", 1},
        {"a b", "a b", 1},
        {"a\r\nb", "a\r\nb", 2},
        {"a\rb\nc", "a\r\nb\r\nc", 3},
        {"\r\n\r\n", "\r\n\r\n", 3},
        {"\n\r", "\r\n\r\n", 3},
        {"x\r", "x\r\n", 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        TextRows r = {};
        ASSERT_EQ(AppendTextRows(r, c.in, std::char_traits<char>::length(c.in)), 1);
        EXPECT_EQ(TextOf(r), c.out);
        EXPECT_EQ(TextRowsLineCount(r), c.lines);
        FreeTextRows(r);
    }
}

// A long run through a small window: rows of varying length come, the
// oldest go at a budget and by line counts, the ring wraps round many
// times; the text always equals the plain model's, and once the ring has
// its size it no longer grows or moves.
TEST(TextRowsTest, TheNewestRowsStayExactWhileTheRingWrapsAndStopsGrowing) {
    TextRows r = {};
    Model m;
    constexpr uint32_t kBudget = 6000;
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    const char *ringAtHalf = nullptr;
    uint32_t capacityAtHalf = 0, breakCapacityAtHalf = 0;
    constexpr int kRows = 20000;
    for (int i = 0; i < kRows; ++i) {
        std::string row = std::to_string(i) + std::string(next(90), 'x');
        if (next(50) == 0) row += "\n";  // a separator line now and then
        if (TextRowsLength(r) > 0) row = "\r\n" + row;
        while (TextRowsLength(r) + row.size() > kBudget) {
            const int count = TextRowsLineCount(r);
            const int drop = count >= 8 ? count / 4 : 1;
            DropTextRowsBefore(r, drop);
            m.DropBefore(drop);
        }
        if (next(100) == 0) {  // as "Lines" asks
            const int keep = 1 + static_cast<int>(next(20));
            const int count = TextRowsLineCount(r);
            if (count > keep) {
                DropTextRowsBefore(r, count - keep);
                m.DropBefore(count - keep);
            }
        }
        ASSERT_EQ(AppendTextRows(r, row.data(), row.size()), 1);
        for (size_t k = 0; k < row.size(); ++k)
            m.text += row[k] == '\n' && (k == 0 || row[k - 1] != '\r') ? std::string("\r\n") : std::string(1, row[k]);
        if (i % 97 == 0) {
            ASSERT_EQ(TextOf(r), m.text) << i;
            ASSERT_EQ(TextRowsLineCount(r), m.Lines()) << i;
        }
        if (i == kRows / 2) {
            ringAtHalf = r.ring;
            capacityAtHalf = r.capacity;
            breakCapacityAtHalf = r.breakCapacity;
        }
    }
    EXPECT_EQ(TextOf(r), m.text);
    // The tail of the last lines, as a window showing only them is given.
    for (int lines : {0, 1, 3, 1000000}) {
        SCOPED_TRACE(lines);
        const uint32_t from = TextRowsTailStart(r, lines);
        std::string tail(r.end - from, '\0');
        CopyTextRows(r, from, r.end, &tail[0]);
        Model rest = m;
        const int count = m.Lines();
        if (count - 1 > lines) rest.DropBefore(count - 1 - lines);
        EXPECT_EQ(tail, rest.text);
    }
    EXPECT_GT(r.end - r.start, 0u);
    EXPECT_GT(r.start, 20u * kBudget);  // wrapped round many times
    EXPECT_EQ(r.ring, ringAtHalf);
    EXPECT_EQ(r.capacity, capacityAtHalf);
    EXPECT_EQ(r.breakCapacity, breakCapacityAtHalf);
    EXPECT_LE(r.capacity, 2 * kBudget);
    // Everything goes, and what comes after is all there is.
    DropTextRowsBefore(r, TextRowsLineCount(r));
    EXPECT_EQ(TextOf(r), "");
    EXPECT_EQ(TextRowsLineCount(r), 1);
    ASSERT_EQ(AppendTextRows(r, "a\r\nb", 4), 1);
    EXPECT_EQ(TextOf(r), "a\r\nb");
    EXPECT_EQ(TextRowsTailStart(r, 1), r.start);
    EXPECT_EQ(TextRowsTailStart(r, 0), r.start + 3);
    ClearTextRows(r);
    EXPECT_EQ(TextOf(r), "");
    FreeTextRows(r);
    EXPECT_EQ(r.ring, nullptr);
}

}  // namespace
