/*
 * Searches a small text file for its first line starting with "server " and checks the address
 * there before handing back its text.
 */
#include "shell/server_setting.h"

#include <fstream>

#include "net/address.h"
#include "platform/os.h"

namespace rvx {

std::optional<std::string> readDefaultServer(const std::filesystem::path& path, std::string& error) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string key = "server ";
        // The key must open the line exactly: " server x" is passed over. A missing file yields no
        // lines and so no error.
        if (line.rfind(key, 0) != 0) continue;
        const std::string server = line.substr(key.size());
        std::string why;
        if (!net::parseServerAddress(server, why)) {
            error = os::textOf(path.filename()) + ": 'server " + server + "' names no server: write it as server HOST[:PORT]";
            return std::nullopt;
        }
        return server;
    }
    return std::nullopt;
}

}  // namespace rvx
