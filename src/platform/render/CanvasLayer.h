#pragma once
// A flat layer drawn before or after the world (an interface canvas). The render service keeps
// them in draw order: layers behind the world by their order, then the world, then the layers in
// front by their order; ties go by creation.
#include <cstdint>

namespace platform {

class DrawContext;

class CanvasLayer {
public:
    virtual ~CanvasLayer() = default;
    virtual bool drawsBehindWorld() const = 0;
    virtual int layerOrder() const = 0;
    virtual std::uint64_t layerSerial() const = 0;
    virtual void DrawLayer(DrawContext& ctx) = 0;
};

} // namespace platform
