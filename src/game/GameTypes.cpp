#include "game/GameTypes.h"

#include "game/MouseController.h"
#include "game/ScreenExt.h"
#include "game/TouchController.h"
#include "library/Extensions/Vector2Ext.h"

void RegisterGameTypes() {
    PlenkLibrary::Extensions::Vector2Ext::SetScreenBoundsSource(&ScreenExt::GetBounds);
    platform::TypeOf<MouseController::Button>();
    platform::TypeOf<MouseController>();
    platform::TypeOf<TouchController::Finger>();
    platform::TypeOf<TouchController>();
}
