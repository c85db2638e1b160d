// The real rotorvex-server with --web on the loopback address: the page's files over plain HTTP
// and nothing outside their folder; pages on the WebSocket as clients of the match service,
// relayed to a native player over UDP and to each other; what closes a page; SIGTERM with pages
// connected. Then the server in this process, for a page that falls quiet.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <cctype>
#include <map>
#include <regex>
#include <thread>

#include "page_client.h"
#include "process.h"
#include "rendezvous/wire.h"
#include "udp_socket.h"
#include "web_server.h"

namespace rvx::server::test {
namespace {

using namespace rendezvous;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t Loopback = 0x7F000001;
constexpr std::uint32_t Version = 7;

// The page's folder: an index, a module, and beside the folder a file that must never be served.
struct Site {
    std::filesystem::path root, folder, secret;
    std::string index = "<!doctype html><title>rotorvex</title>\n", wasm = std::string("\0asm\1\0\0\0", 8);
};

Site makeSite() {
    Site s;
    s.root = rvx::test::scratchDir("web");
    s.folder = s.root / "site";
    s.secret = s.root / "secret.txt";
    std::filesystem::create_directories(s.folder / "sub");
    std::filesystem::create_directories(s.root / "outside");
    rvx::test::writeFile(s.folder / "index.html", s.index);
    rvx::test::writeFile(s.folder / "game.wasm", s.wasm);
    rvx::test::writeFile(s.folder / "game.js", "console.log(1);\n");
    rvx::test::writeFile(s.folder / "game.data", "data");
    rvx::test::writeFile(s.folder / "notes.bin", "bin");
    rvx::test::writeFile(s.folder / "sub" / "index.html", "sub");
    rvx::test::writeFile(s.folder / ".hidden", "hidden");
    rvx::test::writeFile(s.secret, "secret");
    rvx::test::writeFile(s.root / "outside" / "secret.txt", "secret");
    std::filesystem::create_symlink(s.secret, s.folder / "leak.txt");
    std::filesystem::create_symlink(s.root / "outside", s.folder / "linked");
    std::filesystem::create_symlink("index.html", s.folder / "alias.html");
    return s;
}

// The server with --web, and the ports it told.
class WebServerRun {
public:
    explicit WebServerRun(const Site& site, std::vector<std::string> more = {})
        : process_(RVX_SERVER_PROGRAM, arguments(site, std::move(more)), rvx::test::scratchDir("server")) {
        if (!process_.waitForError("/\n", 10)) {
            ADD_FAILURE() << "the server did not start: " << process_.errors();
            return;
        }
        const std::string start = process_.errors();
        std::smatch udp, web;
        if (!std::regex_search(start, udp, std::regex("listening on UDP 127\\.0\\.0\\.1:(\\d+)\n")) ||
            !std::regex_search(start, web, std::regex("serving " + site.folder.string() + " on http://127\\.0\\.0\\.1:(\\d+)/\n"))) {
            ADD_FAILURE() << start;
            return;
        }
        udp_ = {Loopback, static_cast<std::uint16_t>(std::stoi(udp[1]))};
        webPort_ = static_cast<std::uint16_t>(std::stoi(web[1]));
    }

