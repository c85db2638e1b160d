// The match server a player uses by default: a small file of our own beside the game's settings,
// with one line "server HOST[:PORT]".
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace rvx {

constexpr const char* ServerSettingFile = "rvxnet.ini";

// The server the file names; empty when there is no file or no such line. A line that names no
// server as --server would read it leaves `error` set.
std::optional<std::string> readDefaultServer(const std::filesystem::path& path, std::string& error);

}  // namespace rvx
