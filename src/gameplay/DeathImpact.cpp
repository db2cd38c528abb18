/*
 * Plays the death sound, if there is one, then calls the impact handlers kept in the current
 * engine context.
 */
#include "gameplay/DeathImpact.h"

#include "audio/AudioManager.h"
#include "platform/core/EngineContext.h"

namespace {
struct ImpactAnnouncements {
    std::vector<DeathImpact::Handler> handlers;
};
} // namespace

std::vector<DeathImpact::Handler>& DeathImpact::ImpactEvents() {
    return platform::EngineContext::Current().Get<ImpactAnnouncements>().handlers;
}

void DeathImpact::DescribeType(platform::TypeBuilder<DeathImpact>& t) { t.Base<platform::Behaviour>(); }

void DeathImpact::OnStart() {
    if (AudioManager* audio = AudioManager::Instance(); audio != nullptr && !audio->gameplay.Death.audioClips.empty())
        audio->gameplay.Death.Play();
    const std::vector<Handler>& handlers = ImpactEvents();
    for (std::size_t i = 0; i < handlers.size(); ++i) {
        // Copied first, because a handler that appends to the live list may make it reallocate and
        // destroy the entry being called.
        const Handler handler = handlers[i];
        handler();
    }
}
