/*
 * Keeps unowned pointers to a scene's renderers and canvases and draws them in a fixed order. Add
 * and Remove only mark the lists as unsorted; the next reader or Draw sorts both, so many changes
 * between two frames cost one sort. Each renderer stores its own index in slot_, which makes
 * removal quick but must be kept right whenever the list is rearranged.
 */
#include "platform/render/RenderService.h"

#include <algorithm>

#include "platform/render/CanvasLayer.h"
#include "platform/render/WorldRenderer.h"

namespace platform {

RenderService::RenderService(Scene&) {
    renderers_.reserve(256);
    layers_.reserve(8);
}

RenderService::~RenderService() {
    // Renderers may outlive the service; without this they would keep a dangling pointer to it.
    for (WorldRenderer* r : renderers_) r->service_ = nullptr;
}

void RenderService::Add(WorldRenderer& r) {
    if (r.service_ == this) return;
    r.service_ = this;
    r.slot_ = renderers_.size();
    renderers_.push_back(&r);
    unsorted_ = true;
}

void RenderService::Remove(WorldRenderer& r) {
    if (r.service_ != this) return;
    const std::size_t i = r.slot_;
    if (i < renderers_.size() && renderers_[i] == &r) {
        // The last renderer fills the gap, so nothing is shifted: removing slot 1 of four moves
        // slot 3 there and updates its slot_. This breaks the draw order, hence the new sort.
        renderers_[i] = renderers_.back();
        renderers_[i]->slot_ = i;
        renderers_.pop_back();
    }
    r.service_ = nullptr;
    unsorted_ = true;
}

void RenderService::Add(CanvasLayer& layer) {
    if (std::find(layers_.begin(), layers_.end(), &layer) != layers_.end()) return;
    layers_.push_back(&layer);
    unsorted_ = true;
}

void RenderService::Remove(CanvasLayer& layer) {
    auto it = std::find(layers_.begin(), layers_.end(), &layer);
    if (it == layers_.end()) return;
    layers_.erase(it);
    unsorted_ = true;
}

void RenderService::Sort() {
    if (!unsorted_) return;
    unsorted_ = false;
    ++sortCount_;
    std::sort(renderers_.begin(), renderers_.end(), [](const WorldRenderer* a, const WorldRenderer* b) {
        if (a->layer_ != b->layer_) return a->layer_ < b->layer_;
        if (a->order_ != b->order_) return a->order_ < b->order_;
        // std::sort does not keep equal elements in place; the ID decides ties so that they cannot
        // swap between sorts and flicker.
        return a->GetInstanceID() < b->GetInstanceID();
    });
    // Sorting moved the pointers, and Remove relies on slot_ being the current index.
    for (std::size_t i = 0; i < renderers_.size(); ++i) renderers_[i]->slot_ = i;
    std::sort(layers_.begin(), layers_.end(), [](const CanvasLayer* a, const CanvasLayer* b) {
        // Background canvases must come first: Draw takes them as an unbroken run from the front.
        if (a->drawsBehindWorld() != b->drawsBehindWorld()) return a->drawsBehindWorld();
        if (a->layerOrder() != b->layerOrder()) return a->layerOrder() < b->layerOrder();
        return a->layerSerial() < b->layerSerial();
    });
}

std::span<WorldRenderer* const> RenderService::renderers() {
    Sort();
    return renderers_;
}

std::span<CanvasLayer* const> RenderService::layers() {
    Sort();
    return layers_;
}

void RenderService::Draw(DrawContext& ctx) {
    Sort();
    // Shared by both canvas loops: it stops at the first foreground canvas, and the last loop goes
    // on from there after the world is drawn.
    std::size_t i = 0;
    // Drawing may not change the lists; index loops keep that from ever invalidating anything.
    for (; i < layers_.size() && layers_[i]->drawsBehindWorld(); ++i) layers_[i]->DrawLayer(ctx);
    for (std::size_t j = 0; j < renderers_.size(); ++j) renderers_[j]->Draw(ctx);
    for (; i < layers_.size(); ++i) layers_[i]->DrawLayer(ctx);
}

} // namespace platform
