#include "error_report.h"

#include <math.h>

#include "error_box.h"

namespace {

// The plug-in's own texts: it links nothing of the main program.
const char kInvalidArgumentsText[] = "Invalid arguments in elliptic function";
const char kErrorCaption[] = "Error in Elliptic.dll";

} // namespace

double ReportInvalidArguments()
{
    ShowEllipticErrorBox(kInvalidArgumentsText, kErrorCaption);
    return HUGE_VAL;
}
