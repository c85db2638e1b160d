#include "frontend/settings_file.h"

#include "kit/text_file.h"
#include "platform/errors.h"

namespace rvx {

void readSettings(Settings& settings) {
    auto file = TextItemReader::open(SettingsFileName);
    if (!file) throw FatalError{"File not found", SettingsFileName};
    if (file->readText() != "ZarvoSettings") return;
    settings.collisionDamage = file->readNumber();
    settings.noiseEffect = file->readNumber();
    settings.waitVBlank = file->readNumber();
    settings.vblankCount = file->readNumber();
    settings.maxAmmo = file->readNumber();
}

}  // namespace rvx
