// A text window's control fed in steps: a plain string stands for the
// control, and a rich edit's cost of a change (the rows given and taken,
// times the rows that follow the change) is counted for every call.
#include <algorithm>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "text_feed.h"
#include "text_rows.h"

namespace {

// Whether text from `at` on begins with the kept characters [from, to);
// compared in pieces, without copies of the whole.
bool SameAsRows(const std::string &text, size_t at, const TextRows &r, uint32_t from, uint32_t to) {
    if (text.size() < at || text.size() - at < to - from) return false;
    char piece[4096];
    while (from != to) {
        const uint32_t n = to - from < sizeof piece ? to - from : sizeof piece;
        CopyTextRows(r, from, from + n, piece);
        if (text.compare(at, n, piece, n) != 0) return false;
        from += n;
        at += n;
    }
    return true;
}

size_t Breaks(const std::string &s, size_t from = 0, size_t to = std::string::npos) {
    to = std::min(to, s.size());
    return from >= to ? 0 : static_cast<size_t>(std::count(s.begin() + from, s.begin() + to, '\n'));
}

struct Control {
    std::string text;
    uint64_t calls = 0, mostRows = 0, mostAfter = 0;

    static void Replace(void *c, uint32_t from, uint32_t to, const char *t, uint32_t n) {
        auto *self = static_cast<Control *>(c);
        ASSERT_LE(from, to);
        ASSERT_LE(to, self->text.size());
        // Rows: line breaks, and a last line without one.
        const uint64_t taken = from == to ? 0 : Breaks(self->text, from, to) + (self->text[to - 1] != '\n');
        const uint64_t given = n == 0 ? 0 : std::count(t, t + n, '\n') + (t[n - 1] != '\n');
        self->mostRows = std::max(self->mostRows, taken + given);
        self->mostAfter = std::max<uint64_t>(self->mostAfter, Breaks(self->text, to));
        self->text.replace(from, to - from, t ? std::string(t, n) : std::string());
        ++self->calls;
    }
    static uint32_t LineStart(void *c, uint32_t line) {
        const std::string &s = static_cast<Control *>(c)->text;
        size_t at = 0;
        for (uint32_t i = 0; i < line; ++i) {
            at = s.find('\n', at);
            if (at == std::string::npos) return static_cast<uint32_t>(s.size());
            ++at;
        }
        return static_cast<uint32_t>(at);
    }
};

// A window: its rows as AppendTextWindowLine keeps them ("Lines", a budget
// in characters that lets a quarter go), and its control.
struct Window {
    TextRows rows = {};
    Control control;
    TextControlOps ops = {&control, Control::Replace, Control::LineStart};
    int lines = 0;
    uint32_t budget = 0;
    int view = 30;

    ~Window() { FreeTextRows(rows); }

