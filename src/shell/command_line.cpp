#include "shell/command_line.h"

#include <charconv>

namespace rvx {

const char* usageText() {
    return "usage: rotorvex [options]\n"
           "  --data DIR        play on the data files in DIR (default: the bundled set)\n"
           "  --fullscreen      start in fullscreen (F11 or Alt+Enter toggles it)\n"
           "  --key-test        show which keys the game sees held\n"
           "  --headless        run without a window, driven by a script\n"
           "  --script FILE     the script of a headless run\n"
           "  --record FILE     write the run's keys and clock readings as a script\n"
           "  --max-passes N    end a headless run with exit code 3 after N passes\n"
           "  --realtime        let a headless run keep the pace of the window\n"
           "  --help, --version\n";
}

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) {
                line.error = arg + " needs a value";
                return;
            }
            into = args[++i];
        };
        if (arg == "--headless") {
            line.headless = true;
        } else if (arg == "--realtime") {
            line.realtime = true;
        } else if (arg == "--key-test") {
            line.keyTest = true;
        } else if (arg == "--fullscreen") {
            line.fullscreen = true;
        } else if (arg == "--help" || arg == "-h") {
            line.help = true;
        } else if (arg == "--version") {
            line.version = true;
        } else if (arg == "--data") {
            value(line.dataDir);
        } else if (arg == "--script") {
            value(line.scriptPath);
        } else if (arg == "--record") {
            value(line.recordPath);
        } else if (arg == "--max-passes") {
            std::string text;
            value(text);
            if (!line.error.empty()) break;
            auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), line.maxPasses);
            if (error != std::errc() || end != text.data() + text.size() || line.maxPasses < 1) {
                line.error = "--max-passes needs a count of 1 or more";
            }
        } else {
            line.error = "unknown option " + arg;
        }
        if (!line.error.empty()) break;
    }
    if (line.error.empty() && !line.headless && (!line.scriptPath.empty() || line.realtime)) {
        line.error = "--script and --realtime go with --headless";
    }
    return line;
}

}  // namespace rvx