    const Endpoint& udp() const { return udp_; }
    std::uint16_t webPort() const { return webPort_; }
    Process& process() { return process_; }

private:
    static std::vector<std::string> arguments(const Site& site, std::vector<std::string> more) {
        std::vector<std::string> args = {"--bind", "127.0.0.1", "--port", "0", "--web", site.folder.string(), "--web-port", "0"};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
    Process process_;
    Endpoint udp_;
    std::uint16_t webPort_ = 0;
};

struct HttpAnswer {
    int status = 0;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
    std::string header(const std::string& name) const {
        const auto it = headers.find(name);
        return it == headers.end() ? "" : it->second;
    }
};

// One request as written, so that targets no client library would send go as they are; the
// answer read until the server closes.
HttpAnswer httpExchange(std::uint16_t port, const std::string& request) {
    HttpAnswer answer;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(Loopback);
    a.sin_port = htons(port);
    const timeval wait{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
        if (fd >= 0) ::close(fd);
        ADD_FAILURE() << "no connection";
        return answer;
    }
    std::string all;
    char buffer[4096];
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) all.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    const std::size_t headEnd = all.find("\r\n\r\n");
    std::smatch status;
    const std::string head = all.substr(0, headEnd);
    if (headEnd == std::string::npos || !std::regex_search(head, status, std::regex("^HTTP/1\\.1 (\\d{3}) "))) {
        ADD_FAILURE() << "not an HTTP answer: " << all;
        return answer;
    }
    answer.status = std::stoi(status[1]);
    for (std::size_t at = head.find("\r\n"); at != std::string::npos;) {
        const std::size_t next = head.find("\r\n", at + 2);
        const std::string line = head.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2);
        if (const std::size_t colon = line.find(':'); colon != std::string::npos) {
            std::string name = line.substr(0, colon);
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            answer.headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
        }
        at = next;
    }
    answer.body = all.substr(headEnd + 4);
    return answer;
}

HttpAnswer http(std::uint16_t port, const std::string& method, const std::string& target, const std::string& body = "") {
    std::string request = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    if (!body.empty()) request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    return httpExchange(port, request + "\r\n" + body);
}

TEST(WebServer, ServesTheFolderWithEachFilesType) {
    const Site site = makeSite();
    WebServerRun server(site);
    const HttpAnswer index = http(server.webPort(), "GET", "/");
    EXPECT_EQ(index.status, 200);
    EXPECT_EQ(index.body, site.index);
    EXPECT_EQ(index.header("content-type").rfind("text/html", 0), 0u) << index.header("content-type");

    const struct {
        const char* target;
        int status;
        const char* type;
        std::string body;
    } cases[] = {
        {"/game.wasm", 200, "application/wasm", site.wasm},
        {"/game.js?v=2", 200, "text/javascript; charset=utf-8", "console.log(1);\n"},
        {"/game.data", 200, "application/octet-stream", "data"},
        {"/notes.bin", 200, "application/octet-stream", "bin"},
        {"/sub/", 200, "text/html; charset=utf-8", "sub"},
        {"/%73ub/index.html", 200, "text/html; charset=utf-8", "sub"},
        {"/alias.html", 200, "text/html; charset=utf-8", site.index},  // a link that stays inside
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const HttpAnswer a = http(server.webPort(), "GET", c.target);
        EXPECT_EQ(a.status, c.status);
        EXPECT_EQ(a.header("content-type"), c.type);
        EXPECT_EQ(a.body, c.body);
    }
    // HEAD: the length of what GET would send, without it.
    const HttpAnswer head = http(server.webPort(), "HEAD", "/game.wasm");
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.header("content-length"), std::to_string(site.wasm.size()));
    EXPECT_EQ(head.body, "");
}

TEST(WebServer, NothingOutsideTheFolderIsServed) {
    const Site site = makeSite();
    WebServerRun server(site);
    const std::string outside = std::filesystem::absolute(site.secret).string();
    for (const std::string& target : {
             std::string("/../secret.txt"),
             std::string("/sub/../../secret.txt"),
             std::string("/%2e%2e/secret.txt"),
             std::string("/%2E%2E%2Fsecret.txt"),
             std::string("/.%2e/secret.txt"),
             "/" + outside,
             outside,
             "http://127.0.0.1" + outside,
             std::string("/leak.txt"),           // a link to a file outside
             std::string("/linked/secret.txt"),  // through a link to a folder outside
             std::string("/.hidden"),
             std::string("/index.html%00.png"),
             std::string("/%zz"),
             std::string("/game.wasm%"),
             std::string("/missing.html"),
             std::string("/sub"),  // a folder is not a file
         }) {
        SCOPED_TRACE(target);
        const HttpAnswer a = http(server.webPort(), "GET", target);
        EXPECT_EQ(a.status, 404);
        EXPECT_EQ(a.body.find("secret"), std::string::npos);
    }
}

