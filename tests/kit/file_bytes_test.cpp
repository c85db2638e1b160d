// Reading data files: plain files whole or up to a limit; folders, devices and pipes not at all.
#include "kit/file_bytes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "support/program.h"

namespace rvx {
namespace {

namespace fs = std::filesystem;

class FileBytesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = test::scratchDir("file-bytes");
    }
    fs::path dir;
};

TEST_F(FileBytesTest, PlainFilesReadWholeOrUpToTheLimit) {
    std::ofstream(dir / "seven", std::ios::binary) << "0123456";
    std::ofstream(dir / "empty", std::ios::binary);
    EXPECT_EQ(readFileBytes((dir / "seven").string(), 100), (std::vector<std::uint8_t>{'0', '1', '2', '3', '4', '5', '6'}));
    EXPECT_EQ(readFileBytes((dir / "seven").string(), 3), (std::vector<std::uint8_t>{'0', '1', '2'}));
    EXPECT_EQ(readFileBytes((dir / "seven").string(), 0), std::vector<std::uint8_t>{});
    EXPECT_EQ(readFileBytes((dir / "empty").string(), 100), std::vector<std::uint8_t>{});
    // Bigger than one read.
    std::ofstream(dir / "big", std::ios::binary) << std::string(200000, 'x');
    const auto big = readFileBytes((dir / "big").string(), 1 << 20);
    ASSERT_TRUE(big.has_value());
    EXPECT_EQ(big->size(), 200000u);
}

TEST_F(FileBytesTest, WhatIsNoPlainFileReadsAsMissingAtOnce) {
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
    fs::create_directory(dir / "folder");
    // A pipe nobody writes to would keep a reader waiting, and the devices never end.
    for (const fs::path& path : {dir / "missing", dir / "folder", dir / "pipe", fs::path("/dev/zero"), fs::path("/dev/null")}) {
        EXPECT_FALSE(readFileBytes(path.string(), 1 << 20).has_value()) << path;
    }
}

}  // namespace
}  // namespace rvx
