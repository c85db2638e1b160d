/*
 * Turns net matches into lines of words and reads the same format back into LoggedMatch records.
 * On the writing side, equal consecutive inputs gather into a run, and whatever adds another line
 * closes that run first, so lines stand in frame order. On the reading side, Parser splits the
 * text into lines and words, checks each word's form and range, and adds to the newest match until
 * the first error stops it. Both sides share the header, the order of the five settings and the
 * digit counts, so a change to one needs the same change to the other.
 */
#include "net/net_log.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <sstream>

#include "platform/os.h"

namespace rvx::net {
namespace {

constexpr const char* Header = "rotorvex net log 1";
constexpr int GameModes = 4;
constexpr int MostSpeed = 7;
// Far beyond any match (66 hours at 70 Hz); a log cannot make the replay hold more.
constexpr long long MostFrames = 1LL << 24;

// Fills from the last digit backwards, four bits a digit, so short values get leading zeros: value
// 0x1a with 4 digits gives "001a". Bits above the asked digits are dropped.
std::string hex(std::uint64_t value, int digits) {
    static const char table[] = "0123456789abcdef";
    std::string out(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4) out[static_cast<std::size_t>(i)] = table[value & 15];
    return out;
}

// Two digits a byte, so "AB" becomes "4142" and a name with spaces or '#' is still one word. An
// empty name becomes "-", since a missing word would fail the reader's word count.
std::string hexText(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) out += hex(c, 2);
    return out.empty() ? "-" : out;
}

// A name as a comment: printable ASCII only.
std::string plain(const std::string& text) {
    // Line breaks turn into '?' too, so the text cannot leave its comment and begin a line that
    // the parser would read.
    std::string out;
    for (unsigned char c : text) out += (c >= 0x20 && c < 0x7f) ? static_cast<char>(c) : '?';
    return out;
}

// The log keeps the double's exact bits, because rounded decimals could give a replay a slightly
// different clock from the match.
std::uint64_t bitsOf(double v) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// settingsFrom reads these five back by position alone.
std::string settingsWords(const Settings& s) {
    std::ostringstream out;
    out << s.collisionDamage << ' ' << s.noiseEffect << ' ' << s.waitVBlank << ' ' << s.vblankCount << ' ' << s.maxAmmo;
    return out.str();
}

// ---- reading

std::vector<std::string_view> wordsOf(std::string_view line) {
    // The words are views into the line, so the text must outlive them. Carriage returns count as
    // blanks, which lets files with CRLF line ends parse.
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        // A '#' starts a comment only where a word would begin; inside a word it stays part of the
        // word.
        if (i >= line.size() || line[i] == '#') break;
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
        words.push_back(line.substr(i, j - i));
        i = j;
    }
    return words;
}

// The whole word has to be one decimal number within least to most, both included, so "12x" fails
// although from_chars reads the 12. On failure the target keeps its old value.
bool number(std::string_view word, long long least, long long most, long long& into) {
    long long v = 0;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (error != std::errc() || end != word.data() + word.size() || word.empty() || v < least || v > most) return false;
    into = v;
    return true;
}

// The length must match exactly, and from_chars takes neither a sign nor a "0x" prefix for an
// unsigned value, so each accepted word is plain hex digits.
bool hexNumber(std::string_view word, std::size_t digits, std::uint64_t& into) {
    if (word.size() != digits) return false;
    std::uint64_t v = 0;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), v, 16);
    if (error != std::errc() || end != word.data() + word.size()) return false;
    into = v;
    return true;
}

// The reverse of hexText: "-" is the empty string, and otherwise an even number of digits for at
// most 255 bytes.
bool hexBytes(std::string_view word, std::string& into) {
    into.clear();
    if (word == "-") return true;
    if (word.size() % 2 || word.size() > 2 * 255) return false;
    for (std::size_t i = 0; i < word.size(); i += 2) {
        std::uint64_t b = 0;
        if (!hexNumber(word.substr(i, 2), 2, b)) return false;
        into += static_cast<char>(b);
    }
    return true;
}