TEST(WebServer, OnlyGetAndHeadAreAnswered) {
    const Site site = makeSite();
    WebServerRun server(site);
    for (const char* method : {"POST", "PUT", "DELETE", "OPTIONS"}) {
        SCOPED_TRACE(method);
        const HttpAnswer a = http(server.webPort(), method, "/index.html", "hello");
        EXPECT_EQ(a.status, 405);
        EXPECT_EQ(a.header("allow"), "GET, HEAD");
    }
    // Two requests on one connection: both answered.
    const HttpAnswer first = httpExchange(server.webPort(),
                                          "GET /game.data HTTP/1.1\r\nHost: x\r\n\r\nGET /sub/ HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(first.status, 200);
    EXPECT_NE(first.body.find("data"), std::string::npos);
    EXPECT_NE(first.body.find("\r\n\r\nsub"), std::string::npos);
}

// A player of the test: a page on the WebSocket or a native one on UDP, asking as the game does,
// with the cookie of the last challenge.
class Player {
public:
    explicit Player(std::uint16_t webPort) : page_(std::make_unique<PageClient>(webPort)) {}
    explicit Player(const Endpoint& server) : udp_(std::make_unique<UdpSocket>(Loopback)), server_(server) {}

    bool page() const { return page_ != nullptr; }
    void send(std::span<const std::uint8_t> bytes) {
        if (page_) {
            page_->send(bytes);
        } else {
            udp_->send(server_, bytes);
        }
    }
    // The next datagram within `seconds`; a native one only from the server.
    std::optional<Bytes> receive(double seconds) {
        if (page_) return page_->receive(seconds);
        const std::optional<Datagram> d = udp_->receive(seconds);
        if (!d) return std::nullopt;
        EXPECT_EQ(d->from, server_);
        return d->bytes;
    }
    // Sends `m` with this player's cookie.
    void tell(Message m) {
        std::visit(
            [this](auto& body) {
                if constexpr (requires { body.cookie; }) body.cookie = cookie_;
            },
            m);
        send(encode(m));
    }
    // Tells `m` until an answer of kind T comes (again at once with the cookie of a challenge).
    template <class T>
    std::optional<T> ask(const Message& m) {
        for (int tries = 0; tries < 10; ++tries) {
            tell(m);
            if (std::optional<T> answer = await<T>(0.5)) return answer;
        }
        return std::nullopt;
    }
    // The next message of kind T within `seconds` (a challenge keeps its cookie, and ends the wait).
    template <class T>
    std::optional<T> await(double seconds = 3) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            const std::optional<Bytes> b = receive(0.1);
            const std::optional<Message> m = b ? decode(*b) : std::nullopt;
            if (!m) continue;
            if (const T* t = std::get_if<T>(&*m)) return *t;
            if (const auto* c = std::get_if<Challenge>(&*m)) {
                cookie_ = c->cookie;
                return std::nullopt;
            }
        }
        return std::nullopt;
    }
    Endpoint local() const { return udp_ ? udp_->local() : Endpoint{}; }
    PageClient& pageClient() { return *page_; }

private:
    std::unique_ptr<PageClient> page_;
    std::unique_ptr<UdpSocket> udp_;
    Endpoint server_;
    std::uint64_t cookie_ = 0;
};

Bytes payload(int from, int index) {
    Bytes b(30 + index % 50);
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(from * 13 + index * 7 + i);
    b[0] = 0x01;  // ENet's header starts with a peer id: not a datagram of the server's
    b[1] = static_cast<std::uint8_t>(from);
    b[2] = static_cast<std::uint8_t>(index);
    return b;
}

// The host registers, the joiner joins by its code, both open the relay; then datagrams each
// way, each of which must come through unchanged. The introductions are returned: host's, joiner's.
std::pair<Introduce, Introduce> playThroughTheRelay(Player& host, Player& joiner, const Endpoint& serverAddress) {
    const std::optional<Registered> registered = host.ask<Registered>(Register{Version, host.local(), 0, std::nullopt, false});
    EXPECT_TRUE(registered);
    if (!registered) return {};
    if (host.page()) {
        EXPECT_TRUE(isPage(registered->seenAs)) << registered->seenAs.text();
    }
    const std::optional<Introduce> toJoiner = joiner.ask<Introduce>(Join{Version, joiner.local(), 0, registered->code, serverAddress});
    const std::optional<Introduce> toHost = host.await<Introduce>();
    EXPECT_TRUE(toJoiner && toHost);
    if (!toJoiner || !toHost) return {};
    EXPECT_EQ(toHost->token, toJoiner->token);
    // Ready once both have asked: the host's alone has no answer.
    host.tell(RelayOpen{toHost->token, 0});
    EXPECT_TRUE(joiner.ask<RelayReady>(RelayOpen{toJoiner->token, 0}));
    EXPECT_TRUE(host.await<RelayReady>());
    constexpr int EachWay = 20;
    int hostGot = 0, joinerGot = 0;
    for (int i = 0; i < EachWay; ++i) {
        host.send(payload(0, i));
        joiner.send(payload(1, i));
        // Late answers of the server may come first; anything else is a fault.
        for (auto [side, from, got] : {std::tuple{&joiner, 0, &joinerGot}, std::tuple{&host, 1, &hostGot}}) {
            for (int k = 0; k < 5; ++k) {
                const std::optional<Bytes> b = side->receive(2);
                if (!b || isRendezvous(*b)) continue;
                EXPECT_EQ(*b, payload(from, i));
                ++*got;
                break;
            }
        }
    }
    EXPECT_EQ(hostGot, EachWay);
    EXPECT_EQ(joinerGot, EachWay);
    return {*toHost, *toJoiner};
}

