#pragma once
// Joins a component's stage handler to Game::StageEvents for good. The entry equals every other
// entry for the same handler on the same component, and a component that has since been destroyed
// (its scene unloaded) just ignores later stage changes instead of being called.
#include "game/Game.h"
#include "platform/core/Object.h"

namespace Assets::Scripts::User::Interface::Graphics {

namespace stage_detail {
template <auto Handler> inline const char handlerTag = 0;
}

template <auto Handler, class C> void SubscribeToStages(C* receiver) {
    platform::Ref<C> target(receiver);
    Game::StageEvents().push_back(Game::StageHandler::From(
        [target](GameStage stage) {
            if (C* c = target.tryGet()) (c->*Handler)(stage);
        },
        receiver, reinterpret_cast<std::uintptr_t>(&stage_detail::handlerTag<Handler>)));
}

} // namespace Assets::Scripts::User::Interface::Graphics
