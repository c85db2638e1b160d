// Where the codes live beyond this server: with a shared directory (Redis), several servers
// behind one name share their codes, and a joiner that reaches any of them is introduced to a
// host registered on another. Without one, the server's own memory is all there is.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "rendezvous/wire.h"

namespace rvx::server {

// A host as the directory holds it: enough for another server to introduce a joiner to it.
struct HostRecord {
    rendezvous::Endpoint publicEndpoint, localEndpoint;
    std::uint32_t version = 0;
    bool busy = false;
    std::string server;  // the id of the server the host is registered on
};

// What one server asks another to tell its host: a joiner, and the relay it would use.
struct Introduction {
    rendezvous::MatchCode code{};
    std::uint64_t token = 0;
    rendezvous::Endpoint joinerPublic, joinerLocal, relay;
};

class Directory {
public:
    virtual ~Directory() = default;
    // Takes a new code for a host of this server: false when another server holds it already.
    virtual bool claim(const rendezvous::MatchCode& code, const HostRecord& host) = 0;
    virtual void refresh(const rendezvous::MatchCode& code, const HostRecord& host) = 0;
    virtual void release(const rendezvous::MatchCode& code) = 0;
    virtual std::optional<HostRecord> find(const rendezvous::MatchCode& code) = 0;
    virtual void introduce(const std::string& server, const Introduction& introduction) = 0;
    // The introductions other servers have left for this server's hosts since the last call.
    virtual std::vector<Introduction> introductionsFor(const std::string& server) = 0;
};

}  // namespace rvx::server
