// The front end through the real program: a small data set, a script that starts at the menu,
// the captures it takes, and reference pictures drawn with the kit.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "frontend/sine_wave.h"
#include "support/null_platform.h"
#include "support/fixture_data.h"
#include "support/state_json.h"

namespace rvx::test {

// Without "rvxmenu.pcx" the menu picture (layer 7) is all colour 0, moved up to 128; without the
// sprite sheets the backdrop helicopters are drawn but invisible.
constexpr int EmptyMenuColour = 128;

class FrontEndRun : public ::testing::Test {
protected:
    void SetUp() override {
        dir = scratchDir(std::string("frontend-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        writeLevels({"Arena"});
    }
    // One level file per name, each a walled grid.
    void writeLevels(const std::vector<std::string>& names, const std::string& settings = settingsText(1, 0, 0, 1, 15)) {
        std::vector<std::pair<std::string, Bytes>> levels;
        for (std::size_t i = 0; i < names.size(); ++i) {
            levels.push_back({"level" + std::to_string(i) + ".lvl",
                              levelFile({chunk("NAME", text(names[i])), chunk("BLOX", bloxBytes(walledGrid())),
                                         chunk("FEND", {})})});
        }
        writeDataSet(dir, levels, settings);
    }
    void writeSettings(const std::string& settings) { writeFile(dir / "zarvo.ini", settings); }

    // The script runs from the first pass of the main menu on.
    ProgramRun run(const std::string& fromMenu) {
        writeFile(dir / "script.txt", "until title\npress enter\nuntil menu\n" + fromMenu);
        return runRotorvex({"--headless", "--data", ".", "--script", "script.txt", "--max-passes", "20000"}, dir);
    }
    // Runs and expects the script to end the program normally.
    void runOk(const std::string& fromMenu) {
        ProgramRun r = run(fromMenu);
        ASSERT_EQ(r.exitCode, 0) << r.errorText;
    }
    std::string file(const std::string& name) { return readFile(dir / name); }
    // The 64,000 pixel indexes of a "dump".
    std::vector<std::uint8_t> pixels(const std::string& name) {
        std::string d = file(name);
        EXPECT_EQ(d.size(), 64768u) << name;
        d.resize(ScreenBytes);
        return std::vector<std::uint8_t>(d.begin(), d.end());
    }
    // The 768 palette bytes of a "dump".
    std::vector<std::uint8_t> palette(const std::string& name) {
        std::string d = file(name);
        return d.size() == 64768u ? std::vector<std::uint8_t>(d.begin() + ScreenBytes, d.end()) : std::vector<std::uint8_t>{};
    }
    long stateOf(const std::string& name, const std::string& key) { return jsonNumber(file(name), key); }
    std::string sceneOf(const std::string& name) {
        const std::string s = file(name);
        const std::string key = "\"scene\":\"";
        std::size_t at = s.find(key);
        if (at == std::string::npos) return "";
        at += key.size();
        return s.substr(at, s.find('"', at) - at);
    }

    std::filesystem::path dir;
};

// Draws a reference picture on a kit of its own.
class Picture {
public:
    explicit Picture(int background) { kit_.layer(0).fill(static_cast<std::uint8_t>(background)); }
    Picture& text(const std::string& s, int x, int y, int colour) {
        kit_.printText(0, s, x, y, colour);
        return *this;
    }
    Kit& kit() { return kit_; }
    std::vector<std::uint8_t> pixels() const { return std::vector<std::uint8_t>(kit_.layer(0).begin(), kit_.layer(0).end()); }

private:
    NullPlatform platform_;
    Kit kit_{platform_};
};

// The sine table the program builds at start-up (its values are checked in sine_table_test.cpp).
inline const std::array<float, 361>& programSineTable() {
    static const std::array<float, 361> table = [] {
        std::array<float, 361> t{};
        buildSineTable(t);
        return t;
    }();
    return table;
}

// Where two pictures differ, as "(x, y) got a want b", the first few only.
inline std::string differences(const std::vector<std::uint8_t>& got, const std::vector<std::uint8_t>& want) {
    std::string out;
    int shown = 0;
    for (std::size_t i = 0; i < got.size() && i < want.size() && shown < 8; ++i) {
        if (got[i] != want[i]) {
            out += "(" + std::to_string(i % 320) + ", " + std::to_string(i / 320) + ") got " + std::to_string(got[i]) +
                   " want " + std::to_string(want[i]) + "; ";
            ++shown;
        }
    }
    return out;
}

}  // namespace rvx::test
