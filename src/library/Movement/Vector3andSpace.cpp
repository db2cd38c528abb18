#include "library/Movement/Vector3andSpace.h"

namespace PlenkLibrary::Movement {

void Vector3andSpace::DescribeType(platform::TypeBuilder<Vector3andSpace>& t)
{
    t.Flags(platform::TypeFlag::Serializable).Field("value", &Vector3andSpace::value).Field("space", &Vector3andSpace::space);
}

} // namespace PlenkLibrary::Movement