TEST(WebServer, APageHostsANativeJoinerThroughTheRelay) {
    const Site site = makeSite();
    WebServerRun server(site);
    Player page(server.webPort()), native(server.udp());
    ASSERT_TRUE(page.pageClient().open());
    const auto [toHost, toJoiner] = playThroughTheRelay(page, native, server.udp());
    // The page has no address to punch: the native side is told none. The page is told the
    // native one's, as anyone would be.
    EXPECT_TRUE(toJoiner.otherPublic.empty()) << toJoiner.otherPublic.text();
    EXPECT_TRUE(toJoiner.otherLocal.empty()) << toJoiner.otherLocal.text();
    EXPECT_EQ(toHost.otherPublic, native.local());
    EXPECT_TRUE(toJoiner.relay.empty());
}

TEST(WebServer, ANativeHostAndAPageJoinerAndTwoPagesAreRelayedToo) {
    const Site site = makeSite();
    WebServerRun server(site);
    {
        Player native(server.udp()), page(server.webPort());
        const auto [toHost, toJoiner] = playThroughTheRelay(native, page, server.udp());
        EXPECT_TRUE(toHost.otherPublic.empty() && toHost.otherLocal.empty()) << toHost.otherPublic.text();
        EXPECT_EQ(toJoiner.otherPublic, native.local());
    }
    Player first(server.webPort()), second(server.webPort());
    const auto [toHost, toJoiner] = playThroughTheRelay(first, second, server.udp());
    EXPECT_TRUE(toHost.otherPublic.empty() && toJoiner.otherPublic.empty());
}

TEST(WebServer, APagesCodeEndsWithItsConnection) {
    const Site site = makeSite();
    WebServerRun server(site);
    MatchCode code{};
    {
        Player page(server.webPort());
        const std::optional<Registered> r = page.ask<Registered>(Register{Version, {}, 0, std::nullopt, false});
        ASSERT_TRUE(r);
        code = r->code;
        page.pageClient().close();
    }
    Player native(server.udp());
    std::optional<Refused> refused;
    // The server hears of the close a moment later.
    for (int i = 0; i < 20 && !refused; ++i) {
        native.tell(Join{Version, native.local(), 0, code, server.udp()});
        refused = native.await<Refused>(0.2);
    }
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->reason, Refusal::unknownCode);
    EXPECT_TRUE(server.process().waitForError("code " + codeText(code) + " ended: its page closed", 2)) << server.process().errors();
}

