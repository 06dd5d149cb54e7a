// A text window's control fed in steps: a plain string stands for the
// control. A rich-edit control pays for a row it loses with every row it
// holds, so the stand-in checks that rows are only ever appended at its end
// and that it is emptied in place only when it holds few rows; a longer one
// is replaced, never while a reader may hold it.
#include <algorithm>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "text_feed.h"
#include "text_rows.h"

namespace {

// Whether text from `at` on is the kept characters [from, to); compared in
// pieces, without copies of the whole.
bool SameAsRows(const std::string &text, size_t at, const TextRows &r, uint32_t from, uint32_t to) {
    if (text.size() < at || text.size() - at != to - from) return false;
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

size_t Breaks(const std::string &s) { return static_cast<size_t>(std::count(s.begin(), s.end(), '\n')); }
size_t RowsOf(const std::string &s) { return s.empty() ? 0 : Breaks(s) + 1; }

struct Control {
    std::string text;
    bool reading = false;       // a reader's step: the control must stay the same one
    uint64_t given = 0;         // rows given in all
    uint64_t replaced = 0, emptiedInPlace = 0;

    static void Append(void *c, uint32_t at, const char *t, uint32_t n) {
        auto *self = static_cast<Control *>(c);
        ASSERT_EQ(at, self->text.size()) << "only at the end";
        self->text.append(t, n);
    }
    static void Empty(void *c, uint32_t rows) {
        auto *self = static_cast<Control *>(c);
        ASSERT_EQ(rows, RowsOf(self->text));
        if (rows > kShortStretchRows) {
            ASSERT_FALSE(self->reading) << "a reader's control replaced (" << rows << " rows)";
            ++self->replaced;
        } else {
            ++self->emptiedInPlace;
        }
        self->text.clear();
    }
};

// A window: its rows as AppendTextWindowLine keeps them ("Lines", a budget
// in characters that lets a quarter go), and its control.
struct Window {
    TextRows rows = {};
    Control control;
    TextControlOps ops = {&control, Control::Append, Control::Empty};
    int lines = 0;
    uint32_t budget = 0;
    int view = 30;

    ~Window() { FreeTextRows(rows); }

    void Add(const std::string &row) {
        bool letGo = false;
        if (lines > 0 && TextRowsLineCount(rows) >= lines) {
            DropTextRowsBefore(rows, lines == 1 ? TextRowsLineCount(rows) : TextRowsLineCount(rows) - lines + 1);
            letGo = true;
        }
        while (budget && TextRowsLength(rows) > 0 && TextRowsLength(rows) + row.size() + 2 > budget) {
            const int count = TextRowsLineCount(rows);
            DropTextRowsBefore(rows, count >= 8 ? count / 4 : 1);
            letGo = true;
        }
        // As the host does when rows were let go.
        if (letGo && TextShownIsStale(rows, rows.shown)) Step(kFeedNewest);
        if (TextRowsLength(rows) > 0) {
            ASSERT_EQ(AppendTextRows(rows, "\r\n", 2), 1);
        }
        ASSERT_EQ(AppendTextRows(rows, row.data(), row.size()), 1);
    }
    // One step; false when there was nothing to do. After every step the
    // control holds what the record says, a stretch of the kept rows.
    bool Step(TextFeedGoal goal) {
        const TextFeedStep step = FeedTextControl(rows, rows.shown, ops, goal, view);
        const TextShown &s = rows.shown;
        EXPECT_EQ(control.text.size(), TextShownLength(s));
        EXPECT_TRUE(SameAsRows(control.text, 0, rows, s.from, s.to));
        EXPECT_LE(step.given, kFeedRows);
        control.given += step.given;
        return !step.done;
    }
    // Between steps a stretch that does not begin with the first kept row
    // is short, so a reader never needs the control replaced.
    void ExpectPrefixOrShort() {
        if (rows.shown.from != rows.start) {
            EXPECT_LE(RowsOf(control.text), kShortStretchRows);
        }
    }
    int Batch() {  // a run's batch: two steps at most
        int steps = 0;
        while (steps < 2 && Step(kFeedNewest)) ++steps;
        ExpectPrefixOrShort();
        return steps;
    }
    int Read() {  // a reader: every kept row
        control.reading = true;
        int steps = 0;
        while (Step(kFeedAll)) ++steps;
        control.reading = false;
        EXPECT_TRUE(TextShowsAllRows(rows, rows.shown));
        EXPECT_TRUE(SameAsRows(control.text, 0, rows, rows.start, rows.end));
        return steps;
    }
    void Erase() {  // the program's own: the control may be replaced
        ClearTextRows(rows);
        while (Step(kFeedAll)) {}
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
// control is only given rows at its end, never more than a step's in one
// call, is emptied in place only when short and replaced only outside a
// reader, and whenever something reads it, it holds exactly the kept rows:
// none lost, none twice.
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
                w.ExpectPrefixOrShort();
                break;
            case 2: if (next(8) == 0) w.Erase(); break;
            case 3: w.Type(next(2) ? "typed" : "\r\nby hand"); break;
            default: break;                                // the run goes on
            }
            ASSERT_FALSE(testing::Test::HasFailure()) << "round " << round;
        }
        w.Read();
        if (c.lines > 0) {
            EXPECT_LE(RowsOf(w.control.text), static_cast<size_t>(c.lines));
        }
    }
}

