/*
 * Converts an endpoint between its numeric fields and dotted text with a port, so that what text()
 * writes parseEndpoint reads back to an equal endpoint.
 */
#include "rendezvous/endpoint.h"

#include <charconv>

namespace rvx::rendezvous {

std::string Endpoint::text() const {
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 255) + "." +
           std::to_string((address >> 8) & 255) + "." + std::to_string(address & 255) + ":" + std::to_string(port);
}

std::optional<Endpoint> parseEndpoint(const std::string& text) {
    Endpoint e;
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    for (int part = 0; part < 5; ++part) {
        unsigned value = 0;
        auto [next, error] = std::from_chars(at, end, value);
        if (error != std::errc() || next == at) return std::nullopt;
        if (part < 4) {
            const char separator = part < 3 ? '.' : ':';
            if (value > 255 || next == end || *next != separator) return std::nullopt;
            e.address = (e.address << 8) | value;
        } else {
            if (value > 65535 || next != end) return std::nullopt;
            e.port = static_cast<std::uint16_t>(value);
        }
        at = next + 1;
    }
    return e;
}

}  // namespace rvx::rendezvous