TEST(WebServer, ATextMessageOrAnOversizedOneClosesThePage) {
    const Site site = makeSite();
    WebServerRun server(site);
    const struct {
        const char* what;
        std::size_t size;
        bool text;
        bool closes;
    } cases[] = {
        {"text", 20, true, true},
        {"one byte over", MostPageMessage + 1, false, true},
        {"the largest datagram", MostPageMessage, false, false},
        {"an empty one", 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PageClient page(server.webPort());
        ASSERT_TRUE(page.open());
        page.send(Bytes(c.size, 0x01), c.text);
        if (c.closes) {
            EXPECT_TRUE(page.waitForClose(5));
            continue;
        }
        // Dropped, as a datagram for no relay is: the page goes on and is answered.
        page.send(Register{Version, {}, 0, std::nullopt, false});
        const std::optional<Bytes> answer = page.receive(3);
        ASSERT_TRUE(answer);
        EXPECT_TRUE(decode(*answer) && std::holds_alternative<Challenge>(*decode(*answer)));
    }
    // A WebSocket elsewhere than /rvx is not one.
    EXPECT_FALSE(PageClient(server.webPort(), "/index.html").open());
}

TEST(WebServer, ConnectionsBeyondTheCapAreRefused) {
    const Site site = makeSite();
    WebServerRun server(site, {"--max-web", "2"});
    auto first = std::make_unique<PageClient>(server.webPort());
    PageClient second(server.webPort());
    ASSERT_TRUE(first->open() && second.open());
    EXPECT_FALSE(PageClient(server.webPort(), "/rvx", 2).open());
    first->close();
    first.reset();
    // Its place is free once the server has seen it go.
    bool again = false;
    for (int i = 0; i < 50 && !again; ++i) {
        again = PageClient(server.webPort(), "/rvx", 2).open();
        if (!again) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(again);
}

// One address may not take every place: the next connection from it is closed, while another
// address still gets in.
TEST(WebServer, ConnectionsBeyondTheCapFromOneAddressAreRefused) {
    const Site site = makeSite();
    WebServerRun server(site, {"--max-web-per-address", "2"});
    PageClient first(server.webPort(), "/rvx", 5, "127.0.0.1");
    PageClient second(server.webPort(), "/rvx", 5, "127.0.0.1");
    ASSERT_TRUE(first.open() && second.open());
    EXPECT_FALSE(PageClient(server.webPort(), "/rvx", 2, "127.0.0.1").open());
    PageClient elsewhere(server.webPort(), "/rvx", 5, "127.0.0.2");
    EXPECT_TRUE(elsewhere.open());
}

TEST(WebServer, SigtermWithPagesConnectedEndsCleanly) {
    const Site site = makeSite();
    WebServerRun server(site);
    Player host(server.webPort()), joiner(server.webPort());
    playThroughTheRelay(host, joiner, server.udp());
    PageClient idle(server.webPort());
    ASSERT_TRUE(idle.open());
    server.process().signal(SIGTERM);
    EXPECT_EQ(server.process().wait(5), 0) << server.process().errors();
    EXPECT_NE(server.process().errors().find("stopped; 1 codes and 1 relays forgotten"), std::string::npos) << server.process().errors();
}

TEST(WebServer, AFolderThatIsNoneOrAPortTakenEndsTheServer) {
    const Site site = makeSite();
    boost::asio::io_context io;
    const boost::asio::ip::tcp::acceptor taken(io, {boost::asio::ip::address_v4::loopback(), 0});
    const struct {
        std::vector<std::string> args;
        int exitCode;
        const char* says;
    } cases[] = {
        {{"--web", (site.root / "missing").string()}, 2, "name a folder to serve"},
        {{"--web", site.secret.string()}, 2, "name a folder to serve"},
        {{"--web", site.folder.string(), "--web-port", std::to_string(taken.local_endpoint().port())}, 1, "cannot listen on TCP 127.0.0.1:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        std::vector<std::string> args = {"--bind", "127.0.0.1", "--port", "0"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Process server(RVX_SERVER_PROGRAM, args, rvx::test::scratchDir("server"));
        EXPECT_EQ(server.wait(10), c.exitCode);
        EXPECT_NE(server.errors().find(c.says), std::string::npos) << server.errors();
    }
}

TEST(WebServer, APageQuietForTheIdleTimeIsClosed) {
    const Site site = makeSite();
    boost::asio::io_context io;
    MatchService service(ServiceLimits{}, CookieJar(), {});
    UdpServer udp(io, {boost::asio::ip::address_v4::loopback(), 0}, service);
    WebLimits limits;
    limits.idleSeconds = 0.5;
    WebServer web(io, {boost::asio::ip::address_v4::loopback(), 0}, site.folder, limits, service, udp);
    const std::uint16_t port = web.localEndpoint().port();
    std::thread loop([&] { io.run(); });
    {
        PageClient talking(port), quiet(port);
        ASSERT_TRUE(talking.open() && quiet.open());
        // Each message puts the end off: past the idle time, the talking page is still open.
        for (int i = 0; i < 8; ++i) {
            talking.send(payload(0, i));
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
        EXPECT_TRUE(talking.open());
        EXPECT_TRUE(quiet.waitForClose(3));
        EXPECT_EQ(quiet.closeCode(), 1000);
        EXPECT_TRUE(talking.waitForClose(3));
    }
    io.stop();
    loop.join();
}

}  // namespace
}  // namespace rvx::server::test
