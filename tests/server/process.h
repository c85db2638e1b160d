// A program the test starts beside itself (the server, Redis): its stderr and stdout in files of
// a scratch folder, signals sent at will, its end waited for with a limit, killed at the end.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/program.h"

namespace rvx::server::test {

class Process {
public:
    Process(const std::string& program, const std::vector<std::string>& args, const std::filesystem::path& dir) : dir_(dir) {
        // All made before the fork: the child of a process with threads must not allocate.
        std::vector<std::string> words = {program};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        const std::string out = (dir / "stdout.txt").string(), err = (dir / "stderr.txt").string();
        pid_ = ::fork();
        if (pid_ != 0) return;
        if (!std::freopen("/dev/null", "r", stdin) || !std::freopen(out.c_str(), "w", stdout) ||
            !std::freopen(err.c_str(), "w", stderr)) {
            ::_exit(127);
        }
        ::execv(argv[0], argv.data());
        std::perror(argv[0]);
        ::_exit(127);
    }
    ~Process() { kill(); }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool running() {
        if (pid_ <= 0 || reaped_) return false;
        reap(WNOHANG);
        return !reaped_;
    }
    void signal(int number) {
        if (running()) ::kill(pid_, number);
    }
    // Its exit code once it has ended by itself within `seconds`; -1 otherwise (then it is killed).
    int wait(double seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (running() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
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
    std::string errors() const { return rvx::test::readFile(dir_ / "stderr.txt"); }
    std::string output() const { return rvx::test::readFile(dir_ / "stdout.txt"); }
    // Waits until stderr holds `text`: false when the program ended first or the time ran out.
    bool waitForError(const std::string& text, double seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            const bool ended = !running();
            if (errors().find(text) != std::string::npos) return true;
            if (ended || std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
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

}  // namespace rvx::server::test
