// Carlson's symmetric elliptic integrals, on which the plug-in's functions
// are built.
#pragma once

// Arguments outside their limits report invalid arguments. R_C with y < 0
// and R_J with p <= 0 give the principal value.
double CarlsonRC(double x, double y);
double CarlsonRD(double x, double y, double z);
double CarlsonRF(double x, double y, double z);
double CarlsonRJ(double x, double y, double z, double p);
