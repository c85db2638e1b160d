#include "kit/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace rvx {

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

}  // namespace rvx
