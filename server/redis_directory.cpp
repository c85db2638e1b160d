/*
 * Keeps shared codes in Redis as plain text, one key per code, and passes introductions through
 * one list per server. Each operation goes through command(), which reconnects when needed and
 * blocks until an answer or a timeout. Losing Redis is no error to the callers: a claim succeeds,
 * a lookup finds nothing, and nothing is stored or passed on. The text writers and readers must
 * agree word for word, since servers read what others wrote.
 */
#include "redis_directory.h"

#include <hiredis/hiredis.h>

#include <charconv>
#include <chrono>
#include <sstream>

namespace rvx::server {
namespace {

using namespace rendezvous;

constexpr const char* CodeKey = "rvx:code:";
constexpr const char* InboxKey = "rvx:intro:";
constexpr int InboxSeconds = 30;
// Most introductions taken in one call.
constexpr int MostTaken = 64;

double secondsNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string codeKey(const MatchCode& code) { return CodeKey + std::string(code.data(), code.size()); }

// Takes the next word as a whole decimal number up to `most`; "12x", "-1" and an overflow fail and
// leave `into` as it was.
bool readNumber(std::istringstream& in, std::uint64_t most, std::uint64_t& into) {
    std::string word;
    if (!(in >> word)) return false;
    std::uint64_t v = 0;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (error != std::errc() || end != word.data() + word.size() || v > most) return false;
    into = v;
    return true;
}

bool readEndpoint(std::istringstream& in, Endpoint& e) {
    std::uint64_t address = 0, port = 0;
    if (!readNumber(in, 0xFFFFFFFF, address) || !readNumber(in, 0xFFFF, port)) return false;
    e = {static_cast<std::uint32_t>(address), static_cast<std::uint16_t>(port)};
    return true;
}

std::string endpointWords(const Endpoint& e) { return std::to_string(e.address) + " " + std::to_string(e.port); }

}  // namespace

// A lost connection or an error reply leaves `ok` false; a nil answer has `ok` true and `nil`
// still set.
struct RedisDirectory::Reply {
    bool ok = false;       // the command was carried out
    bool nil = true;       // and gave nothing
    std::string text;      // a string or status reply
};

bool parseRedisUrl(const std::string& url, std::string& host, int& port) {
    const std::string scheme = "redis://";
    if (url.rfind(scheme, 0) != 0) return false;
    std::string rest = url.substr(scheme.size());
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    const std::size_t colon = rest.rfind(':');
    host = rest.substr(0, colon);
    port = 6379;
    if (colon != std::string::npos) {
        const std::string digits = rest.substr(colon + 1);
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || port < 1 || port > 65535) return false;
    }
    return !host.empty() && host.find_first_of("/@") == std::string::npos;
}

// A busy host at {5, 80}, local {6, 81}, version 3, on server ab becomes "5 80 6 81 3 1 ab". The
// order is the format: recordFromText reads the words by position.
std::string recordText(const HostRecord& h) {
    return endpointWords(h.publicEndpoint) + " " + endpointWords(h.localEndpoint) + " " + std::to_string(h.version) + " " +
           (h.busy ? "1" : "0") + " " + h.server;
}

std::optional<HostRecord> recordFromText(const std::string& text) {
    std::istringstream in(text);
    HostRecord h;
    std::uint64_t version = 0, busy = 0;
    if (!readEndpoint(in, h.publicEndpoint) || !readEndpoint(in, h.localEndpoint) || !readNumber(in, 0xFFFFFFFF, version) ||
        !readNumber(in, 1, busy) || !(in >> h.server)) {
        return std::nullopt;
    }
    h.version = static_cast<std::uint32_t>(version);
    h.busy = busy == 1;
    return h;
}

std::string introductionText(const Introduction& i) {
    return std::string(i.code.data(), i.code.size()) + " " + std::to_string(i.token) + " " + endpointWords(i.joinerPublic) +
           " " + endpointWords(i.joinerLocal) + " " + endpointWords(i.relay);
}

std::optional<Introduction> introductionFromText(const std::string& text) {
    std::istringstream in(text);
    Introduction i;
    std::string code;
    // The length is checked before the copy, which would otherwise write past the end of the
    // fixed-size code.
    if (!(in >> code) || code.size() != i.code.size()) return std::nullopt;
    std::copy(code.begin(), code.end(), i.code.begin());
    if (!validCode(i.code) || !readNumber(in, ~std::uint64_t{0}, i.token) || !readEndpoint(in, i.joinerPublic) ||
        !readEndpoint(in, i.joinerLocal) || !readEndpoint(in, i.relay)) {
        return std::nullopt;
    }
    return i;
}

