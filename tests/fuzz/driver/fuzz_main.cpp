// The libFuzzer entry points of one harness, chosen by VARNOK_FUZZ_HARNESS at build time.
#include <cstdio>
#include <cstdlib>

#include "base/settings.h"
#include "fuzz/harness.h"
#include "search/startup.h"
#include "shell/state.h"

namespace {

FuzzEntry entry = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const FuzzHarness* harness = FindFuzzHarness(VARNOK_FUZZ_HARNESS);
    if (harness == nullptr) {
        std::fprintf(stderr, "no fuzz harness named %s\n", VARNOK_FUZZ_HARNESS);
        std::exit(2);
    }
    entry = harness->entry;
    InitEngineTables();
    SetDefaultSettings();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    entry(data, size);
    return 0;
}
