#include "x87_unit.h"

unsigned ReadFpuControlWord() {
    unsigned short w;
    __asm__ volatile("fnstcw %0" : "=m"(w) : : "memory");
    return w;
}

unsigned ReadFpuStatusWord() {
    unsigned short w;
    __asm__ volatile("fnstsw %0" : "=m"(w) : : "memory");
    return w;
}

void ResetFpuUnit() {
    const unsigned short word = static_cast<unsigned short>(ReadFpuControlWord());
    __asm__ volatile("fninit\n\tfldcw %0" : : "m"(word) : "memory");
}
