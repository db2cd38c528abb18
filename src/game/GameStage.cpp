/*
 * Gives each stage of play its name for reflection.
 */
#include "game/GameStage.h"

void DescribeType(platform::TypeBuilder<GameStage>& t) {
    t.Value("MainMenu", GameStage::MainMenu).Value("InGame", GameStage::InGame).Value("LevelEnd", GameStage::LevelEnd);
}
