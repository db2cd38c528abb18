#pragma once
// Whether a ramp runs up towards its full value or down from it.
#include "platform/reflect/Reflect.h"

namespace PlenkLibrary::Extensions {

enum class IncrementalType : int { Increase = 0, Decrease = 1 };

void DescribeType(platform::TypeBuilder<IncrementalType>& t);

} // namespace PlenkLibrary::Extensions
