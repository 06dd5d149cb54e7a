// Runnable memory for the platforms of tests and benchmarks, as the
// program's own platform gives it.
#pragma once

void *AllocateRunnableCodeForTests(const void *bytes, unsigned size);
void FreeRunnableCodeForTests(void *code, unsigned size);
