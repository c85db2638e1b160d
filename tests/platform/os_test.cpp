// The system layer, as every system must do it: files read byte for byte (no line ends changed,
// no end-of-file character), a file replaced whole over one that exists (twice), a name in any
// script of the world, the local time. Built for Windows too, and run there under Wine.
#include "platform/os.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/scratch.h"

namespace rvx {
namespace {

namespace fs = std::filesystem;

TEST(Os, FilesAreReadAndReplacedByteForByte) {
    const fs::path dir = test::scratchDir("os");
    const std::string bytes("line\r\nnext\nend\x1a after\0zero", 26);
    const fs::path file = dir / "settings.ini";
    ASSERT_TRUE(os::replaceFile(file, dir / "settings.ini.new", bytes));
    const auto read = os::readFileBytes(os::textOf(file), 1000);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(std::string(read->begin(), read->end()), bytes);
    // Over the file that is there now, twice; nothing left beside it.
    ASSERT_TRUE(os::replaceFile(file, dir / "settings.ini.new", "second\r\n"));
    ASSERT_TRUE(os::replaceFile(file, dir / "settings.ini.new", "third\r\n"));
    EXPECT_EQ(test::readFile(file), "third\r\n");
    EXPECT_FALSE(fs::exists(dir / "settings.ini.new"));
    // A folder in the file's place is left alone.
    fs::create_directory(dir / "folder");
    EXPECT_FALSE(os::replaceFile(dir / "folder", dir / "folder.new", "x"));
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
    EXPECT_FALSE(os::readFileBytes(os::textOf(dir / "folder"), 10).has_value());
    EXPECT_FALSE(os::readFileBytes(os::textOf(dir / "missing"), 10).has_value());
}

// A player's folder named in his own language: the UTF-8 text as a path and back, the file made
// through the one found by the other.
TEST(Os, NamesInAnyScriptAreKept) {
    const fs::path dir = test::scratchDir("os-names");
    for (const std::string name : {"Zo\xc3\xab", "\xd0\x98\xd0\xb3\xd1\x80\xd0\xb0", "\xe9\x81\x8a\xe6\x88\xb2", "caf\xc3\xa9 \xf0\x9f\x9a\x81"}) {
        SCOPED_TRACE(name);
        const fs::path folder = dir / os::pathOf(name);
        fs::create_directories(folder);
        EXPECT_EQ(os::textOf(folder.filename()), name);
        ASSERT_TRUE(os::replaceFile(folder / "zarvo.ini", folder / "zarvo.ini.new", "ok"));
        const auto read = os::readFileBytes(os::textOf(folder / "zarvo.ini"), 10);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(std::string(read->begin(), read->end()), "ok");
        std::FILE* log = os::openFile(folder / "sound.log", "w");
        ASSERT_NE(log, nullptr);
        std::fclose(log);
        EXPECT_TRUE(fs::exists(folder / "sound.log"));
    }
}

TEST(Os, TheLocalTimeAndTheProgramAreKnown) {
    const std::tm local = os::localTime(86400 * 365);
    EXPECT_TRUE(local.tm_year == 70 || local.tm_year == 71);
    EXPECT_GE(local.tm_hour, 0);
    EXPECT_FALSE(os::programFile().empty());
    EXPECT_TRUE(fs::exists(os::programFile()));
}

}  // namespace
}  // namespace rvx
