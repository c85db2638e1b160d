// The program as a child process, measured with the operating system's own accounting: its CPU
// time from /proc while it runs, its peak memory, its end through wait4.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace rvx::bench {

// The installed program of this build, its bundled data set, and the benchmarks' scripts.
std::string programPath();
std::string scriptPath(const std::string& name);

// A scratch folder of its own for one child run (its captures land there); emptied first.
std::string scratchDir(const std::string& name);

// The monotonic clock, in seconds.
double steadyNow();

// What the operating system counts for any process of ours (a child, or a program beside it):
// its time on a CPU so far, the scheduler's sum over its threads (/proc/<pid>/task/*/sched), or
// where the kernel does not show that, user and system time from /proc/<pid>/stat; the same user
// and system time in clock ticks (1/100 s here); a size in kilobytes from /proc/<pid>/status
// ("VmHWM", "VmRSS"), 0 when it cannot be read.
double cpuSecondsOf(pid_t pid);
double ticksCpuSecondsOf(pid_t pid);
long statusKilobytesOf(pid_t pid, const std::string& field);

struct ChildEnd {
    int exitCode = -1;      // -1 when it did not exit by itself
    double cpuSeconds = 0;  // user and system time of its whole life (wait4)
    long maxRssKilobytes = 0;
};

class ChildRun {
public:
    // Starts argv[0] with argv in the folder workDir; stdout and stderr go to files there.
    ChildRun(const std::vector<std::string>& argv, const std::string& workDir);
    ChildRun(const ChildRun&) = delete;
    ChildRun& operator=(const ChildRun&) = delete;
    ~ChildRun();  // a child still running is killed

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    bool running();
    // Its time on a CPU so far, as cpuSecondsOf counts it.
    double cpuSecondsSoFar() const { return cpuSecondsOf(pid_); }
    // User and system time from /proc/<pid>/stat, in clock ticks (1/100 s here).
    double ticksCpuSeconds() const { return ticksCpuSecondsOf(pid_); }
    // Its resident set's high-water mark so far (VmHWM), in kilobytes; 0 when it cannot be read.
    long peakKilobytesSoFar() const { return statusKilobytesOf(pid_, "VmHWM"); }
    // Waits until the file appears (a script's capture) or the child ends; false on a timeout or
    // an end.
    bool waitForFile(const std::string& path, double timeoutSeconds);
    ChildEnd kill();
    ChildEnd wait();

private:
    ChildEnd reap(int options);

    pid_t pid_ = -1;
    bool reaped_ = false;
    ChildEnd end_;
};

}  // namespace rvx::bench