RedisDirectory::RedisDirectory(const std::string& url, int expirySeconds, std::function<void(const std::string&)> log)
    : expiry_(expirySeconds), log_(std::move(log)) {
    if (!parseRedisUrl(url, host_, port_)) {
        error_ = "--directory '" + url + "': name it as redis://HOST:PORT";
        return;
    }
    if (!connect()) error_ = "cannot reach the directory at " + url;
}

RedisDirectory::~RedisDirectory() {
    if (context_) redisFree(context_);
}

bool RedisDirectory::connect() {
    if (context_) return true;
    const double now = secondsNow();
    // At most one attempt a second: each may block for half a second, and calls in between fail at
    // once instead of waiting.
    if (now - lastAttempt_ < 1) return false;
    lastAttempt_ = now;
    const timeval patience{0, 500000};
    context_ = redisConnectWithTimeout(host_.c_str(), port_, patience);
    if (context_ && !context_->err && redisSetTimeout(context_, patience) == REDIS_OK) {
        if (said_ && log_) log_("the directory answers again");
        said_ = false;
        return true;
    }
    // hiredis can return a context for a failed connection too, with `err` set, and that one must
    // be freed as well.
    if (context_) redisFree(context_);
    context_ = nullptr;
    return false;
}

RedisDirectory::Reply RedisDirectory::command(const std::vector<std::string>& words) {
    Reply result;
    if (!connect()) return result;
    std::vector<const char*> argv;
    std::vector<std::size_t> lengths;
    for (const std::string& w : words) {
        argv.push_back(w.data());
        lengths.push_back(w.size());
    }
    auto* r = static_cast<redisReply*>(redisCommandArgv(context_, static_cast<int>(argv.size()), argv.data(), lengths.data()));
    if (!r) {
        // The connection is broken: a new one at a later call.
        if (!said_ && log_) log_("the directory does not answer; going on with this server's own codes");
        said_ = true;
        // After a null reply hiredis cannot use the context again. `said_` keeps the log to one
        // line per outage, until connect() clears it.
        redisFree(context_);
        context_ = nullptr;
        return result;
    }
    result.ok = r->type != REDIS_REPLY_ERROR;
    if (r->type == REDIS_REPLY_STRING || r->type == REDIS_REPLY_STATUS) {
        result.nil = false;
        result.text.assign(r->str, r->len);
    } else if (r->type == REDIS_REPLY_INTEGER) {
        result.nil = false;
        result.text = std::to_string(r->integer);
    }
    freeReplyObject(r);
    return result;
}

// NX makes Redis test and set in one step, so while it answers, two servers cannot both take a
// code. A status reply means the code was free, nil that it is held.
bool RedisDirectory::claim(const MatchCode& code, const HostRecord& host) {
    const Reply r = command({"SET", codeKey(code), recordText(host), "NX", "EX", std::to_string(expiry_)});
    // Without Redis the code is this server's own; another server may hold it, which the
    // chance of two of 2^40 codes alike leaves to luck.
    return !r.ok || !r.nil;
}

// Without NX this overwrites the record and restarts its expiry, so a code stays listed while its
// host keeps registering.
void RedisDirectory::refresh(const MatchCode& code, const HostRecord& host) {
    command({"SET", codeKey(code), recordText(host), "EX", std::to_string(expiry_)});
}

void RedisDirectory::release(const MatchCode& code) { command({"DEL", codeKey(code)}); }

std::optional<HostRecord> RedisDirectory::find(const MatchCode& code) {
    const Reply r = command({"GET", codeKey(code)});
    if (!r.ok || r.nil) return std::nullopt;
    return recordFromText(r.text);
}

// Added at the end and taken from the front, so introductions keep their order. Each push restarts
// the 30 seconds after which an unread list vanishes.
void RedisDirectory::introduce(const std::string& server, const Introduction& introduction) {
    command({"RPUSH", InboxKey + server, introductionText(introduction)});
    command({"EXPIRE", InboxKey + server, std::to_string(InboxSeconds)});
}

// Taking an entry removes it, so it is handed out once. Unreadable entries are dropped but count
// towards the 64; what is left waits for the next call.
std::vector<Introduction> RedisDirectory::introductionsFor(const std::string& server) {
    std::vector<Introduction> taken;
    for (int i = 0; i < MostTaken; ++i) {
        const Reply r = command({"LPOP", InboxKey + server});
        if (!r.ok || r.nil) break;
        if (std::optional<Introduction> one = introductionFromText(r.text)) taken.push_back(*one);
    }
    return taken;
}

}  // namespace rvx::server
