/*
 * Gives the three axis values the names that reflection knows them by.
 */
#include "library/Movement/Axis3D.h"

namespace PlenkLibrary::Movement {

void DescribeType(platform::TypeBuilder<Axis3D>& t) { t.Value("X", Axis3D::X).Value("Y", Axis3D::Y).Value("Z", Axis3D::Z); }

} // namespace PlenkLibrary::Movement
