// What a text window does with the points of a run: one line per output
// point from its column expressions and formats, optional Poincare sections,
// and a copy to a text or binary point-data file. Portable: the rows go to
// the window's own buffer (TextWindowState::rows), from which the Win32 side
// feeds the rich-edit control in batches; tests read the buffer.
#pragma once
#include "run_host.h"  // RunPoint
#include "text_window_state.h"

// The window whose record is being served.
extern TextWindowState *gCurrentText;

// What the host does beside the rows; either entry may be null.
struct TextWindowControl {
    // Tells the user once that the window let its oldest rows go for want
    // of room.
    void (*rowsDropped)(WindowId control);
    // The user changed the control's text (rows.controlEdited): the rows
    // take it up, and the flag is cleared, before the next row joins them.
    void (*takeEditedText)(TextWindowState *s);
    // Rows were let go (for "Lines" or for room): the control may hold
    // rows no longer kept.
    void (*rowsLetGo)(TextWindowState *s);
};
extern TextWindowControl gTextWindowControl;

// The most a text window holds, whatever its "Lines": 4 MiB of characters
// (some 93,000 rows of 45 characters, far more than a person reads through
// in a window) and 131,072 rows (a rich-edit control spends a few hundred
// bytes on each row, so that short rows cannot fill the program's memory).
// A row beyond either makes the oldest rows go (a quarter of them at a
// time); the output file still gets every row.
constexpr int kTextWindowBudget = 4194304;
constexpr int kTextWindowRowBudget = 131072;
extern int gTextWindowBudget;  // kTextWindowBudget; tests set less

// Bytes of one output line, its terminating zero included.
constexpr int kTextLineSize = 20480;

// The per-point procedures; first = 1 at the start of a trajectory. 0 to go
// on; negative stops the run: -1 a bad format or an overlong line, r - 3 when
// the integrator could not give the state at a section crossing.
int AddTextWindowOdePoint(TextWindowState *s, const RunPoint &point);
int AddTextWindowMapPoint(TextWindowState *s, const RunPoint &point);

// close = 0 at the start of a run (opens the output file when Capture is on),
// 1 at its end (closes it).
void TextWindowRunEnumProc(TextWindowState *s, int close);

// A column format is safe when it holds exactly one floating conversion of a
// double (flags, width and precision of at most three digits each) and
// otherwise only "%%". Checked after the escapes are decoded. A histogram
// line may have two.
int IsTextColumnFormatSafe(const char *format);

void OutputTextWindowLine(TextWindowState *s, const char *line);
void AppendTextWindowLine(TextWindowState *s, const char *line);
void WriteTextWindowBinary(TextWindowState *s, double value);
// The histogram of a map's first column, one line per bin (position and
// density, printed with the first format); 0, or negative to stop the run.
int WriteHistogram(TextWindowState *s);