// The five settings must be the last words of the line; first is the index where they begin, 1 on
// a settings line and 3 on a resume line.
bool settingsFrom(const std::vector<std::string_view>& w, std::size_t first, Settings& s) {
    if (w.size() != first + 5) return false;
    long long v[5];
    for (std::size_t i = 0; i < 5; ++i) {
        // The limits are those of a 32-bit int, so the casts below lose nothing.
        if (!number(w[first + i], -2147483647LL - 1, 2147483647LL, v[i])) return false;
    }
    s.collisionDamage = static_cast<int>(v[0]);
    s.noiseEffect = static_cast<int>(v[1]);
    s.waitVBlank = static_cast<int>(v[2]);
    s.vblankCount = static_cast<int>(v[3]);
    s.maxAmmo = static_cast<int>(v[4]);
    return true;
}

// Parses one text and then hands its result away by move, so each parse needs a new Parser.
class Parser {
public:
    NetLogParse run(std::string_view text) {
        std::size_t start = 0;
        bool headerSeen = false;
        while (start <= text.size() && parse_.error.empty()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            ++line_;
            const auto words = wordsOf(text.substr(start, end - start));
            start = end + 1;
            if (words.empty()) continue;
            if (!headerSeen) {
                std::string joined;
                // The words are joined with single spaces, so neither extra blanks nor a trailing
                // comment spoils the header. Blank and comment lines may come before it.
                for (auto w : words) joined += (joined.empty() ? "" : " ") + std::string(w);
                if (joined != Header) {
                    fail("not a net log (its first line is not \"" + std::string(Header) + "\")");
                    break;
                }
                headerSeen = true;
                continue;
            }
            line(words);
        }
        if (parse_.error.empty() && !headerSeen) fail("not a net log: it is empty");
        return std::move(parse_);
    }

private:
    void fail(const std::string& what) {
        // The first error stays, with the number of the line being read, counted from 1 with blank
        // lines included.
        if (parse_.error.empty()) parse_.error = "line " + std::to_string(line_) + ": " + what;
    }
    bool inMatch() {
        if (parse_.matches.empty()) fail("a line before the first match");
        return !parse_.matches.empty();
    }

