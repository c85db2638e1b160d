// Windows: wide-character file names (the local code page cannot name every file), files opened
// in binary, settings replaced by MoveFileExW (rename cannot replace a file there), the player's
// folder under %APPDATA%.
#include "platform/os.h"

#include <windows.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>

namespace rvx::os {
namespace {

namespace fs = std::filesystem;

// The first call only measures, the second fills. The length is passed explicitly, so no
// terminating zero is counted: "é" is two bytes in and one wide character out. Empty text returns
// early because the call rejects a length of 0; a failed conversion also gives an empty string.
std::wstring wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(std::max(length, 0)), L'\0');
    if (length > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), length);
    return text;
}

std::string narrow(const std::wstring& text) {
    if (text.empty()) return {};
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(std::max(length, 0)), '\0');
    if (length > 0) {
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), length, nullptr, nullptr);
    }
    return utf8;
}

// Owns one file handle. INVALID_HANDLE_VALUE, which CreateFileW returns on failure, also marks a
// handle already closed, so the destructor never closes it twice.
class Handle {
public:
    explicit Handle(HANDLE h) : h_(h) {}
    ~Handle() {
        if (ok()) CloseHandle(h_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return h_; }
    bool close() {
        const bool closed = CloseHandle(h_) != 0;
        h_ = INVALID_HANDLE_VALUE;
        return closed;
    }

private:
    HANDLE h_;
};

// Like the POSIX side: a file there now must be a plain one this player may write.
bool mayReplace(const fs::path& fileName) {
    const DWORD attributes = GetFileAttributesW(fileName.c_str());
    // No file there yet is fine, there is nothing to protect; any other error, such as denied
    // access, refuses.
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

}  // namespace

// Gives at most limit bytes, and a longer file is cut there without a sign. An empty file is an
// empty vector, while nullopt means it could not be opened or is no plain file on a disk.
std::optional<std::vector<std::uint8_t>> readFileBytes(const std::string& fileName, std::size_t limit) {
    Handle file(CreateFileW(wide(fileName).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.ok() || GetFileType(file.get()) != FILE_TYPE_DISK) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.get(), &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    // The size comes in two 32-bit halves. It only sizes the reservation, capped by limit; the
    // loop below decides how much is read.
    const std::uint64_t stated = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(stated, limit)));
    std::uint8_t chunk[1 << 16];
    while (bytes.size() < limit) {
        // With a limit of 100000 the first round asks for 65536 bytes and the second for at most
        // 34464.
        const DWORD wanted = static_cast<DWORD>(std::min(sizeof chunk, limit - bytes.size()));
        DWORD got = 0;
        if (!ReadFile(file.get(), chunk, wanted, &got, nullptr) || got == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return bytes;
}

// The new bytes go to the temporary file and are flushed before it is moved over the old one, so a
// failed write leaves the old file as it was. Both names must be on the same volume, as the move
// is not allowed to copy.
bool replaceFile(const fs::path& fileName, const fs::path& temporary, const std::string& bytes) {
    if (!mayReplace(fileName)) return false;
    Handle file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.ok()) return false;
    DWORD written = 0;
    bool whole = WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                 written == bytes.size() && FlushFileBuffers(file.get());
    // close() stands first so that it runs even after a failed write. The file was opened without
    // sharing, so neither the move nor the delete below could work while it is open.
    whole = file.close() && whole;
    if (whole && MoveFileExW(temporary.c_str(), fileName.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    DeleteFileW(temporary.c_str());
    return false;
}

std::tm localTime(std::time_t when) {
    std::tm local{};
    // Microsoft's localtime_s takes the result first, the reverse of the C standard's order.
    localtime_s(&local, &when);
    return local;
}

fs::path programFile() {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) return {};
        // A name that does not fit is cut and the buffer's full size returned, so only a smaller
        // length is a whole name. Otherwise the buffer doubles: 260, 520, 1040.
        if (length < name.size()) {
            name.resize(length);
            return fs::path(name);
        }
        name.resize(name.size() * 2);
    }
}

// An unset, empty or relative APPDATA gives an empty path, rather than one that depends on the
// current folder.
fs::path playerFilesHome() {
    const wchar_t* appData = _wgetenv(L"APPDATA");
    if (appData && *appData && fs::path(appData).is_absolute()) return fs::path(appData);
    return {};
}

fs::path pathOf(const std::string& utf8) { return fs::path(wide(utf8)); }
std::string textOf(const fs::path& path) { return narrow(path.wstring()); }

// Ignores argv, which is in the local code page, and splits the wide command line instead. Word 0
// is the program itself and is left out.
std::vector<std::string> commandLineArguments(int, char**) {
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!words) return arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(narrow(words[i]));
    // The array and its words are one block, so a single LocalFree releases them all.
    LocalFree(words);
    return arguments;
}

std::FILE* openFile(const fs::path& path, const char* mode) { return _wfopen(path.c_str(), wide(mode).c_str()); }

void showEndMessage(const std::string& message) {
    const HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
    // With a usable error stream nothing is shown here; the box is for a start without a console
    // or redirection.
    if (errors != nullptr && errors != INVALID_HANDLE_VALUE && GetFileType(errors) != FILE_TYPE_UNKNOWN) return;
    MessageBoxW(nullptr, wide(message).c_str(), L"Rotorvex 2", MB_OK | MB_ICONERROR);
}

bool outputIsTerminal() { return _isatty(_fileno(stdout)) != 0; }

}  // namespace rvx::os
