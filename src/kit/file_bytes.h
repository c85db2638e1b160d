// Reading a data file's bytes: plain files only, and never more than the reader can use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rvx {

// The bytes of a plain file, at most `limit` of them (a longer file reads as if it ended there).
// Nothing when there is no such file, or when it is a folder, a device or a pipe: a misnamed
// file can neither stop the game with an error from the system nor keep it waiting for ever.
std::optional<std::vector<std::uint8_t>> readFileBytes(const std::string& fileName, std::size_t limit);

}  // namespace rvx
