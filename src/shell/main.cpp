/*
 * Hands the command line to runProgram and returns its exit code.
 */
#include "shell/run.h"

int main(int argc, char** argv) { return rvx::runProgram(argc, argv); }
