// The libFuzzer entry of one fuzz target; RVX_FUZZ_CHECK names the check it runs.
#include <cstdio>
#include <cstdlib>

#include "reader_checks.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    rvx::fuzz::enterWorkFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string failure = rvx::fuzz::RVX_FUZZ_CHECK(rvx::fuzz::Input(data, size));
    if (!failure.empty()) {
        std::fprintf(stderr, "fuzz check failed: %s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
