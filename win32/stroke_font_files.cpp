// Which file holds stroke font n: the (n+1)-th entry of section "Font files"
// of the shared settings file, in the order the file lists them.
#include "stroke_font_files.h"

#include <cstdio>

#include "settings_files.h"
#include "stroke_font_table.h"

const DefaultFont kDefaultFonts[kDefaultFontCount] = {
    {"Plain 0", "Plain.ft"}, {"Plain 1", "Plain.ft"}, {"Tables 2", "Tables.ft"},
    {"Plain 3", "Plain.ft"}, {"Plain 4", "Plain.ft"},
};

namespace {

const char kFontFilesSection[] = "Font files";
// A path of at most 20,479 characters; longer values are refused by the
// settings reader with its own message.
constexpr int kFontPathSize = 20480;
char gFontPath[kFontPathSize];

}  // namespace

int LoadStrokeFont(int n) {
    if (n < 0 || n >= kStrokeFontCount) return 0;
    if (!AllocStrokeFontTable()) return 0;
    const char *key = EnumSettingsKeys(kFontFilesSection, 0, kSettingsShared);
    for (int i = 0; i < n && *key; ++i) key = EnumSettingsKeys(kFontFilesSection, 1, kSettingsShared);
    if (!*key) {
        // Fewer fonts listed: nothing to load and nothing to say, ever again.
        gStrokeFontTable->loadAttempted[n] = 1;
        return 1;
    }
    // key lives in the enumeration's buffer, which reading a value leaves alone.
    ReadSettingString(kFontFilesSection, key, "", gFontPath, sizeof gFontPath, kSettingsShared);
    return LoadStrokeFontFile(n, gFontPath);
}

void SeedDefaultFontList() {
    if (!gSettingsLocations.file[kSettingsShared][0] || SettingsSectionExists(kFontFilesSection, kSettingsShared))
        return;
    // ":" resolves to the program's folder once the files are chosen; before
    // that only a full path names the fonts.
    const char *folder = gSettingsLocations.programFolder[0] ? ":" : ProgramFolder();
    if (!folder) return;
    // Every path first: a list is written whole or not at all.
    char paths[kDefaultFontCount][kSettingsPathSize];
    for (int n = 0; n < kDefaultFontCount; ++n)
        if (std::snprintf(paths[n], kSettingsPathSize, "%s%s", folder, kDefaultFonts[n].file) >= kSettingsPathSize)
            return;
    for (int n = 0; n < kDefaultFontCount; ++n)
        WriteSettingString(kFontFilesSection, kDefaultFonts[n].key, paths[n], kSettingsShared);
}
