// Reading numbers out of the "state" capture: enough of JSON for the game's flat documents.
#pragma once

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace rvx::test {

// The number after the occurrence-th (from 0) "key": in the document.
inline long jsonNumber(const std::string& json, const std::string& key, int occurrence = 0) {
    std::string pattern = "\"" + key + "\":";
    std::size_t at = 0;
    for (int i = 0; i <= occurrence; ++i) {
        at = json.find(pattern, i == 0 ? 0 : at + 1);
        if (at == std::string::npos) throw std::runtime_error("no " + key + " in state");
    }
    return std::strtol(json.c_str() + at + pattern.size(), nullptr, 10);
}

// Player 1 (0) or 2 (1): the players' fields come in order, so the n-th occurrence is player n.
inline long playerField(const std::string& json, int player, const std::string& key) {
    return jsonNumber(json.substr(json.find("\"players\":")), key, player);
}

}  // namespace rvx::test
