/*
 * Starts a program with fork and exec, reads its CPU time and memory from /proc while it lives,
 * and collects its final figures with wait4. Every way to an end (running, waitForFile, kill, wait
 * and the destructor) goes through reap, which fills `end_` and sets `reaped_`. Once that flag is
 * set the process id is no longer signalled or waited for, since the system may give it to another
 * process. The free functions take any process id and hold no state.
 */
#include "support/child_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace rvx::bench {
namespace {

// Reads to the end of the stream, because /proc files report a size of zero. A process that is
// gone gives an empty string.
std::string procFile(pid_t pid, const char* name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

double secondsOf(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; }

}  // namespace

std::string programPath() { return RVX_BENCH_PROGRAM; }

std::string scriptPath(const std::string& name) { return std::string(RVX_BENCH_SCRIPT_DIR) + "/" + name; }

// The folder depends on the name alone, so a second call with the same name wipes what the first
// run left there.
std::string scratchDir(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("rvx-bench-" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

// The starting point of the clock is arbitrary; only differences between two calls mean something.
double steadyNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

ChildRun::ChildRun(const std::vector<std::string>& argv, const std::string& workDir) {
    std::vector<char*> args;
    // The pointers refer to the caller's strings, and the list ends with the null that execv
    // requires. It is built before the fork because allocating memory in the child would not be
    // async-signal-safe.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    const std::string out = workDir + "/stdout.txt", err = workDir + "/stderr.txt";
    // A failed fork leaves -1, which started() reports. A failed exec does not show there: the
    // child then ends with exit code 127.
    pid_ = ::fork();
    if (pid_ == 0) {
        // Only async-signal-safe calls from here to the exec.
        const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (outFd < 0 || errFd < 0 || ::chdir(workDir.c_str()) != 0) ::_exit(127);
        ::dup2(outFd, STDOUT_FILENO);
        ::dup2(errFd, STDERR_FILENO);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
}

ChildRun::~ChildRun() {
    if (started() && !reaped_) kill();
}

bool ChildRun::running() {
    if (!started() || reaped_) return false;
    // WNOHANG makes this a poll. If the child has ended, this call also collects its end, which
    // kill() and wait() then return.
    reap(WNOHANG);
    return !reaped_;
}

double cpuSecondsOf(pid_t pid) {
    // The scheduler's own sum of every thread's time on a CPU, in nanoseconds, where the kernel
    // shows it; user and system time in clock ticks (1/100 s) otherwise.
    double total = 0;
    // Stays true only while every thread listed has shown its run time; a partial sum is dropped
    // for the clock ticks.
    bool precise = true;
    std::error_code error;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream in(task.path() / "sched");
        std::string line;
        bool found = false;
        while (std::getline(in, line)) {
            if (line.rfind("se.sum_exec_runtime", 0) == 0) {
                // A line ending in ": 1234.5" adds 1.2345 s.
                total += std::stod(line.substr(line.find(':') + 1)) / 1000;  // milliseconds
                found = true;
                break;
            }
        }
        precise = precise && found;
    }
    if (!error && precise && total > 0) return total;
    return ticksCpuSecondsOf(pid);
}

double ticksCpuSecondsOf(pid_t pid) {
    // The fields after the command name, which sits in parentheses and may hold anything.
    const std::string stat = procFile(pid, "stat");
    // The last parenthesis is sought because the name may contain some itself: in "12 (a) b) S 1"
    // the fields start at S.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    unsigned long long userTicks = 0, systemTicks = 0;
    // Fields 3 to 13 (state to cmajflt), then utime (14) and stime (15).
    for (int i = 3; i <= 13 && fields >> field; ++i) {
    }
    fields >> userTicks >> systemTicks;
    return static_cast<double>(userTicks + systemTicks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

long statusKilobytesOf(pid_t pid, const std::string& field) {
    std::istringstream status(procFile(pid, "status"));
    const std::string prefix = field + ":";
    std::string line;
    while (std::getline(status, line)) {
        // The colon in the prefix keeps a field from matching a longer name, and stol stops at the
        // unit, so "VmRSS:  5120 kB" gives 5120.
        if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
    }
    return 0;
}

bool ChildRun::waitForFile(const std::string& path, double timeoutSeconds) {
    const double until = steadyNow() + timeoutSeconds;
    while (steadyNow() < until) {
        // Looked for before the child's state, so a file already there counts even if the child
        // has since ended. Its existence is enough; the contents may still be on their way.
        if (std::filesystem::exists(path)) return true;
        if (!running()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

ChildEnd ChildRun::kill() {
    if (started() && !reaped_) {
        ::kill(pid_, SIGKILL);
        // Blocks until the killed child is collected, so it does not remain as a zombie.
        reap(0);
    }
    return end_;
}

ChildEnd ChildRun::wait() {
    if (started() && !reaped_) reap(0);
    return end_;
}

// With WNOHANG, wait4 returns 0 for a child that still runs, and nothing changes.
ChildEnd ChildRun::reap(int options) {
    int status = 0;
    rusage usage{};
    const pid_t got = ::wait4(pid_, &status, options, &usage);
    if (got == pid_) {
        reaped_ = true;
        // A child ended by a signal, as by kill(), has no exit code of its own and gets -1.
        end_.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        end_.cpuSeconds = secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime);
        end_.maxRssKilobytes = usage.ru_maxrss;
    } else if (got < 0) {
        // There is nothing left to wait for, so the child counts as ended and `end_` keeps its
        // defaults.
        reaped_ = true;
    }
    return end_;
}

}  // namespace rvx::bench
