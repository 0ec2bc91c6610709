#include "base/settings.h"

#include <cstring>

#include "base/console.h"

Settings settings;
Protocol protocol;

bool ReadPlayStyle(const char* upper, int& style) {
    static const char* const words[] = {"SOLID", "NORMAL", "ACTIVE"};
    for (int i = StyleSolid; i <= StyleActive; ++i) {
        if (std::strcmp(upper, words[i]) == 0) {
            style = i;
            return true;
        }
    }
    return false;
}

void SetDefaultSettings() {
    settings = Settings{};
    protocol.outputLevel = 1;
}
