// The directory in Redis: each code a key with the host's endpoints, its version and its server,
// expiring 10 minutes after the host was last heard; each server an inbox of introductions for
// its hosts. Commands are short and on one connection; when Redis is gone the server goes on
// with its own hosts and tries again a second later.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "directory.h"

struct redisContext;

namespace rvx::server {

class RedisDirectory : public Directory {
public:
    // `url`: redis://HOST:PORT. Codes live `expirySeconds` after their last refresh.
    RedisDirectory(const std::string& url, int expirySeconds, std::function<void(const std::string&)> log);
    ~RedisDirectory() override;
    // Whether the url was good and Redis answered at start; why not otherwise.
    bool ready() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    bool claim(const rendezvous::MatchCode& code, const HostRecord& host) override;
    void refresh(const rendezvous::MatchCode& code, const HostRecord& host) override;
    void release(const rendezvous::MatchCode& code) override;
    std::optional<HostRecord> find(const rendezvous::MatchCode& code) override;
    void introduce(const std::string& server, const Introduction& introduction) override;
    std::vector<Introduction> introductionsFor(const std::string& server) override;

private:
    struct Reply;
    Reply command(const std::vector<std::string>& words);
    bool connect();

    std::string host_;
    int port_ = 6379;
    int expiry_;
    std::function<void(const std::string&)> log_;
    redisContext* context_ = nullptr;
    double lastAttempt_ = -1e9;
    bool said_ = false;
    std::string error_;
};

// "HOST:PORT" of a redis:// url; false when it is not one.
bool parseRedisUrl(const std::string& url, std::string& host, int& port);
// A host record as the directory stores it, and back (empty when the text is not one).
std::string recordText(const HostRecord& host);
std::optional<HostRecord> recordFromText(const std::string& text);
std::string introductionText(const Introduction& introduction);
std::optional<Introduction> introductionFromText(const std::string& text);

}  // namespace rvx::server
