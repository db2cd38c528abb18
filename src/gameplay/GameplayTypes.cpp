/*
 * Requests the type description of the gameplay components and of two enums they use, CarouselAxis
 * and StickMaterial. In this list each enum comes ahead of the component that holds it. A new
 * component that scene files should name belongs here too.
 */
#include "gameplay/GameplayTypes.h"

#include "gameplay/Carousel.h"
#include "gameplay/CarouselAxis.h"
#include "gameplay/CoinParent.h"
#include "gameplay/DeathImpact.h"
#include "gameplay/Saw.h"
#include "gameplay/SawDeath.h"
#include "gameplay/SawMoveAndRotate.h"
#include "gameplay/SawPart.h"
#include "gameplay/SpawnerEntityDeactivator.h"
#include "gameplay/StickBlock.h"
#include "gameplay/StickMaterial.h"
#include "gameplay/StickSpawner.h"

void RegisterGameplayTypes() {
    platform::TypeOf<CarouselAxis>();
    platform::TypeOf<Carousel>();
    platform::TypeOf<SawMoveAndRotate>();
    platform::TypeOf<StickMaterial>();
    platform::TypeOf<StickBlock>();
    platform::TypeOf<CoinParent>();
    platform::TypeOf<StickSpawner>();
    platform::TypeOf<SpawnerEntityDeactivator>();
    platform::TypeOf<Saw>();
    platform::TypeOf<SawDeath>();
    platform::TypeOf<SawPart>();
    platform::TypeOf<DeathImpact>();
}
