// The two ways a run ends early: the program's end, and a fatal error.
#pragma once

#include <string>

namespace rvx {

// Thrown to end the program (quit, window closed, script done); caught only in main and in tests.
struct ProgramEnd {
    int exitCode = 0;
    std::string message;  // printed on stderr when not empty
};

// A missing text file or one that ends too early: main restores the display, prints
// "rotorvex: <message>: <file>" on stderr and exits with code 1.
struct FatalError {
    std::string message;
    std::string file;
};

}  // namespace rvx
