// Builds the start-up tables once for the whole test binary, as main() does for the engine.
#include <gtest/gtest.h>

#include "search/startup.h"

namespace {

class StartupTables : public ::testing::Environment {
  public:
    void SetUp() override { InitEngineTables(); }
};

const auto* const startupTables = ::testing::AddGlobalTestEnvironment(new StartupTables);

}  // namespace
