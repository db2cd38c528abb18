#pragma once
// The root of an interface: maps canvas units onto world units so that a canvas is 1280 units tall
// whatever the screen (and as wide as the screen's aspect makes it). It sits over the camera at
// z = 0 with its centre on the camera's axis, so interface elements have world positions and bounds
// like everything else. A background canvas is drawn before the world, a foreground one after it;
// among themselves canvases go by `sortOrder`, then by creation. A foreground canvas covers the
// screen the game is laid out for; a background canvas covers all the window shows around it too
// (Screen::Visible), centred there, so a sky stretched over it fills a screen of any shape. Within a canvas the hierarchy is
// the draw order: an object's graphics, then its children in order.
#include <glm/vec2.hpp>

#include "platform/core/Component.h"
#include "platform/render/CanvasLayer.h"

namespace platform {

class UIGraphic;

class Canvas final : public Component, public CanvasLayer {
    ZINTOR_REFLECT(Canvas)
public:
    static constexpr float kReferenceHeight = 1280.f;

    // World units per canvas unit (the camera's height over 1280).
    static float WorldPerUnit();

    bool background() const { return background_; }
    void SetBackground(bool behindWorld);
    int sortOrder() const { return sortOrder_; }
    void SetSortOrder(int order);

    // The canvas's size in canvas units: (1280 x the screen's aspect, 1280), or for a background
    // canvas the visible area's at the same scale.
    glm::vec2 size() const;

    // Puts the canvas over the camera at the canvas scale and, when the screen's size has changed,
    // lays its elements out again.
    void Refresh();
    // The topmost enabled raycast target of this canvas under a world point, or nullptr.
    UIGraphic* Raycast(glm::vec2 worldPoint);

    // CanvasLayer
    bool drawsBehindWorld() const override { return background_; }
    int layerOrder() const override { return sortOrder_; }
    std::uint64_t layerSerial() const override { return GetInstanceID(); }
    void DrawLayer(DrawContext& ctx) override;

protected:
    void EngineEnable() override;
    void EngineDisable() override;

private:
    bool registered_ = false;
    bool background_ = false;
    int sortOrder_ = 0;
    glm::vec2 laidOut_{0.f};
};

} // namespace platform
