/*
 * Defines the four extension list kinds and the list edits of the extension-lists dialog. It
 * checks that names can be stored as settings-file keys, finds the first entry that can't be
 * stored, and moves or removes entries by index, returning the new selection.
 */
#include "extension_list_logic.h"

#include <utility>

#include "string_ids.h"

const ExtensionKind kExtensionKinds[4] = {
    {"Code libraries", "Code help", IDS_EXTENSIONS_CODE_CAPTION, IDS_EXTENSIONS_DLL_BUTTON, kLibraryChooser},
    {"Math libraries", "Math help", IDS_EXTENSIONS_MATH_CAPTION, IDS_EXTENSIONS_DLL_BUTTON, kLibraryChooser},
    {"Plotter drivers", "Plotter help", IDS_EXTENSIONS_PLOTTER_CAPTION, IDS_EXTENSIONS_DRV_BUTTON, kDriverChooser},
    {"Font files", "Font help", IDS_EXTENSIONS_FONT_CAPTION, IDS_EXTENSIONS_FONT_BUTTON, kFontChooser},
};

bool IsStorableExtensionName(const std::string &name) {
    if (name.empty() || name[0] == ';' || name[0] == '[') return false;
    // The name is the key: the profile reader strips these around a key,
    // and a value's quotes do not help there.
    auto stripped = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r') || c == 0x1A; };
    if (stripped(name.front()) || stripped(name.back())) return false;
    return name.find('=') == std::string::npos;
}

int FirstBadExtensionEntry(const std::vector<ExtensionEntry> &entries) {
    for (size_t i = 0; i < entries.size(); ++i)
        if (!IsStorableExtensionName(entries[i].name) || entries[i].file.empty()) return static_cast<int>(i);
    return -1;
}

int MoveExtensionEntry(std::vector<ExtensionEntry> &entries, int selected, int step) {
    const int count = static_cast<int>(entries.size());
    const int target = selected + step;
    // Both the selection and its neighbour must lie inside the list; for example, Up at index 0
    // returns -1.
    if (selected < 0 || selected >= count || target < 0 || target >= count) return -1;
    std::swap(entries[selected], entries[target]);
    return target;
}

int RemoveExtensionEntry(std::vector<ExtensionEntry> &entries, int selected) {
    const int count = static_cast<int>(entries.size());
    if (selected < 0 || selected >= count) return -2;
    entries.erase(entries.begin() + selected);
    // Removing index 2 of 3 returns 1, the new last entry; removing the only entry returns -1
    // (count 1 gives -1).
    return selected < count - 1 ? selected : count - 2;
}