    // A match line opens a new record, and every other known line belongs to the newest one. The
    // count of inputs read so far serves as the next frame's number, which the checksum, stop and
    // resume lines are checked against.
    void line(const std::vector<std::string_view>& w) {
        const std::string_view op = w[0];
        long long n = 0;
        std::uint64_t h = 0;
        if (op == "match") {
            if (w.size() != 2 || !number(w[1], 0, 4294967295LL, n)) return fail("match needs its number");
            parse_.matches.emplace_back();
            parse_.matches.back().setup.matchId = static_cast<std::uint32_t>(n);
            return;
        }
        if (!inMatch()) return;
        LoggedMatch& m = parse_.matches.back();
        MatchSetup& s = m.setup;
        const long long frames = static_cast<long long>(m.inputs.size());
        if (op == "mode") {
            if (w.size() != 2 || !number(w[1], 0, GameModes - 1, n)) return fail("mode needs 0 to 3");
            s.gameMode = static_cast<int>(n);
        } else if (op == "level" || op == "file") {
            if (w.size() != 2 || !hexBytes(w[1], op == "level" ? s.levelName : s.levelFile)) return fail(std::string(op) + " needs hex bytes");
        } else if (op == "settings") {
            if (!settingsFrom(w, 1, s.settings)) return fail("settings needs five numbers");
        } else if (op == "random") {
            if (w.size() != 2 || !hexNumber(w[1], 16, s.randomState)) return fail("random needs 16 hex digits");
        } else if (op == "start") {
            if (w.size() != 2 || !hexNumber(w[1], 16, h)) return fail("start needs 16 hex digits");
            // The bits are copied back as they were written. They can spell any double, so
            // infinities, NaN and values outside one day's 86400 seconds are refused.
            std::memcpy(&s.startTime, &h, sizeof h);
            if (!std::isfinite(s.startTime) || s.startTime < 0 || s.startTime >= 86400) return fail("start is not a time of day");
        } else if (op == "delay") {
            if (w.size() != 2 || !number(w[1], 0, MostInputDelay, n)) return fail("delay needs 0 to 8");
            s.inputDelay = static_cast<int>(n);
        } else if (op == "speed") {
            if (w.size() != 2 || !number(w[1], 1, MostSpeed, n)) return fail("speed needs 1 to 7");
            s.speed = static_cast<int>(n);
        } else if (op == "data") {
            if (w.size() != 2 || !hexNumber(w[1], 16, m.dataDigest)) return fail("data needs 16 hex digits");
        } else if (op == "player") {
            if (w.size() != 2 || !number(w[1], 1, 2, n)) return fail("player needs 1 or 2");
            // The log counts players from 1, the code from 0.
            m.localPlayer = static_cast<int>(n) - 1;
        } else if (op == "tiles") {
            // One line holds one row, while the map is indexed column first. The word count is the
            // op, the row and a tile per column.
            if (w.size() != 2 + WorldColumns || !number(w[1], 0, WorldRows - 1, n)) return fail("tiles needs a row and 80 tiles");
            for (int x = 0; x < WorldColumns; ++x) {
                if (!hexNumber(w[static_cast<std::size_t>(2 + x)], 4, h)) return fail("a tile is 4 hex digits");
                // Going through 16 unsigned bits restores negative tiles: "ffff" becomes -1.
                s.tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(n)] = static_cast<std::int16_t>(static_cast<std::uint16_t>(h));
            }
        } else if (op == "inputs") {
            // The limit holds for the match's total, not just for this run, and is checked before
            // the insert allocates anything.
            if (w.size() != 3 || !number(w[1], 1, MostFrames, n) || n > MostFrames - frames || !hexNumber(w[2], 4, h)) {
                return fail("inputs needs a count and 4 hex digits");
            }
            // Player 1 is the high byte: "0110" is left for player 1 and fire for player 2.
            const auto one = static_cast<Input>(h >> 8), two = static_cast<Input>(h & 0xFF);
            if (!validInput(one) || !validInput(two)) return fail("an input outside its bits");
            m.inputs.insert(m.inputs.end(), static_cast<std::size_t>(n), {one, two});
        } else if (op == "checksum") {
            // With no inputs read yet the upper limit is -1, so no frame number passes.
            if (w.size() != 3 || !number(w[1], 0, frames - 1, n) || !hexNumber(w[2], 16, h)) {
                return fail("checksum needs a frame already played and 16 hex digits");
            }
            m.checksums[static_cast<int>(n)] = h;
        } else if (op == "stop") {
            // The number is only checked, not stored, since the inputs already tell where the
            // match stopped.
            if (w.size() != 2 || !number(w[1], frames - 1, frames - 1, n)) return fail("stop needs the last frame played");
        } else if (op == "resume") {
            LoggedResume r;
            long long mode = 0;
            // The frame must equal the count of inputs so far: after frames 0 to 99, only 100 is
            // accepted.
            if (w.size() != 8 || !number(w[1], frames, frames, n) || !number(w[2], 0, GameModes - 1, mode) ||
                !settingsFrom(w, 3, r.settings)) {
                return fail("resume needs the next frame, a mode and five settings");
            }
            r.fromFrame = static_cast<int>(frames);
            r.gameMode = static_cast<int>(mode);
            m.resumes.push_back(r);
        } else if (op == "desync" || op == "end") {
            // For people: the replay finds the difference itself.
        } else {
            fail("unknown line '" + std::string(op) + "'");
        }
    }

    NetLogParse parse_;
    int line_ = 0;
};

}  // namespace

// An existing file at this path is emptied. The header goes out at once, so even a log without a
// match parses.
NetLogWriter::NetLogWriter(const std::string& path) : path_(path), out_(os::pathOf(path), std::ios::binary | std::ios::trunc) {
    out_ << Header << "\n";
    out_.flush();
}

NetLogWriter::~NetLogWriter() { flush(); }

