// How a text window's control is given its rows: in steps of bounded size,
// so that the program looks at its messages between them however many rows
// the window holds. A rich-edit control pays for each row it is given or
// loses with about the rows that follow the place of the change (their
// offsets move), so every step changes the control where few rows follow:
// at its end, or just before a short newest part. Portable: the host does
// the changes (TextControlOps) and keeps the record (TextRows::shown).
#pragma once
#include <cstdint>

#include "text_rows.h"

// The most rows given to and taken from a control in one change, both
// counted: a step is one change, now and then with a look-up of a line.
constexpr uint32_t kFeedRows = 1000;
// The most characters given in one change, unless a single row holds more.
constexpr uint32_t kFeedCharacters = 65536;

struct TextControlOps {
    void *context;
    // Replaces the control's characters [from, to) with the n characters
    // at text (no terminating zero needed).
    void (*replace)(void *context, uint32_t from, uint32_t to, const char *text, uint32_t n);
    // The offset where the control's line `line` (from 0) begins.
    uint32_t (*lineStart)(void *context, uint32_t line);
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
    uint32_t taken;   // rows taken
    int atEnd;        // the change ended at the control's end (the caret is there)
};

// One step toward the goal: at most one change of the control, of at most
// kFeedRows rows. viewRows: the rows the control's view holds.
TextFeedStep FeedTextControl(const TextRows &r, TextShown &shown, const TextControlOps &ops, TextFeedGoal goal,
                             int viewRows);

// Whether the control holds exactly the kept rows.
bool TextShowsAllRows(const TextRows &r, const TextShown &shown);
// The control's length in characters, by the record.
uint32_t TextShownLength(const TextShown &shown);
// Everything the control holds is to be let go (the rows were erased).
void LetShownTextGo(TextShown &shown);
// The control holds exactly the kept rows (they were taken from it).
void ShownAreAllRows(const TextRows &r, TextShown &shown);
