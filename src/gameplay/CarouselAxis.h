#pragma once
// How a Carousel places an object that left the screen: which exits it follows and how the other
// coordinate is chosen on re-entry.
#include "platform/reflect/Reflect.h"

enum class CarouselAxis : int {
    DualRandom = 0, // both exits; the other coordinate drawn at random across the screen
    Dual = 1, // both exits; the other coordinate mirrored
    Singular = 2, // both exits; the other coordinate kept
    X = 3, // side exits only; y kept
    Y = 4, // top and bottom exits only; x kept
};

void DescribeType(platform::TypeBuilder<CarouselAxis>& t);
