// The net log: each net match's set-up, the confirmed inputs of both players, the checksums of
// confirmed frames and where the match stopped, as text. --net-replay plays it again.
#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "net/match_setup.h"
#include "net/net_input.h"
#include "net/session.h"

namespace rvx::net {

class NetLogWriter {
public:
    // An unwritable file gives a writer whose ok() is false.
    explicit NetLogWriter(const std::string& path);
    ~NetLogWriter();
    NetLogWriter(const NetLogWriter&) = delete;
    NetLogWriter& operator=(const NetLogWriter&) = delete;

    bool ok() const { return static_cast<bool>(out_); }
    const std::string& path() const { return path_; }

    // localPlayer: 0 when the host wrote it, 1 the joiner.
    void matchStart(const MatchSetup& setup, int localPlayer, std::uint64_t dataDigest);
    // Confirmed frames, in order from the run's first.
    void input(Input player1, Input player2);
    void checksum(int frame, std::uint64_t checksum);
    void stop(int frame);
    void resume(int fromFrame, int gameMode, const Settings& settings);
    void desync(const Desync& desync);
    void note(const std::string& text);  // a comment line
    void flush();

private:
    void endInputs();

    std::string path_;
    std::ofstream out_;
    Input runOne_ = 0, runTwo_ = 0;
    int runLength_ = 0;
};

struct LoggedResume {
    int fromFrame = 0;
    int gameMode = 0;
    Settings settings;
};

struct LoggedMatch {
    MatchSetup setup;
    int localPlayer = 0;
    std::uint64_t dataDigest = 0;
    std::vector<std::pair<Input, Input>> inputs;  // by frame from 0
    std::map<int, std::uint64_t> checksums;
    std::vector<LoggedResume> resumes;
};

struct NetLogParse {
    std::vector<LoggedMatch> matches;
    std::string error;  // "line N: ..." when the log is not valid
    bool ok() const { return error.empty(); }
};

NetLogParse parseNetLog(std::string_view text);

// What a desync report holds beside the net log: both checksums and this machine's snapshot.
std::string desyncReportText(const Desync& desync, const std::vector<std::uint8_t>& snapshot);

}  // namespace rvx::net
