/*
 * Turns the primary button into presses, holds and clicks on selectables. A screen point becomes a
 * world point, the canvases are asked for the graphic under it, and a climb from that graphic
 * finds the selectable. pressed_ carries the held one from one dispatch to the next.
 */
#include "platform/ui/UIEvents.h"

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderService.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIGraphic.h"
#include "platform/ui/UISelectable.h"

namespace platform {
namespace {
// Climbs as far as the nearest canvas object, so a label inside a button finds the button. A
// disabled selectable is passed over for one further up.
UISelectable* SelectableOf(UIGraphic& g) {
    for (Transform* t = &g.transform(); t; t = t->parent()) {
        SceneObject& o = t->gameObject();
        for (Component* c : o.components())
            if (auto* s = dynamic_cast<UISelectable*>(c); s && s->isActiveAndEnabled()) return s;
        if (o.GetComponent<Canvas>()) break;
    }
    return nullptr;
}
} // namespace

UIGraphic* UIEvents::RaycastTop(Scene& scene, glm::vec2 screenPoint) {
    const glm::vec3 w = Camera::Main().ScreenToWorldPoint({screenPoint, 0.f});
    const auto layers = scene.Service<RenderService>().layers();
    // Front to back: the reverse of the draw order.
    for (std::size_t i = layers.size(); i-- > 0;)
        if (auto* c = dynamic_cast<Canvas*>(layers[i]))
            if (UIGraphic* g = c->Raycast({w.x, w.y})) return g;
    return nullptr;
}

UISelectable* UIEvents::SelectableAt(Scene& scene, glm::vec2 screenPoint) {
    UIGraphic* g = RaycastTop(scene, screenPoint);
    return g ? SelectableOf(*g) : nullptr;
}

void UIEvents::InterfaceDispatch(Scene& scene) {
    const glm::vec2 pointer = Input::MousePosition();
    // The code below runs in the same dispatch, so a press and release that arrive together still
    // click.
    if (Input::MouseButtonDown(0)) {
        if (UISelectable* old = pressed_.tryGet()) old->SetPressed(false);
        pressed_.reset();
        UISelectable* s = SelectableAt(scene, pointer);
        if (s && s->IsInteractable()) {
            pressed_ = Ref<UISelectable>(s);
            s->SetPressed(true);
        }
    }
    UISelectable* held = pressed_.tryGet();
    if (!held) {
        pressed_.reset();
        return;
    }
    const bool over = SelectableAt(scene, pointer) == held;
    if (Input::MouseButtonUp(0)) {
        held->SetPressed(false);
        // Cleared before Click, so an onClick handler that asks pressed() finds nothing held.
        pressed_.reset();
        if (over) held->Click();
    } else if (!Input::MouseButton(0)) {
        // Let go without a release (the press was cancelled).
        held->SetPressed(false);
        pressed_.reset();
    } else {
        // Sliding off shows the normal colour but keeps the hold; sliding back shows the press
        // again.
        held->SetPressed(over);
    }
}

} // namespace platform
