// What the systems the game runs on do differently: files read and replaced whole, the local
// time, the program's own file, the player's folder, paths given as UTF-8 text, and the command
// line. One implementation a system (posix/, windows/); nothing else in the game asks the system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace rvx::os {

// Up to `limit` bytes of a plain file, read as they are (no line-end conversion); nothing for a
// file that cannot be opened or is not a plain file (a folder, a pipe, a device).
std::optional<std::vector<std::uint8_t>> readFileBytes(const std::string& fileName, std::size_t limit);

// Writes `bytes` to `temporary`, onto the disk, and puts it in the place of `fileName`, which may
// exist: afterwards the file is either the old one or the whole new one. A `fileName` that may
// not be written (write-protected, or not a plain file) is left alone, and false returned.
bool replaceFile(const std::filesystem::path& fileName, const std::filesystem::path& temporary, const std::string& bytes);

std::tm localTime(std::time_t when);

// The running program's own file, or an empty path when the system cannot tell.
std::filesystem::path programFile();

// Where a player's own files go, below a folder of the game's name: $XDG_DATA_HOME or
// ~/.local/share, %APPDATA% on Windows; empty when the system names none.
std::filesystem::path playerFilesHome();

// UTF-8 text (a command line's, a file's) as a path, and a path as UTF-8 text for messages.
std::filesystem::path pathOf(const std::string& utf8);
std::string textOf(const std::filesystem::path& path);

// The program's arguments as UTF-8, without the program's name: on Windows from the system's
// own wide command line, since main's are in the local code page.
std::vector<std::string> commandLineArguments(int argc, char** argv);

// std::fopen for any path, whatever its characters.
std::FILE* openFile(const std::filesystem::path& path, const char* mode);

// A message that ends the program, shown where the player sees it when it has no standard error
// to go to (a Windows program started from Explorer: a message box); otherwise nothing, since it
// has been written there.
void showEndMessage(const std::string& message);

// Whether standard output is a terminal a person reads.
bool outputIsTerminal();

}  // namespace rvx::os
