/*
 * Keeps the sorting state and draw-list membership shared by world renderers. Enabling adds the
 * renderer to its scene's RenderService and disabling takes it out; a changed layer or order only
 * marks the service's list unsorted. Derived classes can pass a local rectangle to WorldBoundsOf()
 * for their world box.
 */
#include "platform/render/WorldRenderer.h"

#include <glm/common.hpp>
#include <stdexcept>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/render/RenderService.h"

namespace platform {
namespace {
// Must list the names in the order of kSortingLayers, since layer_ indexes both; i is not checked.
const std::string& LayerName(int i) {
    static const std::string names[3] = {"Background", "Default", "Effects"};
    return names[i];
}
} // namespace

void WorldRenderer::DescribeType(TypeBuilder<WorldRenderer>& t) {
    t.Base<Component>().Module(TypeModule::Platform);
    t.Property("sortingLayerName", &WorldRenderer::sortingLayerName, &WorldRenderer::SetSortingLayerName);
    t.Property("sortingOrder", &WorldRenderer::sortingOrder, &WorldRenderer::SetSortingOrder);
    t.Method("bounds", &WorldRenderer::bounds);
}

int WorldRenderer::SortingLayerIndex(std::string_view name) {
    for (std::size_t i = 0; i < kSortingLayers.size(); ++i)
        if (kSortingLayers[i] == name) return static_cast<int>(i);
    return -1;
}

const std::string& WorldRenderer::sortingLayerName() const { return LayerName(layer_); }

void WorldRenderer::SetSortingLayerName(const std::string& name) {
    const int i = SortingLayerIndex(name);
    if (i < 0)
        throw std::invalid_argument("'" + name + "' is not a sorting layer (the layers are Background, Default and Effects)");
    if (i == layer_) return;
    layer_ = i;
    // With no service yet, the new layer is simply stored.
    if (service_) service_->MarkUnsorted();
}

void WorldRenderer::SetSortingOrder(int order) {
    if (order == order_) return;
    order_ = order;
    if (service_) service_->MarkUnsorted();
}

void WorldRenderer::EngineEnable() { scene().Service<RenderService>().Add(*this); }
void WorldRenderer::EngineDisable() {
    if (service_) service_->Remove(*this);
}

Bounds WorldRenderer::WorldBoundsOf(glm::vec2 min, glm::vec2 max) const {
    const glm::mat4 m = transform().localToWorldMatrix();
    glm::vec3 lo(0.f), hi(0.f);
    const glm::vec2 corners[4] = {{min.x, min.y}, {max.x, min.y}, {min.x, max.y}, {max.x, max.y}};
    // Rotation can make any corner the extreme, so all four are compared. The first seeds lo and
    // hi: starting from zero would stretch a box spanning 5 to 6 into 0 to 6.
    for (int i = 0; i < 4; ++i) {
        const glm::vec3 p(m * glm::vec4(corners[i], 0.f, 1.f));
        lo = i == 0 ? p : glm::min(lo, p);
        hi = i == 0 ? p : glm::max(hi, p);
    }
    // A flat shape: no depth.
    const float z = m[3][2];
    // Depth from a tilted object is dropped in favour of the matrix's translation z.
    lo.z = hi.z = z;
    return Bounds::FromMinMax(lo, hi);
}

} // namespace platform
