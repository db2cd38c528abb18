#pragma once
// What unlocks a saw skin: a best score of at least its cost, or a near-miss record of at least its
// cost. A skin of any other kind has no requirement and is unlocked from the start.
#include <cstdint>

#include "platform/reflect/Reflect.h"

namespace PlenkLibrary {

enum class Currency : std::int32_t {
    Score = 0,
    ConsecutiveNearMisses = 2,
};

void DescribeType(platform::TypeBuilder<Currency>& t);

} // namespace PlenkLibrary
