// ENet's sockets in a web page, which has no UDP: each socket is a WebSocket to the match
// server, and each datagram one binary message. The page talks to nobody but the server, so
// whatever address ENet sends to, it goes to the server, and whatever arrives comes from the
// address the link connected to. The link names the server's WebSocket before it makes its host.
#pragma once

#include <string>

namespace rvx::net::web {

// The WebSocket every socket made from now on opens, at its first datagram: "ws://HOST:PORT/rvx".
void useMatchServer(const std::string& url);
// The address ENet is given for the server and sees all datagrams come from: no real one.
constexpr unsigned PageServerAddress = 0x00000001;

}  // namespace rvx::net::web
