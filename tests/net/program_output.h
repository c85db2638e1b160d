// Running the program and keeping what it wrote on stdout as well as on stderr.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/program.h"

namespace rvx::test {

struct Output {
    int exitCode = -1;
    std::string out, err;
};

inline Output runCapturing(const std::vector<std::string>& args, const std::filesystem::path& dir) {
    std::string command = "cd " + quote(dir.string()) + " && " + quote(RVX_PROGRAM);
    for (const std::string& arg : args) command += " " + quote(arg);
    command += " </dev/null >" + quote((dir / "stdout.txt").string()) + " 2>" + quote((dir / "stderr.txt").string());
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(dir / "stdout.txt"), readFile(dir / "stderr.txt")};
}

}  // namespace rvx::test
