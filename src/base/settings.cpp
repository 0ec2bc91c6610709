/*
 * Defines both globals; a reset replaces all settings but only the protocol's outputLevel.
 */
#include "base/settings.h"

#include <cstring>

#include "base/console.h"

Settings settings;
Protocol protocol;

void SetDefaultSettings() {
    settings = Settings{};
    protocol.outputLevel = 1;
}
