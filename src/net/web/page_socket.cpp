// ENet's platform functions for the web build, in place of its own Unix ones: time from the
// browser's clock, addresses that are only numbers, and datagram sockets that are WebSockets.
#include "net/web/page_socket.h"

#include <emscripten.h>
#include <emscripten/websocket.h>
#include <enet/enet.h>

#include <cstring>
#include <deque>
#include <map>
#include <vector>

namespace rvx::net::web {
namespace {

// What a socket keeps before its WebSocket is open, and what has arrived and not been read: as
// a UDP socket's buffers, bounded; beyond, datagrams are dropped.
constexpr std::size_t MostQueued = 256;
constexpr std::size_t MostDatagram = 1500;

struct PageSocket {
    EMSCRIPTEN_WEBSOCKET_T socket = 0;
    ENetAddress server{};  // where ENet last sent: all that arrives is said to come from there
    bool open = false;
    bool failed = false;
    std::deque<std::vector<enet_uint8>> outbox, inbox;
};

std::string serverUrl;
std::map<int, PageSocket> sockets;
int nextSocket = 1;
double timeBase = 0;

PageSocket* socketOf(ENetSocket s) {
    const auto it = sockets.find(s);
    return it == sockets.end() ? nullptr : &it->second;
}

EM_BOOL opened(int, const EmscriptenWebSocketOpenEvent*, void* user) {
    PageSocket* s = socketOf(static_cast<int>(reinterpret_cast<std::intptr_t>(user)));
    if (!s) return EM_TRUE;
    s->open = true;
    for (const auto& d : s->outbox) emscripten_websocket_send_binary(s->socket, const_cast<enet_uint8*>(d.data()), static_cast<std::uint32_t>(d.size()));
    s->outbox.clear();
    return EM_TRUE;
}

EM_BOOL received(int, const EmscriptenWebSocketMessageEvent* event, void* user) {
    PageSocket* s = socketOf(static_cast<int>(reinterpret_cast<std::intptr_t>(user)));
    if (!s || event->isText || event->numBytes > MostDatagram || s->inbox.size() >= MostQueued) return EM_TRUE;
    s->inbox.emplace_back(event->data, event->data + event->numBytes);
    return EM_TRUE;
}

EM_BOOL ended(int, const void*, void* user) {
    if (PageSocket* s = socketOf(static_cast<int>(reinterpret_cast<std::intptr_t>(user)))) {
        s->open = false;
        s->failed = true;
        s->outbox.clear();
    }
    return EM_TRUE;
}

EM_BOOL closed(int type, const EmscriptenWebSocketCloseEvent*, void* user) { return ended(type, nullptr, user); }
EM_BOOL errored(int type, const EmscriptenWebSocketErrorEvent*, void* user) { return ended(type, nullptr, user); }

// The WebSocket of a socket's first datagram.
void openWebSocket(int id, PageSocket& s) {
    if (s.socket > 0 || s.failed || serverUrl.empty()) return;
    EmscriptenWebSocketCreateAttributes attributes;
    emscripten_websocket_init_create_attributes(&attributes);
    attributes.url = serverUrl.c_str();
    const EMSCRIPTEN_WEBSOCKET_T socket = emscripten_websocket_new(&attributes);
    if (socket <= 0) {
        s.failed = true;
        return;
    }
    s.socket = socket;
    void* user = reinterpret_cast<void*>(static_cast<std::intptr_t>(id));
    emscripten_websocket_set_onopen_callback(socket, user, opened);
    emscripten_websocket_set_onmessage_callback(socket, user, received);
    emscripten_websocket_set_onclose_callback(socket, user, closed);
    emscripten_websocket_set_onerror_callback(socket, user, errored);
}

}  // namespace

void useMatchServer(const std::string& url) { serverUrl = url; }

}  // namespace rvx::net::web

using namespace rvx::net::web;

