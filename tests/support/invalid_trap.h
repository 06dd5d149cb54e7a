// Runs a piece of work with the x87's invalid-operation exception unmasked,
// as the options' default control word runs a problem, and tells whether it
// trapped. An ordered compare of a NaN (fcomi) traps there, where under the
// masked word that tests otherwise run with it only sets a flag.
//
// A trap is taken as the program takes it: inside a recovery point that the
// work set (a run, a drawing), the "Invalid operation" message and a jump to
// that point, so that the work ends through its own end; elsewhere the work
// is left at once. Either way the case fails alone, not the whole program.
#pragma once
#include <csetjmp>
#include <csignal>

#ifndef _WIN32
#include <ucontext.h>
#endif

#include "eval_errors.h"
#include "fpu_faults.h"

namespace invalid_trap_detail {

#ifdef _WIN32
using JumpBuffer = jmp_buf;
#define VR_TRAP_SETJMP(where) setjmp(where)
#define VR_TRAP_LONGJMP(where) longjmp(where, 1)
#else
using JumpBuffer = sigjmp_buf;
#define VR_TRAP_SETJMP(where) sigsetjmp(where, 1)
#define VR_TRAP_LONGJMP(where) siglongjmp(where, 1)
#endif

struct State {
    JumpBuffer landing;
    int depth;            // recovery points set when the work began
    unsigned short word;  // the trapping control word
    volatile int trapped;
};
inline State &Current() {
    static State state;
    return state;
}

constexpr int kInvalidSubcode = 129;  // FloatingPointSubcode of an invalid operation

inline void LoadControlWord(unsigned short word) { __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(word) : "memory"); }

// Only the invalid operation is unmasked here, so every x87 fault is one.
[[noreturn]] inline void Landing() {
    // The faulting code's operands are still on the register stack.
    __asm__ volatile("fninit" : : : "memory");
    State &s = Current();
    LoadControlWord(s.word);
    s.trapped = 1;
    if (EvalRecoveryDepth() > s.depth) OnFloatingPointSignal(SIGFPE, kInvalidSubcode);
    VR_TRAP_LONGJMP(s.landing);
}

#ifdef _WIN32
// The runtime's exception filter calls the C signal on the faulting thread,
// having set the signal back to its default first.
inline void OnTrap(int) {
    std::signal(SIGFPE, OnTrap);
    Landing();
}
#else
// Resumes the thread in Landing as if called from the faulting instruction,
// with no exception pending: instrumented code run inside the handler itself
// trips the address sanitizer under the emulator.
__attribute__((no_sanitize("address", "undefined"))) inline void OnTrap(int, siginfo_t *, void *context) {
    mcontext_t &m = static_cast<ucontext_t *>(context)->uc_mcontext;
    if (m.fpregs) m.fpregs->sw &= ~0x80FFul;  // busy, summary, stack fault, exception flags
    unsigned long sp = (static_cast<unsigned long>(m.gregs[REG_ESP]) - 64) & ~15ul;
    sp -= sizeof(unsigned long);
    *reinterpret_cast<unsigned long *>(sp) = static_cast<unsigned long>(m.gregs[REG_EIP]);
    m.gregs[REG_ESP] = static_cast<greg_t>(sp);
    m.gregs[REG_EIP] = static_cast<greg_t>(reinterpret_cast<unsigned long>(&Landing));
}
#endif

}  // namespace invalid_trap_detail

// True when work trapped on an invalid operation. The other exceptions keep
// the masks they have; the control word is put back either way.
template <class Work>
bool TrapsOnInvalid(Work work) {
    using namespace invalid_trap_detail;
    State &s = Current();
    unsigned short saved;
    __asm__ volatile("fnstcw %0" : "=m"(saved));
    s.word = static_cast<unsigned short>(saved & ~1u);
    s.depth = EvalRecoveryDepth();
    s.trapped = 0;
#ifdef _WIN32
    void (*previous)(int) = std::signal(SIGFPE, OnTrap);
#else
    struct sigaction action = {}, previous;
    action.sa_sigaction = OnTrap;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGFPE, &action, &previous);
#endif
    if (VR_TRAP_SETJMP(s.landing) == 0) {
        LoadControlWord(s.word);
        work();
        FpuWait();  // a pending exception of the last instruction is raised by the next
    }
    LoadControlWord(saved);
#ifdef _WIN32
    std::signal(SIGFPE, previous);
#else
    sigaction(SIGFPE, &previous, nullptr);
#endif
    return s.trapped != 0;
}
