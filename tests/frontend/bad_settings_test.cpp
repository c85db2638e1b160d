// Reading a settings file that was cut short, edited by hand or damaged: the values a reader takes
// from it, or the fatal error it stops the program with.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "frontend/settings_file.h"
#include "platform/errors.h"
#include "support/fixture_data.h"

namespace rvx::test {
namespace {

class BadSettings : public ::testing::Test {
protected:
    void SetUp() override {
        home = std::filesystem::current_path();
        dir = scratchDir(std::string("bad-settings-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::current_path(dir);
    }
    void TearDown() override { std::filesystem::current_path(home); }

    // The settings read from text, starting from values the file must replace; nothing when the
    // reader stops the program ("Input past end of file" is the only message it has once the file
    // is there).
    std::optional<Settings> read(const std::string& text) {
        writeFile(dir / "zarvo.ini", text);
        Settings settings{9, 9, 9, 9, 9};
        try {
            readSettings(settings);
        } catch (const FatalError& error) {
            EXPECT_EQ(error.message, "Input past end of file");
            EXPECT_EQ(error.file, "zarvo.ini");
            return std::nullopt;
        }
        return settings;
    }

    std::filesystem::path home, dir;
};

std::array<int, 5> valuesOf(const Settings& s) {
    return {s.collisionDamage, s.noiseEffect, s.waitVBlank, s.vblankCount, s.maxAmmo};
}

TEST_F(BadSettings, EveryCutOfTheFileStopsTheProgramOrReadsWhatIsLeft) {
    const std::string whole = settingsText(1, 0, 1, 2, 15);  // the 36 bytes of the example
    for (std::size_t length = 0; length <= whole.size(); ++length) {
        SCOPED_TRACE(length);
        const std::string cut = whole.substr(0, length);
        const std::optional<Settings> settings = read(cut);
        if (length == 0) {
            EXPECT_FALSE(settings);  // not even the marker
        } else if (length < 13) {
            ASSERT_TRUE(settings);  // another marker: the file is ignored
            EXPECT_EQ(valuesOf(*settings), (std::array<int, 5>{9, 9, 9, 9, 9}));
        } else if (length < 33) {
            EXPECT_FALSE(settings);  // the digits of the fifth value are not there yet
        } else {
            ASSERT_TRUE(settings);
            // " 15" cut after its 1 reads as 1.
            EXPECT_EQ(valuesOf(*settings), (std::array<int, 5>{1, 0, 1, 2, length == 33 ? 1 : 15}));
        }
    }
}

TEST_F(BadSettings, ValuesOutOfRangeOrNotNumbersReadAsTheseNumbers) {
    struct Case {
        const char* line;
        int value;
    };
    const Case cases[] = {
        {" 32767", 32767},   {"-32768", -32768}, {" 32768", 32767},  {" 99999999999", 32767},
        {"-40000", -32768},  {" abc", 0},        {" nan", 0},        {" inf", 0},
        {" 2.5", 2},         {" 3.5", 4},        {" -0.5", 0},       {" 1e3", 1000},
        {" 12abc", 12},      {" +7", 7},         {"\t5", 5},         {" 1.5e9", 32767},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::optional<Settings> settings = read(std::string("ZarvoSettings\r\n 1\r\n 1\r\n 1\r\n 1\r\n") + c.line + "\r\n");
        ASSERT_TRUE(settings);
        EXPECT_EQ(settings->maxAmmo, c.value);
    }
}

TEST_F(BadSettings, ItemsEndAtBlanksAndCommasAndEmptyLinesAreSkipped) {
    struct Case {
        const char* text;
        std::array<int, 5> values;  // all 9: the file was ignored
    };
    const Case cases[] = {
        {"ZarvoSettings\r\n1,2,3,4,5\r\n", {1, 2, 3, 4, 5}},
        {"ZarvoSettings\r\n 1 2\r\n 3\r\n\r\n\r\n 4 5\r\n", {1, 2, 3, 4, 5}},
        {"ZarvoSettings\n1\n2\n3\n4\n5", {1, 2, 3, 4, 5}},  // lone line ends and no last one
        {"\"ZarvoSettings\",1,0,1,2,15\r\n", {1, 0, 1, 2, 15}},
        {"  ZarvoSettings  \r\n 1\r\n 1\r\n 1\r\n 1\r\n 1\r\n", {1, 1, 1, 1, 1}},
        {"zarvosettings\r\n 1\r\n 1\r\n 1\r\n 1\r\n 1\r\n", {9, 9, 9, 9, 9}},
        {"ZarvoSettings!\r\n 1\r\n 1\r\n 1\r\n 1\r\n 1\r\n", {9, 9, 9, 9, 9}},
        {"\xef\xbb\xbf" "ZarvoSettings\r\n 1\r\n 1\r\n 1\r\n 1\r\n 1\r\n", {9, 9, 9, 9, 9}},  // a byte order mark
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<Settings> settings = read(c.text);
        ASSERT_TRUE(settings);
        EXPECT_EQ(valuesOf(*settings), c.values);
    }
    // Garbage where the values go still reads, as 0; only the end of the file stops the reader.
    EXPECT_EQ(valuesOf(*read("ZarvoSettings\r\n\x01\x02\xff\r\n,,,,\r\n")), (std::array<int, 5>{0, 0, 0, 0, 0}));
    EXPECT_FALSE(read("ZarvoSettings\r\n   \r\n\r\n"));
}

TEST_F(BadSettings, AFolderOrAPipeByTheNameIsNoSettingsFile) {
    for (bool pipe : {false, true}) {
        std::filesystem::remove(dir / "zarvo.ini");
        if (pipe) {
            // Nobody writes to it: opened as a file, it would keep the start-up waiting.
            ASSERT_EQ(::mkfifo("zarvo.ini", 0644), 0);
        } else {
            std::filesystem::create_directory(dir / "zarvo.ini");
        }
        Settings settings;
        try {
            readSettings(settings);
            ADD_FAILURE() << (pipe ? "a pipe" : "a folder") << " read as settings";
        } catch (const FatalError& error) {
            EXPECT_EQ(error.message, "File not found");
        }
    }
}

}  // namespace
}  // namespace rvx::test
