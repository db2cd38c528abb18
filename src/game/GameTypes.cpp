#include "game/GameTypes.h"

#include "game/ScreenExt.h"
#include "library/Extensions/Vector2Ext.h"

void RegisterGameTypes() {
    PlenkLibrary::Extensions::Vector2Ext::SetScreenBoundsSource(&ScreenExt::GetBounds);
}
