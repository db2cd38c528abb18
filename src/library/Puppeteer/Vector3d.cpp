/*
 * Describes the vector to the type registry as serializable, with its components as named fields.
 */
#include "library/Puppeteer/Vector3d.h"

namespace PlenkLibrary::Puppeteer {

void Vector3d::DescribeType(platform::TypeBuilder<Vector3d>& t) {
    t.Flags(platform::TypeFlag::Serializable).Field("x", &Vector3d::x).Field("y", &Vector3d::y).Field("z", &Vector3d::z);
}

} // namespace PlenkLibrary::Puppeteer
