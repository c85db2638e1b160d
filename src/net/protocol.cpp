/*
 * Turns a message into the bytes that cross the link, and arriving bytes back into a message.
 * encode() writes a kind byte and the Encoder overload for that type appends the fields; decode()
 * switches on the kind byte and reads the same fields in the same order. Nothing in the bytes
 * names a field, so both halves must change together. Ranges are tested on the decoding side
 * alone, after a message's fields are read.
 */
#include "net/protocol.h"

#include <cmath>

#include "net/byte_io.h"
#include "net/session.h"

namespace rvx::net {
namespace {

// The first byte of every message: its kind, in the order of the variant, from 1.
constexpr std::uint8_t FirstKind = 1;
constexpr int GameModes = 4;
constexpr int MostSpeed = 7;
constexpr double SecondsPerDay = 86400.0;
// Two bytes for each 16-bit tile, the same block that Encoder writes at the end of a Setup.
constexpr std::size_t TileBytes = 2 * WorldColumns * WorldRows;

// settingsFrom() reads these back in the same order, and Lobby, Setup and Resume share the pair,
// so a new setting goes into both functions.
void put(ByteWriter& w, const Settings& s) {
    for (int v : {s.collisionDamage, s.noiseEffect, s.waitVBlank, s.vblankCount, s.maxAmmo}) w.i32(v);
}
Settings settingsFrom(ByteReader& r) {
    Settings s;
    s.collisionDamage = r.i32();
    s.noiseEffect = r.i32();
    s.waitVBlank = r.i32();
    s.vblankCount = r.i32();
    s.maxAmmo = r.i32();
    return s;
}

// At the top, 1 << 30, a frame plus a small count still fits a 32-bit int.
bool frameInRange(std::int32_t frame) { return frame >= 0 && frame <= MostFrame; }
bool modeInRange(int mode) { return mode >= 0 && mode < GameModes; }

struct Encoder {
    ByteWriter& w;
    void operator()(const Hello& m) {
        w.u16(m.protocol);
        w.u64(m.dataDigest);
        w.i32(m.inputDelay);
        w.text(m.program);
    }
    void operator()(const Welcome& m) { w.text(m.program); }
    void operator()(const Lobby& m) {
        w.u8(static_cast<std::uint32_t>(m.choice.gameMode));
        put(w, m.choice.settings);
        w.text(m.choice.levelName);
    }
    void operator()(const Setup& m) {
        const MatchSetup& s = m.setup;
        w.u32(s.matchId);
        w.u8(static_cast<std::uint32_t>(s.gameMode));
        put(w, s.settings);
        w.text(s.levelName);
        w.text(s.levelFile);
        w.u64(s.randomState);
        w.f64(s.startTime);
        w.u8(static_cast<std::uint32_t>(s.inputDelay));
        w.u8(static_cast<std::uint32_t>(s.speed));
        for (const auto& column : s.tiles) {
            for (std::int16_t t : column) w.i16(t);
        }
    }
    void operator()(const Ready& m) {
        w.u32(m.matchId);
        w.u64(m.startDigest);
    }
    void operator()(const Start& m) { w.u32(m.matchId); }
    void operator()(const Inputs& m) {
        w.u32(m.matchId);
        w.u16(m.run);
        w.i32(m.firstFrame);
        // The count takes one byte and decoding refuses more than MostInputsPerMessage, so the
        // caller has to cap the inputs before encoding.
        w.u8(static_cast<std::uint32_t>(m.inputs.size()));
        w.raw(m.inputs);
        w.i32(m.ackFrame);
        w.i32(m.senderFrame);
        w.i16(m.advantage);
        w.i32(m.checksumFrame);
        w.u64(m.checksum);
    }
    void operator()(const Stopped& m) {
        w.u32(m.matchId);
        w.u16(m.run);
        w.i32(m.frame);
    }
    void operator()(const Resume& m) {
        w.u32(m.matchId);
        w.u16(m.run);
        w.i32(m.fromFrame);
        w.u8(static_cast<std::uint32_t>(m.gameMode));
        put(w, m.settings);
    }
    void operator()(const Leave&) {}
    void operator()(const DesyncReport& m) {
        w.u32(m.matchId);
        w.i32(m.frame);
        w.u64(m.checksum);
    }
};

std::optional<Message> hello(ByteReader& r) {
    Hello m;
    m.protocol = r.u16();
    m.dataDigest = r.u64();
    m.inputDelay = r.i32();
    m.program = r.text();
    // -1 passes because it asks for an automatic delay; -2 is refused.
    if (m.inputDelay < -1 || m.inputDelay > MostInputDelay) return std::nullopt;
    return m;
}

std::optional<Message> lobby(ByteReader& r) {
    Lobby m;
    m.choice.gameMode = r.u8();
    m.choice.settings = settingsFrom(r);
    m.choice.levelName = r.text();
    if (!modeInRange(m.choice.gameMode)) return std::nullopt;
    return m;
}

std::optional<Message> setup(ByteReader& r) {
    Setup m;
    MatchSetup& s = m.setup;
    s.matchId = r.u32();
    s.gameMode = r.u8();
    s.settings = settingsFrom(r);
    s.levelName = r.text();
    s.levelFile = r.text();
    s.randomState = r.u64();
    s.startTime = r.f64();
    s.inputDelay = r.u8();
    s.speed = r.u8();
    // The tiles get a reader of their own over one fixed block, filled column by column as Encoder
    // wrote them.
    ByteReader tiles(r.raw(TileBytes));
    for (auto& column : s.tiles) {
        for (std::int16_t& t : column) t = tiles.i16();
    }
    // The delay came from an unsigned byte, so it needs no lower limit; a speed of 0 can arrive
    // and is refused.
    if (!modeInRange(s.gameMode) || s.inputDelay > MostInputDelay || s.speed < 1 || s.speed > MostSpeed) return std::nullopt;
    // NaN is neither below 0 nor at or above 86400, so the comparisons alone would let it through.
    // 86399.5 is accepted, 86400 is not.
    if (!std::isfinite(s.startTime) || s.startTime < 0 || s.startTime >= SecondsPerDay) return std::nullopt;
    return m;
}

std::optional<Message> inputs(ByteReader& r) {
    Inputs m;
    m.matchId = r.u32();
    m.run = r.u16();
    m.firstFrame = r.i32();
    // One byte holds at most 255, so the copy stays small although the count is compared with the
    // limit only after the rest is read.
    const std::size_t count = r.u8();
    const auto bytes = r.raw(count);
    m.inputs.assign(bytes.begin(), bytes.end());
    m.ackFrame = r.i32();
    m.senderFrame = r.i32();
    m.advantage = r.i16();
    m.checksumFrame = r.i32();
    m.checksum = r.u64();
    if (count > static_cast<std::size_t>(MostInputsPerMessage)) return std::nullopt;
    for (Input input : m.inputs) {
        if (!validInput(input)) return std::nullopt;
    }
    if (!frameInRange(m.firstFrame) || !frameInRange(m.ackFrame) || !frameInRange(m.senderFrame)) return std::nullopt;
    // -1 is the default, for a message without a checksum.
    if (m.checksumFrame != -1 && !frameInRange(m.checksumFrame)) return std::nullopt;
    return m;
}

std::optional<Message> stopped(ByteReader& r) {
    Stopped m;
    m.matchId = r.u32();
    m.run = r.u16();
    m.frame = r.i32();
    if (!frameInRange(m.frame)) return std::nullopt;
    return m;
}

std::optional<Message> resume(ByteReader& r) {
    Resume m;
    m.matchId = r.u32();
    m.run = r.u16();
    m.fromFrame = r.i32();
    m.gameMode = r.u8();
    m.settings = settingsFrom(r);
    if (!frameInRange(m.fromFrame) || !modeInRange(m.gameMode)) return std::nullopt;
    return m;
}

std::optional<Message> desync(ByteReader& r) {
    DesyncReport m;
    m.matchId = r.u32();
    m.frame = r.i32();
    m.checksum = r.u64();
    if (!frameInRange(m.frame)) return std::nullopt;
    return m;
}

}  // namespace

std::vector<std::uint8_t> encode(const Message& message) {
    ByteWriter w;
    // index() counts from 0, so Hello goes out as 1, Inputs as 7 and DesyncReport as 11. A type
    // put into the middle of the variant renumbers those after it, and the cases in decode() must
    // follow.
    w.u8(static_cast<std::uint32_t>(FirstKind + message.index()));
    std::visit(Encoder{w}, message);
    return w.take();
}

std::optional<Message> decode(std::span<const std::uint8_t> bytes) {
    ByteReader r(bytes);
    std::optional<Message> m;
    switch (r.u8()) {
        case 1: m = hello(r); break;
        case 2: m = Welcome{r.text()}; break;
        case 3: m = lobby(r); break;
        case 4: m = setup(r); break;
        case 5: {
            Ready ready;
            ready.matchId = r.u32();
            ready.startDigest = r.u64();
            m = ready;
            break;
        }
        case 6: m = Start{r.u32()}; break;
        case 7: m = inputs(r); break;
        case 8: m = stopped(r); break;
        case 9: m = resume(r); break;
        case 10: m = Leave{}; break;
        case 11: m = desync(r); break;
        default: return std::nullopt;
    }
    // Short, long or out of range: not a message.
    if (!m || !r.done()) return std::nullopt;
    return m;
}

// Inputs can go unreliably because the session offers them again until they are acknowledged.
Channel channelOf(const Message& message) {
    return std::holds_alternative<Inputs>(message) ? Channel::inputs : Channel::control;
}

}  // namespace rvx::net
