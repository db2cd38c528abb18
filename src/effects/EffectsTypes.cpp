/*
 * Registers the popup entities, then the manager template for the text and sprite kinds, then
 * WaftText2D and WaftSprite2D; each Waft2D instantiation is a type of its own and needs its own
 * line.
 */
#include "effects/EffectsTypes.h"

#include "effects/WaftEntity2D.h"
#include "effects/WaftSprite2D.h"
#include "effects/WaftSpriteEntity2D.h"
#include "effects/WaftText2D.h"
#include "effects/WaftTextEntity2D.h"

void RegisterEffectsTypes() {
    platform::TypeOf<WaftEntity2D>();
    platform::TypeOf<WaftTextEntity2D>();
    platform::TypeOf<WaftSpriteEntity2D>();
    platform::TypeOf<Waft2D<WaftTextEntity2D>>();
    platform::TypeOf<Waft2D<WaftSpriteEntity2D>>();
    platform::TypeOf<WaftText2D>();
    platform::TypeOf<WaftSprite2D>();
}
