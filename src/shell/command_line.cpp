#include "shell/command_line.h"

#include <charconv>

namespace rvx {
namespace {

constexpr int LargestScale = 16;

// A whole number from text, all of it, within [least, most].
bool readCount(const std::string& text, long least, long most, long& into) {
    long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < least || value > most) return false;
    into = value;
    return true;
}

std::string checkCombinations(const CommandLine& line, bool windowOptionGiven, bool headlessOptionGiven) {
    if (!line.scriptPath.empty() && !line.replayPath.empty()) return "--script and --replay both name a script";
    if (line.headless && windowOptionGiven) return "--fullscreen, --window and --scale go with the window, not --headless";
    if (!line.headless && headlessOptionGiven) return "--realtime and --max-passes go with --headless";
    return {};
}

}  // namespace

const char* usageText() {
    return "usage: rotorvex [options]\n"
           "  --data DIR        play on the data files in DIR (default: the bundled set)\n"
           "  --fullscreen      start in fullscreen (F11 or Alt+Enter toggles it)\n"
           "  --window          start in a window (the default)\n"
           "  --scale N         open the window at N times 320x240 (default 3)\n"
           "  --key-test        show which keys the game sees held\n"
           "  --record FILE     write the run's keys and clock readings as a script\n"
           "  --replay FILE     play a recording back in the window at its own pace\n"
           "  --script FILE     run a script: headless, or in the window beside the players\n"
           "  --headless        run without a window, driven by a script\n"
           "  --max-passes N    end a headless run with exit code 3 after N passes\n"
           "  --realtime        let a headless run keep the pace of the window\n"
           "  --help, --version\n";
}

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    bool windowOptionGiven = false;
    bool headlessOptionGiven = false;
    for (std::size_t i = 0; i < args.size() && line.error.empty(); ++i) {
        const std::string& arg = args[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) {
                line.error = arg + " needs a value";
                return false;
            }
            into = args[++i];
            return true;
        };
        std::string text;
        if (arg == "--headless") {
            line.headless = true;
        } else if (arg == "--realtime") {
            line.realtime = true;
            headlessOptionGiven = true;
        } else if (arg == "--key-test") {
            line.keyTest = true;
        } else if (arg == "--fullscreen" || arg == "--window") {
            line.fullscreen = arg == "--fullscreen";
            windowOptionGiven = true;
        } else if (arg == "--help" || arg == "-h") {
            line.help = true;
        } else if (arg == "--version") {
            line.version = true;
        } else if (arg == "--data") {
            value(line.dataDir);
        } else if (arg == "--script") {
            value(line.scriptPath);
        } else if (arg == "--replay") {
            value(line.replayPath);
        } else if (arg == "--record") {
            value(line.recordPath);
        } else if (arg == "--scale") {
            long scale = 0;
            if (value(text) && !readCount(text, 1, LargestScale, scale)) {
                line.error = "--scale needs a whole number from 1 to " + std::to_string(LargestScale) + ", not '" + text + "'";
            }
            line.scale = static_cast<int>(scale);
            windowOptionGiven = true;
        } else if (arg == "--max-passes") {
            if (value(text) && !readCount(text, 1, 1L << 62, line.maxPasses)) {
                line.error = "--max-passes needs a count of 1 or more, not '" + text + "'";
            }
            headlessOptionGiven = true;
        } else {
            line.error = "unknown option " + arg;
        }
    }
    if (line.error.empty()) line.error = checkCombinations(line, windowOptionGiven, headlessOptionGiven);
    return line;
}

}  // namespace rvx
