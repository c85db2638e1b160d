#include "web_server.h"

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <deque>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rvx::server {

namespace web {
class PageSession;
}

struct WebServer::Shared {
    std::filesystem::path folder;  // canonical
    WebLimits limits;
    MatchService* service = nullptr;
    UdpServer* udp = nullptr;
    bool running = true;
    std::size_t open = 0;  // TCP connections
    std::unordered_map<std::uint32_t, std::size_t> openFrom;  // by IPv4 address, the ones open
    std::uint32_t lastNumber = 0;
    std::unordered_map<std::uint32_t, web::PageSession*> pages;  // by number

    // A number no open page has, taken in turn so that one is not soon given again.
    std::uint32_t newNumber() {
        do {
            lastNumber = lastNumber % MostPageNumber + 1;
        } while (pages.count(lastNumber));
        return lastNumber;
    }
};

namespace web {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using rendezvous::Endpoint;
using Shared = WebServer::Shared;

constexpr auto RequestTime = std::chrono::seconds(30);  // to send a request's header
constexpr auto ResponseTime = std::chrono::minutes(5);  // to take a response, the largest file too
constexpr auto HandshakeTime = std::chrono::seconds(10);  // a WebSocket's opening or closing
constexpr auto LingerTime = std::chrono::seconds(2);   // for a client to read the last answer
constexpr std::size_t MostHeader = 8192, MostDrained = 64 * 1024;

// One of the open connections: counted from its accept to its end, whatever it becomes.
class Ticket {
public:
    Ticket(std::shared_ptr<Shared> shared, std::uint32_t from) : shared_(std::move(shared)), from_(from) {
        ++shared_->open;
        ++shared_->openFrom[from_];
    }
    Ticket(Ticket&&) = default;
    Ticket& operator=(Ticket&&) = delete;
    ~Ticket() {
        if (!shared_) return;
        --shared_->open;
        if (--shared_->openFrom[from_] == 0) shared_->openFrom.erase(from_);
    }
    Shared& shared() const { return *shared_; }

private:
    std::shared_ptr<Shared> shared_;
    std::uint32_t from_;
};

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string_view pathOf(std::string_view target) { return target.substr(0, target.find_first_of("?#")); }

// The file a request's target names, relative to the folder; empty for one that is not a plain
// path down from it: a "..", a hidden name, a NUL, a broken escape, anything but "/...".
std::optional<std::string> servedName(std::string_view target) {
    target = pathOf(target);
    if (target.empty() || target.front() != '/') return std::nullopt;
    std::string decoded;
    for (std::size_t i = 0; i < target.size(); ++i) {
        char c = target[i];
        if (c == '%') {
            if (i + 2 >= target.size()) return std::nullopt;
            const int high = hexValue(target[i + 1]), low = hexValue(target[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            c = static_cast<char>(high * 16 + low);
            i += 2;
        }
        if (c == '\0') return std::nullopt;
        decoded += c;
    }
    std::string name;
    for (std::size_t start = 0; start < decoded.size();) {
        std::size_t end = decoded.find('/', start);
        if (end == std::string::npos) end = decoded.size();
        const std::string_view part(decoded.data() + start, end - start);
        if (!part.empty()) {
            if (part.front() == '.') return std::nullopt;
            if (!name.empty()) name += '/';
            name += part;
        }
        start = end + 1;
    }
    if (decoded.back() == '/') name += name.empty() ? "index.html" : "/index.html";
    return name;
}

// The regular file `name` inside the folder, opened for reading, once every link on its way is
// followed and it is still inside; -1 otherwise.
int openInside(const std::filesystem::path& folder, const std::string& name) {
    std::error_code error;
    const std::filesystem::path full = std::filesystem::canonical(folder / name, error);
    if (error) return -1;
    auto at = full.begin();
    for (const auto& part : folder) {
        if (at == full.end() || *at != part) return -1;
        ++at;
    }
    // Not a link at the last moment either, and never a wait on a pipe.
    const int fd = ::open(full.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

const char* contentType(std::string_view name) {
    static constexpr std::pair<std::string_view, const char*> Types[] = {
        {".html", "text/html; charset=utf-8"},    {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"}, {".wasm", "application/wasm"},
        {".data", "application/octet-stream"},    {".png", "image/png"},
        {".css", "text/css; charset=utf-8"},      {".json", "application/json"},
        {".txt", "text/plain; charset=utf-8"},
    };
    for (const auto& [extension, type] : Types) {
        if (name.size() > extension.size() && name.substr(name.size() - extension.size()) == extension) return type;
    }
    return "application/octet-stream";
}

std::string_view text(beast::string_view s) { return {s.data(), s.size()}; }

// A page's WebSocket: its messages in as datagrams from its endpoint, and what is sent to the
// endpoint out, one message each.
class PageSession : public std::enable_shared_from_this<PageSession> {
public:
    PageSession(beast::tcp_stream stream, Ticket ticket, http::request<http::empty_body> request)
        : ws_(std::move(stream)), idle_(ws_.get_executor()), ticket_(std::move(ticket)), request_(std::move(request)) {}
    ~PageSession() {
        // At shutdown the service may be gone already; nothing is left to tell it then.
        if (ticket_.shared().running) finish();
    }
    PageSession(const PageSession&) = delete;
    PageSession& operator=(const PageSession&) = delete;

    void start() {
        // The WebSocket keeps its own time for the handshakes; the quiet is timed here.
        beast::get_lowest_layer(ws_).expires_never();
        websocket::stream_base::timeout timeout{};
        timeout.handshake_timeout = HandshakeTime;
        timeout.idle_timeout = websocket::stream_base::none();
        timeout.keep_alive_pings = false;
        ws_.set_option(timeout);
        ws_.read_message_max(MostPageMessage);
        ws_.binary(true);
        ws_.async_accept(request_, [self = shared_from_this()](beast::error_code error) { self->accepted(error); });
    }

    void send(std::span<const std::uint8_t> bytes) {
        const WebLimits& limits = ticket_.shared().limits;
        if (ended_ || closing_ || queue_.size() >= limits.mostQueued || queuedBytes_ + bytes.size() > limits.mostQueuedBytes) return;
        queue_.emplace_back(bytes.begin(), bytes.end());
        queuedBytes_ += bytes.size();
        if (queue_.size() == 1) writeNext();
    }

private:
    Shared& shared() const { return ticket_.shared(); }
    double now() const { return shared().udp->now(); }

    void accepted(beast::error_code error) {
        if (error || !shared().running) return;
        number_ = shared().newNumber();
        shared().pages[number_] = this;
        heardAt_ = now();
        waitForQuiet(shared().limits.idleSeconds);
        read();
    }

    void read() {
        ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code error, std::size_t) { self->received(error); });
    }

    void received(beast::error_code error) {
        // Closed by the page, broken, or over the size (the WebSocket has closed it then).
        if (error) {
            finish();
            return;
        }
        if (!shared().running || ended_) return;
        if (ws_.got_text()) {
            close(websocket::close_code::unknown_data);
            return;
        }
        heardAt_ = now();
        const auto data = buffer_.data();
        deliver({static_cast<const std::uint8_t*>(data.data()), data.size()});
        buffer_.consume(buffer_.size());
        if (!closing_) read();
    }

    // As the UDP socket does with a datagram.
    void deliver(std::span<const std::uint8_t> bytes) {
        Shared& s = shared();
        const Endpoint from = pageEndpoint(number_);
        if (rendezvous::isRendezvous(bytes)) {
            out_.clear();
            s.service->receive(heardAt_, from, bytes, out_);
            for (const Outgoing& o : out_) s.udp->sendTo(o.to, o.bytes);
        } else if (const std::optional<Endpoint> to = s.service->relayTarget(heardAt_, from)) {
            s.udp->sendTo(*to, bytes);
        }
    }

    void writeNext() {
        ws_.async_write(asio::buffer(queue_.front()), [self = shared_from_this()](beast::error_code error, std::size_t) {
            self->queuedBytes_ -= self->queue_.front().size();
            self->queue_.pop_front();
            if (error) {
                self->finish();
            } else if (!self->queue_.empty() && !self->ended_ && !self->closing_) {
                self->writeNext();
            }
        });
    }

    void waitForQuiet(double seconds) {
        idle_.expires_after(std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds)));
        idle_.async_wait([self = shared_from_this()](const boost::system::error_code& error) {
            if (error || self->ended_ || self->closing_ || !self->shared().running) return;
            const double idle = self->shared().limits.idleSeconds, quiet = self->now() - self->heardAt_;
            if (quiet >= idle) {
                self->close(websocket::close_code::normal);
            } else {
                self->waitForQuiet(idle - quiet);
            }
        });
    }

    void close(websocket::close_code why) {
        if (closing_ || ended_) return;
        closing_ = true;
        idle_.cancel();
        ws_.async_close(why, [self = shared_from_this()](beast::error_code) { self->finish(); });
    }

    // Once, when the connection is over: the service forgets the page.
    void finish() {
        if (ended_) return;
        ended_ = true;
        Shared& s = shared();
        if (!s.running) return;
        idle_.cancel();
        if (number_ == 0) return;
        s.pages.erase(number_);
        s.service->disconnected(pageEndpoint(number_));
    }

    websocket::stream<beast::tcp_stream> ws_;
    asio::steady_timer idle_;
    Ticket ticket_;
    http::request<http::empty_body> request_;
    beast::flat_buffer buffer_;
    std::vector<Outgoing> out_;
    std::deque<std::vector<std::uint8_t>> queue_;
    std::size_t queuedBytes_ = 0;
    std::uint32_t number_ = 0;
    double heardAt_ = 0;
    bool closing_ = false, ended_ = false;
};

// A plain HTTP connection: requests for the folder's files one after another, until one asks
// for the WebSocket.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
public:
    HttpSession(tcp::socket socket, Ticket ticket) : stream_(std::move(socket)), buffer_(MostHeader * 2), ticket_(std::move(ticket)) {}

    void readRequest() {
        parser_.emplace();
        parser_->header_limit(MostHeader);
        stream_.expires_after(RequestTime);
        http::async_read_header(stream_, buffer_, *parser_,
                                [self = shared_from_this()](beast::error_code error, std::size_t) { self->answer(error); });
    }

private:
    void answer(beast::error_code error) {
        // Closed, too slow, too long or not HTTP: the connection ends with the session.
        if (error || !ticket_.shared().running) return;
        http::request<http::empty_body>& request = parser_->get();
        // A body is never read: after one, the connection ends.
        const bool again = request.keep_alive() && parser_->is_done();
        if (websocket::is_upgrade(request) && pathOf(text(request.target())) == "/rvx") {
            std::make_shared<PageSession>(std::move(stream_), std::move(ticket_), parser_->release())->start();
            return;
        }
        const bool head = request.method() == http::verb::head;
        if (!head && request.method() != http::verb::get) {
            http::response<http::string_body> response{http::status::method_not_allowed, request.version()};
            response.set(http::field::allow, "GET, HEAD");
            respondText(std::move(response), "only GET and HEAD\n", again);
            return;
        }
        const std::optional<std::string> name = servedName(text(request.target()));
        const int fd = name ? openInside(ticket_.shared().folder, *name) : -1;
        beast::error_code opened;
        http::file_body::value_type body;
        if (fd >= 0) {
            beast::file file;
            file.native_handle(fd);
            body.reset(std::move(file), opened);
        }
        if (fd < 0 || opened) {
            respondText(http::response<http::string_body>{http::status::not_found, request.version()}, "not found\n", again);
            return;
        }
        const char* type = contentType(*name);
        if (head) {
            http::response<http::empty_body> response{http::status::ok, request.version()};
            response.set(http::field::content_type, type);
            response.content_length(body.size());
            respond(std::move(response), again);
            return;
        }
        http::response<http::file_body> response{std::piecewise_construct, std::make_tuple(std::move(body)),
                                                 std::make_tuple(http::status::ok, request.version())};
        response.set(http::field::content_type, type);
        response.prepare_payload();
        respond(std::move(response), again);
    }

    void respondText(http::response<http::string_body> response, const char* words, bool again) {
        response.set(http::field::content_type, "text/plain; charset=utf-8");
        response.body() = words;
        response.prepare_payload();
        respond(std::move(response), again);
    }

    template <class Body>
    void respond(http::response<Body> response, bool again) {
        response.set(http::field::server, "rotorvex-server");
        response.set("X-Content-Type-Options", "nosniff");
        response.keep_alive(again);
        auto kept = std::make_shared<http::response<Body>>(std::move(response));
        stream_.expires_after(ResponseTime);
        http::async_write(stream_, *kept, [self = shared_from_this(), kept, again](beast::error_code error, std::size_t) {
            if (error) return;
            if (again) {
                self->readRequest();
            } else {
                beast::error_code ignored;
                self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
                self->stream_.expires_after(LingerTime);
                self->drain(0);
            }
        });
    }

    // What the client still sends (a body never read) is taken and dropped for a moment before
    // the close: closed on unread bytes, the socket would reset the connection, and the client
    // might lose the answer.
    void drain(std::size_t taken) {
        if (taken > MostDrained) return;
        stream_.async_read_some(asio::buffer(scrap_), [self = shared_from_this(), taken](beast::error_code error, std::size_t n) {
            if (!error) self->drain(taken + n);
        });
    }

    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::array<char, 4096> scrap_{};
    std::optional<http::request_parser<http::empty_body>> parser_;
    Ticket ticket_;
};

}  // namespace web

WebServer::WebServer(boost::asio::io_context& io, const boost::asio::ip::tcp::endpoint& at, const std::filesystem::path& folder,
                     WebLimits limits, MatchService& service, UdpServer& udp)
    : shared_(std::make_shared<Shared>()), udp_(udp), acceptor_(io, at), retry_(io) {
    shared_->folder = std::filesystem::canonical(folder);
    shared_->limits = limits;
    shared_->service = &service;
    shared_->udp = &udp;
    udp_.setPages(this);
    accept();
}

WebServer::~WebServer() {
    shared_->running = false;
    udp_.setPages(nullptr);
}

std::size_t WebServer::connections() const { return shared_->open; }
std::size_t WebServer::pages() const { return shared_->pages.size(); }

void WebServer::toPage(const rendezvous::Endpoint& to, std::span<const std::uint8_t> bytes) {
    const auto it = shared_->pages.find(to.address);
    if (it != shared_->pages.end() && to.port == 0) it->second->send(bytes);
}

void WebServer::accept() {
    acceptor_.async_accept([this](const boost::system::error_code& error, boost::asio::ip::tcp::socket socket) {
        if (error == boost::asio::error::operation_aborted) return;
        if (error) {
            // Out of descriptors, say: a moment's rest rather than a busy loop.
            retry_.expires_after(std::chrono::milliseconds(100));
            retry_.async_wait([this](const boost::system::error_code& e) {
                if (!e) accept();
            });
            return;
        }
        boost::system::error_code gone, ignored;  // gone: the client has closed already
        const boost::asio::ip::tcp::endpoint peer = socket.remote_endpoint(gone);
        const std::uint32_t from = !gone && peer.address().is_v4() ? peer.address().to_v4().to_uint() : 0;
        const auto fromThere = shared_->openFrom.find(from);
        const std::size_t openThere = fromThere == shared_->openFrom.end() ? 0 : fromThere->second;
        if (gone || shared_->open >= shared_->limits.mostConnections || openThere >= shared_->limits.mostPerAddress) {
            socket.close(ignored);
        } else {
            socket.set_option(boost::asio::ip::tcp::no_delay(true), ignored);
            std::make_shared<web::HttpSession>(std::move(socket), web::Ticket(shared_, from))->readRequest();
        }
        accept();
    });
}

}  // namespace rvx::server
