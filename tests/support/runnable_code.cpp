/*
 * Copies code bytes into fresh writable pages, then switches them to read-and-execute, so they are
 * never writable and executable at once; on failure the pages are released and nullptr returned.
 */
#include "runnable_code.h"

#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

void *AllocateRunnableCodeForTests(const void *bytes, unsigned size) {
#ifdef _WIN32
    void *code = VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!code) return nullptr;
    std::memcpy(code, bytes, size);
    DWORD old;
    if (!VirtualProtect(code, size, PAGE_EXECUTE_READ, &old)) {
        VirtualFree(code, 0, MEM_RELEASE);
        return nullptr;
    }
    return code;
#else
    void *code = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (code == MAP_FAILED) return nullptr;
    std::memcpy(code, bytes, size);
    if (mprotect(code, size, PROT_READ | PROT_EXEC) != 0) {
        munmap(code, size);
        return nullptr;
    }
    return code;
#endif
}

void FreeRunnableCodeForTests(void *code, unsigned size) {
#ifdef _WIN32
    (void)size;
    // MEM_RELEASE takes size 0 and frees the whole allocation, so size matters only to munmap.
    VirtualFree(code, 0, MEM_RELEASE);
#else
    munmap(code, size);
#endif
}