extern "C" {

int enet_initialize(void) { return 0; }
void enet_deinitialize(void) {}
enet_uint32 enet_host_random_seed(void) { return static_cast<enet_uint32>(emscripten_get_now() * 1000); }
enet_uint32 enet_time_get(void) { return static_cast<enet_uint32>(emscripten_get_now() - timeBase); }
void enet_time_set(enet_uint32 newTimeBase) { timeBase = emscripten_get_now() - newTimeBase; }

// No names to look up in a page: every name is the match server.
int enet_address_set_host_ip(ENetAddress* address, const char*) {
    address->host = ENET_HOST_TO_NET_32(PageServerAddress);
    return 0;
}
int enet_address_set_host(ENetAddress* address, const char* name) { return enet_address_set_host_ip(address, name); }
int enet_address_get_host_ip(const ENetAddress*, char* name, size_t nameLength) {
    if (nameLength < 2) return -1;
    std::strcpy(name, "-");
    return 0;
}
int enet_address_get_host(const ENetAddress* address, char* name, size_t nameLength) {
    return enet_address_get_host_ip(address, name, nameLength);
}

ENetSocket enet_socket_create(ENetSocketType type) {
    if (type != ENET_SOCKET_TYPE_DATAGRAM) return ENET_SOCKET_NULL;
    const int id = nextSocket++;
    sockets[id];
    return id;
}
int enet_socket_bind(ENetSocket, const ENetAddress*) { return 0; }
int enet_socket_get_address(ENetSocket, ENetAddress* address) {
    address->host = ENET_HOST_ANY;
    address->port = 0;
    return 0;
}
int enet_socket_listen(ENetSocket, int) { return -1; }
ENetSocket enet_socket_accept(ENetSocket, ENetAddress*) { return ENET_SOCKET_NULL; }
// A page's sockets have no local address to learn by connecting.
int enet_socket_connect(ENetSocket, const ENetAddress*) { return -1; }
int enet_socket_set_option(ENetSocket, ENetSocketOption, int) { return 0; }
int enet_socket_get_option(ENetSocket, ENetSocketOption, int* value) {
    *value = 0;
    return 0;
}
int enet_socket_shutdown(ENetSocket, ENetSocketShutdown) { return 0; }
void enet_socket_destroy(ENetSocket socket) {
    const auto it = sockets.find(socket);
    if (it == sockets.end()) return;
    if (it->second.socket > 0) {
        emscripten_websocket_close(it->second.socket, 1000, "");
        emscripten_websocket_delete(it->second.socket);
    }
    sockets.erase(it);
}

int enet_socket_send(ENetSocket socket, const ENetAddress* address, const ENetBuffer* buffers, size_t bufferCount) {
    PageSocket* s = socketOf(socket);
    if (!s) return -1;
    if (address) s->server = *address;
    openWebSocket(socket, *s);
    std::vector<enet_uint8> datagram;
    for (size_t i = 0; i < bufferCount; ++i) {
        const auto* data = static_cast<const enet_uint8*>(buffers[i].data);
        datagram.insert(datagram.end(), data, data + buffers[i].dataLength);
    }
    const int size = static_cast<int>(datagram.size());
    if (s->failed || datagram.size() > MostDatagram) return size;  // lost, as on a network
    if (s->open) {
        emscripten_websocket_send_binary(s->socket, datagram.data(), static_cast<std::uint32_t>(datagram.size()));
    } else if (s->outbox.size() < MostQueued) {
        s->outbox.push_back(std::move(datagram));
    }
    return size;
}

int enet_socket_receive(ENetSocket socket, ENetAddress* address, ENetBuffer* buffers, size_t bufferCount) {
    PageSocket* s = socketOf(socket);
    if (!s || s->inbox.empty() || bufferCount < 1) return 0;
    const std::vector<enet_uint8> datagram = std::move(s->inbox.front());
    s->inbox.pop_front();
    if (datagram.size() > buffers[0].dataLength) return -2;  // as ENet's own: too long, dropped
    std::memcpy(buffers[0].data, datagram.data(), datagram.size());
    if (address) *address = s->server;
    return static_cast<int>(datagram.size());
}

int enet_socketset_select(ENetSocket, ENetSocketSet*, ENetSocketSet*, enet_uint32) { return 0; }

// What has arrived is there at once; waiting for more would need the browser's turn, which the
// game gives it between passes, so a wait only looks.
int enet_socket_wait(ENetSocket socket, enet_uint32* condition, enet_uint32) {
    PageSocket* s = socketOf(socket);
    const bool readable = s && !s->inbox.empty();
    *condition = readable && (*condition & ENET_SOCKET_WAIT_RECEIVE) ? ENET_SOCKET_WAIT_RECEIVE : 0;
    return 0;
}

}  // extern "C"