void NetLogWriter::matchStart(const MatchSetup& s, int localPlayer, std::uint64_t dataDigest) {
    // A run still open belongs to the match before, so it must be written ahead of the new match
    // line.
    endInputs();
    out_ << "match " << s.matchId << "\n"
         << "player " << localPlayer + 1 << "\n"
         << "mode " << s.gameMode << "\n"
         << "level " << hexText(s.levelName) << "  # " << plain(s.levelName) << "\n"
         << "file " << hexText(s.levelFile) << "  # " << plain(s.levelFile) << "\n"
         << "settings " << settingsWords(s.settings) << "\n"
         << "random " << hex(s.randomState, 16) << "\n"
         << "start " << hex(bitsOf(s.startTime), 16) << "  # " << s.startTime << " s\n"
         << "delay " << s.inputDelay << "\n"
         << "speed " << s.speed << "\n"
         << "data " << hex(dataDigest, 16) << "\n";
    for (int y = 0; y < WorldRows; ++y) {
        out_ << "tiles " << y;
        for (int x = 0; x < WorldColumns; ++x) {
            // The cast to unsigned keeps a negative tile to its own 16 bits instead of extending
            // its sign.
            out_ << ' ' << hex(static_cast<std::uint16_t>(s.tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)]), 4);
        }
        out_ << "\n";
    }
    out_.flush();
}

// Frames are counted, not numbered, so each confirmed frame must be passed exactly once and in
// order. Inputs (1,0), (1,0), (5,0) write "inputs 2 0100" and leave a run of one (5,0) open.
void NetLogWriter::input(Input one, Input two) {
    if (runLength_ > 0 && (one != runOne_ || two != runTwo_)) endInputs();
    runOne_ = one;
    runTwo_ = two;
    ++runLength_;
}

void NetLogWriter::endInputs() {
    if (runLength_ == 0) return;
    out_ << "inputs " << runLength_ << ' ' << hex(runOne_, 2) << hex(runTwo_, 2) << "\n";
    runLength_ = 0;
}

void NetLogWriter::checksum(int frame, std::uint64_t sum) {
    // The parser accepts a checksum only for a frame whose inputs it has read, so the open run has
    // to come first. This splits a long run of equal inputs at each checksum.
    endInputs();
    out_ << "checksum " << frame << ' ' << hex(sum, 16) << "\n";
    out_.flush();
}

void NetLogWriter::stop(int frame) {
    endInputs();
    out_ << "stop " << frame << "\n";
    out_.flush();
}

// fromFrame must be the number of inputs logged for this match, or the parser refuses the line.
void NetLogWriter::resume(int fromFrame, int gameMode, const Settings& settings) {
    endInputs();
    out_ << "resume " << fromFrame << ' ' << gameMode << ' ' << settingsWords(settings) << "\n";
}

void NetLogWriter::desync(const Desync& d) {
    endInputs();
    out_ << "desync " << d.frame << ' ' << hex(d.local, 16) << ' ' << hex(d.remote, 16) << "  # this machine's, the other's\n";
    out_.flush();
}

void NetLogWriter::note(const std::string& text) {
    endInputs();
    out_ << "# " << plain(text) << "\n";
}

void NetLogWriter::flush() {
    endInputs();
    out_.flush();
}

NetLogParse parseNetLog(std::string_view text) { return Parser().run(text); }

std::string desyncReportText(const Desync& d, const std::vector<std::uint8_t>& snapshot) {
    std::ostringstream out;
    out << "rotorvex desync report\n"
        << "frame " << d.frame << "\n"
        << "checksum here " << hex(d.local, 16) << "\n"
        << "checksum there " << hex(d.remote, 16) << "\n"
        << "# the state after that frame on this machine: the match, the random state and the rotor\n"
        << "# picture, as 32-bit little-endian words\n"
        << "snapshot";
    // A new line starts every 32 bytes, which makes eight 32-bit words a line. An empty snapshot
    // leaves the word "snapshot" with nothing after it.
    for (std::size_t i = 0; i < snapshot.size(); ++i) out << (i % 32 ? "" : "\n") << hex(snapshot[i], 2);
    out << "\n";
    return out.str();
}

}  // namespace rvx::net
