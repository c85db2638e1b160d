// The renderer probe in a child process, so that the OpenGL driver it loads goes with the child.
#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/sdl/video_start.h"

namespace rvx {
namespace {

// The child's side: one line each for the renderer's name and its GL string.
[[noreturn]] void answerProbe(int out) {
    const int quiet = ::open("/dev/null", O_WRONLY);
    if (quiet >= 0) {
        ::dup2(quiet, STDOUT_FILENO);
        ::dup2(quiet, STDERR_FILENO);
    }
    const RendererProbe probe = askRendererHere();
    const std::string answer = probe.sdlName.empty() ? "\n\n" : probe.sdlName + "\n" + probe.glRenderer + "\n";
    const ssize_t written = ::write(out, answer.data(), answer.size());
    ::_exit(written == static_cast<ssize_t>(answer.size()) ? 0 : 1);
}

}  // namespace

std::optional<RendererProbe> probeRenderer() {
    int ends[2];
    if (::pipe(ends) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        answerProbe(ends[1]);
    }
    ::close(ends[1]);
    std::string answer;
    if (child > 0) {
        pollfd ready{ends[0], POLLIN, 0};
        char buffer[256];
        while (::poll(&ready, 1, 5000) == 1) {
            const ssize_t got = ::read(ends[0], buffer, sizeof buffer);
            if (got <= 0) break;
            answer.append(buffer, static_cast<std::size_t>(got));
        }
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    ::close(ends[0]);
    const std::size_t firstEnd = answer.find('\n');
    const std::size_t secondEnd = firstEnd == std::string::npos ? firstEnd : answer.find('\n', firstEnd + 1);
    if (secondEnd == std::string::npos) return std::nullopt;
    return RendererProbe{answer.substr(0, firstEnd), answer.substr(firstEnd + 1, secondEnd - firstEnd - 1)};
}

}  // namespace rvx
