// The net message decoder, which reads what the other machine sends, and the net log reader.
#include <cmath>
#include <string_view>
#include <variant>

#include "net/net_log.h"
#include "net/protocol.h"
#include "reader_checks.h"

namespace rvx::fuzz {
namespace {

// Each get_if gives null unless the message holds that type, so one block at most applies, and a
// message of another type passes unchecked.
std::string checkInRange(const net::Message& m) {
    if (const auto* in = std::get_if<net::Inputs>(&m)) {
        if (in->inputs.size() > static_cast<std::size_t>(net::MostInputsPerMessage)) return "more inputs than a message holds";
        for (net::Input i : in->inputs) {
            if (!net::validInput(i)) return "an input outside its bits";
        }
        // checksumFrame alone may be -1; the other frames start at 0.
        if (in->firstFrame < 0 || in->ackFrame < 0 || in->senderFrame < 0 || in->checksumFrame < -1) return "a negative frame";
    }
    if (const auto* s = std::get_if<net::Setup>(&m)) {
        const net::MatchSetup& setup = s->setup;
        if (setup.gameMode < 0 || setup.gameMode > 3) return "a game mode out of range";
        if (setup.inputDelay > net::MostInputDelay || setup.speed < 1 || setup.speed > 7) return "a delay or speed out of range";
        // isfinite is needed because NaN compares false with both bounds and would slip through
        // them.
        if (!std::isfinite(setup.startTime) || setup.startTime < 0 || setup.startTime >= 86400) return "a start time out of range";
    }
    if (const auto* l = std::get_if<net::Lobby>(&m); l && (l->choice.gameMode < 0 || l->choice.gameMode > 3)) return "a game mode out of range";
    return "";
}

}  // namespace

std::string checkNetMessage(Input input) {
    const std::optional<net::Message> message = net::decode(input);
    if (!message) return "";
    // One message has one encoding: what was taken is exactly what it says, nothing over.
    const std::vector<std::uint8_t> again = net::encode(*message);
    // The sizes are compared first: std::equal runs for the length of `again` and would read past
    // a shorter input.
    if (again.size() != input.size() || !std::equal(again.begin(), again.end(), input.begin())) {
        return "a message decoded that encodes to other bytes";
    }
    return checkInRange(*message);
}

std::string checkNetLog(Input input) {
    const std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
    const net::NetLogParse parse = net::parseNetLog(text);
    // rfind from position 0 tests the prefix alone. A refused log is a good outcome as long as its
    // error starts with the line it is about.
    if (!parse.ok()) return parse.error.rfind("line ", 0) == 0 ? "" : "an error that names no line: " + parse.error;
    for (const net::LoggedMatch& m : parse.matches) {
        const int frames = static_cast<int>(m.inputs.size());
        for (const auto& [one, two] : m.inputs) {
            if (!net::validInput(one) || !net::validInput(two)) return "an input outside its bits";
        }
        for (const auto& [frame, sum] : m.checksums) {
            // Frames count from 0, so a match of 10 inputs has checksums for frames 0 to 9.
            if (frame < 0 || frame >= frames) return "a checksum of a frame not played";
        }
        int last = -1;
        for (const net::LoggedResume& r : m.resumes) {
            // Resumes may repeat a frame but not go back: 5, 5, 9 passes and 5, 4 does not. Unlike
            // a checksum, a resume may name the frame just after the last input, so 10 is accepted
            // in a match of 10 inputs and 11 is not.
            if (r.fromFrame < last || r.fromFrame > frames) return "resumes out of order";
            last = r.fromFrame;
        }
        const net::MatchSetup& s = m.setup;
        if (!std::isfinite(s.startTime) || s.startTime < 0 || s.startTime >= 86400) return "a start time out of range";
        if (s.inputDelay < 0 || s.inputDelay > net::MostInputDelay || s.speed < 1 || s.speed > 7) return "a delay or speed out of range";
    }
    return "";
}

}  // namespace rvx::fuzz
