// The program from its command line to its exit code.
#pragma once

namespace rvx {

int runProgram(int argc, char** argv);

}  // namespace rvx
