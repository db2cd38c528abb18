#pragma once
// The base of everything drawn in the world (sprites, texts, particle bursts): a sorting layer by
// name ("Background", "Default", "Effects"), an order inside the layer and world bounds. Enabled
// renderers on active objects sit in the scene's draw list, sorted by layer, order and creation.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/core/Bounds.h"
#include "platform/core/Component.h"

namespace platform {

class DrawContext;
class RenderService;

class WorldRenderer : public Component {
    ZINTOR_REFLECT(WorldRenderer)
public:
    static constexpr std::array<std::string_view, 3> kSortingLayers = {"Background", "Default", "Effects"};
    // The layer's index (its place in the draw order), or -1 for an unknown name.
    static int SortingLayerIndex(std::string_view name);

    const std::string& sortingLayerName() const;
    // Raises std::invalid_argument for a name that is not a sorting layer.
    void SetSortingLayerName(const std::string& name);
    int sortingLayer() const { return layer_; }
    int sortingOrder() const { return order_; }
    void SetSortingOrder(int order);

    // World-space box of what the renderer draws, as the transform stands now.
    virtual Bounds bounds() const = 0;
    // Draws the renderer; called only while it is enabled on an active object.
    virtual void Draw(DrawContext& ctx) = 0;

protected:
    void EngineEnable() override;
    void EngineDisable() override;
    // Transforms a local rectangle's corners to a world box at the object's world z.
    Bounds WorldBoundsOf(glm::vec2 min, glm::vec2 max) const;

private:
    friend class RenderService;
    int layer_ = 1; // Default
    int order_ = 0;
    RenderService* service_ = nullptr;
    std::size_t slot_ = 0;
};

} // namespace platform
