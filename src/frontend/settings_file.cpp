#include "frontend/settings_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "kit/text_file.h"
#include "platform/errors.h"
#include "view/number_text.h"

namespace rvx {
namespace {

constexpr const char* SettingsMarker = "ZarvoSettings";
constexpr const char* NewSettingsFileName = "zarvo.ini.new";

std::string settingsText(const Settings& settings) {
    std::string text = std::string(SettingsMarker) + "\r\n";
    for (int value : {settings.collisionDamage, settings.noiseEffect, settings.waitVBlank, settings.vblankCount,
                      settings.maxAmmo}) {
        text += numberText(value) + "\r\n";
    }
    return text;
}

bool writeWhole(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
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
bool mayReplaceSettingsFile() {
    int fd = ::open(SettingsFileName, O_WRONLY);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    return errno == ENOENT;
}

}  // namespace

void readSettings(Settings& settings) {
    auto file = TextItemReader::open(SettingsFileName);
    if (!file) throw FatalError{"File not found", SettingsFileName};
    if (file->readText() != SettingsMarker) return;
    settings.collisionDamage = file->readNumber();
    settings.noiseEffect = file->readNumber();
    settings.waitVBlank = file->readNumber();
    settings.vblankCount = file->readNumber();
    settings.maxAmmo = file->readNumber();
}

bool writeSettings(const Settings& settings) {
    if (!mayReplaceSettingsFile()) return false;
    int fd = ::open(NewSettingsFileName, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    // On the disk before the rename, so that a crash leaves either the old file or the whole new one.
    bool written = writeWhole(fd, settingsText(settings)) && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    if (written && std::rename(NewSettingsFileName, SettingsFileName) == 0) return true;
    std::remove(NewSettingsFileName);
    return false;
}

}  // namespace rvx
