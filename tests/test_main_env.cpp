// Builds the start-up tables once for the whole test binary, as main() does for the engine, and
// keeps the user's own configuration file away from the engines the tests start.
#include <gtest/gtest.h>

#include <cstdlib>

#include "search/startup.h"

namespace {

class StartupTables : public ::testing::Environment {
  public:
    void SetUp() override {
        InitEngineTables();
        // Without varnok.cfg in its working directory the engine reads the user's file, found
        // through this variable: a directory that does not exist holds none.
        setenv("XDG_CONFIG_HOME", "/nonexistent/varnok-tests-config", 1);
    }
};

const auto* const startupTables = ::testing::AddGlobalTestEnvironment(new StartupTables);

}  // namespace
