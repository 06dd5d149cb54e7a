/*
 * Reads and writes settings values through a SettingsStore of three function pointers, turning a
 * file index into a path first so that an unknown file reads defaults and writes nothing.
 * StoreReadString is the core reader: it reads into the shared gRawValue buffer, detects a cut
 * value, expands ":" paths for the shared file and copies the result into the caller's buffer. A
 * value that does not fit is reported and replaced by the default. Integers go through
 * ParseSettingInt, and texts are written through WriteTextValue so that characters the reader
 * strips survive. StoreReadOptions walks kOptionTable twice, reading the frame-placement entries
 * last because they consult gSavePosition.
 */
#include "settings_store.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "messages.h"
#include "platform.h"
#include "settings.h"
#include "string_ids.h"

namespace {

// Holds section and key names loaded by id, and formatted toolbar keys, with the terminator; every
// LoadKey caller passes an array of this size.
constexpr int kKeyTextSize = 64;
// The longest value the program reads (a font path may take 20,479
// characters) and the key-name list of a section.
constexpr int kSettingsTextSize = 20480;

// Two spare bytes: a value of the longest length must not look cut.
char gRawValue[kSettingsTextSize + 2];
// StoreEnumKeys fills this with NUL-separated names and one extra NUL at the end; a new
// enumeration overwrites the names of the previous one.
char gKeyNames[kSettingsTextSize];
// Points at the name StoreEnumKeys last returned; an empty string here marks the end of the list.
const char *gKeyCursor = gKeyNames;

// Null when the file is not known: reads then give defaults, writes nothing.
// (An empty name would make the profile calls use WIN.INI.)
const char *FilePath(int file) {
    // Checking the index first keeps gSettingsLocations.file from being read out of range.
    if (file != kSettingsUser && file != kSettingsShared) return nullptr;
    const char *path = gSettingsLocations.file[file];
    return path[0] ? path : nullptr;
}

void LoadKey(int id, char *key) {
    PlatformLoadString(id, key, kKeyTextSize);
}

// Copies text into buffer when it fits; else "" and -1.
int CopyIfFits(const char *text, char *buffer, int size) {
    size_t length = std::strlen(text);
    // With size 8, a 7-character text fits (8 bytes with its NUL) and an 8-character text is
    // refused.
    if (length >= static_cast<size_t>(size)) {
        buffer[0] = 0;
        return -1;
    }
    std::memcpy(buffer, text, length + 1);
    return static_cast<int>(length);
}

// "Problems" with its last letter replaced by the slot's digit.
void RecentProblemKey(const char *section, int slot, char *key) {
    // Slot 0 gives the digit '1', so keys are numbered from 1; an empty section leaves the key
    // empty.
    std::snprintf(key, kKeyTextSize, "%s", section);
    size_t length = std::strlen(key);
    if (length) key[length - 1] = static_cast<char>('1' + slot);
}

void ReadTextOption(const SettingsStore &store, const char *section, const OptionEntry &e) {
    char key[kKeyTextSize], def[kSettingsPathSize];
    LoadKey(e.keyId, key);
    def[0] = 0;
    // A zero defaultValue means an empty default.
    if (e.defaultValue) PlatformLoadString(e.defaultValue, def, sizeof def);
    StoreReadString(store, section, key, def, e.text, e.textSize, kSettingsUser, true);
}

// The profile reader strips white space (\v, \f and the DOS end-of-file
// Ctrl+Z among it) around a value and one pair of quotes (either kind)
// around what is left: a text that starts or ends with either is written in
// double quotes, so it reads back as it was.
bool NeedsQuotes(const char *text) {
    const size_t n = std::strlen(text);
    auto special = [](char c) {
        // The range from tab to carriage return covers \t, \n, \v, \f and \r.
        return c == ' ' || (c >= '\t' && c <= '\r') || c == 0x1A || c == '"' || c == '\'';
    };
    // An empty text needs no quotes.
    return n && (special(text[0]) || special(text[n - 1]));
}

}  // namespace

void WriteTextValue(const SettingsStore &store, const char *section, const char *key, const char *text, int file) {
    // A null text goes straight to the store, which deletes the key.
    if (!text || !NeedsQuotes(text)) {
        StoreWriteString(store, section, key, text, file);
        return;
    }
    // Static so the large buffer is not on the stack; the two extra bytes take the quotes.
    static char quoted[kSettingsTextSize + 2];
    std::snprintf(quoted, sizeof quoted, "\"%s\"", text);
    StoreWriteString(store, section, key, quoted, file);
}

