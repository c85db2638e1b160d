// The joiner's HOST[:PORT] and the host's port.
#pragma once

#include <optional>
#include <string>

namespace rvx::net {

constexpr int DefaultPort = 27070;
constexpr int DefaultServerPort = 27071;

struct HostAddress {
    std::string host;
    int port = DefaultPort;
    std::string text() const { return host + ":" + std::to_string(port); }
};

// How the message of a host that cannot be one shows the forms that can.
constexpr const char* HostAddressExamples = "192.168.1.20 or example.org:27070";

// "example.org", "192.168.1.20:27071"; empty on anything else, with why in `error`.
std::optional<HostAddress> parseHostAddress(const std::string& text, std::string& error);
// The match server of --server HOST[:PORT] (default port 27071), as parseHostAddress.
std::optional<HostAddress> parseServerAddress(const std::string& text, std::string& error);
// Whether --join's text is a match code (XXXX-XXXX) rather than a host.
bool looksLikeMatchCode(const std::string& text);
// A UDP port to listen on: 0 (any free one) to 65535.
std::optional<int> parseListenPort(const std::string& text);

}  // namespace rvx::net
