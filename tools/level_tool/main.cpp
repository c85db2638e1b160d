// rvx-level: compiles level text into level files, prints level files as text, renders previews.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "level_tool/commands.h"

namespace {

// Picks a command by its first word together with the exact number of arguments, and the command's
// return value becomes the exit code. An exception from a command is printed to stderr and gives
// 1; whatever matches no command falls through to the usage text and gives 2.
int usage() {
    std::fprintf(stderr,
                 "usage: rvx-level build LEVEL.txt OUT      compile the text form into a level file\n"
                 "       rvx-level show FILE                print a level file as text\n"
                 "       rvx-level preview FILE OUT.png [--data DIR]\n"
                 "                                          render the world with the bundled pictures\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        return usage();
    }
    try {
        if (args[0] == "build" && args.size() == 3) {
            return rvx::buildLevel(args[1], args[2]);
        }
        if (args[0] == "show" && args.size() == 2) {
            return rvx::showLevel(args[1]);
        }
        // The option is recognised only after both paths and with a folder behind it, which makes
        // five arguments; with three, the built-in folder RVX_DEFAULT_DATA_DIR is used.
        if (args[0] == "preview" && (args.size() == 3 || (args.size() == 5 && args[3] == "--data"))) {
            return rvx::previewLevel(args[1], args[2], args.size() == 5 ? args[4] : RVX_DEFAULT_DATA_DIR);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "rvx-level: %s\n", error.what());
        return 1;
    }
    return usage();
}