// A run of 100,000 rows, then a second one into the full window, keeping
// every row within a budget that lets rows go, and keeping the last 30,000:
// the batches show the newest rows, and a reader then gets every kept row
// in steps of at most a step's rows; the rows given in all grow with the
// rows kept, not with their square.
TEST(TextFeedTest, ASecondRunIntoAFullWindowEndsWithTheLastRowsGivenOnceEach) {
    for (int lines : {0, 30000}) {
        SCOPED_TRACE(lines);
        Window w;
        w.lines = lines;
        w.budget = lines ? 0 : 1500000;  // some 90,000 of these rows
        uint32_t seed = 7, n = 0;
        for (int run = 0; run < 2; ++run) {
            for (uint32_t i = 0; i < 100000; ++i) {
                w.Add(Row(n++, seed));
                if (i % 997 == 0) {
                    EXPECT_LE(w.Batch(), 2);
                }
            }
            w.Batch();
            EXPECT_LE(Breaks(w.control.text), static_cast<size_t>(2 * w.view)) << "only the newest during the run";
            w.control.given = 0;
            const int steps = w.Read();
            const uint64_t kept = RowsOf(w.control.text);
            if (lines) {
                EXPECT_EQ(kept, static_cast<uint64_t>(lines));
            }
            EXPECT_LE(w.control.given, kept + 2 * kFeedRows) << "each kept row given about once";
            EXPECT_LE(steps, static_cast<int>(kept / kFeedRows + 4));
            const std::string last = std::to_string(n - 1);
            EXPECT_EQ(w.control.text.substr(w.control.text.rfind('\n') + 1, last.size()), last);
        }
        EXPECT_GT(w.control.replaced, 0u) << "the full control, once its first rows went";
    }
}

// A slow run (a row at each batch): into a window that keeps every row the
// control takes each row as it comes and is never emptied; one that lets
// its oldest rows go for room has the control replaced when a long stretch
// of it is no longer kept, once for each quarter let go, never emptied row
// by row; the newest row is shown at every batch.
TEST(TextFeedTest, ASlowRunGrowsTheControlAndLettingRowsGoReplacesIt) {
    for (uint32_t budget : {0u, 40000u}) {
        SCOPED_TRACE(budget);
        Window w;
        w.budget = budget;
        uint32_t seed = 3, drops = 0;
        for (uint32_t i = 0; i < 8000; ++i) {
            const uint32_t first = w.rows.firstBreak;
            w.Add(Row(i, seed));
            drops += w.rows.firstBreak != first;
            w.Batch();
            ASSERT_EQ(w.rows.shown.to, w.rows.end) << "the newest row is shown, " << i;
            ASSERT_FALSE(testing::Test::HasFailure()) << i;
        }
        if (budget) {
            EXPECT_GT(drops, 0u);
            EXPECT_GT(w.control.replaced, 0u);
            EXPECT_LE(w.control.replaced, drops);
        } else {
            EXPECT_EQ(w.control.replaced + w.control.emptiedInPlace, 0u);
            EXPECT_TRUE(TextShowsAllRows(w.rows, w.rows.shown)) << "every row as it came";
        }
        w.Read();
    }
}

}  // namespace
