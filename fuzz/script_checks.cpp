// The headless script parser.
#include <cmath>
#include <string_view>

#include "platform/headless/script.h"
#include "platform/keys.h"
#include "reader_checks.h"

namespace rvx::fuzz {

// A failed parse is judged by its message and the commands kept before it, a good one by each
// command's line and operands. The first broken rule is returned.
std::string checkScript(Input input) {
    const std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
    const ScriptParse parse = parseScript(text);
    if (!parse.ok()) {
        if (parse.error.rfind("line ", 0) != 0) return "an error that names no line: " + parse.error;
        if (!parse.commands.empty() && parse.commands.back().line >= std::stoi(parse.error.substr(5))) {
            return "an error line before a command that was taken";
        }
        return "";
    }
    int lastLine = 0;
    for (const ScriptCommand& c : parse.commands) {
        // Lines count from 1 and must rise strictly, so two commands on one line fail here too.
        if (c.line <= lastLine) return "commands out of line order";
        lastLine = c.line;
        switch (c.op) {
            case ScriptOp::wait:
                if (c.count < 0) return "a negative wait";
                break;
            case ScriptOp::down:
            case ScriptOp::up:
            case ScriptOp::press:
                if (c.key < 0 || c.key >= KeyCount) return "a key outside the table";
                break;
            case ScriptOp::clock:
                // NaN compares false with everything, so the sign test alone would let it by.
                if (!std::isfinite(c.seconds) || c.seconds < 0) return "a clock that is not a time";
                break;
            case ScriptOp::shot:
            case ScriptOp::dump:
            case ScriptOp::state:
            case ScriptOp::console:
                if (c.file.empty()) return "a capture without a file";
                break;
            default:
                break;
        }
    }
    return "";
}

}  // namespace rvx::fuzz
