// Running the real program from a test: a fresh scratch folder, files in it, exit code and stderr.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "support/scratch.h"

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