int StoreReadString(const SettingsStore &store, const char *section, const char *key, const char *def,
                    char *buffer, int size, int file, bool expand) {
    // A size of 0 or less writes nothing to buffer, not even a terminator.
    if (size <= 0) return 0;
    const char *fallback = def ? def : "";
    const char *path = FilePath(file);
    int length = -1;
    // A value the profile call had to cut fills its buffer: too long for any.
    bool cut = false;
    // A null key reads the default rather than asking the store.
    if (path && key) {
        int n = store.readString(path, section, key, fallback, gRawValue, sizeof gRawValue);
        // The raw buffer has 20,482 bytes, so a return of 20,481 counts as cut, while 20,480 still
        // goes on to the copy.
        cut = n >= static_cast<int>(sizeof gRawValue) - 1;
    } else {
        // The default then passes through the same expansion and fit check as a value read from
        // the file.
        std::snprintf(gRawValue, sizeof gRawValue, "%s", fallback);
    }
    // A cut read skips the copy and keeps length at -1, so it is reported like a value that does
    // not fit.
    if (!cut) {
        // Only file 1 holds paths relative to the program folder.
        bool relative = expand && file == kSettingsShared && gRawValue[0] == ':';
        length = relative ? ExpandProgramFolder(gRawValue, gSettingsLocations.programFolder, buffer, size)
                          : CopyIfFits(gRawValue, buffer, size);
    }
    if (length < 0) {
        // The message shows size - 1, the most characters the buffer holds. If even the fallback
        // does not fit, buffer holds "" and 0 is returned.
        ShowErrorBoxFormatted(IDS_SETTING_TOO_LONG, key ? key : "", section ? section : "", size - 1);
        length = CopyIfFits(fallback, buffer, size);
        if (length < 0) length = 0;
    }
    return length;
}

int ParseSettingInt(const char *text, int def) {
    // Only empty text gives def: text made only of blanks, or only a sign, gives 0.
    if (!text[0]) return def;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
    const unsigned char *end = p + std::strlen(text);
    // Only the first 29 characters count, which matches the buffer that StoreReadInt passes.
    if (end - p > kSettingsIntTextSize - 1) end = p + kSettingsIntTextSize - 1;
    while (p < end && *p <= ' ') ++p;
    bool minus = false;
    // A '-' sets minus; a '+' is skipped.
    if (p < end && (*p == '+' || *p == '-')) minus = *p++ == '-';
    // "0b", "0o" and "0x" (lower case only) choose base 2, 8 and 16.
    uint32_t base = 10;
    // The prefix needs two characters left; "0x" alone leaves nothing to parse and gives 0.
    if (end - p >= 2 && p[0] == '0' && (p[1] == 'b' || p[1] == 'o' || p[1] == 'x')) {
        base = p[1] == 'b' ? 2 : p[1] == 'o' ? 8 : 16;
        p += 2;
    }
    uint32_t total = 0;
    for (; p < end; ++p) {
        // 99 is above every base, so any character that is not a digit or letter stops the loop.
        uint32_t digit = 99;
        if (*p >= '0' && *p <= '9') digit = *p - '0';
        else if (*p >= 'A' && *p <= 'Z') digit = *p - 'A' + 10;
        else if (*p >= 'a' && *p <= 'z') digit = *p - 'a' + 10;
        // A letter counts only when the base allows it: "0x1F" gives 1*16+15 = 31, while in base
        // 10 an 'a' (10) stops the loop.
        if (digit >= base) break;
        // Unsigned arithmetic wraps modulo 2^32 instead of overflowing.
        total = total * base + digit;
    }
    // The sign is applied to the unsigned total before conversion: "-5" gives 0u - 5, read back as
    // -5, and "4294967295" gives -1.
    return static_cast<int>(minus ? 0u - total : total);
}

int StoreReadInt(const SettingsStore &store, const char *section, const char *key, int def, int file) {
    const char *path = FilePath(file);
    if (!path || !key) return def;
    char text[kSettingsIntTextSize];
    // The empty default lets ParseSettingInt tell a missing key, which gives def, from a present
    // one.
    store.readString(path, section, key, "", text, sizeof text);
    return ParseSettingInt(text, def);
}

void StoreWriteString(const SettingsStore &store, const char *section, const char *key, const char *text,
                      int file) {
    // The store deletes the section for a null key and the key for a null text.
    if (const char *path = FilePath(file)) store.writeString(path, section, key, text);
}

