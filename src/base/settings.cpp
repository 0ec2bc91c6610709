#include "base/settings.h"

#include "base/console.h"

Settings settings;
Protocol protocol;

void SetDefaultSettings() {
    settings = Settings{};
    outputLevel = 1;
}
