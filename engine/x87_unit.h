// The x87 unit's own registers, read and reset with its own instructions;
// nothing here knows of evaluations or messages, so that every part that
// abandons a computation can leave the unit clean.
#pragma once

unsigned ReadFpuControlWord();
unsigned ReadFpuStatusWord();

// Leaves the x87 unit clean after a computation was abandoned half way: an
// empty register stack (a jump out of an expression leaves its operands
// there, and eight of them make the next push fault) and no pending
// exception; the control word stays as it was.
void ResetFpuUnit();
