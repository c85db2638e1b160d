/*
 * Steps through a script's commands, as many per pass as it can, and writes the captures they ask
 * for. The position in the script outlives each call: a wait or until that is not yet met returns
 * without moving on, so the next pass tests the same command again. Captures read the screen as
 * handed in for this pass, and one that fails leaves by exception instead of an outcome.
 */
#include "platform/script_player.h"

#include <fstream>

#include "platform/cp437.h"
#include "platform/errors.h"
#include "platform/os.h"
#include "platform/png_file.h"

namespace rvx {
namespace {

bool writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(os::pathOf(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::string consoleText(const TextScreen& screen) {
    std::string out;
    for (int row = 0; row < TextRows; ++row) {
        for (int column = 0; column < TextColumns; ++column) out += cp437ToUtf8(screen.at(row, column).character);
        out += '\n';
    }
    // After the characters comes a second grid of the same rows, two hex digits a cell with the
    // high half first: attribute 0x1f becomes "1f".
    static const char hex[] = "0123456789abcdef";
    for (int row = 0; row < TextRows; ++row) {
        for (int column = 0; column < TextColumns; ++column) {
            std::uint8_t a = screen.at(row, column).attribute;
            out += hex[a >> 4];
            out += hex[a & 15];
        }
        out += '\n';
    }
    return out;
}

}  // namespace

ScriptPlayer::ScriptPlayer(ScriptSetup setup) : setup_(std::move(setup)) {}

ScriptPlayer::Outcome ScriptPlayer::run(long passIndex, Scene scene, KeyTable& keys, const ShownScreen& screen,
                                        const std::function<void(double)>& setClock) {
    // This comes before any command, so a pressed key is down for exactly one pass unless a
    // command changes it sooner. It also lets go of a key that an earlier "down" was holding.
    for (int key : pressed_) keys.set(key, false);
    pressed_.clear();
    while (next_ < setup_.commands.size()) {
        const ScriptCommand& command = setup_.commands[next_];
        switch (command.op) {
            case ScriptOp::wait:
                // The target is fixed when the wait is first reached, and -1 means none is set.
                // "wait 3" reached at pass 10 aims at 13: passes 10 to 12 return here, and 13
                // clears the target for the next wait and goes on. "wait 0" goes on at once.
                if (waitUntilPass_ < 0) waitUntilPass_ = passIndex + command.count;
                if (passIndex < waitUntilPass_) return Outcome::waiting;
                waitUntilPass_ = -1;
                break;
            case ScriptOp::until:
                if (scene != command.scene) return Outcome::waiting;
                break;
            case ScriptOp::down:
                keys.set(command.key, true);
                break;
            case ScriptOp::up:
                keys.set(command.key, false);
                break;
            case ScriptOp::press:
                keys.set(command.key, true);
                pressed_.push_back(command.key);
                break;
            case ScriptOp::clock:
                if (setClock) setClock(command.seconds);
                break;
            case ScriptOp::shot:
            case ScriptOp::dump:
            case ScriptOp::state:
            case ScriptOp::console:
                capture(command, scene, passIndex, screen);
                break;
            case ScriptOp::end:
                // The return skips the step below the switch, so the position moves past "end"
                // here.
                ++next_;
                return Outcome::ended;
        }
        ++next_;
    }
    return Outcome::ranOut;
}

std::string ScriptPlayer::position() const {
    return next_ < setup_.commands.size() ? std::to_string(setup_.commands[next_].line) : "end";
}

void ScriptPlayer::capture(const ScriptCommand& command, Scene scene, long passIndex, const ShownScreen& screen) {
    std::string path = resolve(command.file);
    bool ok = false;
    switch (command.op) {
        case ScriptOp::shot:
            // Without a font or a text screen the shot falls back to layer 0, even while text is
            // showing.
            if (screen.showingText && screen.text && setup_.font) {
                ok = writePng(path, TextPixelWidth, TextPixelHeight, renderTextScreen(*screen.text, *setup_.font, true));
            } else if (screen.layer0 && screen.palette) {
                ok = writePng(path, ScreenWidth, ScreenHeight, screenToRgb(screen.layer0, *screen.palette));
            }
            break;
        case ScriptOp::dump:
            if (screen.layer0 && screen.palette) {
                // Raw palette indexes first, then the palette bytes as they are, not widened to 8
                // bits as in a shot.
                std::string bytes(reinterpret_cast<const char*>(screen.layer0), ScreenBytes);
                bytes.append(reinterpret_cast<const char*>(screen.palette->data()), screen.palette->size());
                ok = writeFile(path, bytes);
            }
            break;
        case ScriptOp::state:
            ok = setup_.stateJson && writeFile(path, setup_.stateJson(sceneName(scene), passIndex));
            break;
        case ScriptOp::console: {
            // With no text screen to read, a default one is written, so this capture does not fail
            // for lack of a source.
            TextScreen blank;
            ok = writeFile(path, consoleText(screen.text ? *screen.text : blank));
            break;
        }
        default:
            break;
    }
    // A picture, palette or state function that is absent ends up here too, with the same message
    // as a failed write.
    if (!ok) fail(command, "cannot write " + path);
}

void ScriptPlayer::fail(const ScriptCommand& command, const std::string& what) const {
    throw ProgramEnd{3, "rotorvex: " + setup_.name + ":" + std::to_string(command.line) + ": " + what};
}

std::string ScriptPlayer::resolve(const std::string& file) const {
    // With the base folder "/run", "a.png" becomes "/run/a.png"; absolute names stay as they are.
    if (file.empty() || os::pathOf(file).is_absolute() || setup_.baseDir.empty()) return file;
    return setup_.baseDir + "/" + file;
}

}  // namespace rvx
