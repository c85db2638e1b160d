// Reading recordings and state captures in tests: the pass a capture was taken at, and a
// recording with more commands slipped in at chosen passes.
#pragma once

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace rvx::test {

// The "pass" of a state capture, or -1.
inline long passOfState(const std::string& json) {
    const std::string key = "\"pass\":";
    const std::size_t at = json.find(key);
    return at == std::string::npos ? -1 : std::stol(json.substr(at + key.size()));
}

// The recording with the extra commands run at the start of the passes they are filed under;
// a "wait" that spans such a pass is split around them.
inline std::string withCommandsAt(const std::string& recording, std::map<long, std::vector<std::string>> extra) {
    std::ostringstream out;
    long pass = 0;
    const auto emitUpTo = [&](long last) {
        while (!extra.empty() && extra.begin()->first <= last) {
            const long at = extra.begin()->first;
            if (at > pass) {
                out << "wait " << at - pass << '\n';
                pass = at;
            }
            for (const std::string& command : extra.begin()->second) out << command << '\n';
            extra.erase(extra.begin());
        }
    };
    std::istringstream lines(recording);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("wait ", 0) == 0) {
            const long target = pass + std::stol(line.substr(5));
            emitUpTo(target - 1);
            if (target > pass) out << "wait " << target - pass << '\n';
            pass = target;
            continue;
        }
        emitUpTo(pass);
        out << line << '\n';
    }
    emitUpTo(extra.empty() ? pass : extra.rbegin()->first);
    return out.str();
}

}  // namespace rvx::test
