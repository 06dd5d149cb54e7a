/*
 * Defines the storage for every setting in VR_PROBLEM_SETTINGS, checks each entry at compile time,
 * and resets them all to new-problem values from that same list.
 */
#include "problem_settings.h"

#include "memory.h"

// Each entry becomes a global of its kind's type, holding its listed initial value.
#define VR_DEFINE_SETTING(id, variable, kind, initial, choices) ProblemValueType<kind>::Type variable = initial;
VR_PROBLEM_SETTINGS(VR_DEFINE_SETTING)
#undef VR_DEFINE_SETTING
// An initial value its variable can hold; a choice's among its values.
#define VR_CHECK_SETTING(id, variable, kind, initial, choices)                                    \
    static_assert(static_cast<ProblemValueType<kind>::Type>(initial) == (initial), #variable);   \
    static_assert(kind != kValueChoice || ((initial) >= 0 && (initial) < (choices)), #variable); \
    static_assert((kind == kValueChoice) == ((choices) > 0), #variable);
VR_PROBLEM_SETTINGS(VR_CHECK_SETTING)
#undef VR_CHECK_SETTING

char *gMathematicaInit;
char *gProjectNotes;
int gProblemChanged;
int gAskForProblemName;
int gProblemReadInPart;

// Compares addresses in a linear scan, so only a variable listed in kProblemSettings is found.
const ProblemSetting *FindProblemSetting(const void *cell) {
    for (const ProblemSetting &s : kProblemSettings)
        if (s.cell == cell) return &s;
    return nullptr;
}

void ResetProblemSettings() {
// Reassigns the same listed initial values used at definition, so a reset problem matches a new
// one.
#define VR_RESET_SETTING(id, variable, kind, initial, choices) variable = initial;
    VR_PROBLEM_SETTINGS(VR_RESET_SETTING)
#undef VR_RESET_SETTING
    FreeAndNull(gMathematicaInit);
    FreeAndNull(gProjectNotes);
}
