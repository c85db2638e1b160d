#include "platform/os.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace rvx::os {
namespace {

namespace fs = std::filesystem;

bool writeWhole(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The rename would replace even a write-protected file: honour the protection (and refuse
// anything that is not a plain file) by asking for write access to what is there now.
bool mayReplace(const fs::path& fileName) {
    const int fd = ::open(fileName.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        struct stat info {};
        const bool plain = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
        ::close(fd);
        return plain;
    }
    return errno == ENOENT;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> readFileBytes(const std::string& fileName, std::size_t limit) {
    // Without O_NONBLOCK, opening a pipe would wait for a writer before fstat could turn it down.
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    // The size the file says it has, as a first guess; it may grow or shrink while we read.
    const auto stated = static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 0);
    bytes.reserve(stated < limit ? stated : limit);
    std::uint8_t chunk[1 << 16];
    while (bytes.size() < limit) {
        const std::size_t wanted = std::min(sizeof chunk, limit - bytes.size());
        const ssize_t got = ::read(fd, chunk, wanted);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;  // the end, or a read error: what came so far is the file
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    ::close(fd);
    return bytes;
}

bool replaceFile(const fs::path& fileName, const fs::path& temporary, const std::string& bytes) {
    if (!mayReplace(fileName)) return false;
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // On the disk before the rename, so that a crash leaves either the old file or the whole new one.
    bool written = writeWhole(fd, bytes) && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    if (written && std::rename(temporary.c_str(), fileName.c_str()) == 0) return true;
    std::remove(temporary.c_str());
    return false;
}

std::tm localTime(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    return local;
}

fs::path programFile() {
    std::error_code error;
    fs::path program = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : program;
}

fs::path playerFilesHome() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // Relative values of XDG_DATA_HOME are invalid and to be ignored.
    if (dataHome && fs::path(dataHome).is_absolute()) return dataHome;
    if (home && *home) return fs::path(home) / ".local" / "share";
    return {};
}

fs::path pathOf(const std::string& utf8) { return fs::path(utf8); }
std::string textOf(const fs::path& path) { return path.string(); }

std::vector<std::string> commandLineArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + std::min(argc, 1), argv + std::max(argc, 0));
}

std::FILE* openFile(const fs::path& path, const char* mode) { return std::fopen(path.c_str(), mode); }

void showEndMessage(const std::string&) {}

bool outputIsTerminal() { return ::isatty(STDOUT_FILENO) != 0; }

}  // namespace rvx::os
