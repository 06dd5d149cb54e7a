/*
 * Forwards each portable call to the matching entry of gPlatformHost, and takes a fixed answer
 * when that entry is null. Boxes and code memory then give 0 or null, the dialogs kIdCancel, and
 * strings come back empty. Being a global, gPlatformHost starts zeroed, so until a host is
 * installed every call takes its fallback.
 */
#include "platform.h"

PlatformHost gPlatformHost;

int PlatformMessageBox(const char *text, const char *caption, unsigned style, int helpId) {
    return gPlatformHost.messageBox ? gPlatformHost.messageBox(text, caption, style, helpId) : 0;
}

void PlatformPumpMessages() {
    if (gPlatformHost.pumpMessages) gPlatformHost.pumpMessages();
}

void PlatformSetChoiceState(RunChoice choice, bool enabled) {
    if (gPlatformHost.setChoiceState) gPlatformHost.setChoiceState(choice, enabled);
}

int PlatformMemoryExhausted() { return gPlatformHost.memoryExhausted ? gPlatformHost.memoryExhausted() : 0; }

int PlatformLoadString(int id, char *buffer, int size) {
    if (gPlatformHost.loadString) return gPlatformHost.loadString(id, buffer, size);
    // The buffer is terminated even without a host, so callers always read a string.
    if (size > 0) buffer[0] = 0;
    return 0;
}

int PlatformCompilerErrorDialog(CompilerErrorRequest *request) {
    // Without an entry the dialog reads as if the user had cancelled.
    return gPlatformHost.compilerErrorDialog ? gPlatformHost.compilerErrorDialog(request) : kIdCancel;
}

int PlatformChannelDialog(ChannelDialogRequest *request) {
    return gPlatformHost.channelDialog ? gPlatformHost.channelDialog(request) : kIdCancel;
}

int PlatformInputDialog(const char *prompt, double *value) {
    return gPlatformHost.inputDialog ? gPlatformHost.inputDialog(prompt, value) : kIdCancel;
}

void *PlatformAllocateCode(const void *bytes, unsigned size) {
    return gPlatformHost.allocateCode ? gPlatformHost.allocateCode(bytes, size) : nullptr;
}

void PlatformFreeCode(void *code, unsigned size) {
    // A null code pointer, as PlatformAllocateCode returns with no entry, calls nothing.
    if (code && gPlatformHost.freeCode) gPlatformHost.freeCode(code, size);
}
