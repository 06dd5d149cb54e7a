// How a text window's control is given its rows. The control holds one
// unbroken stretch of the kept rows, from the start of a kept line up to
// some later place, and only ever grows at its end, by at most kFeedRows
// rows a step. Whenever the stretch cannot grow into what is wanted (its
// first row was let go; every row is wanted and it begins after the first;
// during a run, the newest rows lie more than a view beyond its end), the
// control is emptied and the stretch begins again where it is wanted.
//
// Why: a rich-edit control pays for a row it is given at its end about the
// same whatever it holds, but for a row it loses with every row it holds,
// and for a row given anywhere else with the rows after it. So appending
// and emptying are the only changes, and the host empties a control that
// holds many rows by replacing it with a new one. Between steps the stretch
// either begins with the first kept row or is short, so that a reader,
// inside a message to the control, never needs it replaced.
//
// Portable: the host makes the changes (TextControlOps) and keeps the
// record (TextRows::shown).
#pragma once
#include <cstdint>

#include "text_rows.h"

// The most rows given to a control in one step.
constexpr uint32_t kFeedRows = 1000;
// The most characters given in one step, unless a single row holds more.
constexpr uint32_t kFeedCharacters = 65536;
// The most rows of a stretch that does not begin with the first kept row,
// between steps, and of one emptied in place: emptying as many costs
// little.
constexpr uint32_t kShortStretchRows = 256;

struct TextControlOps {
    void *context;
    // Appends the n characters at text (no terminating zero) at the
    // control's end, which is `at` characters from its start.
    void (*append)(void *context, uint32_t at, const char *text, uint32_t n);
    // Empties the control, which holds `rows` rows.
    void (*empty)(void *context, uint32_t rows);
};

enum TextFeedGoal {
    // While a run goes on: the newest rows, those that fill the view.
    kFeedNewest = 0,
    // Every kept row, for a reader or once the program is idle.
    kFeedAll = 1,
};

struct TextFeedStep {
    int done;         // nothing was left to do for the goal; nothing was done
    uint32_t given;   // rows given
    uint32_t taken;   // rows the control held when it was emptied
};

// One step toward the goal: one change of the control, an append of at most
// kFeedRows rows or emptying it. viewRows: the rows the control's view holds.
TextFeedStep FeedTextControl(const TextRows &r, TextShown &shown, const TextControlOps &ops, TextFeedGoal goal,
                             int viewRows);

// Whether the control holds more than a short stretch of rows that are no
// longer kept (the rows were let go or erased): best emptied at once, by a
// step toward either goal, rather than by a reader's.
bool TextShownIsStale(const TextRows &r, const TextShown &shown);
// Whether the control holds exactly the kept rows.
bool TextShowsAllRows(const TextRows &r, const TextShown &shown);
// The control's length in characters, by the record.
uint32_t TextShownLength(const TextShown &shown);
// The control holds exactly the kept rows (they were taken from it).
void ShownAreAllRows(const TextRows &r, TextShown &shown);
