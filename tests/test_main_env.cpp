// Builds the start-up tables once for the whole test binary, as main() does for the engine.
#include <gtest/gtest.h>

#include "board/geometry.h"
#include "board/keys.h"
#include "eval/masks.h"
#include "eval/recognizers.h"

namespace {

class StartupTables : public ::testing::Environment {
  public:
    void SetUp() override {
        InitGeometry();
        InitEvalMasks();
        InitHashKeys();
        RegisterRecognizers();
    }
};

const auto* const startupTables = ::testing::AddGlobalTestEnvironment(new StartupTables);

}  // namespace
