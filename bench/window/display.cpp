/*
 * Starts an X server as a child process for one run, learns its display number through a pipe, and
 * stops it in the destructor. The forked child execs Xvfb with the pipe's write end as descriptor
 * 3, while the parent reads the number from the other end. The command built for the game carries
 * that name in DISPLAY, so the display must outlive the program.
 */
#include "window/display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "support/child_run.h"
#include "support/scene_passes.h"

namespace rvx::window {

VirtualDisplay::VirtualDisplay(const std::string& xvfb, const std::string& screen, const std::string& dir) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return;
    const std::vector<std::string> argv{xvfb, "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp"};
    std::vector<char*> args;
    // Built before the fork, because allocating in the child could deadlock; the pointers reach
    // into argv.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    const std::string log = dir + "/xvfb.log";
    pid_ = ::fork();
    if (pid_ == 0) {
        // Only async-signal-safe calls from here to the exec: other threads may hold locks.
        const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int nullFd = ::open("/dev/null", O_RDONLY);
        if (logFd < 0 || nullFd < 0) ::_exit(127);
        ::dup2(nullFd, STDIN_FILENO);
        ::dup2(logFd, STDOUT_FILENO);
        ::dup2(logFd, STDERR_FILENO);
        // dup2 onto another number clears close-on-exec, but onto itself it changes nothing, so
        // the flag is cleared by hand.
        if (ends[1] == 3) {
            ::fcntl(3, F_SETFD, 0);
        } else {
            ::dup2(ends[1], 3);
        }
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(ends[1]);
    // With the parent's write end closed, a server that dies ends the read at once, not after the
    // 20 seconds allowed for each byte. "99\n" gives ":99".
    std::string number;
    char c = 0;
    pollfd ready{ends[0], POLLIN, 0};
    while (pid_ > 0 && ::poll(&ready, 1, 20000) == 1 && ::read(ends[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(ends[0]);
    if (!number.empty()) name_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    // Up to 250 waits of 20 ms, five seconds; nonzero means reaped or no longer a child, so
    // nothing is left to kill.
    for (int i = 0; i < 250; ++i) {
        if (::waitpid(pid_, nullptr, WNOHANG) != 0) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
}

std::vector<std::string> windowedCommand(const VirtualDisplay& display, const ProgramFacts& facts, Renderer renderer,
                                         const Screen& screen) {
    std::vector<std::string> argv{"/usr/bin/env", "DISPLAY=" + display.name(), "SDL_VIDEODRIVER=x11",
                                  bench::programPath()};
    if (facts.renderer) {
        argv.push_back("--renderer");
        argv.push_back(nameOf(renderer));
    }
    argv.push_back("--data");
    argv.push_back(bench::bundledDataDir());
    if (screen.fullscreen) {
        argv.push_back("--fullscreen");
    } else {
        argv.push_back("--scale");
        argv.push_back("3");
    }
    return argv;
}

}  // namespace rvx::window
