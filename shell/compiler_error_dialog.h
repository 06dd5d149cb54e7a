// The dialog behind the platform's compiler-error entry; it answers as its
// Platform function does.
#pragma once
#include "platform.h"

int ShowCompilerErrorDialog(CompilerErrorRequest *request);
