/*
 * Turns the command-line words into a ServerOptions, starting from that struct's defaults and
 * overwriting a field for each option met. Number options pass through one strict reader with a
 * range, while text options are stored as given. Nothing is thrown or printed here: the first
 * problem ends the parse and is left as a sentence in the error field, so a caller must look there
 * before using the rest.
 */
#include "server_options.h"

#include <charconv>

namespace rvx::server {
namespace {

// Leaves `into` untouched on failure. from_chars stops at the first character that is no digit, so
// the end check is what refuses "80x"; a leading space or plus sign and a number too big for long
// fail too.
bool readWhole(const std::string& text, long least, long most, long& into) {
    long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < least || value > most) return false;
    into = value;
    return true;
}

}  // namespace

// The defaults in this text are typed by hand, so a changed default in ServerOptions must be
// changed here as well.
const char* serverUsage() {
    return "usage: rotorvex-server [options]\n"
           "  --port N              the UDP port (default 27071; 0: any free one)\n"
           "  --bind ADDRESS        the IPv4 address to listen on (default 0.0.0.0: all)\n"
           "  --max-codes N         hosts registered at once (default 10000)\n"
           "  --max-per-address N   hosts registered from one address (default 32)\n"
           "  --max-relays N        matches relayed at once (default 2000)\n"
           "  --rate N              the server's own datagrams a second from one address (default 20)\n"
           "  --directory redis://HOST:PORT  share the codes with other servers through Redis\n"
           "  --web DIR             serve the web page in DIR over HTTP, and its WebSocket on /rvx\n"
           "  --web-port N          the TCP port of --web (default 27080; 0: any free one)\n"
           "  --max-web N           TCP connections of --web at once (default 1000)\n"
           "  --max-web-per-address N  the same from one address (default 64)\n"
           "  --quiet               no line per match\n"
           "  --help, --version\n";
}

ServerOptions parseServerOptions(const std::vector<std::string>& args) {
    ServerOptions o;
    bool webOption = false;
    // An option given twice keeps its last value.
    for (std::size_t i = 0; i < args.size() && o.error.empty(); ++i) {
        const std::string& arg = args[i];
        std::string text;
        auto value = [&] {
            if (i + 1 >= args.size()) {
                o.error = arg + " needs a value";
                return false;
            }
            // Moving `i` on keeps the loop from reading the value as an option; `arg` still refers
            // to the option itself, so later messages name it. A value may begin with dashes:
            // "--bind --quiet" binds to "--quiet".
            text = args[++i];
            return true;
        };
        auto count = [&](long least, long most, auto& into) {
            long n = 0;
            if (!value()) return;
            if (!readWhole(text, least, most, n)) {
                o.error = arg + " needs a whole number from " + std::to_string(least) + " to " + std::to_string(most) + ", not '" + text + "'";
                return;
            }
            into = static_cast<std::remove_reference_t<decltype(into)>>(n);
        };
        if (arg == "--port") {
            count(0, 65535, o.port);
        } else if (arg == "--bind") {
            if (value()) o.bind = text;
        } else if (arg == "--max-codes") {
            count(1, 10000000, o.limits.mostCodes);
        } else if (arg == "--max-per-address") {
            count(1, 1000000, o.limits.mostPerAddress);
        } else if (arg == "--max-relays") {
            count(0, 1000000, o.limits.mostRelays);
        } else if (arg == "--rate") {
            long rate = 0;
            count(1, 100000, rate);
            o.limits.controlRate = static_cast<double>(rate);
            // The burst follows the rate: "--rate 50" gives 50 a second and a burst of 150.
            o.limits.controlBurst = 3.0 * static_cast<double>(rate);
        } else if (arg == "--directory") {
            if (value()) o.directory = text;
        } else if (arg == "--web") {
            if (value()) o.web = text;
            // An empty word passes value(), but an empty `web` means no page at all, so it is
            // refused. Checking the error first keeps the "needs a value" message.
            if (o.error.empty() && o.web.empty()) o.error = "--web needs a folder";
        } else if (arg == "--web-port") {
            count(0, 65535, o.webPort);
            webOption = true;
        } else if (arg == "--max-web") {
            count(1, 1000000, o.mostWeb);
            webOption = true;
        } else if (arg == "--max-web-per-address") {
            count(1, 1000000, o.mostWebPerAddress);
            webOption = true;
        } else if (arg == "--quiet") {
            o.quiet = true;
        } else if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--version") {
            o.version = true;
        } else {
            o.error = "unknown option " + arg;
        }
    }
    // Checked after the loop, so "--web-port 8080 --web DIR" works in either order.
    if (o.error.empty() && webOption && o.web.empty()) o.error = "--web-port, --max-web and --max-web-per-address go with --web DIR";
    return o;
}

}  // namespace rvx::server
