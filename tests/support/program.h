// Running the real program from a test: a fresh scratch folder, files in it, exit code and stderr.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace rvx::test {

struct ProgramRun {
    int exitCode = -1;
    std::string errorText;
};

inline std::string quote(const std::string& arg) {
    std::string out = "'";
    for (char c : arg) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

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

// Runs rotorvex with the arguments in workDir; stdin is empty, stderr is captured.
inline ProgramRun runRotorvex(const std::vector<std::string>& args, const std::filesystem::path& workDir) {
    std::filesystem::path errors = workDir / "stderr.txt";
    std::string command = "cd " + quote(workDir.string()) + " && " + quote(RVX_PROGRAM);
    for (const std::string& arg : args) command += " " + quote(arg);
    command += " </dev/null >/dev/null 2>" + quote(errors.string());
    int status = std::system(command.c_str());
    ProgramRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.errorText = readFile(errors);
    return run;
}

}  // namespace rvx::test
