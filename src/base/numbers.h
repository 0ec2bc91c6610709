// base/numbers.h: bringing wide arithmetic back into the int range.
#pragma once
#include <algorithm>
#include <climits>
#include <cstdint>

// value held within [low, high]. Numbers from outside (clocks, file settings, typed text) are
// worked in 64 bits, so that no product wraps, and come back into an int through here.
constexpr int ClampToInt(std::int64_t value, int low = INT_MIN, int high = INT_MAX) {
    return static_cast<int>(std::clamp<std::int64_t>(value, low, high));
}