    void Add(const std::string &row) {
        if (lines > 0 && TextRowsLineCount(rows) >= lines)
            DropTextRowsBefore(rows, lines == 1 ? TextRowsLineCount(rows) : TextRowsLineCount(rows) - lines + 1);
        while (budget && TextRowsLength(rows) > 0 && TextRowsLength(rows) + row.size() + 2 > budget) {
            const int count = TextRowsLineCount(rows);
            DropTextRowsBefore(rows, count >= 8 ? count / 4 : 1);
        }
        if (TextRowsLength(rows) > 0) {
            ASSERT_EQ(AppendTextRows(rows, "\r\n", 2), 1);
        }
        ASSERT_EQ(AppendTextRows(rows, row.data(), row.size()), 1);
    }
    // One step; false when there was nothing to do. Every step keeps what
    // the record says the control holds.
    bool Step(TextFeedGoal goal) {
        const TextFeedStep step = FeedTextControl(rows, rows.shown, ops, goal, view);
        const TextShown &s = rows.shown;
        EXPECT_EQ(control.text.size(), TextShownLength(s));
        EXPECT_EQ(Breaks(control.text, 0, s.frontLength), s.frontBreaks);
        if (s.frontKept) {
            EXPECT_EQ(s.frontTo - s.frontFrom, s.frontLength);
            EXPECT_TRUE(SameAsRows(control.text, 0, rows, s.frontFrom, s.frontTo));
        }
        if (s.back) {
            EXPECT_TRUE(SameAsRows(control.text, s.frontLength, rows, s.start, s.end));
        }
        EXPECT_LE(step.given + step.taken, kFeedRows);
        return !step.done;
    }
    int Batch() {  // a run's batch: the newest rows, then one step of clearing
        int steps = 0;
        while (steps < 2 && Step(kFeedNewest)) ++steps;
        return steps;
    }
    int Read() {  // a reader: every kept row
        int steps = 0;
        while (Step(kFeedAll)) ++steps;
        EXPECT_TRUE(TextShowsAllRows(rows, rows.shown));
        EXPECT_EQ(control.text.size(), TextRowsLength(rows));
        EXPECT_TRUE(SameAsRows(control.text, 0, rows, rows.start, rows.end));
        return steps;
    }
    void Erase() {
        ClearTextRows(rows);
        LetShownTextGo(rows.shown);
        Read();
        EXPECT_EQ(control.text, "");
    }
    void Type(const std::string &typed) {  // after a reader, as the user's keys come
        Read();
        control.text += typed;
        ClearTextRows(rows);
        ASSERT_EQ(AppendTextRows(rows, control.text.data(), control.text.size()), 1);
        ShownAreAllRows(rows, rows.shown);
    }
};

std::string Row(uint32_t i, uint32_t &seed) {
    seed = seed * 1103515245u + 12345u;
    return std::to_string(i) + std::string((seed >> 16) % 12, 'x');
}

// Every order of run, pause, Continue, Stop, Erase, reading and typing: the
// control never gets or loses more than a step's rows in one call, no call
// changes it where more than a step's rows follow, and whenever something
// reads it, it holds exactly the kept rows: none lost, none twice.
TEST(TextFeedTest, EveryOrderOfRunReadEraseAndTypingLeavesExactlyTheKeptRows) {
    const struct {
        int lines;
        uint32_t budget;
    } cases[] = {{0, 0}, {30000, 0}, {1, 0}, {7, 0}, {2500, 0}, {0, 200000}, {0, 600}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "Lines " << c.lines << ", budget " << c.budget);
        Window w;
        w.lines = c.lines;
        w.budget = c.budget;
        uint32_t seed = 99, n = 0;
        auto next = [&seed](uint32_t k) {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) % k;
        };
        for (int round = 0; round < 40; ++round) {
            // A stretch of a run: rows in bursts, a batch after each.
            const uint32_t bursts = 1 + next(12);
            for (uint32_t b = 0; b < bursts; ++b) {
                const uint32_t burst = next(8) == 0 ? 1 + next(2500) : 1 + next(40);
                for (uint32_t i = 0; i < burst; ++i) w.Add(Row(n++, seed));
                w.Batch();
            }
            switch (next(6)) {
            case 0: w.Read(); break;                       // a reader, or the user's click
            case 1:                                        // a pause, or the run's end: idle steps
                for (uint32_t i = next(200); i > 0 && w.Step(kFeedAll); --i) {}
                break;
            case 2: if (next(8) == 0) w.Erase(); break;
            case 3: w.Type(next(2) ? "typed" : "\r\nby hand"); break;
            default: break;                                // the run goes on
            }
            ASSERT_FALSE(testing::Test::HasFailure()) << "round " << round;
        }
        w.Read();
        EXPECT_LE(w.control.mostRows, kFeedRows);
        EXPECT_LE(w.control.mostAfter, kFeedRows + 1) << "rows after a change";
        if (c.lines > 0) {
            EXPECT_LE(Breaks(w.control.text) + 1, static_cast<size_t>(c.lines));
        }
    }
}

// A run of 100,000 rows that keeps 30,000: its batches show the newest rows
// in a few calls each, and the idle steps then give the control every kept
// row in steps of at most a step's rows, none where more than a step's rows
// follow, whatever the control holds by then.
TEST(TextFeedTest, ALongRunEndsWithTheLastRowsGivenStepByStep) {
    for (int lines : {0, 30000}) {
        SCOPED_TRACE(lines);
        Window w;
        w.lines = lines;
        uint32_t seed = 7;
        for (uint32_t i = 0; i < 100000; ++i) {
            w.Add(Row(i, seed));
            if (i % 997 == 0) {
                EXPECT_LE(w.Batch(), 2);
            }
        }
        w.Batch();
        EXPECT_LE(Breaks(w.control.text), static_cast<size_t>(2 * w.view)) << "only the newest during the run";
        const int steps = w.Read();
        const uint32_t kept = lines ? static_cast<uint32_t>(lines) : 100000;
        EXPECT_EQ(Breaks(w.control.text) + 1, kept);
        EXPECT_GE(steps, static_cast<int>(kept / kFeedRows));
        EXPECT_LE(steps, static_cast<int>(2 * kept / kFeedRows + 4));
        EXPECT_EQ(w.control.text.substr(w.control.text.rfind('\n') + 1, 5), "99999");
        EXPECT_LE(w.control.mostRows, kFeedRows);
        EXPECT_LE(w.control.mostAfter, kFeedRows + 1);
    }
}

}  // namespace
