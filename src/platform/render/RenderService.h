#pragma once
// The scene's draw lists: world renderers register while they are enabled on active objects, and
// canvases while theirs are. The lists are sorted only after something changed, with no allocation
// once their capacity has grown.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/Scene.h"

namespace platform {

class WorldRenderer;
class CanvasLayer;
class DrawContext;

class RenderService final : public SceneService {
public:
    explicit RenderService(Scene& scene);
    ~RenderService() override;

    void Add(WorldRenderer& r);
    void Remove(WorldRenderer& r);
    void Add(CanvasLayer& layer);
    void Remove(CanvasLayer& layer);
    // A member's layer or order changed.
    void MarkUnsorted() { unsorted_ = true; }

    // In draw order.
    std::span<WorldRenderer* const> renderers();
    std::span<CanvasLayer* const> layers();

    // Background canvases, world renderers, foreground canvases.
    void Draw(DrawContext& ctx);

    // How many times the lists were sorted (they must not be sorted every frame).
    std::uint64_t sortCount() const { return sortCount_; }

private:
    void Sort();

    std::vector<WorldRenderer*> renderers_;
    std::vector<CanvasLayer*> layers_;
    bool unsorted_ = false;
    std::uint64_t sortCount_ = 0;
};

} // namespace platform
