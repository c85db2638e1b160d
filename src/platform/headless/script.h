// The language of headless scripts: one command a line, parsed up front so errors show at once.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace rvx {

enum class ScriptOp { until, wait, down, up, press, clock, shot, dump, state, console, end };

struct ScriptCommand {
    ScriptOp op = ScriptOp::end;
    int line = 0;         // 1-based line in the script
    long count = 0;       // wait
    int key = 0;          // down, up, press
    Scene scene{};        // until
    double seconds = 0;   // clock
    std::string file;     // shot, dump, state, console
};

struct ScriptParse {
    std::vector<ScriptCommand> commands;
    std::string error;  // "line N: ..." when the script is not valid
    bool ok() const { return error.empty(); }
};

ScriptParse parseScript(std::string_view text);
std::optional<Scene> sceneFromName(std::string_view name);

}  // namespace rvx
