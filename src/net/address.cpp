/*
 * Turns host and port texts into checked values, an empty optional standing for text that does not
 * parse. Both host parsers share one routine, differing in default port and the option its
 * messages name; its port check also serves the listen port.
 */
#include "net/address.h"

#include <charconv>

namespace rvx::net {
namespace {

std::optional<int> portFrom(const std::string& text, int least) {
    int port = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    // from_chars stops at the first non-digit, so "80x" reads as 80 and only the end test refuses
    // it.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || port < least || port > 65535) {
        return std::nullopt;
    }
    return port;
}

std::optional<HostAddress> parseAddress(const std::string& text, const std::string& option, int defaultPort, std::string& error) {
    HostAddress address;
    address.port = defaultPort;
    const std::size_t colon = text.rfind(':');
    // Without a colon, npos makes this the whole text.
    address.host = text.substr(0, colon);
    if (colon != std::string::npos) {
        const auto port = portFrom(text.substr(colon + 1), 1);
        if (!port) {
            error = option + " '" + text + "': the port after the colon must be 1 to 65535";
            return std::nullopt;
        }
        address.port = *port;
    }
    // The split is at the last colon, so "::1" gives host ":" and port 1, and is refused here.
    if (address.host.empty() || address.host.find(':') != std::string::npos) {
        error = option + " '" + text + "': name the host as a name or an IPv4 address, as in " + HostAddressExamples;
        return std::nullopt;
    }
    return address;
}

}  // namespace

std::optional<HostAddress> parseHostAddress(const std::string& text, std::string& error) {
    return parseAddress(text, "--join", DefaultPort, error);
}

std::optional<HostAddress> parseServerAddress(const std::string& text, std::string& error) {
    return parseAddress(text, "--server", DefaultServerPort, error);
}

bool looksLikeMatchCode(const std::string& text) {
    // The size test goes first, so text[4] exists.
    if (text.size() != 9 || text[4] != '-') return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i != 4 && !((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

std::optional<int> parseListenPort(const std::string& text) { return portFrom(text, 0); }

}  // namespace rvx::net
