/*
 * Registers both stick materials with the reflection system under readable names.
 */
#include "gameplay/StickMaterial.h"

void DescribeType(platform::TypeBuilder<StickMaterial>& t) {
    t.Value("Wooden", StickMaterial::Wooden).Value("Steel", StickMaterial::Steel);
}
