// The dialogs behind the platform's channel and input entries; each answers
// as its Platform function does.
#pragma once
#include "platform.h"

int ShowChannelDialog(ChannelDialogRequest *request);
int ShowInputValueDialog(const char *prompt, double *value);
