// An IPv4 UDP endpoint as the match server and its clients exchange them: the address and the
// port in host byte order.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace rvx::rendezvous {

struct Endpoint {
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    bool operator==(const Endpoint&) const = default;
    bool empty() const { return address == 0 && port == 0; }
    std::string text() const;
};

// "203.0.113.1:27071"; empty on anything else.
std::optional<Endpoint> parseEndpoint(const std::string& text);

struct EndpointHash {
    std::size_t operator()(const Endpoint& e) const {
        return std::hash<std::uint64_t>{}((std::uint64_t{e.address} << 16) | e.port);
    }
};

}  // namespace rvx::rendezvous
