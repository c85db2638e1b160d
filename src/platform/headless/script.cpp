/*
 * Turns script text into a list of commands, or into one error message naming the line.
 * parseScript cuts the text into lines, strips comments, splits the words and looks up the
 * command, then readArgument checks and converts the argument by the kind of command. Parsing
 * stops at the first error.
 */
#include "platform/headless/script.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace rvx {
namespace {

// The words are views into the line, so the script text must outlive them. Carriage returns count
// as blanks, which lets files with Windows line ends parse.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

struct OpName {
    std::string_view name;
    ScriptOp op;
};

constexpr OpName opNames[] = {
    {"until", ScriptOp::until}, {"wait", ScriptOp::wait},   {"down", ScriptOp::down},
    {"up", ScriptOp::up},       {"press", ScriptOp::press}, {"clock", ScriptOp::clock},
    {"shot", ScriptOp::shot},   {"dump", ScriptOp::dump},   {"state", ScriptOp::state},
    {"console", ScriptOp::console}, {"end", ScriptOp::end},
};

// Fills command from its argument; an error text when the argument does not fit.
std::string readArgument(ScriptCommand& command, std::string_view argument) {
    switch (command.op) {
        case ScriptOp::until: {
            auto scene = sceneFromName(argument);
            if (!scene) return "unknown scene '" + std::string(argument) + "'";
            command.scene = *scene;
            return {};
        }
        case ScriptOp::wait: {
            // The whole word must be a number: "12x" stops at the x and is refused, and a value
            // too large for the count comes back as an error.
            auto [end, error] = std::from_chars(argument.data(), argument.data() + argument.size(), command.count);
            if (error != std::errc() || end != argument.data() + argument.size() || command.count < 0) {
                return "wait needs a count of 0 or more, not '" + std::string(argument) + "'";
            }
            return {};
        }
        case ScriptOp::down:
        case ScriptOp::up:
        case ScriptOp::press: {
            auto key = scancodeFromName(argument);
            if (!key) return "unknown key '" + std::string(argument) + "'";
            command.key = *key;
            return {};
        }
        case ScriptOp::clock: {
            std::string text(argument);
            char* end = nullptr;
            // strtod needs a terminated string, hence the copy. It also accepts "inf" and "nan",
            // which the isfinite test refuses. There is no upper limit: 90000 passes, and the
            // headless clock wraps it to 3600.
            command.seconds = std::strtod(text.c_str(), &end);
            if (end != text.c_str() + text.size() || !std::isfinite(command.seconds) || command.seconds < 0) {
                return "clock needs seconds since midnight, not '" + text + "'";
            }
            return {};
        }
        case ScriptOp::shot:
        case ScriptOp::dump:
        case ScriptOp::state:
        case ScriptOp::console:
            // Words are split at blanks, so a file name can't contain a space; it would count as a
            // second argument.
            command.file = std::string(argument);
            return {};
        case ScriptOp::end:
            return {};
    }
    return {};
}

}  // namespace

std::optional<Scene> sceneFromName(std::string_view name) {
    // Names come from sceneName, but only scenes in this list are found, so a new scene must be
    // added here before a script can wait for it.
    for (Scene scene : {Scene::title, Scene::menu, Scene::options, Scene::levels, Scene::play, Scene::help,
                        Scene::credits, Scene::farewell, Scene::notice, Scene::keyTest, Scene::netWait}) {
        if (name == sceneName(scene)) return scene;
    }
    return std::nullopt;
}

ScriptParse parseScript(std::string_view text) {
    ScriptParse parse;
    int lineNumber = 0;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline leaves the text empty and ends the loop; a final newline
        // adds no extra line.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++lineNumber;
        // The cut is made before the words are split, so a # inside an argument starts a comment
        // too: "shot a#1" becomes "shot a".
        if (std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        std::vector<std::string_view> w = words(line);
        if (w.empty()) continue;

        ScriptCommand command;
        command.line = lineNumber;
        const OpName* found = nullptr;
        for (const OpName& op : opNames) {
            if (op.name == w[0]) found = &op;
        }
        std::string prefix = "line " + std::to_string(lineNumber) + ": ";
        // On an error the commands read so far stay in the result, so callers must check ok()
        // before using them.
        if (!found) {
            parse.error = prefix + "unknown command '" + std::string(w[0]) + "'";
            return parse;
        }
        command.op = found->op;
        // The count includes the command word itself: "press a b" has three words and is refused,
        // as is a bare "press".
        std::size_t wanted = command.op == ScriptOp::end ? 1 : 2;
        if (w.size() != wanted) {
            parse.error = prefix + "'" + std::string(w[0]) + "' takes " + (wanted == 1 ? "no argument" : "one argument");
            return parse;
        }
        if (wanted == 2) {
            if (std::string error = readArgument(command, w[1]); !error.empty()) {
                parse.error = prefix + error;
                return parse;
            }
        }
        parse.commands.push_back(std::move(command));
    }
    return parse;
}

}  // namespace rvx
