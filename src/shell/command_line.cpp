/*
 * Turns the program's arguments into a CommandLine, and words the usage text and the window title.
 * parseCommandLine walks the arguments once, fills the fields as it goes and stops at the first
 * error. Only a line without one reaches checkCombinations, which judges the finished result, so
 * options may come in any order. Errors are returned as text in line.error, and a later option of
 * the same kind generally overwrites the earlier one.
 */
#include "shell/command_line.h"

#include "net/address.h"
#include "rendezvous/match_code.h"

#include <charconv>
#include <cstdint>
#include <limits>

namespace rvx {
namespace {

// At 16 the 320x240 picture is 5120x3840.
constexpr int LargestScale = 16;

// A whole number from text, all of it, within [least, most].
bool readCount(const std::string& text, long least, long most, long& into) {
    // from_chars skips no spaces and takes no plus sign. It stops at the first character that does
    // not fit, so "12x" leaves end short of the text and is refused, as are an empty text and a
    // number too large for long.
    long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < least || value > most) return false;
    into = value;
    return true;
}

// --computer's players: "2", "2:hard", "1:easy,2:hard", "1,2". Each player at most once; the
// level is normal unless it is named. On an error `into` is left as it was.
std::string readComputerPlayers(const std::string& text, bot::ComputerSetup& into) {
    const std::string where = "--computer '" + text + "': ";
    const std::string levels = "; the levels are easy, normal and hard";
    if (text.empty()) return where + "no player named; name 1, 2 or both, as in 2, 2:hard or 1:easy,2:hard";
    // Gathered here and copied over only at the end, which is what keeps `into` unchanged on an
    // error. It also means that a second --computer replaces the first: "--computer 1" followed by
    // "--computer 2" leaves only player 2 to the computer.
    std::array<std::optional<bot::Level>, 2> players;
    std::size_t start = 0;
    for (;;) {
        // For "1:easy,2:hard" the first comma is at 6, giving "1:easy"; start moves to 7, no comma
        // follows, and "2:hard" is the last item.
        const std::size_t comma = text.find(',', start);
        const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const std::size_t colon = item.find(':');
        // Without a colon find gives npos, and substr then takes the whole item as the player.
        const std::string player = item.substr(0, colon);
        // Catches "2," too: start is then the text's length, which substr allows and answers with
        // an empty item.
        if (item.empty()) return where + "a comma with no player beside it";
        if (player.empty()) return where + "no player before '" + item + "'";
        if (player != "1" && player != "2") return where + "no player '" + player + "'; the players are 1 and 2";
        std::optional<bot::Level>& slot = players[player == "1" ? 0 : 1];
        if (slot) return where + "player " + player + " is named twice";
        // Filling the slot even when no level is named is what lets the test above catch "2,2".
        slot = bot::Level::normal;
        if (colon != std::string::npos) {
            const std::string name = item.substr(colon + 1);
            if (name.empty()) return where + "no level after '" + item + "'" + levels;
            slot = bot::levelFromName(name);
            if (!slot) return where + "no level '" + name + "'" + levels;
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // Only the players are replaced; the seed stays, so --computer-seed may stand before or after
    // --computer.
    into.players = players;
    return {};
}

// Reads into 64 bits of its own, as readCount's long can be narrower. The type is unsigned, so
// from_chars takes no minus sign and "-1" is refused instead of wrapping round to a huge seed.
bool readSeed(const std::string& text, std::uint64_t& into) {
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return false;
    into = value;
    return true;
}

// Returns the first conflict found, or an empty text when the options go together. The flags stand
// for options whose fields cannot tell whether they were given, because a given value may equal
// the default.
std::string checkCombinations(const CommandLine& line, bool windowOptionGiven, bool headlessOptionGiven,
                              bool computerSeedGiven, bool inputDelayGiven) {
    if (!line.scriptPath.empty() && !line.replayPath.empty()) return "--script and --replay both name a script";
    // A recording holds the computer's keys already; a computer flying too would press its own.
    if (computerFlies(line) && !line.replayPath.empty()) return "--computer does not go with --replay: a recording holds the computer's keys";
    if (computerSeedGiven && !computerFlies(line)) return "--computer-seed goes with --computer";
    // --window shows why the flag is needed: it leaves fullscreen false, as it is when neither
    // option is given.
    if (line.headless && windowOptionGiven) {
        return "--fullscreen, --window, --scale, --renderer and --latency-log go with the window, not --headless";
    }
    if (!line.headless && headlessOptionGiven) return "--realtime and --max-passes go with --headless";
    if (line.host && (!line.joinAddress.empty() || !line.joinCode.empty())) return "--host and --join: a machine hosts or joins, not both";
    if (line.viaServer && !playsOnline(line)) return "--server goes with --host or --join";
    // Here the run is known to join, as --host with an address was refused above.
    if (line.viaServer && !line.joinAddress.empty()) {
        return "--join " + line.joinAddress + " names a host, which --server does not need: join by the code the host was given, as in --join K7QM-2XWP";
    }
    // "--input-delay auto" stores -1, the default, so only the flag shows that it was given.
    if (!playsOnline(line) && (inputDelayGiven || !line.netLogPath.empty())) return "--input-delay and --net-log go with --host or --join";
    // --script is not refused here, so a script may run beside an online match.
    if (playsOnline(line)) {
        if (!line.recordPath.empty() || !line.replayPath.empty()) {
            return "--record and --replay do not go with --host or --join: --net-log records a net match";
        }
        if (computerFlies(line)) return "--computer does not go with --host or --join";
        if (line.keyTest) return "--key-test does not go with --host or --join";
        if (!line.netReplayPath.empty()) return "--net-replay does not go with --host or --join";
    }
    // Online runs have been turned away above, so only the local options are left to check.
    if (!line.netReplayPath.empty()) {
        if (!line.headless) return "--net-replay goes with --headless";
        if (!line.scriptPath.empty() || !line.replayPath.empty() || !line.recordPath.empty() || computerFlies(line) ||
            line.keyTest || !line.soundLogPath.empty()) {
            return "--net-replay plays a net log alone: not with --script, --replay, --record, --computer, --key-test or "
                   "--sound-log";
        }
    }
    return {};
}

}  // namespace

// The ranges and defaults are typed into the text, not taken from the code: 0 to 8 frames is
// repeated in parseCommandLine, and 27070 is hostPort's default. A change to one needs the other
// changed by hand. The result is a string literal, so the caller must not free it.
const char* usageText() {
    return "usage: rotorvex [options]\n"
           "  --data DIR        play on the data files in DIR (default: the bundled set)\n"
           "  --fullscreen      start in fullscreen (F11 or Alt+Enter toggles it)\n"
           "  --window          start in a window (the default)\n"
           "  --scale N         open the window at N times 320x240 (default: the largest that fits)\n"
           "  --renderer R      how the window draws: auto (the default), gpu or software\n"
           "  --latency-log FILE  log each key change's time and when the screen first showed it\n"
           "  --mute            start without sound (F8 in the window turns it on and off)\n"
           "  --sound-log FILE  write each sound event as PASS EVENT PLAYER, headless too\n"
           "  --key-test        show which keys the game sees held\n"
           "  --record FILE     write the run's keys and clock readings as a script\n"
           "  --replay FILE     play a recording back in the window at its own pace\n"
           "  --script FILE     run a script: headless, or in the window beside the players\n"
           "  --headless        run without a window, driven by a script\n"
           "  --max-passes N    end a headless run with exit code 3 after N passes\n"
           "  --realtime        let a headless run keep the pace of the window\n"
           "  --computer P[:LEVEL][,P[:LEVEL]]\n"
           "                    the computer flies player P (1 or 2) at LEVEL: easy, normal (the\n"
           "                    default) or hard; as in --computer 2 or --computer 1:easy,2:hard\n"
           "  --computer-seed N where the computer's own random numbers start (default 1)\n"
           "  --host [PORT]     host a game for a second machine on UDP PORT (default 27070;\n"
           "                    0: any free port, told on standard error)\n"
           "  --join HOST[:PORT] join the game HOST hosts (default port 27070)\n"
           "  --join XXXX-XXXX  join by the match code the host was given, through a match server\n"
           "  --server [HOST[:PORT]]  host or join through a match server (default port 27071;\n"
           "                    no value: the server named in rvxnet.ini)\n"
           "  --input-delay N|auto  frames between a key and its frame online, 0 to 8 (default auto:\n"
           "                    from the round trip)\n"
           "  --net-log FILE    write each net match's set-up, inputs and checksums to FILE\n"
           "  --net-replay FILE play a net match's log again as a local run (with --headless)\n"
           "  --help, --version\n";
}

// --help and --version only set their fields and do not end the walk, so help and error can both
// be set: "--help --nonsense" gives both. In the order "--nonsense --help" the walk stops before
// help is seen.
CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    bool windowOptionGiven = false;
    bool headlessOptionGiven = false;
    bool computerSeedGiven = false;
    bool inputDelayGiven = false;
    for (std::size_t i = 0; i < args.size() && line.error.empty(); ++i) {
        const std::string& arg = args[i];
        // Takes the next argument whatever it looks like, even one that starts with dashes, and
        // moves i past it. arg stays bound to the option itself, so messages written afterwards
        // still name the option and not its value.
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) {
                line.error = arg + " needs a value";
                return false;
            }
            into = args[++i];
            return true;
        };
        std::string text;
        if (arg == "--headless") {
            line.headless = true;
        } else if (arg == "--realtime") {
            line.realtime = true;
            headlessOptionGiven = true;
        } else if (arg == "--key-test") {
            line.keyTest = true;
        } else if (arg == "--fullscreen" || arg == "--window") {
            // Both options write the same field, which is how the last one given wins.
            line.fullscreen = arg == "--fullscreen";
            windowOptionGiven = true;
        } else if (arg == "--help" || arg == "-h") {
            line.help = true;
        } else if (arg == "--version") {
            line.version = true;
        } else if (arg == "--data") {
            // The result can be ignored here and for the other plain paths: when the value is
            // missing, line.error is set and the loop ends by itself.
            value(line.dataDir);
        } else if (arg == "--script") {
            value(line.scriptPath);
        } else if (arg == "--replay") {
            value(line.replayPath);
        } else if (arg == "--record") {
            value(line.recordPath);
        } else if (arg == "--net-replay") {
            value(line.netReplayPath);
        } else if (arg == "--net-log") {
            value(line.netLogPath);
        } else if (arg == "--host") {
            line.host = true;
            // The port is optional: a value that is no option is it.
            if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
                // rfind from position 0 can match only at the start, so the test above is one for
                // a prefix. "--host --mute" leaves --mute for the next round and hostPort at its
                // default, while "--host 0" takes the 0.
                text = args[++i];
                const std::optional<int> port = net::parseListenPort(text);
                if (!port) line.error = "--host needs a UDP port from 0 to 65535, not '" + text + "'";
                // After a bad port the 0 is a mere filler, since line.error is set; from a good
                // one it means any free port.
                line.hostPort = port.value_or(0);
            }
        } else if (arg == "--join") {
            if (value(text)) {
                std::string why;
                // The code's form is tried first, so a mistyped code gets a message about codes
                // and is not taken for a host's name.
                if (net::looksLikeMatchCode(text)) {
                    // Kept as typed, dash and lower case included. parseCode below only tests it,
                    // so whoever uses joinCode must parse it again to get the bare characters.
                    line.joinCode = text;
                    if (!rendezvous::parseCode(text)) {
                        line.error = "--join '" + text + "': a match code has the letters and digits of 0123456789ABCDEFGHJKMNPQRSTVWXYZ";
                    }
                } else if (net::parseHostAddress(text, why)) {
                    // The parsed address is dropped and the text kept; the call serves to find
                    // errors early and to fill `why`.
                    line.joinAddress = text;
                } else {
                    line.error = why;
                }
            }
        } else if (arg == "--server") {
            line.viaServer = true;
            // The server is optional: a value that is no option is it.
            if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
                // Without a value serverAddress stays empty, which stands for the server named in
                // the settings.
                line.serverAddress = args[++i];
                std::string why;
                if (!net::parseServerAddress(line.serverAddress, why)) line.error = why;
            }
        } else if (arg == "--input-delay") {
            inputDelayGiven = true;
            long delay = 0;
            if (value(text)) {
                if (text == "auto") {
                    // -1 lies outside the 0 to 8 that readCount lets through, so no typed number
                    // can be mistaken for auto.
                    line.inputDelay = -1;
                } else if (readCount(text, 0, 8, delay)) {
                    line.inputDelay = static_cast<int>(delay);
                } else {
                    line.error = "--input-delay needs 0 to 8 frames or auto, not '" + text + "'";
                }
            }
        } else if (arg == "--scale") {
            long scale = 0;
            // The least is 1 because a scale of 0 already means the largest that fits. When the
            // value is missing or bad, scale stays 0, but line.error is then set.
            if (value(text) && !readCount(text, 1, LargestScale, scale)) {
                line.error = "--scale needs a whole number from 1 to " + std::to_string(LargestScale) + ", not '" + text + "'";
            }
            line.scale = static_cast<int>(scale);
            windowOptionGiven = true;
        } else if (arg == "--renderer") {
            if (value(text)) {
                if (text == "auto" || text == "gpu" || text == "software") {
                    line.renderer = text;
                } else {
                    line.error = "--renderer needs auto, gpu or software, not '" + text + "'";
                }
            }
            windowOptionGiven = true;
        } else if (arg == "--mute") {
            line.mute = true;
        } else if (arg == "--sound-log") {
            value(line.soundLogPath);
        } else if (arg == "--latency-log") {
            value(line.latencyLogPath);
            windowOptionGiven = true;
        } else if (arg == "--max-passes") {
            // Any count the field holds; long is 32 bits on some targets, so no wider constant.
            if (value(text) && !readCount(text, 1, std::numeric_limits<long>::max(), line.maxPasses)) {
                line.error = "--max-passes needs a count of 1 or more, not '" + text + "'";
            }
            // Noted by a flag because maxPasses has a default: "--max-passes 1000000" would
            // otherwise look like no option at all.
            headlessOptionGiven = true;
        } else if (arg == "--computer") {
            // error is known to be empty once value has succeeded, so assigning the empty text of
            // a good reading loses nothing.
            if (value(text)) line.error = readComputerPlayers(text, line.computer);
        } else if (arg == "--computer-seed") {
            if (value(text) && !readSeed(text, line.computer.seed)) {
                line.error = "--computer-seed needs a whole number from 0 to " +
                             std::to_string(std::numeric_limits<std::uint64_t>::max()) + ", not '" + text + "'";
            }
            computerSeedGiven = true;
        } else {
            line.error = "unknown option " + arg;
        }
    }
    // After an error the fields are only partly filled, and checking them could replace the real
    // cause with a conflict that is not there.
    if (line.error.empty()) line.error = checkCombinations(line, windowOptionGiven, headlessOptionGiven, computerSeedGiven, inputDelayGiven);
    return line;
}

// --server does not count by itself: it only says how to host or join, and checkCombinations
// refuses it alone.
bool playsOnline(const CommandLine& line) { return line.host || !line.joinAddress.empty() || !line.joinCode.empty(); }

// Tests whether each slot holds a level, not which one, so a player at the easiest level counts as
// well.
bool computerFlies(const CommandLine& line) { return line.computer.players[0] || line.computer.players[1]; }

std::string windowTitle(const CommandLine& line) {
    std::string title = "Rotorvex 2";
    // Set off by a dash before the first player the computer flies and by a comma before a second.
    // When people fly both, the title is the bare name.
    const char* separator = " - ";
    for (int p = 0; p < 2; ++p) {
        if (!line.computer.players[p]) continue;
        title += separator;
        title += "player " + std::to_string(p + 1) + ": computer (" + bot::nameOfLevel(*line.computer.players[p]) + ")";
        separator = ", ";
    }
    return title;
}

}  // namespace rvx
