#include "platform/headless/headless_platform.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <thread>

#include "platform/cp437.h"
#include "platform/errors.h"
#include "platform/png_file.h"

namespace rvx {
namespace {

double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::string consoleText(const TextScreen& screen) {
    std::string out;
    for (int row = 0; row < TextRows; ++row) {
        for (int column = 0; column < TextColumns; ++column) out += cp437ToUtf8(screen.at(row, column).character);
        out += '\n';
    }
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

HeadlessPlatform::HeadlessPlatform(HeadlessOptions options) : options_(std::move(options)) {
    realStart_ = steadySeconds();
    if (!options_.recordPath.empty()) {
        recorder_ = std::make_unique<Recorder>(options_.recordPath);
        if (!recorder_->ok()) throw ProgramEnd{1, "rotorvex: cannot write the recording " + options_.recordPath};
    }
}

void HeadlessPlatform::present(const std::uint8_t* layer0, const Palette& palette) {
    layer0_ = layer0;
    palette_ = &palette;
    showingText_ = false;
}

void HeadlessPlatform::presentText(const TextScreen& screen) {
    text_ = &screen;
    showingText_ = true;
}

void HeadlessPlatform::sleepUntil(double t) {
    if (t > virtualTime_) virtualTime_ = t;
    if (options_.realtime) {
        using namespace std::chrono;
        auto deadline = steady_clock::time_point(duration_cast<steady_clock::duration>(duration<double>(realStart_ + t)));
        std::this_thread::sleep_until(deadline);
    }
}

double HeadlessPlatform::timeOfDay() {
    return std::fmod(clockSeconds_ + (virtualTime_ - clockSetAt_), 86400.0);
}

void HeadlessPlatform::pass(Scene scene, KeyTable& keys) {
    ++passIndex_;
    if (passIndex_ >= options_.maxPasses) {
        throw ProgramEnd{3, "rotorvex: " + options_.scriptName + ": --max-passes " +
                                std::to_string(options_.maxPasses) + " reached, script at line " +
                                (next_ < options_.script.size() ? std::to_string(options_.script[next_].line) : "end")};
    }
    for (int key : pressed_) keys.set(key, false);
    pressed_.clear();
    bool more = runCommands(scene, keys);
    if (recorder_) recorder_->pass(passIndex_, keys);
    if (!more) throw ProgramEnd{0, ""};
}

bool HeadlessPlatform::runCommands(Scene scene, KeyTable& keys) {
    while (next_ < options_.script.size()) {
        const ScriptCommand& command = options_.script[next_];
        switch (command.op) {
            case ScriptOp::wait:
                if (waitUntilPass_ < 0) waitUntilPass_ = passIndex_ + command.count;
                if (passIndex_ < waitUntilPass_) return true;
                waitUntilPass_ = -1;
                break;
            case ScriptOp::until:
                if (scene != command.scene) return true;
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
                clockSeconds_ = command.seconds;
                clockSetAt_ = virtualTime_;
                if (recorder_) {
                    recorder_->pass(passIndex_, keys);
                    recorder_->clock(command.seconds);
                }
                break;
            case ScriptOp::shot:
            case ScriptOp::dump:
            case ScriptOp::state:
            case ScriptOp::console:
                capture(command, scene);
                break;
            case ScriptOp::end:
                if (recorder_) recorder_->pass(passIndex_, keys);
                throw ProgramEnd{0, ""};
        }
        ++next_;
    }
    return false;
}

void HeadlessPlatform::capture(const ScriptCommand& command, Scene scene) {
    std::string path = resolve(command.file);
    bool ok = false;
    switch (command.op) {
        case ScriptOp::shot:
            if (showingText_ && text_ && options_.font) {
                ok = writePng(path, TextPixelWidth, TextPixelHeight, renderTextScreen(*text_, *options_.font, true));
            } else if (layer0_) {
                ok = writePng(path, ScreenWidth, ScreenHeight, screenToRgb(layer0_, *palette_));
            }
            break;
        case ScriptOp::dump:
            if (layer0_) {
                std::string bytes(reinterpret_cast<const char*>(layer0_), ScreenBytes);
                bytes.append(reinterpret_cast<const char*>(palette_->data()), palette_->size());
                ok = writeFile(path, bytes);
            }
            break;
        case ScriptOp::state:
            ok = options_.stateJson && writeFile(path, options_.stateJson(sceneName(scene), passIndex_));
            break;
        case ScriptOp::console: {
            TextScreen blank;
            ok = writeFile(path, consoleText(text_ ? *text_ : blank));
            break;
        }
        default:
            break;
    }
    if (!ok) fail(command, "cannot write " + path);
}

void HeadlessPlatform::fail(const ScriptCommand& command, const std::string& what) const {
    throw ProgramEnd{3, "rotorvex: " + options_.scriptName + ":" + std::to_string(command.line) + ": " + what};
}

std::string HeadlessPlatform::resolve(const std::string& file) const {
    if (file.empty() || file[0] == '/' || options_.baseDir.empty()) return file;
    return options_.baseDir + "/" + file;
}

}  // namespace rvx
