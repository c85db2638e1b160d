// A web page's side of the server as the test plays it: a WebSocket to /rvx on the loopback
// address, each binary message one datagram. The test's own Asio loop runs only while it waits,
// and every wait has a limit.
#pragma once

// Boost 1.74's Asio uses std::exchange in C++20 without including its header.
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "rendezvous/wire.h"

namespace rvx::server::test {

class PageClient {
public:
    using Bytes = std::vector<std::uint8_t>;

    // Connects (from the loopback address `from`, if given) and opens the WebSocket; open() says
    // whether it came to that.
    explicit PageClient(std::uint16_t port, const std::string& path = "/rvx", double seconds = 5, const std::string& from = "") {
        namespace asio = boost::asio;
        // Held by the handlers too: one still waiting when the time is up outlives the wait.
        auto connected = std::make_shared<std::optional<boost::system::error_code>>();
        auto& lowest = boost::beast::get_lowest_layer(ws_);
        if (!from.empty()) {
            lowest.socket().open(asio::ip::tcp::v4());
            lowest.socket().bind(asio::ip::tcp::endpoint(asio::ip::make_address_v4(from), 0));
        }
        lowest.expires_after(std::chrono::seconds(5));
        lowest.async_connect(asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), port),
                             [connected](boost::system::error_code e) { *connected = e; });
        if (!runUntil([&] { return connected->has_value(); }, seconds) || **connected) return;
        auto shaken = std::make_shared<std::optional<boost::system::error_code>>();
        ws_.async_handshake("127.0.0.1:" + std::to_string(port), path, [shaken](boost::system::error_code e) { *shaken = e; });
        if (!runUntil([&] { return shaken->has_value(); }, seconds) || **shaken) return;
        lowest.expires_never();
        ws_.binary(true);
        open_ = true;
        read();
    }
    PageClient(const PageClient&) = delete;
    PageClient& operator=(const PageClient&) = delete;

    bool open() const { return open_ && !closed_; }

    void send(std::span<const std::uint8_t> bytes, bool asText = false) {
        if (!open()) return;
        auto done = std::make_shared<bool>(false);
        auto kept = std::make_shared<Bytes>(bytes.begin(), bytes.end());
        ws_.text(asText);
        ws_.async_write(boost::asio::buffer(*kept), [done, kept](boost::system::error_code, std::size_t) { *done = true; });
        runUntil([&] { return *done; }, 5);
        ws_.binary(true);
    }
    void send(const rendezvous::Message& m) { send(rendezvous::encode(m)); }

    // The next message within `seconds`, if any.
    std::optional<Bytes> receive(double seconds) {
        if (!open_) return std::nullopt;
        runUntil([&] { return !inbox_.empty() || closed_; }, seconds);
        if (inbox_.empty()) return std::nullopt;
        Bytes b = std::move(inbox_.front());
        inbox_.pop_front();
        return b;
    }
    // Whether the server has closed the connection within `seconds`.
    bool waitForClose(double seconds) {
        if (!open_) return true;
        runUntil([&] { return closed_; }, seconds);
        return closed_;
    }
    void close() {
        if (!open()) return;
        auto done = std::make_shared<bool>(false);
        ws_.async_close(boost::beast::websocket::close_code::normal, [done](boost::system::error_code) { *done = true; });
        runUntil([&] { return *done && closed_; }, 5);
    }
    // The code of the server's close frame, once it has closed.
    int closeCode() const { return ws_.reason().code; }

private:
    void read() {
        ws_.async_read(buffer_, [this](boost::system::error_code error, std::size_t) {
            if (error) {
                closed_ = true;
                return;
            }
            const auto data = buffer_.data();
            const auto* bytes = static_cast<const std::uint8_t*>(data.data());
            inbox_.emplace_back(bytes, bytes + data.size());
            buffer_.consume(buffer_.size());
            read();
        });
    }
    template <class Done>
    bool runUntil(Done done, double seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                                 std::chrono::duration<double>(seconds));
        io_.restart();
        while (!done()) {
            const auto left = until - std::chrono::steady_clock::now();
            if (left <= left.zero()) return false;
            io_.run_one_for(left);
        }
        return true;
    }

    boost::asio::io_context io_;
    boost::beast::websocket::stream<boost::beast::tcp_stream> ws_{io_};
    boost::beast::flat_buffer buffer_;
    std::deque<Bytes> inbox_;
    bool open_ = false, closed_ = false;
};

}  // namespace rvx::server::test
