// The settings reader, and the writer putting back exactly what was read.
#include <fstream>
#include <sstream>

#include "frontend/settings_file.h"
#include "platform/errors.h"
#include "reader_checks.h"

namespace rvx::fuzz {
namespace {

bool same(const Settings& a, const Settings& b) {
    return a.collisionDamage == b.collisionDamage && a.noiseEffect == b.noiseEffect && a.waitVBlank == b.waitVBlank &&
           a.vblankCount == b.vblankCount && a.maxAmmo == b.maxAmmo;
}

bool sixteenBit(int value) { return value >= -32768 && value <= 32767; }

// Binary, so that "\r\n" reaches the comparison untranslated; a file that cannot be opened gives
// "".
std::string fileText(const char* name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A number that is not negative has a space where the sign would be: 7 gives " 7" and -7 gives
// "-7".
std::string numberLine(int value) { return (value >= 0 ? " " : "") + std::to_string(value) + "\r\n"; }

}  // namespace

// The input goes to disk under the reader's fixed name in the current folder, so enterWorkFolder
// must have run first, or a real settings file there is overwritten.
std::string checkSettings(Input input) {
    {
        // The block ends the stream's life, which flushes and closes the file before readSettings
        // opens it.
        std::ofstream out(SettingsFileName, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
        if (!out) return "";
    }
    // Values the reader must replace, to tell a read from a file it ignored.
    const Settings before{11, 22, 33, 44, 55};
    Settings read = before;
    try {
        readSettings(read);
    } catch (const FatalError& error) {
        // Running out of input is the one fatal error accepted here, and it must name the settings
        // file.
        if (error.message != "Input past end of file" || error.file != SettingsFileName) {
            return "unexpected fatal error: " + error.message;
        }
        return "";
    }
    if (same(read, before)) return "";  // another marker: the file was ignored
    for (int value : {read.collisionDamage, read.noiseEffect, read.waitVBlank, read.vblankCount, read.maxAmmo}) {
        if (!sixteenBit(value)) return "a value outside the 16-bit range";
    }
    if (!writeSettings(read)) return "could not write back what was read";
    std::string expected = "ZarvoSettings\r\n";
    for (int value : {read.collisionDamage, read.noiseEffect, read.waitVBlank, read.vblankCount, read.maxAmmo}) {
        expected += numberLine(value);
    }
    if (fileText(SettingsFileName) != expected) return "the written file is not in the settings format";
    Settings again;
    // Outside the try: a fatal error on the file just written is not excused and leaves this
    // function.
    readSettings(again);
    if (!same(again, read)) return "what was written does not read back the same";
    return "";
}

}  // namespace rvx::fuzz
