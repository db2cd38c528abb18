/*
 * Shakes the main camera and fades a full-screen image after an impact, both driven by one clock,
 * `elapsed`. Strike sets the clock to zero, OnUpdate draws the moment it reads and then advances
 * it, and Finish sets it to -1 and puts the camera back at `cameraRest`. The shake offsets are
 * added to that stored position, never to the camera's current one, so they do not pile up from
 * frame to frame.
 */
#include "interface/GUIImpact.h"

#include <cmath>

#include "gameplay/DeathImpact.h"
#include "library/Delegate.h"
#include "library/Singleton.h"
#include "platform/core/Color.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/ui/UIImage.h"

namespace Assets::Scripts::User::Interface::Graphics {

namespace {
constexpr float kTau = 6.28318530718f;
// Two unrelated rates, so the camera wanders instead of swinging on a line.
constexpr float kShakeHzX = 23.f, kShakeHzY = 17.f;
} // namespace

platform::Ref<GUIImpact>& GUIImpact::instance() { return PlenkLibrary::Singleton<GUIImpact>::Slot(); }

void GUIImpact::DescribeType(platform::TypeBuilder<GUIImpact>& t) {
    t.Base<platform::Behaviour>()
        .PrivateField("flash", &GUIImpact::flash, true)
        .Field("shakeSeconds", &GUIImpact::shakeSeconds)
        .Field("shakeAmplitude", &GUIImpact::shakeAmplitude)
        .Field("flashSeconds", &GUIImpact::flashSeconds)
        .Field("flashAlpha", &GUIImpact::flashAlpha)
        .Property("Striking", &GUIImpact::Striking)
        .Method("Strike", &GUIImpact::Strike);
}

GUIImpact* GUIImpact::Instance() { return instance().tryGet(); }

void GUIImpact::OnCreate() {
    // Only the instance that AssignOnAwake accepts subscribes, so one impact does not start two
    // shakes.
    if (PlenkLibrary::Singleton<GUIImpact>::AssignOnAwake(this, instance()))
        DeathImpact::ImpactEvents().push_back(DeathImpact::Handler::Bind<&GUIImpact::Strike>(this));
}

void GUIImpact::OnDestroy() {
    PlenkLibrary::RemoveFirst(DeathImpact::ImpactEvents(), DeathImpact::Handler::Bind<&GUIImpact::Strike>(this));
}

void GUIImpact::Strike() {
    // A strike during a strike keeps the old rest position: the camera is displaced then, and
    // reading it again would make the displacement permanent.
    if (!Striking()) cameraRest = platform::Camera::Main().position();
    elapsed = 0.f;
    flash->gameObject().SetActive(true);
    OnUpdate();
}

void GUIImpact::OnUpdate() {
    if (!Striking()) return;
    const float t = elapsed;
    // Advanced after `t` is taken, so the call from Strike draws t = 0: with the defaults, y
    // offset 0.12 and alpha 0.8.
    elapsed += platform::Time::deltaTime();
    if (t >= shakeSeconds && t >= flashSeconds) {
        Finish();
        return;
    }
    platform::Camera& camera = platform::Camera::Main();
    if (t < shakeSeconds) {
        // The fade is squared: at t = 0.175 of 0.35 the amplitude is 0.12 * 0.5 * 0.5 = 0.03. A
        // zero shakeSeconds never reaches this division.
        const float fade = 1.f - t / shakeSeconds;
        const float a = shakeAmplitude * fade * fade;
        camera.SetPosition(cameraRest + glm::vec3(a * std::sin(kTau * kShakeHzX * t), a * std::cos(kTau * kShakeHzY * t), 0.f));
    } else {
        camera.SetPosition(cameraRest);
    }
    const float alpha = t < flashSeconds ? flashAlpha * (1.f - t / flashSeconds) : 0.f;
    platform::Color c = flash->color();
    c.a = alpha;
    flash->SetColor(c);
    if (alpha <= 0.f) flash->gameObject().SetActive(false);
}

void GUIImpact::OnDisable() { Finish(); }

void GUIImpact::Finish() {
    // When idle, `cameraRest` may be out of date or still zero, so OnDisable must not move the
    // camera there.
    if (!Striking()) return;
    elapsed = -1.f;
    platform::Camera::Main().SetPosition(cameraRest);
    if (platform::UIImage* image = flash.tryGet()) image->gameObject().SetActive(false);
}

} // namespace Assets::Scripts::User::Interface::Graphics