const char *StoreEnumKeys(const SettingsStore &store, const char *section, int next, int file) {
    // At the end of the list the cursor stays on the final empty string, so further calls keep
    // returning "".
    if (next) {
        if (*gKeyCursor) gKeyCursor += std::strlen(gKeyCursor) + 1;
        return gKeyCursor;
    }
    // Two NULs make a valid empty list even when no read follows.
    gKeyNames[0] = gKeyNames[1] = 0;
    gKeyCursor = gKeyNames;
    const char *path = FilePath(file);
    if (!path) return gKeyCursor;
    int n = store.readKeys(path, section, gKeyNames, sizeof gKeyNames);
    // A list that did not fit ends in a cut name: drop it.
    if (n >= static_cast<int>(sizeof gKeyNames) - 2) {
        // Example: a list cut as "Key1\0Ke" walks last back to the start of "Ke"; the NUL put
        // there ends the list after Key1 with a double NUL.
        char *last = gKeyNames + n;
        while (last > gKeyNames && last[-1]) --last;
        *last = 0;
        ShowErrorBoxFormatted(IDS_SETTINGS_KEY_LIST_TOO_LONG, section, kSettingsTextSize);
    }
    return gKeyCursor;
}

int StoreGetOptionInt(const SettingsStore &store, int keyId, int def) {
    char section[kKeyTextSize], key[kKeyTextSize];
    LoadKey(IDS_SECTION_OPTIONS, section);
    LoadKey(keyId, key);
    return StoreReadInt(store, section, key, def, kSettingsUser);
}

void StoreWriteOptionInt(const SettingsStore &store, int keyId, int value) {
    char section[kKeyTextSize], key[kKeyTextSize], text[16];
    LoadKey(IDS_SECTION_OPTIONS, section);
    LoadKey(keyId, key);
    // 16 bytes hold any int in decimal, with its sign and NUL.
    std::snprintf(text, sizeof text, "%d", value);
    StoreWriteString(store, section, key, text, kSettingsUser);
}

void StoreReadOptions(const SettingsStore &store) {
    char section[kKeyTextSize];
    LoadKey(IDS_SECTION_OPTIONS, section);
    for (int i = 0; i < kOptionCount; ++i) {
        const OptionEntry &e = kOptionTable[i];
        // Entries marked kOptionNotRead keep their current values; frame-placement entries wait
        // for the second pass.
        if (e.flags & (kOptionNotRead | kOptionFramePlacement)) continue;
        // An integer entry flagged kOptionDefaultIsCurrent uses the variable's present value as
        // its default, so a missing key leaves the variable unchanged.
        if (e.text)
            ReadTextOption(store, section, e);
        else
            *e.value = StoreGetOptionInt(store, e.keyId, e.flags & kOptionDefaultIsCurrent ? *e.value : e.defaultValue);
    }
    // "Save position" is known now: without it the stored rectangle is
    // ignored and the frame starts at its default placement.
    for (int i = 0; i < kOptionCount; ++i) {
        const OptionEntry &e = kOptionTable[i];
        if (e.flags & kOptionFramePlacement)
            *e.value = gSavePosition ? StoreGetOptionInt(store, e.keyId, e.defaultValue) : e.defaultValue;
    }
    StoreReadRecentProblems(store);
    StoreReadToolbarLayouts(store);
    StoreReadEscapeSequences(store);
}

void StoreWriteOptions(const SettingsStore &store) {
    char section[kKeyTextSize], key[kKeyTextSize];
    LoadKey(IDS_SECTION_OPTIONS, section);
    for (int i = 0; i < kOptionCount; ++i) {
        const OptionEntry &e = kOptionTable[i];
        // Text entries are written quoted where needed and integers in decimal, both to the user
        // file.
        if (e.flags & kOptionNotWritten) continue;
        if (e.text) {
            LoadKey(e.keyId, key);
            WriteTextValue(store, section, key, e.text, kSettingsUser);
        } else {
            StoreWriteOptionInt(store, e.keyId, *e.value);
        }
    }
}

void StoreReadCheckPrevious(const SettingsStore &store) {
    // FindOption must find this key, because its result is dereferenced for the default.
    gCheckPrevious = StoreGetOptionInt(store, IDS_KEY_CHECK_PREVIOUS, FindOption(IDS_KEY_CHECK_PREVIOUS)->defaultValue);
}

