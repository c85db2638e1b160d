// rvx-make-data: writes the bundled data set (and optionally preview pictures of it).
#include <cstdio>
#include <exception>
#include <string>

#include "make_data/data_set.h"

namespace {

// Reads options as name and value pairs in any order, then writes the data set and, if a folder
// was given for them, the previews. Wrong arguments give 2, a failure while writing gives 1.
int usage() {
    std::fprintf(stderr, "usage: rvx-make-data --levels DIR --out DIR [--previews DIR]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string levels, out, previews;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // Every option takes a value, so a name in last place is an error whatever it is.
        if (i + 1 >= argc) {
            return usage();
        }
        const std::string value = argv[++i];
        if (option == "--levels") {
            levels = value;
        } else if (option == "--out") {
            out = value;
        } else if (option == "--previews") {
            previews = value;
        } else {
            return usage();
        }
    }
    // Only the previews folder may be left out.
    if (levels.empty() || out.empty()) {
        return usage();
    }
    try {
        rvx::writeDataSet(levels, out);
        if (!previews.empty()) {
            rvx::writeArtPreviews(previews);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "rvx-make-data: %s\n", error.what());
        return 1;
    }
    return 0;
}
