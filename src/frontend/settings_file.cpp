/*
 * Turns the settings into text and back, with a marker line that decides whether the numbers after
 * it are read at all. Saving builds the whole text in memory before any file is touched, while
 * loading assigns item by item into the caller's struct.
 */
#include "frontend/settings_file.h"

#include "kit/text_file.h"
#include "platform/errors.h"
#include "platform/os.h"
#include "view/number_text.h"

namespace rvx {
namespace {

constexpr const char* SettingsMarker = "ZarvoSettings";
constexpr const char* NewSettingsFileName = "zarvo.ini.new";

std::string settingsText(const Settings& settings) {
    std::string text = std::string(SettingsMarker) + "\r\n";
    // The numbers carry no names, so this order must match the reads in readSettings.
    for (int value : {settings.collisionDamage, settings.noiseEffect, settings.waitVBlank, settings.vblankCount,
                      settings.maxAmmo}) {
        text += numberText(value) + "\r\n";
    }
    return text;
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
    return os::replaceFile(SettingsFileName, NewSettingsFileName, settingsText(settings));
}

}  // namespace rvx
