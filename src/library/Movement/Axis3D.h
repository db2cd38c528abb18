#pragma once
// One of the three axes of a 3D vector.
#include "platform/reflect/Reflect.h"

namespace PlenkLibrary::Movement {

enum class Axis3D : int { X = 0, Y = 1, Z = 2 };

void DescribeType(platform::TypeBuilder<Axis3D>& t);

} // namespace PlenkLibrary::Movement
