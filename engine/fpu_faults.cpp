#include "fpu_faults.h"

#include <csignal>
#include <cstdio>

#include "eval_errors.h"
#include "messages.h"
#include "platform.h"
#include "settings.h"
#include "string_ids.h"

namespace {

constexpr unsigned kExceptionMasks = 0x3F;
constexpr unsigned kPrecision64 = 0x300;
constexpr unsigned kControlFieldMask = 0x33F;  // exception masks and precision
constexpr int kSubcodeBase = 10146;

void LoadFpuControlWord(unsigned word) {
    unsigned short w = static_cast<unsigned short>(word);
    __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(w) : "memory");
}

// Copies id's text: the shared resource buffer is reused by the box itself.
void ShowFloatingPointMessage() {
    char text[kMessageBufferSize];
    std::snprintf(text, sizeof text, "%s", LoadTextResource(gLastStringId));
    char caption[kMessageBufferSize];
    std::snprintf(caption, sizeof caption, "%s", LoadTextResource(IDS_FLOATING_POINT_EXCEPTION));
    ShowMessageBox(text, caption, kMbOk | kMbIconError);
}

[[noreturn]] void AbortWithMessage(int id) {
    gLastStringId = id;
    char text[kMessageBufferSize];
    std::snprintf(text, sizeof text, "%s", LoadTextResource(id));
    AbortEvaluation(text, kAbortFloatingPoint);
}

}  // namespace

FpuHold gFpuHold;
int gFpuHoldAllowed = 1;

void ApplyFpuOptions() {
    // Whatever the run held, the unit now has the options' word.
    gFpuHold.masked = 0;
    gFpuHold.deferred = 0;
    unsigned word = ReadFpuControlWord();
    word = (word & ~kControlFieldMask) | ((static_cast<unsigned>(gControl87) | kPrecision64) & kControlFieldMask);
    if (gMask87) word |= kExceptionMasks;
    LoadFpuControlWord(word);
}

void CheckFpuStatus() {
    unsigned short status;
    __asm__ volatile("fnstsw %0\n\tfnclex" : "=m"(status) : : "memory");
    static const struct {
        unsigned bit;
        int id;
    } kOrder[] = {
        {0x01, IDS_FPE_INVALID_OPERATION},
        {0x04, IDS_FPE_DIVISION_BY_ZERO},
        {0x08, IDS_FPE_OVERFLOW},
        {0x10, IDS_FPE_UNDERFLOW},
    };
    for (const auto &o : kOrder)
        if (status & o.bit) AbortWithMessage(o.id);
}

void OnFloatingPointSignal(int, int subcode) {
    // Nothing to reinstall: the Win32 route stays in place, and the host tree
    // never takes the signal.
    AbortWithMessage(kSubcodeBase + subcode);
}

int FloatingPointSubcode(unsigned long code) {
    switch (code) {
    case 0xC000008DUL: return 130;  // denormal operand
    case 0xC000008EUL: return 131;  // float divide by zero
    case 0xC000008FUL: return 134;  // inexact result
    case 0xC0000090UL: return 129;  // invalid operation
    case 0xC0000091UL: return 132;  // float overflow
    case 0xC0000092UL: return 135;  // float stack check
    case 0xC0000093UL: return 133;  // float underflow
    case 0xC0000094UL: return 127;  // integer divide by zero
    case 0xC0000095UL: return 126;  // integer overflow
    default: return 0;
    }
}

int MapExceptionCode(unsigned long code) {
    int id = 0;
    switch (code) {
    case 0xC000008DUL: id = IDS_FPE_DENORMAL_OPERAND; break;
    case 0xC000008EUL: id = IDS_FPE_DIVISION_BY_ZERO; break;
    case 0xC000008FUL: id = IDS_FPE_INEXACT_RESULT; break;
    case 0xC0000090UL: id = IDS_FPE_INVALID_OPERATION; break;
    case 0xC0000091UL: id = IDS_OVERFLOW_RANGE_ERROR; break;
    case 0xC0000092UL: id = IDS_FPE_STACK_FAULT; break;
    case 0xC0000093UL: id = IDS_FPE_UNDERFLOW; break;
    case 0xC0000094UL: id = IDS_FPE_INTEGER_DIVISION_BY_ZERO; break;
    case 0xC0000095UL: id = IDS_FPE_INTEGER_OVERFLOW; break;
    default: return 0;
    }
    gLastStringId = id;
    return 1;
}

void RecoverFromFpException() {
    __asm__ volatile("fninit" : : : "memory");
    ApplyFpuOptions();
    gEvaluating = 0;
    RunEvalAbortHooks();
    ShowFloatingPointMessage();
}

void BeginFpuHold() {
    gFpuHold = FpuHold{};
    gFpuHold.active = gFpuHoldAllowed;
}

void EndFpuHold() {
    if (gFpuHold.masked) {
        // Flags raised after the last look are let go with the hold, as the
        // run's end would have let them go unraised.
        LoadFpuControlWord(gFpuHold.word);
        ++gFpuHold.loads;
    }
    gFpuHold.active = 0;
    gFpuHold.masked = 0;
    gFpuHold.deferred = 0;
}

void HoldFpuMasked(unsigned control) {
    gFpuHold.word = static_cast<unsigned short>(control);
    gFpuHold.masked = 1;
    ++gFpuHold.loads;
    // No fnclex: a flag pending under the trapping word is found by the
    // evaluation's look at the status word, as its trap would have been.
    const unsigned short masked = static_cast<unsigned short>(control | kExceptionMasks);
    __asm__ volatile("fldcw %0" : : "m"(masked) : "memory");
}

void ReleaseFpuHoldForRetry() {
    if (!gFpuHold.masked) return;
    gFpuHold.masked = 0;
    ++gFpuHold.loads;
    LoadFpuControlWord(gFpuHold.word);
}

void ReleaseFpuHold() {
    const unsigned flags = HeldFpuFlags();
    ReleaseFpuHoldForRetry();
    if (flags) RaiseFpuFlags(flags);
}

void RaiseFpuFlags(unsigned flags) {
    // The order in which the system names an x87 fault by its status word.
    static const struct {
        unsigned bit;
        unsigned long code;
    } kOrder[] = {
        {0x01, 0xC0000090UL}, {0x02, 0xC000008DUL}, {0x04, 0xC000008EUL},
        {0x08, 0xC0000091UL}, {0x10, 0xC0000093UL}, {0x20, 0xC000008FUL},
    };
    unsigned long code = 0xC000008FUL;
    for (const auto &o : kOrder)
        if (flags & o.bit) {
            code = o.code;
            break;
        }
    // As the trap's own landing: the unit reset to the options' word.
    __asm__ volatile("fninit" : : : "memory");
    ApplyFpuOptions();
    OnFloatingPointSignal(SIGFPE, FloatingPointSubcode(code));
}

#if !defined(_WIN32)
void InstallFloatingPointHandler() {}
void RemoveFloatingPointHandler() {}
#endif