void StoreReadDcAndFpu(const SettingsStore &store) {
    gOwnDc = StoreGetOptionInt(store, IDS_KEY_OWN_DC, FindOption(IDS_KEY_OWN_DC)->defaultValue);
    // gControl87 keeps its current value when the key is missing.
    gControl87 = StoreGetOptionInt(store, IDS_KEY_CONTROL_87, gControl87);
}

void StoreReadRecentProblems(const SettingsStore &store) {
    char section[kKeyTextSize], key[kKeyTextSize];
    LoadKey(IDS_SECTION_PROBLEMS, section);
    // Entries are packed to the front: a slot read as empty leaves the count unchanged, so the
    // next slot reads into the same entry. Example: slots 1 and 3 set with slot 2 empty give
    // entries 0 and 1.
    gRecentProblemCount = 0;
    for (int slot = 0; slot < kRecentProblemMax; ++slot) {
        RecentProblemKey(section, slot, key);
        char *entry = gRecentProblems[gRecentProblemCount];
        // A value too long for kRecentPathSize falls back to "", so it is dropped like an empty
        // slot.
        if (StoreReadString(store, section, key, "", entry, kRecentPathSize, kSettingsUser, true) > 0)
            ++gRecentProblemCount;
    }
    // Clears entries past the count, including one that holds an uncounted read.
    for (int i = gRecentProblemCount; i < kRecentProblemMax; ++i) gRecentProblems[i][0] = 0;
}

void StoreWriteRecentProblems(const SettingsStore &store) {
    char section[kKeyTextSize], key[kKeyTextSize];
    LoadKey(IDS_SECTION_PROBLEMS, section);
    for (int slot = 0; slot < kRecentProblemMax; ++slot) {
        RecentProblemKey(section, slot, key);
        // Every slot is written; slots past the count get "", which the reader skips.
        WriteTextValue(store, section, key, slot < gRecentProblemCount ? gRecentProblems[slot] : "", kSettingsUser);
    }
}

void StoreReadToolbarLayouts(const SettingsStore &store) {
    char section[kKeyTextSize], format[kKeyTextSize], key[kKeyTextSize];
    LoadKey(IDS_SECTION_OPTIONS, section);
    LoadKey(IDS_KEY_TOOLBAR, format);
    for (int i = 0; i < kToolbarCount; ++i) {
        // The loaded key text is a printf format that takes the toolbar index.
        std::snprintf(key, sizeof key, format, i);
        StoreReadString(store, section, key, kDefaultToolbarLayouts[i], gToolbarLayouts[i], kToolbarLayoutSize,
                        kSettingsUser, true);
    }
}

void StoreWriteToolbarLayouts(const SettingsStore &store) {
    char section[kKeyTextSize], format[kKeyTextSize], key[kKeyTextSize];
    LoadKey(IDS_SECTION_OPTIONS, section);
    LoadKey(IDS_KEY_TOOLBAR, format);
    for (int i = 0; i < kToolbarCount; ++i) {
        std::snprintf(key, sizeof key, format, i);
        WriteTextValue(store, section, key, gToolbarLayouts[i], kSettingsUser);
    }
}

void StoreReadEscapeSequences(const SettingsStore &store) {
    char section[kKeyTextSize], key[16], def[kEscapeMacroTextSize];
    LoadKey(IDS_SECTION_MACROS, section);
    for (EscapeMacro &m : gEscapeMacros) {
        // The key is the macro character's code in decimal, read as unsigned so that codes above
        // 127 stay positive.
        std::snprintf(key, sizeof key, "%d", static_cast<unsigned char>(m.character));
        // The current text is copied first because m.text is also the output buffer, and the
        // default must not be read from the buffer being written.
        std::memcpy(def, m.text, sizeof def);
        // Macro texts are not paths: a leading ":" stays as written.
        StoreReadString(store, section, key, def, m.text, sizeof m.text, kSettingsShared, false);
    }
}

void StoreWriteEscapeSequences(const SettingsStore &store) {
    char section[kKeyTextSize], key[16];
    LoadKey(IDS_SECTION_MACROS, section);
    for (const EscapeMacro &m : gEscapeMacros) {
        std::snprintf(key, sizeof key, "%d", static_cast<unsigned char>(m.character));
        // Macros go to the shared file, the same file they are read from.
        WriteTextValue(store, section, key, m.text, kSettingsShared);
    }
}
