#include "gameplay/GameplayTypes.h"

#include "gameplay/Carousel.h"
#include "gameplay/CarouselAxis.h"
#include "gameplay/SawMoveAndRotate.h"

void RegisterGameplayTypes() {
    platform::TypeOf<CarouselAxis>();
    platform::TypeOf<Carousel>();
    platform::TypeOf<SawMoveAndRotate>();
}
