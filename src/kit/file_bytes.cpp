/*
 * Forwards the kit's file reads to the platform layer, name and limit unchanged.
 */
#include "kit/file_bytes.h"

#include "platform/os.h"

namespace rvx {

std::optional<std::vector<std::uint8_t>> readFileBytes(const std::string& fileName, std::size_t limit) {
    return os::readFileBytes(fileName, limit);
}

}  // namespace rvx
