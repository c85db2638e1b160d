// A test's own scratch folder, and whole files in and out of it: nothing of any one system.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace rvx::test {

// The running test's full name as a folder name: "Suite.Test", parameters included.
inline std::string runningTestFolder() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (test == nullptr) return "outside-tests";
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    return name;
}

// A new empty folder for one test. It lies inside a folder named after the running test, since
// ctest runs the tests side by side and two tests must never share a file.
inline std::filesystem::path scratchDir(const std::string& name) {
    std::filesystem::path dir = std::filesystem::path(RVX_TEST_SCRATCH) / runningTestFolder() / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace rvx::test
