// The real program started as a child process that runs beside the test: its stdout and stderr
// in files of its folder, its end waited for with a limit, killed at will or at the end.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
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
        : ChildProcess(RVX_PROGRAM, args, workDir, environment) {}
    // Runs any program, and when netns names a network namespace (one of /run/netns), inside it,
    // as a program on another machine of a test internet.
    ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                 const std::filesystem::path& workDir, const std::vector<std::string>& environment,
                 const std::string& netns = "")
        : dir_(workDir) {
        // Everything the child needs is made before the fork: a child of a process with threads
        // must not allocate.
        std::vector<std::string> strings = {program.string()};
        strings.insert(strings.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& s : strings) argv.push_back(s.data());
        argv.push_back(nullptr);
        std::vector<std::string> settings(environment);
        const std::string namespacePath = netns.empty() ? "" : "/run/netns/" + netns;
        const std::string out = (workDir / "stdout.txt").string(), err = (workDir / "stderr.txt").string();
        pid_ = ::fork();
        if (pid_ != 0) return;
        if (::chdir(workDir.c_str()) != 0) ::_exit(127);
        for (std::string& e : settings) ::putenv(e.data());
        std::freopen("/dev/null", "r", stdin);
        std::freopen(out.c_str(), "w", stdout);
        std::freopen(err.c_str(), "w", stderr);
        if (!namespacePath.empty()) {
            const int ns = ::open(namespacePath.c_str(), O_RDONLY | O_CLOEXEC);
            if (ns < 0 || ::setns(ns, CLONE_NEWNET) != 0) {
                std::perror(namespacePath.c_str());
                ::_exit(127);
            }
            ::close(ns);
        }
        ::execv(argv[0], argv.data());
        std::perror(argv[0]);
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
    // Waits until stderr (or stdout) holds `text`; false when the child ended first or the time ran out.
    bool waitForError(const std::string& text, double seconds) { return waitFor(text, seconds, false); }
    bool waitForOutput(const std::string& text, double seconds) { return waitFor(text, seconds, true); }

private:
    bool waitFor(const std::string& text, double seconds, bool output) {
        const auto holds = [&] { return (output ? this->output() : errors()).find(text) != std::string::npos; };
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            if (holds()) return true;
            if (!running()) return holds();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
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
