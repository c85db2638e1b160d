// The real program started as a child process that runs beside the test: its stdout and stderr
// in files of its folder, its end waited for with a limit, killed at will or at the end.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/program.h"

namespace rvx::test {

class ChildProcess {
public:
    // Runs the program with args in workDir; environment additions as NAME=VALUE.
    ChildProcess(const std::vector<std::string>& args, const std::filesystem::path& workDir,
                 const std::vector<std::string>& environment = {})
        : dir_(workDir) {
        pid_ = ::fork();
        if (pid_ != 0) return;
        if (::chdir(workDir.c_str()) != 0) ::_exit(127);
        for (const std::string& e : environment) ::putenv(const_cast<char*>(e.c_str()));
        std::freopen("/dev/null", "r", stdin);
        std::freopen((workDir / "stdout.txt").c_str(), "w", stdout);
        std::freopen((workDir / "stderr.txt").c_str(), "w", stderr);
        std::vector<char*> argv;
        static std::string program = RVX_PROGRAM;
        argv.push_back(program.data());
        std::vector<std::string> copies(args);
        for (std::string& a : copies) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ~ChildProcess() {
        if (running()) kill();
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool running() {
        if (pid_ <= 0 || reaped_) return false;
        reap(WNOHANG);
        return !reaped_;
    }
    // Its exit code once it has ended by itself, waiting at most `seconds`; -1 when it had not
    // ended by then (it is killed) or did not end by itself.
    int wait(double seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (running() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (running()) {
            kill();
            return -1;
        }
        return exitCode_;
    }
    void kill() {
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            reap(0);
        }
    }
    std::string errors() const { return readFile(dir_ / "stderr.txt"); }
    std::string output() const { return readFile(dir_ / "stdout.txt"); }
    // Waits until stderr holds `text`; false when the child ended first or the time ran out.
    bool waitForError(const std::string& text, double seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            if (errors().find(text) != std::string::npos) return true;
            if (!running()) return errors().find(text) != std::string::npos;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

private:
    void reap(int options) {
        int status = 0;
        if (::waitpid(pid_, &status, options) == pid_) {
            reaped_ = true;
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
    }

    std::filesystem::path dir_;
    pid_t pid_ = -1;
    bool reaped_ = false;
    int exitCode_ = -1;
};

}  // namespace rvx::test
