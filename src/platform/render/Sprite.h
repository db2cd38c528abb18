#pragma once
// A sprite: a rectangle of a texture with a pivot, a pixels-per-unit scale and nine-slice borders.
// As an asset (kind "sprite") a sprite is named by its key in assets/sprites/sprites.yaml:
//   name: {file: coin.png, pixelsPerUnit: 256, pivot: [0.5, 0.5], border: [left, bottom, right, top]}
// `rect: [x, y, width, height]` (pixels, top-left origin) picks part of the file; without it the
// whole file is the sprite. `outline: [x, y, x, y, ...]` (3 to 8 points, pixels from the sprite's
// top-left, in order) is a convex polygon that holds every visible pixel, its fully transparent
// margins left out: a renderer that can draws only what it holds, in its place (the sprite is
// sized and pivoted as a whole).
#include <array>
#include <memory>
#include <span>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/reflect/Reflect.h"
#include "platform/render/Texture.h"

namespace platform {

struct SpriteRect {
    float x = 0, y = 0, width = 0, height = 0; // texture pixels, top-left origin
};

class Sprite {
    ZINTOR_REFLECT_PLAIN(Sprite)
public:
    static constexpr float kDefaultPixelsPerUnit = 256.f;

    // Raises std::invalid_argument for a missing texture, a rectangle outside it, a pivot or a
    // pixels-per-unit that is not finite, or borders that do not fit the rectangle.
    Sprite(std::string name, std::shared_ptr<const Texture> texture, SpriteRect rect, glm::vec2 pivot = {0.5f, 0.5f},
           float pixelsPerUnit = kDefaultPixelsPerUnit, glm::vec4 border = glm::vec4(0.f));

    static constexpr int kMaxOutline = 8;
    // The outline, in pixels from the sprite's top-left, in order (none: the whole rectangle).
    // Raises std::invalid_argument unless it is 3 to kMaxOutline points inside the sprite, convex.
    void SetOutline(std::span<const glm::vec2> points);
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;
    // The whole texture.
    static std::shared_ptr<Sprite> FromTexture(std::string name, std::shared_ptr<const Texture> texture,
                                               glm::vec2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = kDefaultPixelsPerUnit,
                                               glm::vec4 border = glm::vec4(0.f));

    const std::string& name() const { return name_; }
    const Texture& texture() const { return *texture_; }
    const std::shared_ptr<const Texture>& textureShared() const { return texture_; }
    const SpriteRect& rect() const { return rect_; }
    // 0..1 of the rectangle, origin at the bottom-left.
    glm::vec2 pivot() const { return pivot_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    // left, bottom, right, top, in pixels.
    glm::vec4 border() const { return border_; }
    bool hasBorder() const { return border_ != glm::vec4(0.f); }

    // Natural size in world units (pixels / pixelsPerUnit).
    glm::vec2 size() const { return {rect_.width / pixelsPerUnit_, rect_.height / pixelsPerUnit_}; }
    // The outline's points as fractions of the sprite, origin at the bottom-left (empty: the whole).
    std::span<const glm::vec2> outline() const { return {outline_.data(), static_cast<std::size_t>(outlineCount_)}; }
    // A box of fully opaque pixels well inside the sprite (`core: [x, y, width, height]` in the
    // sheet, pixels from its top-left): whatever is drawn before the sprite under it is hidden
    // once the sprite is drawn at full alpha. Raises std::invalid_argument unless it lies inside.
    void SetCore(SpriteRect core);
    bool hasCore() const { return core_.width > 0.f; }
    // The core as fractions of the sprite, origin at the bottom-left: left, bottom, right, top.
    glm::vec4 core() const;
    // The rectangle in texture space: u0, v0 (top-left), u1, v1 (bottom-right).
    glm::vec4 uv() const;
    // The border in texture-space units (left, bottom, right, top).
    glm::vec4 uvBorder() const;

private:
    std::string name_;
    std::shared_ptr<const Texture> texture_;
    SpriteRect rect_;
    glm::vec2 pivot_;
    float pixelsPerUnit_;
    glm::vec4 border_;
    std::array<glm::vec2, kMaxOutline> outline_{};
    int outlineCount_ = 0;
    SpriteRect core_;
};

// Reads sprites.yaml and loads the named sprite; used by the "sprite" asset kind. `sheet` is the
// sheet's path inside the assets folder.
std::shared_ptr<Sprite> LoadSpriteFromSheet(const std::string& name, const std::string& sheet = "sprites/sprites.yaml");

} // namespace platform
