// The server's command line.
#pragma once

#include <string>
#include <vector>

#include "match_service.h"

namespace rvx::server {

struct ServerOptions {
    std::string bind = "0.0.0.0";
    int port = 27071;
    ServiceLimits limits;
    std::string directory;  // redis://HOST:PORT, or empty: the server's own memory
    // The page's folder, served over HTTP with its WebSocket on one TCP port; empty: none.
    std::string web;
    int webPort = 27080;
    std::size_t mostWeb = 1000;  // TCP connections at once, pages and plain requests
    std::size_t mostWebPerAddress = 64;  // the same from one address
    bool quiet = false;
    bool help = false;
    bool version = false;
    std::string error;
};

ServerOptions parseServerOptions(const std::vector<std::string>& args);
const char* serverUsage();

}  // namespace rvx::server
