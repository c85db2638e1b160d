// The folder the file-reading checks work in, and inputs handed over as files in memory.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "levels/level_file.h"
#include "reader_checks.h"

namespace rvx::fuzz {
namespace {

namespace fs = std::filesystem;

void writeBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Level files a mutated directory may name besides the bundled ones.
void writeOwnLevels(const fs::path& folder) {
    BloxGrid open{};
    writeBytes(folder / "open.lvl", encodeLevelFile("Open", open));
    BloxGrid full;
    full.fill(1);
    writeBytes(folder / "full.lvl", encodeLevelFile("No room", full));
    BloxGrid odd{};
    // Every third byte holds its own index, cut to a byte: 3 gives 3, while 4 and 5 give 0.
    for (int k = 0; k < BloxBytes; ++k) odd[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(k % 3 ? 0 : k % 256);
    writeBytes(folder / "odd.lvl", encodeLevelFile(std::string(300, '\x84'), odd));
    std::vector<std::uint8_t> cut = encodeLevelFile("Cut", open);
    cut.resize(100);
    writeBytes(folder / "cut.lvl", cut);
}

}  // namespace

void enterWorkFolder() {
    static bool entered = false;
    if (entered) return;
    const char* tmp = std::getenv("TMPDIR");
    // mkdtemp needs the six X's at the end and writes the real name over them, so pattern names
    // the new folder afterwards.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/rotorvex-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    const fs::path folder = pattern;
    // The error code turns a missing data folder or a failed copy into a skip instead of an
    // exception.
    std::error_code error;
#ifdef RVX_FUZZ_DATA_DIR
    for (const auto& entry : fs::directory_iterator(RVX_FUZZ_DATA_DIR, error)) {
        if (entry.path().extension() == ".lvl") fs::copy_file(entry.path(), folder / entry.path().filename(), error);
    }
#endif
    writeOwnLevels(folder);
    fs::current_path(folder);
    // Static because the captureless lambda needs it at exit, and built before atexit is called so
    // that it is destroyed only after the lambda has run.
    static const std::string removeAtExit = folder.string();
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(removeAtExit, ignored);
    });
    entered = true;
}

// Opening the /proc name gives a reader its own position at the start of the file, though the
// writes here leave fd_ at the end. The name works only while this object lives.
InputFile::InputFile(Input input) {
    fd_ = ::memfd_create("rotorvex-fuzz-input", 0);
    if (fd_ < 0) std::abort();
    std::size_t done = 0;
    // write may take fewer bytes than asked; an empty input skips the loop and leaves an empty
    // file.
    while (done < input.size()) {
        const ssize_t n = ::write(fd_, input.data() + done, input.size() - done);
        if (n <= 0) std::abort();
        done += static_cast<std::size_t>(n);
    }
    name_ = "/proc/self/fd/" + std::to_string(fd_);
}

InputFile::~InputFile() { ::close(fd_); }

}  // namespace rvx::fuzz
