#pragma once
// Which saw skin a catalogue entry is (informative only: the game's logic never reads it).
#include <cstdint>

#include "platform/reflect/Reflect.h"

enum class SawSkin : std::int32_t {
    Normal = 0,
    Jagged = 1,
    Golden = 2,
    Rainbow = 3,
    Tribal = 4,
    Triangle = 5,
};

void DescribeType(platform::TypeBuilder<SawSkin>& t);
