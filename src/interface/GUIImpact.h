#pragma once
// The weight of a hit: a short shake of the camera and a white flash over the whole screen that
// fades out. The shake follows a fixed pattern (no random draws), dies away over `shakeSeconds`
// and puts the camera back exactly where it stood. Strike restarts both.
#include "interface/UiRefs.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"

#include <glm/vec3.hpp>

namespace Assets::Scripts::User::Interface::Graphics {

class GUIImpact : public platform::Behaviour {
    ZINTOR_REFLECT(GUIImpact)
public:
    // The impact effect of the scene, or nullptr when there is none.
    static GUIImpact* Instance();

    void Strike();
    bool Striking() const { return elapsed >= 0.f; }

    // The one impact effect strikes whenever the remains of a saw announce their impact.
    void OnCreate() override;
    void OnDestroy() override;
    void OnUpdate() override;
    void OnDisable() override;

    float shakeSeconds = 0.35f;
    float shakeAmplitude = 0.12f; // world units at the start
    float flashSeconds = 0.25f;
    float flashAlpha = 0.8f;

private:
    void Finish();

    // The full-screen white image; its object is active only while it flashes.
    platform::Ref<platform::UIImage> flash;
    float elapsed = -1.f; // scaled seconds since the strike; negative when idle
    glm::vec3 cameraRest{0.f};

    static platform::Ref<GUIImpact>& instance(); // this engine run's
};

} // namespace Assets::Scripts::User::Interface::Graphics
