/*
 * Asks for the type information of the three movement components, the setting class they hold and
 * the two enums they use; a new movement type for scene files belongs in this list too.
 */
#include "library/Movement/MovementTypes.h"

#include "library/Movement/AutoMoveAndRotate.h"
#include "library/Movement/Axis3D.h"
#include "library/Movement/DiminishingMoveAndRotate.h"
#include "library/Movement/IncrementalMoveAndRotate.h"
#include "library/Movement/IncrementalType.h"
#include "library/Movement/Vector3andSpace.h"

namespace PlenkLibrary::Movement {

void RegisterMovementTypes() {
    platform::TypeOf<Vector3andSpace>();
    platform::TypeOf<Axis3D>();
    platform::TypeOf<Extensions::IncrementalType>();
    platform::TypeOf<AutoMoveAndRotate>();
    platform::TypeOf<DiminishingMoveAndRotate>();
    platform::TypeOf<IncrementalMoveAndRotate>();
}

} // namespace PlenkLibrary::Movement
