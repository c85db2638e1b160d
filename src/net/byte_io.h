// Little-endian bytes for the net messages: a writer, and a reader that checks every length.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace rvx::net {

// Fields go out one after another with no tags or padding, so a ByteReader has to make the
// matching calls in the same order to get the values back.
class ByteWriter {
public:
    void u8(std::uint32_t v) { bytes_.push_back(static_cast<std::uint8_t>(v)); }
    void u16(std::uint32_t v) { little(v, 2); }
    void u32(std::uint32_t v) { little(v, 4); }
    void i32(std::int32_t v) { little(static_cast<std::uint32_t>(v), 4); }
    // A negative value keeps its two's complement bits: -2 goes out as fe ff, and the reader's
    // i16() casts them back to -2.
    void i16(std::int16_t v) { little(static_cast<std::uint16_t>(v), 2); }
    void u64(std::uint64_t v) {
        little(static_cast<std::uint32_t>(v), 4);
        little(static_cast<std::uint32_t>(v >> 32), 4);
    }
    // The bit pattern travels, not a decimal form, so the reader's f64() rebuilds the same bits.
    void f64(double v) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        u64(bits);
    }
    // A length byte and at most 255 bytes.
    void text(const std::string& s) {
        // The cut keeps the length within its single byte: a 300-byte string goes out as its first
        // 255 bytes.
        const std::size_t n = std::min<std::size_t>(s.size(), 255);
        u8(static_cast<std::uint32_t>(n));
        bytes_.insert(bytes_.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
    }
    void raw(std::span<const std::uint8_t> b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }
    std::vector<std::uint8_t> take() { return std::move(bytes_); }

private:
    void little(std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    std::vector<std::uint8_t> bytes_;
};

// Reading past the end sets failed() and gives zeros from then on.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::uint8_t u8() { return static_cast<std::uint8_t>(little(1)); }
    std::uint16_t u16() { return static_cast<std::uint16_t>(little(2)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(little(4)); }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
    std::uint64_t u64() {
        // Read in a statement of its own, because within one expression either little(4) could be
        // called first, which would swap the halves.
        const std::uint64_t low = little(4);
        return low | (little(4) << 32);
    }
    double f64() {
        const std::uint64_t bits = u64();
        double v = 0;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    std::string text() {
        const std::size_t n = u8();
        if (!has(n)) return {};
        std::string s(reinterpret_cast<const char*>(bytes_.data() + at_), n);
        at_ += n;
        return s;
    }
    // The result is a view into the caller's buffer, not a copy, so it lasts only as long as that
    // buffer. A failed read gives an empty span.
    std::span<const std::uint8_t> raw(std::size_t n) {
        if (!has(n)) return {};
        auto out = bytes_.subspan(at_, n);
        at_ += n;
        return out;
    }
    bool failed() const { return failed_; }
    // All read, nothing over: a message is exactly as long as its fields.
    bool done() const { return !failed_ && at_ == bytes_.size(); }

private:
    bool has(std::size_t n) {
        // at_ never passes the end, so the subtraction cannot wrap, while at_ + n could for a huge
        // n.
        if (failed_ || bytes_.size() - at_ < n) {
            failed_ = true;
            return false;
        }
        return true;
    }
    std::uint64_t little(int n) {
        if (!has(static_cast<std::size_t>(n))) return 0;
        std::uint64_t v = 0;
        // Each byte is widened before its shift, so a high top byte cannot land in an int's sign
        // bit. Bytes 34 12 give 0x1234.
        for (int i = 0; i < n; ++i) v |= std::uint64_t{bytes_[at_ + static_cast<std::size_t>(i)]} << (8 * i);
        at_ += static_cast<std::size_t>(n);
        return v;
    }
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
    bool failed_ = false;
};

}  // namespace rvx::net
