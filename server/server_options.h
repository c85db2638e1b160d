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
    bool quiet = false;
    bool help = false;
    bool version = false;
    std::string error;
};

ServerOptions parseServerOptions(const std::vector<std::string>& args);
const char* serverUsage();

}  // namespace rvx::server
