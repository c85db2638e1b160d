/*
 * Splits the joiner's text at its last colon and checks both halves, sharing one strict port
 * reader with the listening side.
 */
#include "net/address.h"

#include <charconv>

namespace rvx::net {
namespace {

std::optional<int> portFrom(const std::string& text, int least) {
    int port = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    // from_chars stops at the first character that is no digit, so "80x" parses as 80 and is
    // refused only because end falls short of the text's end.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || port < least || port > 65535) {
        return std::nullopt;
    }
    return port;
}

}  // namespace

std::optional<HostAddress> parseHostAddress(const std::string& text, std::string& error) {
    HostAddress address;
    const std::size_t colon = text.rfind(':');
    // Without a colon, npos as the length takes the whole text, and the default port stays.
    address.host = text.substr(0, colon);
    if (colon != std::string::npos) {
        const auto port = portFrom(text.substr(colon + 1), 1);
        if (!port) {
            error = "--join '" + text + "': the port after the colon must be 1 to 65535";
            return std::nullopt;
        }
        address.port = *port;
    }
    // With "a:b:80" the host part is "a:b", so a colon left over is refused here.
    if (address.host.empty() || address.host.find(':') != std::string::npos) {
        error = "--join '" + text + "': name the host as a name or an IPv4 address, as in " + HostAddressExamples;
        return std::nullopt;
    }
    return address;
}

std::optional<int> parseListenPort(const std::string& text) { return portFrom(text, 0); }

}  // namespace rvx::net
