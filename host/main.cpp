/*
 * Hands the process to tsr::run, which carries the whole program.
 */
#include "lib/startup.h"

int main() { tsr::run(); }
