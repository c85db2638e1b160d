// --net-replay: a net log played again headless, each match a local run of its confirmed inputs.
#pragma once

#include <filesystem>
#include <string>

namespace rvx {

// Prints "net replay: frame N checksum H" for each match of the log, the last match's last.
// Exit code 0; 3 when the log cannot be read or the replay does not reach its checksums.
int runNetReplay(const std::string& logPath, const std::filesystem::path& startDir, const std::filesystem::path& dataDir);

}  // namespace rvx
