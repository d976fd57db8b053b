// The transcendental functions core computes with, giving the same bits in
// the native and the WebAssembly build.
//
// Each C library rounds sin, cos, atan2, … its own way in the last place:
// glibc's sin(4π/3) is -0.8660254037844384 natively where the module's C
// library (musl) gives -0.8660254037844385, so shapes, symmetry copies and
// files differed in their last digit between the two builds. These are the
// module's own functions, compiled into both builds, so the module's answers
// (which the case tables and the interface see) stay as they were: the trig
// functions are fdlibm's algorithms as revised in FreeBSD's msun, exp and pow
// Arm's optimized routines, hypot musl's. The functions of <cmath> that are
// exact by IEEE 754 (sqrt, floor, ceil, trunc, fmod, round, …) need no copy.
//
// JavaScript engines round their Math functions as they please: Node's
// Math.sin and Math.cos give the other last bit at about one argument in a
// hundred, its exp and pow at one in seventeen, its hypot at one in five, so
// nothing in core may expect an engine's bits. scripts/check-js-math.sh
// compares these functions with the module's C library over millions of
// arguments (and reports Node's differences with TSR_JS_MATH_NODE=1).
//
//   const Point onCircle{r * jsCos(angle), r * jsSin(angle)};
//   const double heading = jsAtan2(d.y, d.x) * 180 / std::numbers::pi;
#pragma once

namespace tsr {

double jsSin(double x);
double jsCos(double x);
double jsTan(double x);
double jsAtan(double x);
double jsAtan2(double y, double x);
double jsAcos(double x);
double jsExp(double x);
double jsPow(double x, double y);
double jsHypot(double x, double y);

}  // namespace tsr
