// Writing the settings file: what a save leaves behind when it works and when it cannot.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "frontend/settings_file.h"
#include "support/program.h"

namespace rvx::test {
namespace {

// The game reads and writes its settings in the folder it works in.
class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        home = std::filesystem::current_path();
        dir = scratchDir(std::string("settings-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::current_path(dir);
    }
    void TearDown() override { std::filesystem::current_path(home); }

    std::filesystem::path home, dir;
};

TEST_F(SettingsFile, WhatIsWrittenReadsBackTheSame) {
    const Settings written{1, 0, -1, 32767, -32768};
    ASSERT_TRUE(writeSettings(written));
    EXPECT_EQ(readFile(dir / "zarvo.ini"), "ZarvoSettings\r\n 1\r\n 0\r\n-1\r\n 32767\r\n-32768\r\n");
    Settings read;
    readSettings(read);
    EXPECT_EQ(read.collisionDamage, 1);
    EXPECT_EQ(read.waitVBlank, -1);
    EXPECT_EQ(read.vblankCount, 32767);
    EXPECT_EQ(read.maxAmmo, -32768);
    EXPECT_EQ(std::vector<std::filesystem::path>(std::filesystem::directory_iterator(dir), {}).size(), 1u);
}

TEST_F(SettingsFile, ASaveThatCannotReplaceTheFileLeavesEverythingAsItWas) {
    // A directory by the settings file's name: no rename can replace it, not even for root.
    std::filesystem::create_directory(dir / "zarvo.ini");
    EXPECT_FALSE(writeSettings(Settings{}));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "zarvo.ini"));
    EXPECT_FALSE(std::filesystem::exists(dir / "zarvo.ini.new"));
}

TEST_F(SettingsFile, AWriteProtectedFileIsNotReplaced) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes through any file mode";
    writeFile(dir / "zarvo.ini", "ZarvoSettings\r\n 1\r\n 1\r\n 1\r\n 1\r\n 1\r\n");
    std::filesystem::permissions(dir / "zarvo.ini", std::filesystem::perms::owner_read);
    EXPECT_FALSE(writeSettings(Settings{}));
    EXPECT_EQ(readFile(dir / "zarvo.ini"), "ZarvoSettings\r\n 1\r\n 1\r\n 1\r\n 1\r\n 1\r\n");
    std::filesystem::permissions(dir / "zarvo.ini", std::filesystem::perms::owner_all);
}

}  // namespace
}  // namespace rvx::test
