/*
 * Works out an element's rectangle from its parent's and keeps its transform in step. Sizes are
 * not stored: rect() climbs through the parents on each call. Positions are written to the
 * transform, and reference_ remembers the anchor point they were based on, so a relayout adds just
 * the difference. Until EngineCreate sets applied_, the setters only store values for this
 * element's own position.
 */
#include "platform/ui/UIRect.h"

#include <glm/common.hpp>

#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"

namespace platform {

void UIRect::DescribeType(TypeBuilder<UIRect>& t) {
    t.Base<Component>().Module(TypeModule::Platform);
    t.Property("anchorMin", &UIRect::anchorMin, &UIRect::SetAnchorMin);
    t.Property("anchorMax", &UIRect::anchorMax, &UIRect::SetAnchorMax);
    t.Property("pivot", &UIRect::pivot, &UIRect::SetPivot);
    t.Property("anchoredPosition", &UIRect::anchoredPosition, &UIRect::SetAnchoredPosition);
    t.Property("sizeDelta", &UIRect::sizeDelta, &UIRect::SetSizeDelta);
}

LayoutRect UIRect::ParentRect() const {
    const Transform* p = transform().parent();
    if (!p) return {};
    const SceneObject& po = p->gameObject();
    // The canvas is looked for first, so its size wins over a UIRect on the same object.
    if (const Canvas* c = po.GetComponent<Canvas>()) {
        const glm::vec2 s = c->size();
        return {-s * 0.5f, s};
    }
    if (const UIRect* r = po.GetComponent<UIRect>()) return r->rect();
    return {};
}

LayoutRect UIRect::rect() const {
    if (const Canvas* c = gameObject().GetComponent<Canvas>()) {
        const glm::vec2 s = c->size();
        return {-s * 0.5f, s};
    }
    const LayoutRect parent = ParentRect();
    // Anchors 0 and 1 with sizeDelta -20 in a parent 200 wide give 180; a pivot of 0.5 then puts
    // the rectangle from -90 to 90.
    const glm::vec2 size = (anchorMax_ - anchorMin_) * parent.size + sizeDelta_;
    return {-pivot_ * size, size};
}

// In a parent running from -100 to 100, anchors 0.25 and 0.75 give -50 and 50; pivot 0 picks -50,
// pivot 1 picks 50.
glm::vec2 UIRect::AnchorReference() const {
    const LayoutRect parent = ParentRect();
    const glm::vec2 lo = parent.min + anchorMin_ * parent.size;
    const glm::vec2 hi = parent.min + anchorMax_ * parent.size;
    return lo + (hi - lo) * pivot_;
}

void UIRect::EngineCreate() {
    if (gameObject().GetComponent<Canvas>()) return; // the canvas places itself
    reference_ = AnchorReference();
    glm::vec3 p = transform().localPosition();
    p.x = reference_.x + anchoredPosition_.x;
    p.y = reference_.y + anchoredPosition_.y;
    transform().SetLocalPosition(p);
    applied_ = true;
}

glm::vec2 UIRect::anchoredPosition() const {
    // Once placed, the transform is what counts: the field holds the last value set and misses
    // later moves by other code.
    if (!applied_) return anchoredPosition_;
    const glm::vec3 p = transform().localPosition();
    return glm::vec2(p.x, p.y) - reference_;
}

void UIRect::SetAnchoredPosition(glm::vec2 v) {
    anchoredPosition_ = v;
    if (!applied_) return;
    reference_ = AnchorReference();
    glm::vec3 p = transform().localPosition();
    p.x = reference_.x + v.x;
    p.y = reference_.y + v.y;
    transform().SetLocalPosition(p);
}

void UIRect::ChangeKeepingPosition(glm::vec2 UIRect::*field, glm::vec2 v) {
    // Read before the field changes, while reference_ still fits the old anchors. The offset is
    // kept and the object moves: at offset 10, an anchor point going from 0 to 50 takes it from 10
    // to 60.
    const glm::vec2 ap = anchoredPosition();
    this->*field = v;
    if (applied_) SetAnchoredPosition(ap);
    RelayoutChildren();
}

void UIRect::SetAnchorMin(glm::vec2 v) { ChangeKeepingPosition(&UIRect::anchorMin_, v); }
void UIRect::SetAnchorMax(glm::vec2 v) { ChangeKeepingPosition(&UIRect::anchorMax_, v); }
void UIRect::SetPivot(glm::vec2 v) { ChangeKeepingPosition(&UIRect::pivot_, v); }

void UIRect::SetSizeDelta(glm::vec2 v) {
    sizeDelta_ = v;
    // The element's own position stays, since its size has no part in its anchor point; the
    // children's anchor points do depend on it.
    RelayoutChildren();
}

void UIRect::Relayout() {
    if (applied_) {
        const glm::vec2 r = AnchorReference();
        // Adding the difference keeps moves made by other code: an object at 65 with its anchor
        // point going from 50 to 80 lands on 95, still 15 away.
        if (r != reference_) {
            glm::vec3 p = transform().localPosition();
            p.x += r.x - reference_.x;
            p.y += r.y - reference_.y;
            transform().SetLocalPosition(p);
            reference_ = r;
        }
    }
    // Done even when the anchor point stood still, because this element's size may have changed.
    RelayoutChildren();
}

void UIRect::RelayoutChildren() { RelayoutTree(transform()); }

void RelayoutTree(Transform& root) {
    for (Transform* c : root.children()) {
        SceneObject& o = c->gameObject();
        if (!o.IsAlive()) continue;
        // Relayout goes on to the children itself, so the recursion here is only for objects
        // without a UIRect.
        if (UIRect* r = o.GetComponent<UIRect>()) r->Relayout();
        else RelayoutTree(*c);
    }
}

void UIRect::GetWorldCorners(glm::vec3 out[4]) const {
    const glm::mat4 m = transform().localToWorldMatrix();
    const LayoutRect r = rect();
    const glm::vec2 lo = r.min, hi = r.max();
    const glm::vec2 c[4] = {{lo.x, lo.y}, {lo.x, hi.y}, {hi.x, hi.y}, {hi.x, lo.y}};
    for (int i = 0; i < 4; ++i) out[i] = glm::vec3(m * glm::vec4(c[i], 0.f, 1.f));
}

Bounds UIRect::bounds() const {
    glm::vec3 c[4];
    GetWorldCorners(c);
    // The object may be rotated, so all four corners count towards the box, not just two opposite
    // ones.
    glm::vec3 lo = c[0], hi = c[0];
    for (int i = 1; i < 4; ++i) {
        lo = glm::min(lo, c[i]);
        hi = glm::max(hi, c[i]);
    }
    return Bounds::FromMinMax(lo, hi);
}

bool UIRect::ContainsWorldPoint(glm::vec2 world) const {
    const glm::vec3 z = transform().position();
    // Tested in local space, so rotation and scale are taken into account; the point borrows the
    // object's own z.
    const glm::vec3 local(transform().worldToLocalMatrix() * glm::vec4(world, z.z, 1.f));
    const LayoutRect r = rect();
    // A negative size puts max below min, so the two are put in order first. Points on the edge
    // count as inside.
    const glm::vec2 lo = glm::min(r.min, r.max()), hi = glm::max(r.min, r.max());
    return local.x >= lo.x && local.x <= hi.x && local.y >= lo.y && local.y <= hi.y;
}

} // namespace platform
