/*
 * Packs a rendezvous message into a datagram and unpacks it again: the three magic bytes, a kind
 * byte, then the fields in a fixed order. encode lets Encoder write the kind and the body; decode
 * checks the front and hands the rest to decodeBody, which switches on that kind. The two sides
 * share no table, so a kind's number and its fields' order and width must change in both together.
 */
#include "rendezvous/wire.h"

#include "net/byte_io.h"

namespace rvx::rendezvous {
namespace {

using net::ByteReader;
using net::ByteWriter;

// 'R' is 0x52, which has the 0x40 bit set: in the first byte of an ENet datagram that bit is the
// compressed flag.
constexpr std::uint8_t Magic[3] = {'R', 'V', 'X'};

void put(ByteWriter& w, const Endpoint& e) {
    w.u32(e.address);
    w.u16(e.port);
}
Endpoint getEndpoint(ByteReader& r) {
    Endpoint e;
    e.address = r.u32();
    e.port = r.u16();
    return e;
}
void put(ByteWriter& w, const MatchCode& c) {
    for (char ch : c) w.u8(static_cast<std::uint8_t>(ch));
}
// Takes the eight bytes as they come. Checking is left to decodeBody, because a Register may carry
// eight zeros where the other kinds need a real code.
MatchCode getCode(ByteReader& r) {
    MatchCode c{};
    for (char& ch : c) ch = static_cast<char>(r.u8());
    return c;
}

struct Encoder {
    ByteWriter& w;
    void operator()(const Register& m) {
        w.u8(1);
        w.u32(m.version);
        put(w, m.local);
        w.u64(m.cookie);
        // An absent code still fills its eight bytes, as zeros, to keep the length fixed. Zero
        // bytes are not in the alphabet, so they cannot be mistaken for a code.
        put(w, m.code.value_or(MatchCode{}));
        w.u8(m.busy ? 1 : 0);
    }
    void operator()(const Registered& m) {
        w.u8(2);
        put(w, m.code);
        put(w, m.seenAs);
    }
    void operator()(const Challenge& m) {
        w.u8(3);
        w.u64(m.cookie);
    }
    void operator()(const Join& m) {
        w.u8(4);
        w.u32(m.version);
        put(w, m.local);
        w.u64(m.cookie);
        put(w, m.code);
        put(w, m.server);
    }
    void operator()(const Introduce& m) {
        w.u8(5);
        w.u64(m.token);
        put(w, m.code);
        put(w, m.otherPublic);
        put(w, m.otherLocal);
        put(w, m.relay);
    }
    void operator()(const Refused& m) {
        w.u8(6);
        w.u8(static_cast<std::uint8_t>(m.reason));
        w.u32(m.hostVersion);
    }
    void operator()(const Punch& m) {
        w.u8(7);
        w.u64(m.token);
    }
    void operator()(const RelayOpen& m) {
        w.u8(8);
        w.u64(m.token);
        w.u64(m.cookie);
    }
    void operator()(const RelayReady& m) {
        w.u8(9);
        w.u64(m.token);
    }
    void operator()(const Unregister& m) {
        w.u8(10);
        put(w, m.code);
        w.u64(m.cookie);
    }
};

// Checks the fields' values but not the length, so a result counts only after decode has also
// asked the reader whether it is done.
std::optional<Message> decodeBody(std::uint8_t kind, ByteReader& r) {
    switch (kind) {
        case 1: {
            Register m;
            m.version = r.u32();
            m.local = getEndpoint(r);
            m.cookie = r.u64();
            const MatchCode code = getCode(r);
            const std::uint8_t busy = r.u8();
            // Only 0 and 1 are written by Encoder; refusing the rest keeps one form for each
            // state.
            if (busy > 1) return std::nullopt;
            m.busy = busy == 1;
            if (code != MatchCode{}) {
                if (!validCode(code)) return std::nullopt;
                m.code = code;
            }
            return m;
        }
        case 2: {
            Registered m;
            m.code = getCode(r);
            m.seenAs = getEndpoint(r);
            if (!validCode(m.code)) return std::nullopt;
            return m;
        }
        case 3: return Challenge{r.u64()};
        case 4: {
            Join m;
            m.version = r.u32();
            m.local = getEndpoint(r);
            m.cookie = r.u64();
            m.code = getCode(r);
            m.server = getEndpoint(r);
            if (!validCode(m.code)) return std::nullopt;
            return m;
        }
        case 5: {
            Introduce m;
            m.token = r.u64();
            m.code = getCode(r);
            m.otherPublic = getEndpoint(r);
            m.otherLocal = getEndpoint(r);
            m.relay = getEndpoint(r);
            if (!validCode(m.code)) return std::nullopt;
            return m;
        }
        case 6: {
            Refused m;
            const std::uint8_t reason = r.u8();
            // Tested before the cast, so that reason holds one of the named values. A new Refusal
            // needs the upper bound raised with it.
            if (reason < 1 || reason > 5) return std::nullopt;
            m.reason = static_cast<Refusal>(reason);
            m.hostVersion = r.u32();
            return m;
        }
        case 7: return Punch{r.u64()};
        case 8: {
            RelayOpen m;
            m.token = r.u64();
            m.cookie = r.u64();
            return m;
        }
        case 9: return RelayReady{r.u64()};
        case 10: {
            Unregister m;
            m.code = getCode(r);
            m.cookie = r.u64();
            if (!validCode(m.code)) return std::nullopt;
            return m;
        }
        default: return std::nullopt;
    }
}

}  // namespace

std::vector<std::uint8_t> encode(const Message& message) {
    ByteWriter w;
    w.raw(Magic);
    // The Encoder is a temporary, but it refers to w, so the bytes land behind the magic already
    // written there.
    std::visit(Encoder{w}, message);
    return w.take();
}

std::optional<Message> decode(std::span<const std::uint8_t> bytes) {
    // The magic needs three bytes and the kind a fourth. With exactly four, the body is an empty
    // span, and the reader starts on that.
    if (!isRendezvous(bytes) || bytes.size() < 4) return std::nullopt;
    ByteReader r(bytes.subspan(4));
    std::optional<Message> m = decodeBody(bytes[3], r);
    if (!m || !r.done()) return std::nullopt;
    return m;
}

// Looks at the front alone: a bare "RVX" is true here, though decode refuses it.
bool isRendezvous(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 3 && bytes[0] == Magic[0] && bytes[1] == Magic[1] && bytes[2] == Magic[2];
}

}  // namespace rvx::rendezvous
