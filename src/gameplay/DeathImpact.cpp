/*
 * Sets off the death sound and the impact effect once, when the component starts.
 */
#include "gameplay/DeathImpact.h"

#include "audio/AudioManager.h"
#include "interface/GUIImpact.h"

void DeathImpact::DescribeType(platform::TypeBuilder<DeathImpact>& t) { t.Base<platform::Behaviour>(); }

void DeathImpact::OnStart() {
    // An empty clip list counts as no death sound.
    if (AudioManager* audio = AudioManager::Instance(); audio != nullptr && !audio->gameplay.Death.audioClips.empty())
        audio->gameplay.Death.Play();
    if (auto* impact = Assets::Scripts::User::Interface::Graphics::GUIImpact::Instance()) impact->Strike();
}
