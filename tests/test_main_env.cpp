// Builds the start-up tables once for the whole test binary, as main() does for the engine, and
// keeps the user's own configuration file away from the engines the tests start.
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
        // this many threads, and gives the engines they start a configuration that says so.
        if (const char* threads = std::getenv("VARNOK_TEST_THREADS"))
            settings.threads = std::clamp(std::atoi(threads), 1, MAX_THREADS);
        // Without varnok.cfg in its working directory the engine reads the user's file, found
        // through XDG_CONFIG_HOME: a directory that does not exist holds none.
        const char* configHome = std::getenv("VARNOK_TEST_CONFIG_HOME");
        setenv("XDG_CONFIG_HOME", configHome ? configHome : "/nonexistent/varnok-tests-config", 1);
    }
};

const auto* const startupTables = ::testing::AddGlobalTestEnvironment(new StartupTables);

}  // namespace
