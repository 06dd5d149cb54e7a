// The font list of a new installation: the stroke fonts shipped beside the
// program, so that texts, axis labels and value tables are drawn without
// any set-up.
#pragma once

// How many fonts the default list gives: the program's own texts use fonts
// 0 (texts), 2 (the tables' values) and 4 (axis captions), and the list is
// read by position.
constexpr int kDefaultFontCount = 5;

// Entry n of the default list: its key and the shipped file, beside the
// program. Font 2 is the plain design without the glyph of code 92, which
// the value tables put before every number.
struct DefaultFont {
    const char *key;
    const char *file;
};
extern const DefaultFont kDefaultFonts[kDefaultFontCount];

// When the shared settings file has no section "Font files" at all, writes
// the default list into it; a list the file holds, even an empty one, stays
// as it is. The entries name the file relative to the program folder (":")
// when the settings file lies beside the program, else by its full path,
// since only that file resolves ":".
void SeedDefaultFontList();
