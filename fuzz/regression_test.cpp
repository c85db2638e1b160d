// Every seed of the fuzz targets and every input that once broke a reader, through the same
// checks the fuzzers run, in the normal test run and under the sanitizers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "reader_checks.h"

namespace rvx::fuzz {
namespace {

namespace fs = std::filesystem;

// The name is also the folder under seeds and regressions and the last part of the test's name, so
// it must be unique and hold only letters, digits and underscores.
struct Target {
    const char* name;
    std::string (*check)(Input);
    std::vector<std::string> bundled;  // the data set's files that seed it: an extension or a name
};

// Built on the first call, so the list is ready however early the test registration asks for it.
const std::vector<Target>& targets() {
    static const std::vector<Target> all = {
        {"pcx", checkPcx, {".pcx"}},
        {"bmp", checkBmp, {".bmp"}},
        {"level_file", checkLevelFile, {".lvl"}},
        {"level_directory", checkLevelDirectory, {"zarlevel.dat"}},
        {"settings", checkSettings, {"zarvo.ini"}},
        {"script", checkScript, {}},
        {"net_message", checkNetMessage, {}},
        {"net_log", checkNetLog, {}},
        {"wav", checkWav, {".wav"}},
        {"rendezvous_message", checkRendezvousMessage, {}},
        {"match_service", checkMatchService, {}},
    };
    return all;
}

std::vector<std::uint8_t> bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<fs::path> inputsOf(const Target& target) {
    std::vector<fs::path> inputs;
    for (const char* kind : {"seeds", "regressions"}) {
        const fs::path folder = fs::path(RVX_FUZZ_SOURCE_DIR) / kind / target.name;
        if (!fs::is_directory(folder)) continue;
        for (const auto& entry : fs::directory_iterator(folder)) inputs.push_back(entry.path());
    }
    if (fs::is_directory(RVX_DATA_DIR)) {
        for (const auto& entry : fs::directory_iterator(RVX_DATA_DIR)) {
            for (const std::string& wanted : target.bundled) {
                // ".pcx" takes every file with that extension, "zarvo.ini" only the file of that
                // name.
                if (entry.path().extension() == wanted || entry.path().filename() == wanted) inputs.push_back(entry.path());
            }
        }
    }
    // Directory order is unspecified; sorting lets each run check the files in the same order.
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

void PrintTo(const Target& target, std::ostream* out) { *out << target.name; }

class FuzzInputs : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzInputs, PassTheirChecks) {
    // This changes the current folder before inputsOf runs, so a relative RVX_FUZZ_SOURCE_DIR or
    // RVX_DATA_DIR would be looked up in the work folder.
    enterWorkFolder();
    const std::vector<fs::path> inputs = inputsOf(GetParam());
    // Without this, a target whose files are not found would pass with nothing checked.
    EXPECT_FALSE(inputs.empty()) << "no seeds for " << GetParam().name;
    for (const fs::path& input : inputs) {
        // The temporary bytes live until the check has returned, as the span over them needs. A
        // mismatch is reported and the loop goes on to the next file.
        EXPECT_EQ(GetParam().check(bytesOf(input)), "") << input;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryReader, FuzzInputs, ::testing::ValuesIn(targets()),
                         [](const ::testing::TestParamInfo<Target>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace rvx::fuzz
