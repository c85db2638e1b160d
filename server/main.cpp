// rotorvex-server: introduces players by match code and relays the matches that cannot meet.
// Boost 1.74's Asio uses std::exchange in C++20 without including its header.
#include <utility>

#include <boost/asio.hpp>

#include <filesystem>
#include <iostream>
#include <memory>
#include <random>

#include "match_service.h"
#include "redis_directory.h"
#include "server_options.h"
#include "udp_server.h"
#include "web_server.h"

namespace {

using namespace rvx::server;

void say(const std::string& line) { std::cerr << "rotorvex-server: " << line << std::endl; }

// Gives 16 hex digits, new at each start, and the final zero fills `text`. The id ends a directory
// record as its last word and is read back up to a space, so it must hold none.
std::string serverId() {
    std::random_device random;
    char text[17];
    std::snprintf(text, sizeof text, "%08x%08x", random(), random());
    return text;
}

}  // namespace

// Returns 2 for bad options, 1 when the directory or a listener fails at start, and 0 otherwise.
int main(int argc, char** argv) {
    const ServerOptions options = parseServerOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!options.error.empty()) {
        std::cerr << "rotorvex-server: " << options.error << "\n" << serverUsage();
        return 2;
    }
    if (options.help) {
        std::cout << serverUsage();
        return 0;
    }
    if (options.version) {
        std::cout << "rotorvex-server " << RVX_VERSION << "\n";
        return 0;
    }
    // An empty function silences the service, which tests its log before each call. Start-up
    // errors and the directory's messages go to `say` itself, so `quiet` does not hide them.
    const MatchService::Log log = options.quiet ? MatchService::Log{} : MatchService::Log{say};
    // Declared outside the try block so that it outlives the service, which keeps a bare pointer
    // to it.
    std::unique_ptr<RedisDirectory> directory;
    const std::string id = serverId();
    if (!options.directory.empty()) {
        // Records expire after the idle time the service allows a silent host, cut to whole
        // seconds.
        directory = std::make_unique<RedisDirectory>(options.directory, static_cast<int>(options.limits.idleSeconds), say);
        // A directory out of reach at start ends the program, while one lost later only costs the
        // sharing of codes.
        if (!directory->ready()) {
            say(directory->error());
            return 1;
        }
    }
    boost::system::error_code error;
    const auto address = boost::asio::ip::make_address_v4(options.bind, error);
    if (error) {
        say("--bind '" + options.bind + "': name an IPv4 address, as in 0.0.0.0 or 203.0.113.1");
        return 2;
    }
    std::error_code folderError;
    // With an error code passed in, this does not throw: a missing folder gives false and ends in
    // the message below.
    if (!options.web.empty() && !std::filesystem::is_directory(options.web, folderError)) {
        say("--web '" + options.web + "': name a folder to serve");
        return 2;
    }
    try {
        boost::asio::io_context io;
        MatchService service(options.limits, CookieJar(), log, directory.get(), id);
        UdpServer server(io, {address, static_cast<unsigned short>(options.port)}, service);
        std::unique_ptr<WebServer> web;
        if (!options.web.empty()) {
            WebLimits limits;
            limits.mostConnections = options.mostWeb;
            limits.mostPerAddress = options.mostWebPerAddress;
            // Caught here, since the outer handler would report a failed TCP listen as a UDP one.
            try {
                web = std::make_unique<WebServer>(io, boost::asio::ip::tcp::endpoint{address, static_cast<unsigned short>(options.webPort)},
                                                  options.web, limits, service, server);
            } catch (const boost::system::system_error& e) {
                say("cannot listen on TCP " + options.bind + ":" + std::to_string(options.webPort) + ": " + e.code().message());
                return 1;
            } catch (const std::filesystem::filesystem_error& e) {
                say("cannot serve " + options.web + ": " + e.code().message());
                return 1;
            }
        }
        boost::asio::signal_set signals(io, SIGTERM, SIGINT);
        // Stopping the loop makes run() return, so the closing counts are still logged; the
        // signals' default action would end the process first.
        signals.async_wait([&](const boost::system::error_code&, int) { io.stop(); });
        const auto at = server.localEndpoint();
        say("listening on UDP " + at.address().to_string() + ":" + std::to_string(at.port()) +
            (directory ? ", codes shared through " + options.directory : ""));
        if (web) {
            const auto webAt = web->localEndpoint();
            say("serving " + options.web + " on http://" + webAt.address().to_string() + ":" + std::to_string(webAt.port()) + "/");
        }
        io.run();
        const ServiceCounters& c = service.counters();
        // The relay count takes in only relays that both sides have opened. The dropped total is
        // the sum of the three in brackets: 3 malformed, 5 over the rate and 2 without a cookie
        // give 10.
        say("stopped; " + std::to_string(service.codes()) + " codes and " + std::to_string(service.relays()) +
            " relays forgotten, " + std::to_string(c.relayed) + " datagrams relayed, " + std::to_string(c.dropped()) +
            " dropped (" + std::to_string(c.malformed) + " malformed, " + std::to_string(c.limited) + " over the rate, " +
            std::to_string(c.unverified) + " without a cookie)");
    } catch (const boost::system::system_error& e) {
        say("cannot listen on UDP " + options.bind + ":" + std::to_string(options.port) + ": " + e.code().message());
        return 1;
    }
    return 0;
}
