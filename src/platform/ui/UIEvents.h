#pragma once
// The interface's pointer dispatch (the InterfaceDispatch phase): reads Input's primary button and
// pointer. A press goes to the topmost enabled raycast target under the pointer, across canvases
// from the frontmost; the nearest UISelectable on that target's object or above it takes the press
// when it is interactable. Releasing over the same selectable clicks it. A raycast target that
// belongs to no selectable (a blocker laid over a button) swallows the press.
//
// What a back end provides: none; the interface reads Input and draws through the renderer, so it
// follows whatever back ends those have.
#include <glm/vec2.hpp>

#include "platform/core/Object.h"
#include "platform/loop/Subsystem.h"

namespace platform {

class Scene;
class UIGraphic;
class UISelectable;

class UIEvents final : public Subsystem {
public:
    const char* name() const override { return "ui-events"; }
    void InterfaceDispatch(Scene& scene) override;

    // The topmost raycast target under a screen point (pixels, bottom-left origin), or nullptr.
    static UIGraphic* RaycastTop(Scene& scene, glm::vec2 screenPoint);
    // The selectable that would take a press at the point (interactable or not), or nullptr.
    static UISelectable* SelectableAt(Scene& scene, glm::vec2 screenPoint);

    // The selectable being held, if any.
    UISelectable* pressed() const { return pressed_.tryGet(); }

private:
    Ref<UISelectable> pressed_;
};

} // namespace platform
