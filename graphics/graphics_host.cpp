/*
 * Runs drawing work under the host's fault guard when one is installed, otherwise under a plain
 * evaluation recovery point.
 */
#include "graphics_host.h"

#include "eval_errors.h"

GraphicsHost gGraphicsHost;

int RunDrawingFaultGuarded(void (*work)(void *), void *context) {
    if (gGraphicsHost.drawingFaultGuard) return gGraphicsHost.drawingFaultGuard(work, context);
    EvalRecovery r;
    BeginEvalRecovery(&r);
    const int jumped = VR_SETJMP(gEvalJmpBuf);
    if (jumped == 0) work(context);
    EndEvalRecovery(&r);
    return jumped;
}
