#pragma once
// One background cloud: drifts sideways all the time and, during a run, slides down at `parallax`
// times the cloud speed. Its scene object carries a UIRect, a UIImage and an AutoMoveAndRotate.
#include "gameplay/ICarousable.h"
#include "interface/GraphicalUserInterface.h"
#include "interface/UiRefs.h"
#include "platform/core/Object.h"

namespace PlenkLibrary::Movement {
class AutoMoveAndRotate;
}

namespace Assets::Scripts::User::Interface::Graphics {

class GUICloud : public GraphicalUserInterface, public ICarousable {
    ZINTOR_REFLECT(GUICloud)
public:
    // Depth factor, drawn from [0.05, 0.5] on creation (whatever the scene sets).
    float parallax = 0.f;

    const platform::Ref<PlenkLibrary::Movement::AutoMoveAndRotate>& Mover() const { return mover; }

    // Side speed = (parallax / 10 + 0.025) in a random direction; y and z stay.
    virtual void RandomizeSideMovement();

    platform::SceneObject& gameObject() const override { return Behaviour::gameObject(); }
    platform::Transform& transform() const override { return Behaviour::transform(); }
    // Half the larger of the rectangle's width and height at the cloud's world scale.
    float GetMaximumRadius() const override;

    void OnCreate() override;
    void OnStart() override;

protected:
    platform::Ref<platform::UIRect> LayoutRect;
    platform::Ref<platform::UIImage> Picture;

private:
    platform::Ref<PlenkLibrary::Movement::AutoMoveAndRotate> mover;
};

} // namespace Assets::Scripts::User::Interface::Graphics
