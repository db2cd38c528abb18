#pragma once
// The layout rectangle of an interface element, inside its parent's rectangle (the canvas, or the
// parent's UIRect; a parent with neither counts as an empty rectangle at its origin):
// - anchorMin / anchorMax (0..1 of the parent's rectangle) mark the region the element hangs on;
// - the element is (anchorMax - anchorMin) x the parent's size + sizeDelta big;
// - its pivot (0..1 of itself) sits at anchoredPosition from the anchor point (the anchor region
//   at the pivot's fraction).
// Units are canvas units. The layout writes the object's local position once, when the element
// comes into being, and then only moves it by as much as its anchor point moves (the parent
// resized, the anchors changed), so code and animations may move the object freely meanwhile;
// anchoredPosition reads back where the object is now.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/core/Bounds.h"
#include "platform/core/Component.h"

namespace platform {

struct LayoutRect {
    glm::vec2 min{0.f}; // local units, relative to the pivot
    glm::vec2 size{0.f};
    glm::vec2 max() const { return min + size; }
    glm::vec2 center() const { return min + size * 0.5f; }
    float width() const { return size.x; }
    float height() const { return size.y; }
};

class UIRect : public Component {
    ZINTOR_REFLECT(UIRect)
public:
    glm::vec2 anchorMin() const { return anchorMin_; }
    void SetAnchorMin(glm::vec2 v);
    glm::vec2 anchorMax() const { return anchorMax_; }
    void SetAnchorMax(glm::vec2 v);
    glm::vec2 pivot() const { return pivot_; }
    void SetPivot(glm::vec2 v);
    glm::vec2 anchoredPosition() const;
    void SetAnchoredPosition(glm::vec2 v);
    glm::vec2 sizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(glm::vec2 v);

    // The rectangle in the object's local units, with the pivot at the origin.
    LayoutRect rect() const;
    // The corners in world space: bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(glm::vec3 out[4]) const;
    Bounds bounds() const;
    bool ContainsWorldPoint(glm::vec2 world) const;

    // Moves the object with its anchor point after the parent's rectangle changed; the children follow.
    void Relayout();

protected:
    void EngineCreate() override;

private:
    LayoutRect ParentRect() const;
    glm::vec2 AnchorReference() const;
    void ChangeKeepingPosition(glm::vec2 UIRect::*field, glm::vec2 v);
    void RelayoutChildren();

    glm::vec2 anchorMin_{0.5f};
    glm::vec2 anchorMax_{0.5f};
    glm::vec2 pivot_{0.5f};
    glm::vec2 anchoredPosition_{0.f};
    glm::vec2 sizeDelta_{100.f, 100.f};
    bool applied_ = false;
    glm::vec2 reference_{0.f}; // the anchor point last applied
};

// Lays out every UIRect below `root` again (parents first).
void RelayoutTree(Transform& root);

} // namespace platform
