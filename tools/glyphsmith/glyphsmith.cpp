// Glyphsmith's program-wide values, apart from the windows that use them.
#include "glyphsmith.h"

std::string gStartupFontPath;
RecentFonts gRecentFonts;
CharWindowSettings gCharWindowDefaults;
FChar gCharClipboard;
const char kRegistryPath[] = "Software\\Quorvale\\Glyphsmith";
bool (*gAskFontFileOverride)(bool save, std::string &path) = nullptr;
MainForm *gMainForm = nullptr;
const char kFontClassName[] = "GlyphsmithFont";
const char kCharClassName[] = "GlyphsmithChar";

ChildFrameHooks gChildFrame;
