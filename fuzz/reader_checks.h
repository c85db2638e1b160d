// What the fuzz targets feed each reader of outside input, and what they check of its answer.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace rvx::fuzz {

using Input = std::span<const std::uint8_t>;

// Each gives "" when the reader behaved as it promises, or says what it did wrong. Crashes,
// hangs and stray memory accesses are the sanitizers' and the fuzzer's to catch.
std::string checkPcx(Input input);
std::string checkBmp(Input input);
std::string checkLevelFile(Input input);
std::string checkLevelDirectory(Input input);
std::string checkSettings(Input input);
std::string checkScript(Input input);
// What the other machine of a net match sends, and the net log.
std::string checkNetMessage(Input input);
std::string checkNetLog(Input input);
// What anyone may send the match server: its decoder, and the server's logic behind it.
std::string checkRendezvousMessage(Input input);
std::string checkMatchService(Input input);
// The sounds a player may put in place of the bundled ones.
std::string checkWav(Input input);

// The directory and settings checks read and write files in the current folder: this makes a
// fresh folder with level files for the directory to name (the bundled ones when the build has
// made them, and a few odd ones of our own) and goes into it. Once per process is enough.
void enterWorkFolder();

// The input as a file whose name the readers can open, without touching the disk.
class InputFile {
public:
    explicit InputFile(Input input);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    const std::string& name() const { return name_; }

private:
    int fd_ = -1;
    std::string name_;
};

}  // namespace rvx::fuzz
