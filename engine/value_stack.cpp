#include "value_stack.h"

// Allocated and reset by the workspace (AllocValueStack, ResetValueStack).
ValueStack gValueStack;
