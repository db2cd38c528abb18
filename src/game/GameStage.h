#pragma once
// The stage of play, for the whole program.
#include <cstdint>

#include "platform/reflect/Reflect.h"

enum class GameStage : std::int32_t {
    MainMenu = 0, // main menu shown, no run in progress
    InGame = 1, // a run is in progress
    LevelEnd = 2, // the run has ended; the end-of-run panel is shown
};

void DescribeType(platform::TypeBuilder<GameStage>& t);
