#pragma once
// What a stick block is made of: the saw cuts wood and dies on steel.
#include <cstdint>

#include "platform/reflect/Reflect.h"

enum class StickMaterial : std::int32_t {
    Wooden = 0,
    Steel = 1,
};

void DescribeType(platform::TypeBuilder<StickMaterial>& t);
