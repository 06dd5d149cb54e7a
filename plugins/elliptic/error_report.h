// The plug-in's answer to invalid arguments, the same from the integrals
// and from the functions built on them.
#pragma once

// Shows the invalid-arguments box and returns +infinity.
double ReportInvalidArguments();
