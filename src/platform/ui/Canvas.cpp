/*
 * Keeps an interface tree fitted to the camera, draws it and finds what lies under a point in it.
 * DrawLayer and Raycast both start with Refresh, so they see the same placement and layout, and
 * they walk the tree in opposite orders, so the last graphic drawn is the first one hit. From
 * EngineEnable to EngineDisable the canvas is registered with the scene's RenderService, which the
 * setters tell when its place in the draw order may have changed.
 */
#include "platform/ui/Canvas.h"

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderService.h"
#include "platform/ui/UIGraphic.h"
#include "platform/ui/UIRect.h"
#include "platform/window/Screen.h"

namespace platform {
namespace {
bool HasOwnCanvas(const SceneObject& o) { return o.GetComponent<Canvas>() != nullptr; }

// An inactive object hides its whole subtree. A nested canvas is skipped with everything below it,
// since it is a layer of its own and would otherwise be drawn twice; `root` exempts the canvas the
// walk starts from.
void DrawTree(Transform& t, DrawContext& ctx, bool root) {
    SceneObject& o = t.gameObject();
    if (!o.activeInHierarchy() || (!root && HasOwnCanvas(o))) return;
    for (Component* c : o.components())
        if (auto* g = dynamic_cast<UIGraphic*>(c); g && g->isActiveAndEnabled()) g->DrawGraphic(ctx);
    const auto& kids = t.children();
    for (std::size_t i = 0; i < kids.size(); ++i) DrawTree(*kids[i], ctx, false);
}

UIGraphic* RaycastTree(Transform& t, glm::vec2 p, bool root) {
    SceneObject& o = t.gameObject();
    if (!o.activeInHierarchy() || (!root && HasOwnCanvas(o))) return nullptr;
    // Last drawn is on top: children from the last, then the object's own graphics from the last.
    const auto& kids = t.children();
    for (std::size_t i = kids.size(); i-- > 0;)
        if (UIGraphic* g = RaycastTree(*kids[i], p, false)) return g;
    const auto comps = o.components();
    for (std::size_t i = comps.size(); i-- > 0;)
        if (auto* g = dynamic_cast<UIGraphic*>(comps[i]); g && g->isActiveAndEnabled() && g->raycastTarget() && g->Hit(p))
            return g;
    return nullptr;
}
} // namespace

void Canvas::DescribeType(TypeBuilder<Canvas>& t) {
    t.Base<Component>().Module(TypeModule::Platform);
    t.Property("background", &Canvas::background, &Canvas::SetBackground);
    t.Property("sortOrder", &Canvas::sortOrder, &Canvas::SetSortOrder);
}

// An orthographic size of 6.4 shows 12.8 world units, so one canvas unit is 12.8 / 1280 = 0.01.
float Canvas::WorldPerUnit() { return 2.f * Camera::Main().orthographicSize() / kReferenceHeight; }

glm::vec2 Canvas::size() const {
    const glm::vec2 screen(kReferenceHeight * Camera::Main().aspect(), kReferenceHeight);
    if (!background_) return screen;
    const Screen::Area v = Screen::Visible();
    if (v == Screen::Area{{0.f, 0.f}, {static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())}}) return screen;
    // On a 360x640 screen with (0, -50) to (360, 690) visible, 360x740 pixels times 1280 / 640
    // gives 720x1480 units.
    return (v.max - v.min) * (kReferenceHeight / static_cast<float>(Screen::Height()));
}

void Canvas::SetBackground(bool behindWorld) {
    if (behindWorld == background_) return;
    background_ = behindWorld;
    // Before registration there is no sorted place to correct.
    if (registered_) scene().Service<RenderService>().MarkUnsorted();
}

void Canvas::SetSortOrder(int order) {
    if (order == sortOrder_) return;
    sortOrder_ = order;
    if (registered_) scene().Service<RenderService>().MarkUnsorted();
}

void Canvas::Refresh() {
    Transform& t = transform();
    const Camera& camera = Camera::Main();
    glm::vec3 at(camera.position().x, camera.position().y, 0.f);
    if (background_) {
        const Screen::Area v = Screen::Visible();
        const glm::vec2 centre = (v.min + v.max) * 0.5f;
        const glm::vec2 screenCentre(static_cast<float>(Screen::Width()) * 0.5f, static_cast<float>(Screen::Height()) * 0.5f);
        // With (0, -200) to (720, 1280) visible on a 720x1280 screen, the centre is (360, 540),
        // not (360, 640), so the canvas moves 100 pixels down from the camera's axis.
        if (centre != screenCentre) {
            const glm::vec3 w = camera.ScreenToWorldPoint(glm::vec3(centre, 0.f));
            at = {w.x, w.y, 0.f};
        }
    }
    // Without a parent, local and world position are the same.
    if (!t.parent()) {
        if (t.localPosition() != at) t.SetLocalPosition(at);
    } else if (t.position() != at) {
        t.SetPosition(at);
    }
    const float k = WorldPerUnit();
    const glm::vec3 scale(k, k, 1.f);
    if (t.localScale() != scale) t.SetLocalScale(scale);
    if (t.localRotation() != glm::quat(1.f, 0.f, 0.f, 0.f)) t.SetLocalRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
    const glm::vec2 s = size();
    // laidOut_ starts at zero, which no real size equals, so the first Refresh always lays the
    // tree out.
    if (s != laidOut_) {
        laidOut_ = s;
        RelayoutTree(t);
    }
}

UIGraphic* Canvas::Raycast(glm::vec2 worldPoint) {
    if (!isActiveAndEnabled()) return nullptr;
    Refresh();
    return RaycastTree(transform(), worldPoint, true);
}

void Canvas::DrawLayer(DrawContext& ctx) {
    Refresh();
    DrawTree(transform(), ctx, true);
}

void Canvas::EngineEnable() {
    Refresh();
    scene().Service<RenderService>().Add(*this);
    registered_ = true;
}

void Canvas::EngineDisable() {
    // Remove is called only after a matching Add.
    if (registered_) scene().Service<RenderService>().Remove(*this);
    registered_ = false;
}

} // namespace platform
