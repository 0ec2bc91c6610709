// Builds the start-up tables once for the whole test binary, as main() does for the engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "base/settings.h"
#include "search/startup.h"

namespace {

class StartupTables : public ::testing::Environment {
  public:
    void SetUp() override {
        InitEngineTables();
        // `make tsan-test` runs the searches of the tests that keep the default settings on
        // this many threads.
        if (const char* threads = std::getenv("VARNOK_TEST_THREADS"))
            settings.threads = std::clamp(std::atoi(threads), 1, MAX_THREADS);
    }
};

const auto* const startupTables = ::testing::AddGlobalTestEnvironment(new StartupTables);

}  // namespace
