// The virtual display of a run: Xvfb started on a display number of its own, and the window's
// program started on it.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "window/runs.h"

namespace rvx::window {

// A virtual display of its own for each run: Xvfb picks a free display number and writes it to
// the descriptor it is given once it accepts connections.
class VirtualDisplay {
public:
    // Starts Xvfb with one screen of `screen` ("1280x1024x24"), its log in dir; the name stays
    // empty when it did not start.
    VirtualDisplay(const std::string& xvfb, const std::string& screen, const std::string& dir);
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    ~VirtualDisplay();

    const std::string& name() const { return name_; }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

// The window's program on a display: the environment through env, which execs the program in
// the same process, so that the child's /proc entries are the program's own.
std::vector<std::string> windowedCommand(const VirtualDisplay& display, const ProgramFacts& facts, Renderer renderer,
                                         const Screen& screen);

}  // namespace rvx::window
